/*
 * Rewrites the control lines of a help or mission text with the player's bindings. SplitLines cuts
 * the text into views that still point into it, and FindBlocks finds the runs of exactly three
 * separator lines. BindKeyNamesInText then compares each device's set with its reference: the
 * classic keyboard set built here, or the default mouse and joypad sets. It replaces a line's tail
 * only where a group's bindings differ, and offsets taken from the original text stay valid in the
 * copy as long as later lines are rewritten first.
 */
#include "Flow/Level/Inventory/BoundKeyText.h"

#include "Flow/Input/InputBindings.h"

#include <array>
#include <optional>
#include <span>

namespace
{
constexpr std::string_view Separator = " : ";

// Copies the default keyboard set and overrides only the listed actions; every other action keeps
// its default keys, and a missing secondary binds 0.
FBindingSet MakeClassicKeyboard()
{
    FBindingSet Set = DefaultKeyboardBindings;
    const auto Bind = [&Set](EAction Action, int32_t Primary, int32_t Secondary = 0) {
        Set[static_cast<size_t>(Action)] = {Primary, Secondary};
    };
    Bind(EAction::Fire, 32);
    Bind(EAction::Forward, 200);
    Bind(EAction::Backward, 208);
    Bind(EAction::Left, 203);
    Bind(EAction::Right, 205);
    Bind(EAction::StrafeLeft, 203, 30);
    Bind(EAction::StrafeRight, 205, 30);
    Bind(EAction::NextWeapon, 14);
    Bind(EAction::ToggleHiloSpeed, 209);
    Bind(EAction::Map, 77);
    Bind(EAction::CyclePanels, 15);
    return Set;
}

// Each line without its "\n" and the "\r" before it.
std::vector<std::string_view> SplitLines(std::string_view Text)
{
    // Example: "a\r\nb\n" gives "a", "b" and a final empty line; a "\r" on an unterminated last
    // line is kept.
    std::vector<std::string_view> Lines;
    size_t Start = 0;
    while (true)
    {
        const size_t End = Text.find('\n', Start);
        std::string_view Line =
            Text.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start);
        if (End != std::string_view::npos && Line.ends_with('\r'))
        {
            Line.remove_suffix(1);
        }
        Lines.push_back(Line);
        if (End == std::string_view::npos)
        {
            return Lines;
        }
        Start = End + 1;
    }
}

std::vector<size_t> FindBlocks(std::string_view Text, const std::vector<std::string_view>& Lines)
{
    const auto Has = [&](size_t Line) { return Line < Lines.size() && LineContains(Text, Lines, Separator, Line); };
    std::vector<size_t> Blocks;
    // Only runs of exactly three separator lines count: a run of four is rejected at its first
    // line by the line after it, and at its second line by the line before it.
    for (size_t Line = 0; Line + 2 < Lines.size(); ++Line)
    {
        if (Has(Line) && Has(Line + 1) && Has(Line + 2) && (Line == 0 || !Has(Line - 1)) && !Has(Line + 3))
        {
            Blocks.push_back(Line);
        }
    }
    return Blocks;
}

// The names, or nothing when the bindings are the classic ones.
std::optional<std::string> LineNames(std::span<const EAction> Actions, const FBindingSet& Set,
                                     const FBindingSet& Reference)
{
    // One differing action is enough to rewrite the whole line; names come only from bindings with
    // a non-negative primary.
    bool bChanged = false;
    std::string Names;
    for (const EAction Action : Actions)
    {
        const FInputBinding& Binding = Set[static_cast<size_t>(Action)];
        bChanged |= Binding != Reference[static_cast<size_t>(Action)];
        if (Binding.Primary >= 0)
        {
            Names += (Names.empty() ? "" : ", ") + BindingName(Binding);
        }
    }
    return bChanged ? std::optional(Names) : std::nullopt;
}
} // namespace

const FBindingSet ClassicKeyboardBindings = MakeClassicKeyboard();

bool LineContains(std::string_view, const std::vector<std::string_view>& Lines, std::string_view Sep, size_t Line)
{
    return Line < Lines.size() && Lines[Line].find(Sep) != std::string_view::npos;
}

std::string BindKeyNamesInText(std::string_view Text, const FBindingTable& Sets)
{
    std::string Result(Text);
    const std::vector<std::string_view> Lines = SplitLines(Text);
    const std::vector<size_t> Blocks = FindBlocks(Text, Lines);
    // Any count but two leaves the text as it is, so one extra run of three separator lines stops
    // all rewriting.
    if (Blocks.size() != 2)
    {
        return Result;
    }
    static constexpr std::array<EAction, 1> FireGroup = {EAction::Fire};
    static constexpr std::array<EAction, 4> MoveGroup = {EAction::Forward, EAction::Backward, EAction::Left,
                                                         EAction::Right};
    const std::array<const FBindingSet*, 3> References = {&ClassicKeyboardBindings, &DefaultMouseBindings,
                                                          &DefaultJoypadBindings};
    // Later positions first, so that earlier ones stay valid.
    for (size_t Block = 2; Block-- > 0;)
    {
        const std::span<const EAction> Group = Block == 0 ? std::span<const EAction>(FireGroup) : MoveGroup;
        // Device indexes both the binding set and the line inside the block: keyboard first, then
        // mouse, then joypad.
        for (size_t Device = 3; Device-- > 0;)
        {
            const std::optional<std::string> Names = LineNames(Group, Sets.Sets[Device], *References[Device]);
            if (!Names)
            {
                continue;
            }
            const std::string_view Line = Lines[Blocks[Block] + Device];
            // Offset of the line's end in Text; it still holds in Result because only later
            // positions have been replaced so far.
            const size_t LineEnd = static_cast<size_t>(Line.data() - Text.data()) + Line.size();
            const size_t Found = Result.rfind(Separator, LineEnd);
            if (Found != std::string::npos)
            {
                const size_t From = Found + Separator.size();
                // Everything between the line's last separator and its end is replaced; rfind from
                // LineEnd stays on this line because every block line contains the separator.
                Result.replace(From, LineEnd > From ? LineEnd - From : 0, *Names);
            }
        }
    }
    return Result;
}
