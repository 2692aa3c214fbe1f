/*
 * Builds name-table streams by hand and splices them into items from FGafBuilder. The groups,
 * records and name bytes of the builder's NAM_ item are replaced with layouts the builder never
 * writes.
 */
#include "Support/GafNameTables.h"

#include "Core/LittleEndian.h"
#include "Support/ByteConcat.h"
#include "Support/GafBuilder.h"

#include <stdexcept>

namespace Fixture
{
// Returns the first match by reference, so changes land in Items itself.
FGafItem& ItemOf(std::vector<FGafItem>& Items, uint32_t Tag)
{
    for (FGafItem& Item : Items)
    {
        if (Item.Tag == Tag)
        {
            return Item;
        }
    }
    throw std::runtime_error("no such item");
}

std::vector<uint8_t> NameGroup(uint32_t Count, uint32_t Tag)
{
    std::vector<uint8_t> Out;
    AppendU32(Out, Count);
    AppendU32(Out, Tag);
    return Out;
}

std::vector<uint8_t> NameRecord(uint32_t Length, uint32_t Number, uint32_t Spare)
{
    std::vector<uint8_t> Out;
    AppendU32(Out, Length);
    AppendU32(Out, Number);
    AppendU32(Out, Spare);
    return Out;
}

std::vector<uint8_t> NameBytes(std::string_view Text)
{
    return std::vector<uint8_t>(Text.begin(), Text.end());
}

std::vector<FGafItem> ItemsWithMixedNames(const std::vector<FGafAnimation>& Animations)
{
    FGafBuilder Gaf;
    Gaf.AddBitmap(SolidBitmap(2, 2, 5));
    for (const FGafAnimation& Animation : Animations)
    {
        Gaf.AddAnimation(Animation);
    }
    auto Items = Gaf.Items();
    FGafItem& Nam = ItemOf(Items, GafTagNam);
    // Groups and records pair up in order: one GOB_ record, two ANM_ records numbering animations
    // 2 and 1, and one record under an unknown tag. "walk" carries junk inside its 12 bytes, and
    // "ab" has a length of 3, not a multiple of 4.
    Nam.Streams[0] = Concat(Concat(NameGroup(1, GafTagGob), NameGroup(2, GafTagAnm)), NameGroup(1, MakeGafTag("XYZ_")));
    Nam.Streams[2] =
        Concat(Concat(NameRecord(4, 7, 99), NameRecord(12, 2)), Concat(NameRecord(8, 1), NameRecord(3, 0)));
    Nam.Streams[3] = Concat(Concat(NameBytes({"gob\0", 4}), NameBytes({"walk\0junk\0\0\0", 12})),
                            Concat(NameBytes({"run\0\0\0\0\0", 8}), NameBytes({"ab\0", 3})));
    return Items;
}
} // namespace Fixture
