#pragma once

// How a file opened for writing treats one already there.
enum class EFileCreateMode
{
    // An existing file is emptied.
    Truncate,
    // An existing file (or anything else by that name) makes the open fail,
    // so that two writers never share a temporary name.
    Exclusive,
};
