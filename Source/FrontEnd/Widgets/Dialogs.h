#pragma once

// Ready-made pages on the menu runner: a two-way question, a text entry row
// and a 0..100 slider. Each gives nothing when the player backed out or the
// page was abandoned.

#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Menus/Runner/MenuHost.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class FRenderer;
class FMenuArt;
struct FMenuSheets;
struct FRandom;

// Everything a dialog draws and reads with.
struct FDialogContext
{
    const FMenuHost& Host;
    FRenderer& Renderer;
    const FMenuArt& Art;
    const FMenuSheets& Sheets;
    FRandom& Random;
};

// True for the first answer, false for the second (also the back input).
std::optional<bool> AskQuestion(const FDialogContext& Context, std::string Question, std::string FirstAnswer,
                                std::string SecondAnswer);

// The accepted text, only when it differs from the initial one.
std::optional<std::string> EditText(const FDialogContext& Context, FMenu Menu, uint64_t Row, std::string_view Prompt,
                                    std::string_view Initial, size_t MaxLength, std::string_view Forbidden);

// The final value when the page was left with Back. Changed is called with
// the live value after every update step and once more at the end.
std::optional<int32_t> RunSlider(const FDialogContext& Context, std::string Header2, std::string Header3,
                                 std::string Label, uint32_t Start, const std::function<void(int32_t)>& Changed);

// The parts of the text entry.

// The keys the entry reads: ESC, ENTER, KP_ENTER, BACKSPACE, DELETE, HOME,
// END, LEFT, RIGHT.
struct FEditKeys
{
    bool bEscape = false;
    bool bEnter = false;
    bool bKeypadEnter = false;
    bool bBackspace = false;
    bool bDelete = false;
    bool bHome = false;
    bool bEnd = false;
    bool bLeft = false;
    bool bRight = false;

    bool operator==(const FEditKeys&) const = default;
};

FEditKeys ReadEditKeys(const FMenuHost& Host);

// Characters typed and not yet taken by the entry; printable ASCII only.
extern std::string EditPendingChars;
void OnEditChar(uint32_t CodePoint);

struct FTextEdit
{
    std::string Prompt;
    std::string Text;
    std::string Initial;
    size_t MaxLength = 0;
    std::string Forbidden;
    size_t Cursor = 0;
    size_t ViewStart = 0;
    char CursorChar = '|';
    int32_t BlinkMs = 500;
    bool bEdited = false;
    bool bCancelled = false;
    std::optional<std::string> Result;
    FEditKeys PreviousKeys;
};

// One frame of the entry; true when it is over (cancelled or accepted).
bool TickTextEdit(FTextEdit& Edit, const FEditKeys& Keys, uint32_t ElapsedMs);
// Rewrites the edit row: a 20-character window of prompt, text and cursor.
void UpdateEditLine(const FTextEdit& Edit, FMenuItem& Row, size_t& ViewStart);
