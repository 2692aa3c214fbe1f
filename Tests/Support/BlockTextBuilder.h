#pragma once

// Writes block trees and class libraries as block text that ParseBlockFile
// reads back into the same tree.

#include "Resources/BlockText/BlockText.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Fixture
{
// A root block holding only the format line "1.3".
FBlock MakeRootBlock();

FBlock MakeBlock(std::string_view Keyword, std::string_view Name, std::initializer_list<FBlockProperty> Properties = {},
                 std::initializer_list<FBlock> Children = {});

// The text of a root block, whose first property must be the format line.
// Keys and values must hold no line feed or '#'; a key must hold no '=' or '['.
std::string WriteBlockText(const FBlock& Root);

// An object class as a class library declares it.
FBlock MakeObjectClass(std::string_view ClassName, std::string_view Parent,
                       std::initializer_list<FBlockProperty> Properties = {},
                       std::initializer_list<FBlock> Children = {});

// A root with Count classes "class-0".."class-<Count-1>", each but the first
// deriving from the one before, with a few properties, HAVE lines and
// attribute blocks each; deterministic for a given count.
FBlock MakeClassLibrary(size_t Count);
} // namespace Fixture
