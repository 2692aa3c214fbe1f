/*
 * Runs a text entry inside a menu row. Typed characters queue in a shared buffer. Each frame of
 * the menu loop moves them into the text, applies at most one newly pressed edit key, blinks the
 * cursor and redraws a 20-character window of the row. FTextEdit carries all state between frames.
 * EditText sets it up, empties the buffer before and after, and returns only accepted text that
 * differs from the initial text.
 */
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "FrontEnd/Widgets/Dialogs.h"
#include "Resources/Text/LocalisedText.h"

#include <algorithm>
#include <utility>

// OnEditChar fills this buffer and InsertPending drains it. Clearing it around each entry keeps
// keystrokes from one entry out of the next.
std::string EditPendingChars;

namespace
{
constexpr int32_t CursorBlinkMs = 500;
constexpr size_t ShownChars = 20;

// Edge detection: true only on the frame a key goes down, so a held key acts once.
bool Pressed(bool bNow, bool bBefore)
{
    return bNow && !bBefore;
}

bool IsAsciiAlphanumeric(char Char)
{
    return (Char >= '0' && Char <= '9') || (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z');
}

void InsertPending(FTextEdit& Edit)
{
    // Characters past MaxLength or found in Forbidden are dropped. Any pending input still marks
    // the entry as edited.
    const std::string Pending = std::exchange(EditPendingChars, {});
    for (char Char : Pending)
    {
        if (Edit.Text.size() >= Edit.MaxLength || Edit.Forbidden.find(Char) != std::string::npos)
        {
            continue;
        }
        Edit.Text.insert(Edit.Cursor, 1, Char);
        ++Edit.Cursor;
    }
    Edit.bEdited |= !Pending.empty();
}

void Accept(FTextEdit& Edit)
{
    // Text with no ASCII letter or digit is refused: Result stays empty and the entry keeps
    // running. Otherwise trailing spaces and tabs are trimmed, so "ab c  " becomes "ab c".
    if (std::none_of(Edit.Text.begin(), Edit.Text.end(), IsAsciiAlphanumeric))
    {
        return;
    }
    std::string Text = Edit.Text;
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t'))
    {
        Text.pop_back();
    }
    Edit.Result = std::move(Text);
}

// The first pressed key of the list acts; the others wait for a later press.
void ActOnKeys(FTextEdit& Edit, const FEditKeys& Keys)
{
    const FEditKeys& Before = Edit.PreviousKeys;
    if (Pressed(Keys.bEscape, Before.bEscape))
    {
        Edit.bCancelled = true;
    }
    else if (Pressed(Keys.bEnter, Before.bEnter) || Pressed(Keys.bKeypadEnter, Before.bKeypadEnter))
    {
        Accept(Edit);
    }
    else if (Pressed(Keys.bBackspace, Before.bBackspace))
    {
        if (Edit.Cursor > 0)
        {
            // Pre-decrement: with the cursor at 3 in "abcd", this erases 'c' at index 2 and leaves
            // the cursor at 2.
            Edit.Text.erase(--Edit.Cursor, 1);
        }
    }
    else if (Pressed(Keys.bDelete, Before.bDelete))
    {
        if (Edit.Cursor < Edit.Text.size())
        {
            Edit.Text.erase(Edit.Cursor, 1);
        }
    }
    else if (Pressed(Keys.bHome, Before.bHome))
    {
        Edit.Cursor = 0;
    }
    else if (Pressed(Keys.bEnd, Before.bEnd))
    {
        Edit.Cursor = Edit.Text.size();
    }
    else if (Pressed(Keys.bLeft, Before.bLeft))
    {
        Edit.Cursor -= Edit.Cursor > 0 ? 1 : 0;
    }
    else if (Pressed(Keys.bRight, Before.bRight))
    {
        Edit.Cursor += Edit.Cursor < Edit.Text.size() ? 1 : 0;
    }
}

bool AnyPressed(const FEditKeys& Keys, const FEditKeys& Before)
{
    return Pressed(Keys.bEscape, Before.bEscape) || Pressed(Keys.bEnter, Before.bEnter) ||
           Pressed(Keys.bKeypadEnter, Before.bKeypadEnter) || Pressed(Keys.bBackspace, Before.bBackspace) ||
           Pressed(Keys.bDelete, Before.bDelete) || Pressed(Keys.bHome, Before.bHome) ||
           Pressed(Keys.bEnd, Before.bEnd) || Pressed(Keys.bLeft, Before.bLeft) || Pressed(Keys.bRight, Before.bRight);
}
} // namespace

FEditKeys ReadEditKeys(const FMenuHost& Host)
{
    const FMenuKeys Held = Host.Read().Keys;
    return {Held.bEscape, Held.bEnter, Held.bKeypadEnter, Held.bBackspace, Held.bDelete,
            Held.bHome,   Held.bEnd,   Held.bLeft,        Held.bRight};
}

void OnEditChar(uint32_t CodePoint)
{
    if (CodePoint >= 32 && CodePoint <= 126)
    {
        EditPendingChars.push_back(static_cast<char>(CodePoint));
    }
}

bool TickTextEdit(FTextEdit& Edit, const FEditKeys& Keys, uint32_t ElapsedMs)
{
    InsertPending(Edit);
    ActOnKeys(Edit, Keys);
    // Any new press counts as an edit, including a cursor move or one shadowed in ActOnKeys. This
    // switches the help text.
    Edit.bEdited |= AnyPressed(Keys, Edit.PreviousKeys);
    Edit.PreviousKeys = Keys;
    // The elapsed time is capped so the int32 subtraction cannot overflow. Each time BlinkMs drops
    // below zero, the cursor flips between '|' and '.' and 500 ms are added back.
    Edit.BlinkMs -= static_cast<int32_t>(std::min<uint32_t>(ElapsedMs, INT32_MAX / 2));
    if (Edit.BlinkMs < 0)
    {
        Edit.BlinkMs += CursorBlinkMs;
        Edit.CursorChar = Edit.CursorChar == '|' ? '.' : '|';
    }
    return Edit.bCancelled || Edit.Result.has_value();
}

void UpdateEditLine(const FTextEdit& Edit, FMenuItem& Row, size_t& ViewStart)
{
    std::string Line = Edit.Prompt;
    Line.append(Edit.Text, 0, Edit.Cursor);
    Line.push_back(Edit.CursorChar);
    Line.append(Edit.Text, Edit.Cursor);
    // Place is the cursor's index in Line. The window moves only when the cursor leaves it.
    // Example: prompt 8 and cursor 15 give Place 23. With ViewStart 0, ViewStart becomes 4,
    // showing Line[4..23] with the cursor last.
    const size_t Place = Edit.Prompt.size() + Edit.Cursor;
    if (Place >= ViewStart + ShownChars)
    {
        ViewStart = Place - (ShownChars - 1);
    }
    else if (Place <= ViewStart)
    {
        ViewStart = Place;
    }
    Row.Text = Line.substr(ViewStart, ShownChars);
    Row.Help = Edit.bEdited ? std::string(Translate("Press ENTER to validate : ")) + Edit.Text : "Edit your string.";
}

std::optional<std::string> EditText(const FDialogContext& Context, FMenu Menu, uint64_t Row, std::string_view Prompt,
                                    std::string_view Initial, size_t MaxLength, std::string_view Forbidden)
{
    if (Row >= Menu.Items.size())
    {
        Menu.Items.resize(Row + 1);
    }
    FTextEdit Edit;
    Edit.Prompt = Prompt;
    Edit.Text = Initial;
    Edit.Initial = Initial;
    Edit.MaxLength = MaxLength;
    Edit.Forbidden = Forbidden;
    Edit.Cursor = Edit.Text.size();
    // Starting from the keys already held means a key that is down when the entry opens does not
    // act on the first frame.
    Edit.PreviousKeys = ReadEditKeys(Context.Host);
    EditPendingChars.clear();
    UpdateEditLine(Edit, Menu.Items[Row], Edit.ViewStart);

    // The typed characters of each frame reach the entry as a character
    // callback would deliver them during the pump.
    const auto Frame = [&](uint32_t ElapsedMs)
    {
        for (char32_t CodePoint : Context.Host.Read().Typed)
        {
            OnEditChar(static_cast<uint32_t>(CodePoint));
        }
        const bool bOver = TickTextEdit(Edit, ReadEditKeys(Context.Host), ElapsedMs);
        UpdateEditLine(Edit, Menu.Items[Row], Edit.ViewStart);
        return bOver;
    };
    const bool bEnded =
        RunMenuLoop(Context.Host, Context.Renderer, Context.Art, Context.Sheets, Menu, Context.Random, Frame);
    EditPendingChars.clear();
    // Nothing is returned if the loop ended another way, if no text was accepted, or if the
    // accepted text equals Initial.
    if (!bEnded || !Edit.Result || *Edit.Result == Edit.Initial)
    {
        return std::nullopt;
    }
    return Edit.Result;
}
