// Any bytes as a session header, as a thumbnail file and (up to 16 KiB) as
// a session level text. Nothing may crash; a header that reads writes a
// header that reads back the same from the second round on; the level
// text's objects are written again and their HAVE lines attached.

#include "Game/Level/Level.h"
#include "Profile/Sessions/LevelText/SessionLevel.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/BlockText/ClassInheritance.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace
{
constexpr size_t MaxLevelTextSize = 16384;

void CheckHeader(std::string_view Text)
{
    const auto Session = ParseSessionHeader(Text);
    if (!Session)
    {
        return;
    }
    if (Session->Difficulty > 3)
    {
        std::abort();
    }
    const std::string First = FormatSessionHeader(*Session, "");
    const auto Again = ParseSessionHeader(First);
    if (!Again)
    {
        std::abort();
    }
    const std::string Second = FormatSessionHeader(*Again, "");
    const auto Third = ParseSessionHeader(Second);
    if (!Third || FormatSessionHeader(*Third, "") != Second)
    {
        std::abort();
    }
}

void CheckThumbnail(std::span<const uint8_t> Bytes)
{
    const auto Pixels = DecodeSessionThumbnail(Bytes);
    if (Pixels && (Pixels->size() != ThumbnailPixels || EncodeSessionThumbnail(*Pixels)->size() != ThumbnailFileSize))
    {
        std::abort();
    }
}

// The root's plain child blocks serve as classes, its CREATE-OBJECT blocks
// as the placed objects.
FLevel LevelOf(FBlock& Root)
{
    FLevel Level;
    Level.Name = Root.Get("LEVEL-NAME");
    Level.Id = Root.Get("LEVEL-ID");
    for (FBlock& Child : Root.Children)
    {
        if (!EqualsIgnoreCaseAscii(Child.Keyword, "create-object"))
        {
            std::string Key = ToLowerAscii(Child.Get("Name"));
            Level.Classes.emplace(std::move(Key), std::move(Child));
            continue;
        }
        FPlacedObject Placed;
        RemoveHaveLines(Child.Properties, Placed.HaveItems);
        Placed.ClassName = Child.Get("Class-name");
        const auto Position = ParseFloatPair(Child.Get("Position"));
        Placed.X = Position ? Position->first : 0.0f;
        Placed.Y = Position ? Position->second : 0.0f;
        Placed.Dir = ParseDirection(Child.Get("Dir")).value_or(24);
        Placed.bOnlyBase = ParseFloat(Child.Get("Only-base")).value_or(0.0f) != 0.0f;
        Placed.Class = std::move(Child);
        Placed.Index = static_cast<int64_t>(Level.PlacedObjects.size());
        Level.PlacedObjects.push_back(std::move(Placed));
        if (Level.PlacedObjects.size() >= 256)
        {
            break;
        }
    }
    return Level;
}

void CheckLevelText(std::string_view Text)
{
    auto Root = ParseBlockFile(Text);
    if (!Root)
    {
        return;
    }
    FLevel Level = LevelOf(*Root);
    const size_t Count = Level.PlacedObjects.size();
    const auto Carried = AttachCarriedItems(Level);
    if (Carried.size() != Count)
    {
        std::abort();
    }
    for (size_t Holder = 0; Holder < Carried.size(); ++Holder)
    {
        for (const uint64_t Item : Carried[Holder])
        {
            if (Item >= Holder || !Level.PlacedObjects[Item].bRemoved)
            {
                std::abort();
            }
        }
    }
    FSessionPlayer Player;
    Player.PlacedIndex = Count == 0 ? -1 : static_cast<int64_t>(Text.size() % Count);
    const std::string Written = WriteSessionLevel(Level, {}, {}, Player, 1);
    if (!ParseBlockFile(Written))
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    CheckHeader(Text);
    CheckThumbnail(std::span(Data, Size));
    // Longer inputs are there for the thumbnail, whose file has one size;
    // as level texts they only cost time.
    if (Size <= MaxLevelTextSize)
    {
        CheckLevelText(Text);
    }
    return 0;
}
