#pragma once

// How an archive name becomes a place in the extracted tree, and the names
// that keep every file of the tree apart.

#include "Tools/Extract/ExtractTypes.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// One name component as a PascalCase word ("v-menu" -> "VMenu", "a+b" ->
// "APlusB"); a level code such as "t2c1" in capitals. May be empty.
std::string ToFileName(std::string_view Text);

// The non-empty pieces between "\" and "/" separators.
std::vector<std::string_view> SplitPathComponents(std::string_view Text);

FExtractedPath ExtractedPathFor(std::string_view ArchiveName);

// "Folder/Name", or Name alone for an empty folder.
std::string JoinTreePath(std::string_view Folder, std::string_view Name);

// The last "/"-separated piece of a tree path.
std::string_view LastTreeComponent(std::string_view Path);

// Folder/Name, or Folder/Name2, Folder/Name3 ... when that name (with the
// extension) was handed out before in the run; the result has no extension.
std::string UniqueFileName(FExtractContext& Context, std::string_view Folder, std::string_view Name,
                           std::string_view Extension);

// As UniqueFileName, but the one name must be free with every extension
// given (an empty extension stands for a folder, or a file without one), and
// is claimed with all of them.
std::string UniqueFileNameForAll(FExtractContext& Context, std::string_view Folder, std::string_view Name,
                                 std::initializer_list<std::string_view> Extensions);

// The first of Folder/Name, Folder/Name2 ... for which every key that
// KeysFor gives (see TreeNameKey) is still free; all of them are claimed.
std::string ClaimUniqueName(FExtractContext& Context, std::string_view Folder, std::string_view Name,
                            const std::function<std::vector<std::string>(const std::string&)>& KeysFor);

// The key under which a name is recorded: compared without regard to ASCII
// case, since the tree may land on such a file system.
std::string TreeNameKey(std::string_view FolderAndName, std::string_view Extension);
