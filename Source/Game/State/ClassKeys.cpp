/*
 * Reads a class key as a float, giving 0 for a null block or a value ParseFloat rejects; the child
 * variant first finds the child block.
 */
#include "Game/State/ClassKeys.h"

#include "Resources/BlockText/BlockText.h"
#include "Resources/Values/ValueParsers.h"

float ReadBlockFloat(const FBlock* Block, std::string_view Key)
{
    if (Block == nullptr)
    {
        return 0.0f;
    }
    return ParseFloat(Block->Get(Key)).value_or(0.0f);
}

float ReadChildFloat(const FBlock& Block, std::string_view ChildKeyword, std::string_view Key)
{
    return ReadBlockFloat(Block.FindChild(ChildKeyword), Key);
}
