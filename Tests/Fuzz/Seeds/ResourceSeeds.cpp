// Seeds of the resource readers and writers: archives, block text, GAF files
// and their writers and fonts, TGA, LZSS and WAV.
#include "Fuzz/Seeds/FuzzSeeds.h"

#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/Lzss.h"
#include "Support/ArchiveBuilder.h"
#include "Support/BlockTextBuilder.h"
#include "Support/ByteConcat.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/GafNameTables.h"
#include "Support/TgaBuilder.h"
#include "Support/WavBuilder.h"

#include <fmt/format.h>

namespace FuzzSeeds
{
namespace
{
using FBytes = std::vector<uint8_t>;

FBytes TextBytes(std::string_view Text)
{
    // Copies the characters only, with no terminating zero.
    return FBytes(Text.begin(), Text.end());
}
} // namespace

FSeedFiles ArchiveSeeds()
{
    using Fixture::FArchiveBuilder;
    FArchiveBuilder Three;
    // The names mix forward and back slashes and letter case.
    Three.Add("Common/Units.3dc", "[Tank]\n").Add("cave\\1.1.3dx", "level").Add("QZCONF.TXT", "#conf");
    FArchiveBuilder Nine;
    // Each entry's contents are its own name, so no two entries hold the same bytes.
    for (const char* Name : {"common/units.3dc", "Cave/1.1.3dx", "cave/1.1.3di", "cave/1.1.3do", "cave/1.1.3dp",
                             "cave/1.1.3dg", "sound/boom.wav", "gaf/tank.gaf", "QZCONF.TXT"})
    {
        Nine.Add(Name, Name);
    }
    FArchiveBuilder Scrambled;
    // This archive mixes a plain entry, a complemented entry and an empty entry. The return lays
    // it out twice, with Scramble 1 (plus directory padding) and with Scramble 2.
    Scrambled.Add("Plain.txt", "plain").AddComplemented("Hidden.bin", {0, 1, 2, 0xFF}).Add("empty", "");
    FArchiveBuilder Duplicates;
    // The three names differ only in letter case and slash direction.
    Duplicates.Add("Dir/Name", "first").Add("dir\\name", "second").Add("DIR/NAME", "third");
    return {
        {"empty.rsc", FArchiveBuilder().LayoutBytes()},
        {"three.rsc", Three.LayoutBytes()},
        {"nine.rsc", Nine.LayoutBytes()},
        {"duplicates.rsc", Duplicates.LayoutBytes()},
        {"scramble1.rsc", Scrambled.LayoutBytes({.Scramble = 1, .DirectoryPadding = 5})},
        {"scramble2.rsc", Scrambled.LayoutBytes({.Scramble = 2})},
    };
}

FSeedFiles BlockTextSeeds()
{
    using namespace Fixture;
    FBlock Objects = MakeRootBlock();
    // One key holds a tab, and the class nests a TYPE block.
    Objects.Children.push_back(MakeObjectClass("tank", "", {{"Energy", "10"}, {"HAVE\tGun", ""}},
                                               {MakeBlock("TYPE", "Generator", {{"Product", "jeep"}})}));
    Objects.Children.push_back(MakeObjectClass("cycle", "cycle"));
    // Each of the create block's nested block name, value and product is the class block's text
    // with its letter case changed.
    Objects.Children.push_back(MakeBlock("CREATE-OBJECT", "tank 1",
                                         {{"Class", "tank"},
                                          {"Position", "10.5, -3"},
                                          {"Direction", "se_2"},
                                          {"HAVE\tKey 3", ""},
                                          {"Override-Objects", ""}},
                                         {MakeBlock("type", "generator", {{"Product", "JEEP"}, {"Rate", "2"}})}));
    // library.3dc and objects.3do go through WriteBlockText, and the last two are written by hand.
    return {
        {"library.3dc", TextBytes(WriteBlockText(MakeClassLibrary(4)))},
        {"objects.3do", TextBytes(WriteBlockText(Objects))},
        {"errors.3dc", TextBytes("1.3\nA [\n\tKEY [ a#b ]\n]\n")},
        {"crlf.3dc",
         TextBytes("1.3\r\nDEFAULT-PROPERTY [\r\n\tShield = 1e-40\r\n]\r\nOBJECT-CLASS [\r\n\tName = x\r\n]\r\n")},
    };
}

// Each seed behind the byte that picks the fuzzer's edit.
FSeedFiles GafWriterSeeds()
{
    using namespace Fixture;
    FGafBuilder Sprites;
    Sprites.AddBitmap(CountingBitmap(3, 2));
    Sprites.AddBitmap(SolidBitmap(2, 2, 0x7C00, -1, 1));
    Sprites.AddAnimation(SimpleAnimation("idle", {1, 2}));
    Sprites.AddAnimation(SimpleAnimation("", {2}, 4, false));
    const auto Fonts = BuildFontItems(std::vector{MakeTestFont(2)}, MakeGlyphBitmaps(2));
    // The same sprite GAF appears under two edit bytes (0 and 0x0B). The other two seeds carry
    // unnamed animations and fonts.
    const std::vector<std::pair<uint8_t, FBytes>> Seeds = {
        {0, Sprites.Build()},
        {0x0B, Sprites.Build()},
        {0x02, WriteGaf(ItemsWithMixedNames({SimpleAnimation("", {1}), SimpleAnimation("", {2})}))},
        {0x05, WriteGaf(Fonts)},
    };
    FSeedFiles Files;
    for (size_t Index = 0; Index < Seeds.size(); ++Index)
    {
        // Files are named seed-0.bin to seed-3.bin in list order. Concat puts the edit byte first.
        Files.emplace("seed-" + std::to_string(Index) + ".bin", Concat({Seeds[Index].first}, Seeds[Index].second));
    }
    return Files;
}

FSeedFiles GafFontSeeds()
{
    using namespace Fixture;
    return {
        {"seed-0.gaf", BuildFontFile(std::vector{MakeTestFont(3), MakeTestFont(2, 1)}, MakeGlyphBitmaps(3))},
        {"seed-1.gaf", BuildFontFile(std::vector{MakeTestFont(4, 0)}, {}, 48)},
        {"seed-2.gaf", BuildFontFile(std::vector{MakeTestFont(1, 1), MakeTestFont(0, 0)}, {}, 100)},
    };
}

FSeedFiles TgaSeeds()
{
    FSeedFiles Files;
    int Index = 0;
    // The two loops give six files. Types 2 and 10 are each written at depths 16, 24 and 32, so
    // seed-0 is type 2 at depth 16 and seed-5 is type 10 at depth 32. Only depth 24 is top-down,
    // and only depth 16 has a footer.
    for (const uint8_t Type : {2, 10})
    {
        for (const uint8_t Depth : {16, 24, 32})
        {
            const Fixture::FTgaOptions Options{
                .Type = Type, .Depth = Depth, .bTopDown = Depth == 24, .ImageId = "seed", .bFooter = Depth == 16};
            Files.emplace(fmt::format("seed-{}.tga", Index++),
                          Fixture::BuildTga(Fixture::MakeTestImage(5, 3, Type == 10), Options));
        }
    }
    return Files;
}

FSeedFiles GafSeeds()
{
    using namespace Fixture;
    FGafBuilder Sprites;
    // A bitmap with a key colour set, next to a solid one without.
    FBitmap Keyed = CountingBitmap(3, 2, 0x100);
    Keyed.KeyColour = 0x7C1F;
    Sprites.AddBitmap(Keyed);
    Sprites.AddBitmap(SolidBitmap(2, 2, 0x03E0, -1, 4));
    // The second frame of the walk sets every extra frame field at once: mirror, draw flags,
    // offset and event.
    FGafAnimation Walk = SimpleAnimation("walk", {1, 2}, 3);
    Walk.Frames[1].bMirrorX = true;
    Walk.Frames[1].DrawFlags = 0x100;
    Walk.Frames[1].OffsetX = -2;
    Walk.Frames[1].EventFlags = 1;
    Walk.Frames[1].EventValue = 1;
    Sprites.AddAnimation(Walk);
    Sprites.AddAnimation(SimpleAnimation("", {0}, 1, false));

    // Sounds is a copy of Sprites, so sprites-sounds.gaf holds all the sprite items plus one float
    // sound and one raw 8-bit stereo PCM sound.
    FGafBuilder Sounds = Sprites;
    Sounds.AddSound({8000, 1, {0.5f, -0.5f, 0.25f}});
    Sounds.AddPcmSound(11025, 8, 2, FBytes{0, 255, 128, 64});

    FGafBuilder Bitmaps;
    Bitmaps.AddBitmap(SolidBitmap(4, 1, 0x1234));
    // The last seed is a raw stream taken from a built item instead of a whole file.
    const auto Items = Bitmaps.Items();
    return {
        {"empty.gaf", WriteGaf({})},
        {"sprites.gaf", Sprites.Build()},
        {"sprites-sounds.gaf", Sounds.Build()},
        {"bitmap-stream.bin", Items[0].Streams[1]},
    };
}

FSeedFiles LzssSeeds()
{
    const std::string Text = "[Tank]\nSpeed=4.5\nArmour=20\n[Tank2:Tank]\nSpeed=5.5\n";
    // A three-byte length, low byte first, goes before the packed text. The text is 50 characters
    // long, so the header is 50, 0, 0. A one-byte cast is enough only while the text stays under
    // 256 characters.
    FBytes TextPacked{static_cast<uint8_t>(Text.size()), 0, 0};
    const FBytes Packed = LzssEncode(TextBytes(Text));
    TextPacked.insert(TextPacked.end(), Packed.begin(), Packed.end());
    return {
        {"equal-bytes.bin", FBytes{20, 0, 0, 0x05, 'A', 0xEE, 0xFF, 'A'}},
        {"text.bin", TextPacked},
        {"plain-text.txt", TextBytes(Text)},
    };
}

FSeedFiles WavSeeds()
{
    const FBytes Info{'I', 'N', 'F', 'O', 'x'};
    return {
        {"mono16.wav", Fixture::MakePcmWav(1, 22050, 16, Fixture::Pcm16({0, 1000, -1000, 32767, -32768}))},
        {"stereo8-list.wav",
         Fixture::FWavBuilder().Format(1, 2, 11025, 8).Chunk("LIST", Info).Data(FBytes{0, 255, 128, 64}).Build()},
    };
}
} // namespace FuzzSeeds
