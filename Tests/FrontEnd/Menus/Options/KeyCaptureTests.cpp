/*
 * Checks the key capture of the option pages: each table row feeds its input snapshots in order to
 * CaptureBindingInput, and StoreCapturedBinding is then tried on the default keyboard set. A
 * capture takes a press only once the input that chose the row has been let go, so most rows open
 * with a held key or an empty snapshot.
 */
#include "FrontEnd/Menus/Options/KeyCapture.h"
#include "OptionsFixture.h"

namespace
{
using namespace OptionsTest;

// One table row: the snapshots given to the capture in order, and the binding it must end with, or
// nullopt when no step finishes the capture.
struct FCaptureCase
{
    const char* Name;
    std::vector<FCaptureSnapshot> Steps;
    std::optional<FInputBinding> Expected;
};

TEST(KeyCapture, TakesTheNextPressAfterEverythingWasReleased)
{
    // An empty snapshot: nothing held, no new presses, no mouse button and no wheel code, which
    // counts as everything released.
    const FCaptureSnapshot None;
    // In the last three rows NewKeys marks keys gone down since the previous step, so one step can
    // both show the choosing key let go and show a fresh press of it.
    const std::vector<FCaptureCase> Cases = {
        {"a key held from the choice is not taken", {HoldingKeys({KeyA}), HoldingKeys({KeyA})}, std::nullopt},
        {"a new key after release", {HoldingKeys({KeyA}), None, HoldingKeys({KeyA})}, FInputBinding{KeyA, 0}},
        {"keys in table order, modifiers aside", {None, HoldingKeys({KeyLeftShift, 49, KeyA})}, FInputBinding{49, 30}},
        {"a modifier pressed and released alone",
         {None, HoldingKeys({KeyLeftCtrl}), None},
         FInputBinding{KeyLeftCtrl, 0}},
        {"a modifier held with mouse button 1",
         {None, HoldingKeys({KeyLeftCtrl}), HoldingMouse(0, {KeyLeftCtrl})},
         FInputBinding{259, KeyLeftCtrl}},
        {"the first modifier of the list wins", {None, HoldingKeys({KeyLeftShift, 28, KeyA})}, FInputBinding{KeyA, 28}},
        {"mouse button 4", {None, HoldingMouse(3)}, FInputBinding{262, 0}},
        {"mouse button 5", {None, HoldingMouse(4)}, FInputBinding{1026, 0}},
        {"the wheel", {None, {.PendingWheelCode = 1025}}, FInputBinding{1025, 0}},
        {"a wheel event at the choice disarms", {{.PendingWheelCode = 1024}, {.PendingWheelCode = 1024}}, std::nullopt},
        {"Escape is captured like any key", {None, HoldingKeys({1})}, FInputBinding{1, 0}},
        // One slow frame: the key that chose the row is let go and another
        // pressed before the next pump.
        {"a new key in the step that finds the choice let go",
         {HoldingKeys({KeyA}), PressingKeys({49})},
         FInputBinding{49, 0}},
        {"a new key while the choice is still held",
         {HoldingKeys({KeyA}), {.HeldKeys = {49, KeyA}, .NewKeys = {49}}},
         std::nullopt},
        {"the choosing key let go and pressed again",
         {HoldingKeys({KeyA}), PressingKeys({KeyA})},
         FInputBinding{KeyA, 0}},
    };
    // Each case gets a fresh FCaptureState; the first step for which CaptureBindingInput returns
    // true supplies State.Result, and a case whose steps never finish leaves Result empty.
    for (const FCaptureCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FCaptureState State;
        std::optional<FInputBinding> Result;
        for (const FCaptureSnapshot& Step : Case.Steps)
        {
            if (CaptureBindingInput(State, Step))
            {
                Result = State.Result;
                break;
            }
        }
        EXPECT_EQ(Result, Case.Expected);
    }
}

TEST(KeyCapture, StoringRefusesFixedBindingsAndClearsTheTwin)
{
    // Works on a copy of the defaults, so a refused store can be checked as leaving the set
    // untouched.
    FBindingSet Set = DefaultKeyboardBindings;
    // Weapon #1 holds key 1 fixed.
    EXPECT_FALSE(StoreCapturedBinding(Set, EAction::Fire, {KeyOne, 0}));
    EXPECT_EQ(Set, DefaultKeyboardBindings);
    EXPECT_FALSE(StoreCapturedBinding(Set, EAction::Weapon1, {KeyA, 0})) << "a fixed binding never changes";
    // Key 1 with LEFT SHIFT as second code differs from the fixed plain key 1, so Fire may take
    // it.
    EXPECT_TRUE(StoreCapturedBinding(Set, EAction::Fire, {KeyOne, KeyLeftShift}));
    EXPECT_EQ(Set[size_t(EAction::Fire)], (FInputBinding{KeyOne, KeyLeftShift}));

    // A for Forward takes it from Strafe Left; Left keeps A with LEFT SHIFT.
    Set = DefaultKeyboardBindings;
    EXPECT_TRUE(StoreCapturedBinding(Set, EAction::Forward, {KeyA, 0}));
    EXPECT_EQ(Set[size_t(EAction::Forward)], (FInputBinding{KeyA, 0}));
    // Only an exact twin is cleared: Strafe Left held plain A and drops to {0, 0}, while Left's A
    // with LEFT SHIFT stays.
    EXPECT_EQ(Set[size_t(EAction::StrafeLeft)], (FInputBinding{0, 0}));
    EXPECT_EQ(Set[size_t(EAction::Left)], (FInputBinding{KeyA, KeyLeftShift}));
}
} // namespace
