// Seeds of the slide archive and saved-session listing targets, made with
// the fixture kit's archive and TGA builders and the session writers.
#include "Fuzz/Seeds/FuzzSeeds.h"

#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"
#include "Support/ArchiveBuilder.h"
#include "Support/TgaBuilder.h"

#include <optional>
#include <string>

namespace FuzzSeeds
{
namespace
{
using FBytes = std::vector<uint8_t>;

FBytes Joined(std::initializer_list<std::string_view> Parts)
{
    // The marker is added only once Bytes holds something. An empty first part therefore adds no
    // marker, while an empty later part still gives two markers around nothing.
    FBytes Bytes;
    for (const std::string_view Part : Parts)
    {
        if (!Bytes.empty())
        {
            Bytes.insert(Bytes.end(), SessionPartMarker.begin(), SessionPartMarker.end());
        }
        Bytes.insert(Bytes.end(), Part.begin(), Part.end());
    }
    return Bytes;
}

std::string_view TextOf(const FBytes& Bytes)
{
    // This views the bytes without copying them, so the view is valid only while Bytes lives.
    return {reinterpret_cast<const char*>(Bytes.data()), Bytes.size()};
}

void AppendInt(FBytes& Bytes, int32_t Value)
{
    // Writes the value low byte first, going through uint32_t, so -1 gives FF FF FF FF.
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(Value) >> Shift));
    }
}

// The screen text target's input: bitmap widths, font metrics, a glyph for
// every character up to 'z' (overlays on the digits), the pen, the wrap and
// the text.
FBytes ScreenText(uint8_t Flags, std::optional<int32_t> Wrap, std::string_view Text)
{
    // Flags is the sixth byte, and the five metrics follow as four-byte ints.
    FBytes Bytes{4, 6, 9, 3, 12, Flags};
    for (const int32_t Metric : {2, 1, 8, 14, 11})
    {
        AppendInt(Bytes, Metric);
    }
    // The 'z' byte gives the last character code. One four-byte glyph record follows for each code
    // from 1 up to it, 122 records in all.
    Bytes.push_back('z');
    for (uint32_t Code = 1; Code <= 'z'; ++Code)
    {
        const bool bDigit = Code >= '0' && Code <= '9';
        // The first byte cycles through Code % 5. The last byte is 2 only for digits: '0' (48)
        // gives 3, 1, 0xFE, 2.
        Bytes.insert(Bytes.end(), {static_cast<uint8_t>(Code % 5), 1, 0xFE, static_cast<uint8_t>(bDigit ? 2 : 0)});
    }
    AppendInt(Bytes, 128);
    AppendInt(Bytes, 40);
    // A flag byte says whether a wrap was given, and the wrap value always follows, as 0 when
    // there is none.
    Bytes.push_back(Wrap ? 1 : 0);
    AppendInt(Bytes, Wrap.value_or(0));
    Bytes.insert(Bytes.end(), Text.begin(), Text.end());
    return Bytes;
}

FSession SeedSession(std::string Title, uint64_t Difficulty)
{
    FSession Session;
    Session.LevelPath = "cave\\t1c1";
    Session.Title = std::move(Title);
    // 3725000 ms is 1 hour, 2 minutes and 5 seconds.
    Session.PlayTimeMs = 3725000;
    Session.Energy = 80.5f;
    Session.Shield = 12;
    Session.Difficulty = Difficulty;
    Session.Hits = 30;
    Session.Misses = 10;
    Session.Killed = 7;
    Session.Money = 1500;
    Session.Cash = 250;
    return Session;
}
} // namespace

FSeedFiles SlidesSeeds()
{
    using Fixture::FTgaOptions;
    Fixture::FArchiveBuilder Slides;
    // The slide numbers skip 002 and jump to 031, slide 004 holds text instead of a TGA, and the
    // three pictures differ in type, depth and row order.
    Slides.Add("slides\\slide-001.tga", Fixture::BuildTga(Fixture::MakeTestImage(8, 6)))
        .Add("slides\\slide-003.tga",
             Fixture::BuildTga(Fixture::MakeTestImage(5, 4, true), FTgaOptions{.Type = 10, .Depth = 16}))
        .Add("slides\\slide-004.tga", "not a picture")
        .Add("slides\\slide-031.tga",
             Fixture::BuildTga(Fixture::MakeTestImage(3, 3), FTgaOptions{.Depth = 32, .bTopDown = true}));
    return {{"slides.rsc", Slides.LayoutBytes()}};
}

FSeedFiles ScreenTextSeeds()
{
    // The texts mix newlines, a tab, CRLF, a tilde and a control byte, with and without a wrap
    // width.
    return {{"wrapped", ScreenText(1, 300, "THE BRAVEST RESISTANCE FIGHTERS\nHit~ 75\tshots 4\r\nnext line")},
            {"fixed-width", ScreenText(0, std::nullopt, "Credits\n\n  Design   and code 2026\x01 after the end")}};
}

FSeedFiles SessionListingSeeds()
{
    const std::vector<uint16_t> Pixels(ThumbnailPixels, 0x1234);
    // value() throws if the thumbnail does not encode, so the tool stops instead of writing a seed
    // without a thumbnail.
    const FBytes Thumbnail = EncodeSessionThumbnail(Pixels).value();
    const std::string Newer = FormatSessionHeader(SeedSession("The Caves", 2), "session\\Jack\\s001");
    // The older session's title holds a tilde and printf-style specifiers.
    const std::string Older = FormatSessionHeader(SeedSession("Tower ~ %s %d", 7), "session\\Jack\\s000");
    // A level path too long for a file name: the session lists without a thumbnail.
    FSession LongPath = SeedSession("Long", 1);
    LongPath.LevelPath = "cave\\" + std::string(300, 'x');
    const std::string Long = FormatSessionHeader(LongPath, "session\\Jack\\s001");
    // The seeds vary the part count, the level path length and the thumbnail size. short-thumbnail
    // has an empty second part and only the first 100 thumbnail bytes.
    return {{"two-with-thumbnail", Joined({Newer, Older, TextOf(Thumbnail)})},
            {"long-level-path", Joined({Long, Older, TextOf(Thumbnail)})},
            {"one-without", Joined({Newer})},
            {"short-thumbnail", Joined({Newer, "", TextOf(Thumbnail).substr(0, 100)})}};
}
} // namespace FuzzSeeds
