/*
 * Runs the --compress tool: attaches to the parent console for its output, then packs the tree.
 */
#include "Tools/Compress/CompressCommand.h"

#include "Platform/Console/ParentConsole.h"
#include "Tools/Compress/PackTree.h"

int CompressCommand(const std::filesystem::path& Tree, const std::optional<std::filesystem::path>& Output)
{
    AttachParentConsole();
    return PackTree(Tree, Output, false);
}
