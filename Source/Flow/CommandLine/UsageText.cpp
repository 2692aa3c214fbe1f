/*
 * Builds the help text from a fixed table of rows, each tagged with a kind that decides its
 * layout. UsageText walks the table in order, and AppendRow turns each row into exactly one line
 * ending in a newline. Plain rows are written as they stand and empty rows as a blank line. Option
 * rows are indented, with the name padded so the description starts at a fixed column.
 * Continuation rows are indented to that same column, so they line up under the description above
 * them.
 */
#include "Flow/CommandLine/UsageText.h"

#include <array>
#include <string_view>

namespace
{
enum class ERowKind
{
    Plain,
    Empty,
    Option,
    Continuation,
};

// One row of the table: First is the text of a plain or continuation row or the name of an option
// row, and Second is only used as an option's description.
struct FUsageRow
{
    ERowKind Kind = ERowKind::Empty;
    std::string_view First;
    std::string_view Second;
};

// Width that option names are padded to after the indent. For example, "--level <level>" is 15
// characters and gets 11 spaces, so every description starts after 2 + 26 = 28 characters. A name
// of 26 characters or more is written alone and its description is dropped, which is why the long
// tool rows carry their text on More rows.
constexpr size_t OptionColumn = 26;
constexpr std::string_view Indent = "  ";

constexpr FUsageRow Plain(std::string_view Text)
{
    return {ERowKind::Plain, Text, {}};
}
constexpr FUsageRow Empty()
{
    return {ERowKind::Empty, {}, {}};
}
constexpr FUsageRow Option(std::string_view Name, std::string_view Description = {})
{
    return {ERowKind::Option, Name, Description};
}
constexpr FUsageRow More(std::string_view Text)
{
    return {ERowKind::Continuation, Text, {}};
}

// The printed order is the order of this array, and std::array deduces the row count from the
// list.
constexpr std::array UsageRows = {
    Plain("Usage: Talox [<game folder>] [options]"),
    Empty(),
    Plain("Options take one dash or two and any case: -skipIntro, --skipintro and --SkipIntro are the same."),
    Empty(),
    Option("<game folder>", "The folder with qz-data.rsc (or the archive itself), remembered for later runs."),
    More("Without it: qz-data.rsc beside the executable, else the remembered folder, else a folder picker."),
    Empty(),
    Plain("Playing:"),
    Option("--level <level>", "Start straight in a level, skipping the menu: a campaign number from 1 to 24, a level "
                              "id such as 2.3, or a path such as cave\\t2c1."),
    More("A bad value lists them all."),
    Option("--start <x>,<y>", "Put the player at that world position as the level starts; skips the menu."),
    Option("--skipIntro", "Go straight to the main menu, without the story page and the intro."),
    More("Extras still plays the intro."),
    Option("--windowed", "Start in a window instead of fullscreen; Alt+Enter or F11 switches either way."),
    Option("--coopDummy", "Add a second ship that follows the player about, for trying out co-op."),
    Option("--host",
           "Host a co-op game on UDP port 47210, starting at --level or the first level; up to three friends join it."),
    Option("--join <address>", "Join a co-op game hosted at that address (and port, as 192.168.1.20:47210); the "
                               "host's levels follow."),
    Empty(),
    Plain("Cheats (combine freely, any case; never applied to the demo):"),
    Option("--godMode", "Energy and shield stay full, so nothing can kill the player."),
    Option("--infiniteAmmo", "Every ammo the player holds stays full."),
    Option("--allWeapons", "Every weapon is armed with full ammo at each level start (--allWeapon works too)."),
    Option("--infiniteMoney", "Cash stays at 999999."),
    Empty(),
    Plain("Tools (each comes first, runs on its own and exits; anything else on the line is an error):"),
    Option("--extract <game folder | archive.rsc> [<output folder>]"),
    More("Write the archives as modern files: sprite sheets, JSON, BMFont, WAV, text and Tiled maps."),
    More("The default output is Extracted beside the input."),
    Option("--compress <extracted folder> [<output folder>]"),
    More("Pack an extracted tree, edits included, back into archives the original reads."),
    More("The default output is Packed beside the tree."),
    Option("--verify-extract <game folder>"),
    More("Extract, pack back and check that everything reads the same."),
    Option("--verify-gaf, --verify-levels, --verify-game, --verify-intro"),
    More("Decode every sprite file, load every level, replay the demo against the original's records, or decode the "
         "intro."),
    More("Each exits non-zero on any failure."),
    Option("--dump-gaf <archive path>", "List a sprite file's animations with their frame counts and durations."),
    Empty(),
    Option("-h, --help", "Show this list."),
};

void AppendRow(std::string& Text, const FUsageRow& Row)
{
    switch (Row.Kind)
    {
    case ERowKind::Plain:
        Text += Row.First;
        break;
    case ERowKind::Empty:
        break;
    case ERowKind::Option:
        Text += Indent;
        Text += Row.First;
        // Only names shorter than the column get padding and a description; longer names end the
        // line right after the name.
        if (Row.First.size() < OptionColumn)
        {
            Text.append(OptionColumn - Row.First.size(), ' ');
            Text += Row.Second;
        }
        break;
    case ERowKind::Continuation:
        // Writes 2 + 26 = 28 spaces, the same offset where an option row's description begins.
        Text.append(Indent.size() + OptionColumn, ' ');
        Text += Row.First;
        break;
    }
    Text += '\n';
}
} // namespace

std::string UsageText()
{
    std::string Text;
    // Each row adds one newline, so the text ends with a newline after the help row.
    for (const FUsageRow& Row : UsageRows)
    {
        AppendRow(Text, Row);
    }
    return Text;
}
