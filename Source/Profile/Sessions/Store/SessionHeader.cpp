/*
 * Writes and reads the fifteen-line session header and loads it from a slot folder.
 * FormatSessionHeader splits the level path into a zone line and a level line ending in ".3di",
 * then writes the numbers in a fixed order. ParseSessionHeader reverses this: it rebuilds the
 * level path from those two lines and refuses any text with too few lines, an unreadable number, a
 * negative weapon or a difficulty outside 0 to 3. LoadSessionHeader lets SlotToRead choose the
 * folder, reads "last.txt" from it and records that folder in the result.
 */
#include "Profile/Sessions/Store/SessionHeader.h"

#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionSlots.h"
#include "Profile/Settings/SettingsText.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <vector>

namespace
{
constexpr size_t HeaderLines = 15;

// Splits at the last backslash, so "a\b\c" gives "a\b" and "c"; a path without one gives an empty
// zone and the whole path as level.
std::pair<std::string_view, std::string_view> SplitLevelPath(std::string_view LevelPath)
{
    const size_t Separator = LevelPath.rfind('\\');
    if (Separator == std::string_view::npos)
    {
        return {std::string_view(), LevelPath};
    }
    return {LevelPath.substr(0, Separator), LevelPath.substr(Separator + 1)};
}

// The first fifteen lines, each without one trailing carriage return; fewer
// when the text has fewer.
std::vector<std::string_view> HeaderLinesOf(std::string_view Text)
{
    std::vector<std::string_view> Lines;
    size_t Begin = 0;
    // Allowing Begin to equal the size keeps a last line that has no line feed. After a final "\n"
    // it adds one empty line, so "a\n" gives "a" and "".
    while (Lines.size() < HeaderLines && Begin <= Text.size())
    {
        // With no further line feed, find returns npos and the min clamps it to the size; End + 1
        // then passes the size and ends the loop.
        const size_t End = std::min(Text.find('\n', Begin), Text.size());
        std::string_view Line = Text.substr(Begin, End - Begin);
        if (!Line.empty() && Line.back() == '\r')
        {
            Line.remove_suffix(1);
        }
        Lines.push_back(Line);
        Begin = End + 1;
    }
    return Lines;
}

// The general decimal form, optionally followed by other characters; inf
// and nan in any case. A number beyond the float range is refused.
std::optional<float> ReadLeadingFloat(std::string_view Line)
{
    float Value = 0.0f;
    const auto [End, Error] = std::from_chars(Line.data(), Line.data() + Line.size(), Value);
    if (Error != std::errc())
    {
        return std::nullopt;
    }
    return Value;
}
} // namespace

std::string FormatSessionHeader(const FSession& Session, std::string_view FolderText)
{
    const auto [Zone, Level] = SplitLevelPath(Session.LevelPath);
    // Play time goes out as a 32-bit signed number: 3000000000 is written as -1294967296, and
    // ParseSessionHeader's cast to uint32_t reads it back as 3000000000. Energy and shield keep
    // three decimals, so 12.3456 becomes "12.346".
    return fmt::format("#0 1\n{}\n{}\n{}.3di\n{}\n{}\n{:.3f}\n{:.3f}\n{}\n{}\n{}\n{}\n{}\n{}\n{}\n", FolderText, Zone,
                       Level, Session.Title, static_cast<int32_t>(Session.PlayTimeMs), Session.Energy, Session.Shield,
                       Session.Weapon, Session.Difficulty, Session.Hits, Session.Misses, Session.Killed, Session.Money,
                       Session.Cash);
}

std::optional<FSession> ParseSessionHeader(std::string_view Text)
{
    const std::vector<std::string_view> Lines = HeaderLinesOf(Text);
    if (Lines.size() < HeaderLines || Lines[0].empty() || Lines[0].front() != '#' || Lines[2].empty())
    {
        return std::nullopt;
    }
    // Whatever follows the last dot is dropped, so "lv1.3di" gives "lv1"; ".3di" has an empty
    // level and is refused.
    const size_t Dot = Lines[3].rfind('.');
    if (Dot == std::string_view::npos || Dot == 0)
    {
        return std::nullopt;
    }
    std::array<int32_t, 8> Integers{};
    // Entry i names the header line that fills Integers[i]: play time, weapon, difficulty, hits,
    // misses, killed, money, cash.
    constexpr std::array<size_t, 8> IntegerLines = {5, 8, 9, 10, 11, 12, 13, 14};
    for (size_t Index = 0; Index < IntegerLines.size(); ++Index)
    {
        const auto Value = ReadLeadingInt(Lines[IntegerLines[Index]]);
        if (!Value)
        {
            return std::nullopt;
        }
        Integers[Index] = *Value;
    }
    const auto Energy = ReadLeadingFloat(Lines[6]);
    const auto Shield = ReadLeadingFloat(Lines[7]);
    const int32_t Weapon = Integers[1];
    const int32_t Difficulty = Integers[2];
    // Weapon and difficulty are checked before the casts to uint64_t, so neither cast can wrap;
    // hits, misses and the rest may be negative.
    if (!Energy || !Shield || Weapon < 0 || Difficulty < 0 || Difficulty > 3)
    {
        return std::nullopt;
    }
    FSession Session;
    Session.LevelPath = fmt::format("{}\\{}", Lines[2], Lines[3].substr(0, Dot));
    Session.Title = Lines[4];
    Session.PlayTimeMs = static_cast<uint32_t>(Integers[0]);
    Session.Energy = *Energy;
    Session.Shield = *Shield;
    Session.Weapon = static_cast<uint64_t>(Weapon);
    Session.Difficulty = static_cast<uint64_t>(Difficulty);
    Session.Hits = Integers[3];
    Session.Misses = Integers[4];
    Session.Killed = Integers[5];
    Session.Money = Integers[6];
    Session.Cash = Integers[7];
    return Session;
}

std::optional<FSession> LoadSessionHeader(const std::filesystem::path& Folder)
{
    // A save killed half-way through replacing the slot may have left it
    // stepped aside; it is put back before it is read.
    const std::filesystem::path Slot = SlotToRead(Folder);
    const auto Bytes = ReadSessionFile(Slot / "last.txt");
    if (!Bytes)
    {
        return std::nullopt;
    }
    // The view points into Bytes, so it is only valid while Bytes lives, which covers the whole
    // parse.
    auto Session = ParseSessionHeader(std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()));
    if (Session)
    {
        // This may be a stepped-aside folder rather than the one asked for.
        Session->Folder = Slot;
    }
    return Session;
}
