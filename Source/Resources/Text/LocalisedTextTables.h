#pragma once

// The built-in translation tables: English text and its Russian form (UTF-8).

#include <span>
#include <string_view>

struct FTextPair
{
    std::string_view English;
    std::string_view Russian;
};

// 314 rows of menu, panel and message texts.
std::span<const FTextPair> GameTextTable();

// 28 rows of the co-op menus and messages.
std::span<const FTextPair> CoopTextTable();
