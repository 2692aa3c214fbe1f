/*
 * Lookups on a parsed block: a property's value by key, an unnamed child by keyword, a TYPE child
 * by exact name, and whether a child is an attribute block. Each one scans the block's own vectors
 * with no index kept, so it sees the block exactly as it is at the call.
 */
#include "Resources/BlockText/BlockText.h"

#include <utility>

std::string_view FBlock::Get(std::string_view Key) const
{
    // Scans from the end so that, of duplicate keys, the one added last wins.
    for (auto It = Properties.rbegin(); It != Properties.rend(); ++It)
    {
        if (EqualsIgnoreCaseAscii(It->Key, Key))
        {
            return It->Value;
        }
    }
    return {};
}

const FBlock* FBlock::FindChild(std::string_view Word) const
{
    for (const FBlock& Child : Children)
    {
        if (Child.Name.empty() && EqualsIgnoreCaseAscii(Child.Keyword, Word))
        {
            return &Child;
        }
    }
    return nullptr;
}

FBlock* FBlock::FindChild(std::string_view Word)
{
    // Casting const away is sound because *this is itself non-const here.
    return const_cast<FBlock*>(std::as_const(*this).FindChild(Word));
}

const FBlock* FBlock::FindType(std::string_view TypeName) const
{
    for (const FBlock& Child : Children)
    {
        if (Child.Keyword == "TYPE" && Child.Name == TypeName)
        {
            return &Child;
        }
    }
    return nullptr;
}

FBlock* FBlock::FindType(std::string_view TypeName)
{
    return const_cast<FBlock*>(std::as_const(*this).FindType(TypeName));
}

bool FBlock::IsAttribute() const
{
    return EqualsIgnoreCaseAscii(Keyword, "type") || EqualsIgnoreCaseAscii(Keyword, "add") ||
           EqualsIgnoreCaseAscii(Keyword, "create");
}
