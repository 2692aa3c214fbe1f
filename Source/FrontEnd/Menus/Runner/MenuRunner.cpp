/*
 * Runs a menu page frame by frame on top of the host. Each frame it pumps input and turns key,
 * gamepad and pointer changes into presses kept in a pending set. It then splits the clock time
 * since the last frame into update steps of at most one frame period, feeds each step to the art's
 * UpdateMenu, and draws the page once. FMenuRun keeps what carries from frame to frame: the last
 * pointer position seen, the previous keys and the pending presses, which only the first step
 * after them receives. RunMenuLoop is a plainer loop that gives the page only the pointer and
 * leaves the page logic to a per-frame function.
 */
#include "FrontEnd/Menus/Runner/MenuRunner.h"

#include "Core/Random.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Render/Renderer.h"

#include <algorithm>

namespace
{
// Stick deflection past which an axis counts as a direction; a negative StickY reads as up.
constexpr float StickThreshold = 0.6f;
// Pan given to the flash sound each time an update step changes the flash count.
constexpr int32_t FlashPan = -32767;

// Presses gathered over frames until an update step takes them.
struct FPendingInput
{
    // Set when the pointer moved; it also refills the idle timeout. Each field is ORed in frame
    // after frame until an update step takes it.
    bool bMoved = false;
    bool bClick = false;
    bool bSelect = false;
    bool bBack = false;
    bool bUp = false;
    bool bDown = false;
};

// Gamepad input for one frame: up, down, A and B are edges (they went down now), while left and
// right are levels (held now).
struct FPadEdges
{
    bool bUp = false;
    bool bDown = false;
    bool bLeft = false;
    bool bRight = false;
    bool bA = false;
    bool bB = false;
};

FPadEdges ReadPad(const FMenuPad& Now, const FMenuPad& Before)
{
    FPadEdges Pad;
    // The stick presses up once, when it crosses the threshold. For example, StickY going from
    // -0.5 to -0.7 presses up, but staying at -0.7 on the next frame does not.
    Pad.bUp = (Now.bUp && !Before.bUp) || (Now.StickY <= -StickThreshold && Before.StickY > -StickThreshold);
    Pad.bDown = (Now.bDown && !Before.bDown) || (Now.StickY >= StickThreshold && Before.StickY < StickThreshold);
    // Left and right are held states, so each step sees them for as long as they are held.
    Pad.bLeft = Now.bLeft || Now.StickX <= -StickThreshold;
    Pad.bRight = Now.bRight || Now.StickX >= StickThreshold;
    Pad.bA = Now.bA && !Before.bA;
    Pad.bB = Now.bB && !Before.bB;
    return Pad;
}

void GatherPresses(FPendingInput& Pending, const FMenu& Menu, const FMenuFrameInput& Frame, const FPadEdges& Pad,
                   const FMenuKeys& Before)
{
    // A key counts as pressed if it is down now and was up at the previous read, or if the host
    // says it went down since the last frame. The second case catches a tap that ended between two
    // slow frames.
    const auto Pressed = [&](bool FMenuKeys::*Key)
    { return (Frame.Keys.*Key && !(Before.*Key)) || Frame.WentDown.*Key; };
    // The pad's Menu action goes back only on pages that set bMenuKeyGoesBack.
    Pending.bBack |= Pressed(&FMenuKeys::bEscape) || Pressed(&FMenuKeys::bBackspace) || Pad.bB ||
                     (Menu.bMenuKeyGoesBack && Frame.bPadMenu);
    Pending.bSelect |=
        Pressed(&FMenuKeys::bSpace) || Pressed(&FMenuKeys::bEnter) || Pressed(&FMenuKeys::bKeypadEnter) || Pad.bA;
    Pending.bUp |= Pressed(&FMenuKeys::bUp) || Pad.bUp;
    Pending.bDown |= Pressed(&FMenuKeys::bDown) || Pad.bDown;
    Pending.bClick |= Pressed(&FMenuKeys::bMouseLeft);
}

// The first frame has no clock reading before it: it counts one period.
uint32_t ElapsedSince(int64_t LastClock, int64_t Now, uint32_t Period)
{
    // LastClock 0 marks the first frame, which has no earlier reading.
    if (LastClock == 0)
    {
        return Period;
    }
    // A clock going backwards gives 0, so no step runs that frame. A 50 ms gap with a 16 ms period
    // returns 50, which RunSteps splits into steps of 16, 16, 16 and 2.
    return static_cast<uint32_t>(std::clamp<int64_t>(Now - LastClock, 0, UINT32_MAX));
}

void PlaySound(const FMenuHost& Host, std::string_view Name, int32_t Pan)
{
    // With no sound function set on the host, this is silence.
    if (Host.PlaySound)
    {
        Host.PlaySound(Name, Pan);
    }
}

// One showing of a page. It borrows the host, renderer, art, sheets, menu and random source by
// reference, so they must outlive Run. State starts from the art's StartCursor.
class FMenuRun
{
public:
    FMenuRun(const FMenuHost& InHost, FRenderer& InRenderer, const FMenuArt& InArt, const FMenuSheets& InSheets,
             const FMenu& InMenu, FRandom& InRandom)
        : Host(InHost), Renderer(InRenderer), Art(InArt), Sheets(InSheets), Menu(InMenu), Random(InRandom),
          State(InArt.StartCursor(InMenu))
    {
    }

    std::optional<uint64_t> Run(std::optional<FMenuCursor>* LastCursor, const FMenuCallback& Update,
                                const FMenuCallback& Draw)
    {
        // Undoes any colour offset left by an earlier fade before this page is drawn.
        Renderer.RestoreColorOffset();
        Begin();
        // The period is at least 1, because a period of 0 would make every step 0 ms and the step
        // loop would never end.
        const uint32_t Period = std::max<uint32_t>(1, Host.FramePeriodMs);
        int64_t LastClock = 0;
        int64_t IdleLeft = Menu.TimeoutMs;
        while (true)
        {
            // Reading before pumping ends the page on a close or abort raised by the previous
            // frame's pump, before another pump runs.
            const FMenuFrameInput Before = Host.Read();
            if (Before.bShouldClose || Before.bAbort)
            {
                break;
            }
            Host.Pump();
            const FMenuFrameInput Frame = Host.Read();
            ReadFrame(Frame);

            const uint32_t Elapsed = ElapsedSince(LastClock, Frame.NowMs, Period);
            // Any new input or pointer move refills the idle time. With TimeoutMs 10000, 10000 ms
            // of frames with no input chooses TimeoutItem.
            IdleLeft = Frame.bAnyNewInput || Pending.bMoved ? int64_t{Menu.TimeoutMs} : IdleLeft - Elapsed;
            // A TimeoutMs of 0 means the page never times out.
            if (Menu.TimeoutMs != 0 && IdleLeft <= 0)
            {
                State.Chosen = Menu.TimeoutItem;
            }
            // Once the timeout has set Chosen, RunSteps runs no step, but the page is still drawn
            // one last time.
            RunSteps(Frame, Elapsed, Period, Update);
            DrawMenuFrame(Renderer, Art, Sheets, Menu, State, Draw);
            if (State.Chosen)
            {
                break;
            }
            LastClock = Frame.NowMs;
        }
        // The cursor is stored even when the window closed or the page was abandoned.
        if (LastCursor)
        {
            *LastCursor = FMenuCursor{State.CursorX, State.CursorY};
        }
        if (State.Chosen)
        {
            // The choice sound plays only when an item was chosen, not on a close.
            PlaySound(Host, "bip.wav", 0);
        }
        return State.Chosen;
    }

private:
    void Begin()
    {
        // When the gamepad was used last, the pointer is warped to the centre of the initial focus
        // row and that row gets key focus. Otherwise the cursor starts wherever the pointer is.
        if (Host.bGamepadActivityMenus && *Host.bGamepadActivityMenus)
        {
            const FMenuCursor Centre = RowCentre(Menu, Menu.InitialFocus);
            State.CursorX = Centre.X;
            State.CursorY = Centre.Y;
            State.KeyFocus = Menu.InitialFocus;
            bMenuPointerShown = false;
            if (Host.SetCursor)
            {
                Host.SetCursor(Centre.X, Centre.Y);
            }
            Cursor = Centre;
        }
        else
        {
            const FMenuFrameInput Now = Host.Read();
            Cursor = {Now.CursorX, Now.CursorY};
        }
        // LastSeen is read after any warp, so the warp does not count as a pointer move on the
        // first frame. PreviousKeys holds the keys down at this moment, so a key still held from
        // the previous page is not a new press unless WentDown reports it.
        const FMenuFrameInput Now = Host.Read();
        LastSeen = {Now.CursorX, Now.CursorY};
        PreviousKeys = Now.Keys;
    }

    void ReadFrame(const FMenuFrameInput& Frame)
    {
        const FPadEdges Pad = ReadPad(Frame.Pad, Frame.PreviousPad);
        GatherPresses(Pending, Menu, Frame, Pad, PreviousKeys);
        PreviousKeys = Frame.Keys;
        bLeftHeld = Frame.Keys.bLeft || Pad.bLeft;
        bRightHeld = Frame.Keys.bRight || Pad.bRight;
        const FMenuCursor Pointer{Frame.CursorX, Frame.CursorY};
        // A real pointer move clears the gamepad flag, so the next page opens at the pointer
        // rather than at the focused row.
        if (Pointer != LastSeen)
        {
            Pending.bMoved = true;
            Cursor = Pointer;
            if (Host.bGamepadActivityMenus)
            {
                *Host.bGamepadActivityMenus = false;
            }
        }
        LastSeen = Pointer;
    }

    void RunSteps(const FMenuFrameInput& Frame, uint32_t Elapsed, uint32_t Period, const FMenuCallback& Update)
    {
        // Stops as soon as an item is chosen; the rest of the elapsed time is dropped.
        for (uint32_t Left = Elapsed; Left > 0 && !State.Chosen;)
        {
            const uint32_t Step = std::min(Period, Left);
            Left -= Step;
            FMenuInput Input{Cursor.X,        Cursor.Y,      Pending.bMoved,       Pending.bClick,
                             Pending.bSelect, Pending.bBack, Pending.bUp,          Pending.bDown,
                             bLeftHeld,       bRightHeld,    Frame.Keys.bMouseLeft};
            // The flash count is compared across UpdateMenu and the Update callback, so the sound
            // plays at most once per step.
            const int32_t Flashes = State.FlashCount;
            const auto Moved = Art.UpdateMenu(Menu, State, Input, Random, Step);
            if (Update)
            {
                Update(State);
            }
            if (State.FlashCount != Flashes)
            {
                PlaySound(Host, "electric.wav", FlashPan);
            }
            // When UpdateMenu returns a point, the OS pointer is warped there. LastSeen is then
            // re-read so the next frame does not take the warp for a pointer move.
            if (Moved)
            {
                if (Host.SetCursor)
                {
                    Host.SetCursor(Moved->X, Moved->Y);
                }
                const FMenuFrameInput Now = Host.Read();
                LastSeen = {Now.CursorX, Now.CursorY};
                Cursor = *Moved;
            }
            // Only the first step of a frame gets the pending presses; later steps see only the
            // held states.
            Pending = {};
        }
    }

    const FMenuHost& Host;
    FRenderer& Renderer;
    const FMenuArt& Art;
    const FMenuSheets& Sheets;
    const FMenu& Menu;
    FRandom& Random;
    FMenuState State;
    FMenuCursor Cursor;
    FMenuCursor LastSeen;
    FMenuKeys PreviousKeys;
    FPendingInput Pending;
    bool bLeftHeld = false;
    bool bRightHeld = false;
};
} // namespace

// Only these eight keys are copied. Left, right, delete, home and end stay false.
FMenuKeys ReadMenuKeys(const FMenuHost& Host)
{
    const FMenuKeys Held = Host.Read().Keys;
    FMenuKeys Keys;
    Keys.bEscape = Held.bEscape;
    Keys.bBackspace = Held.bBackspace;
    Keys.bSpace = Held.bSpace;
    Keys.bEnter = Held.bEnter;
    Keys.bKeypadEnter = Held.bKeypadEnter;
    Keys.bUp = Held.bUp;
    Keys.bDown = Held.bDown;
    Keys.bMouseLeft = Held.bMouseLeft;
    return Keys;
}

void DrawMenuFrame(FRenderer& Renderer, const FMenuArt& Art, const FMenuSheets& Sheets, const FMenu& Menu,
                   FMenuState& State, const FMenuCallback& Draw)
{
    // When the renderer takes no frame, nothing is drawn and Draw is not called.
    if (!Renderer.BeginFrame(640))
    {
        return;
    }
    SubmitMenuCommands(Renderer, Sheets, Art.DrawMenu(Menu, State));
    if (Draw)
    {
        Draw(State);
    }
    Renderer.EndFrame();
}

std::optional<uint64_t> RunMenu(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art,
                                const FMenuSheets& Sheets, const FMenu& Menu, FRandom& Random,
                                std::optional<FMenuCursor>* LastCursor, const FMenuCallback& Update,
                                const FMenuCallback& Draw)
{
    return FMenuRun(Host, Renderer, Art, Sheets, Menu, Random).Run(LastCursor, Update, Draw);
}

bool RunMenuLoop(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art, const FMenuSheets& Sheets,
                 const FMenu& Menu, FRandom& Random, const std::function<bool(uint32_t)>& Frame)
{
    // The page state lives only inside this loop. Steps get the pointer position and no presses;
    // the page logic belongs to Frame.
    FMenuState State = Art.StartCursor(Menu);
    const uint32_t Period = std::max<uint32_t>(1, Host.FramePeriodMs);
    int64_t LastClock = 0;
    // Only a window close ends this loop; bAbort is not checked.
    while (!Host.Read().bShouldClose)
    {
        Host.Pump();
        const FMenuFrameInput Input = Host.Read();
        const uint32_t Elapsed = ElapsedSince(LastClock, Input.NowMs, Period);
        for (uint32_t Left = Elapsed; Left > 0;)
        {
            const uint32_t Step = std::min(Period, Left);
            Left -= Step;
            FMenuInput StepInput;
            StepInput.X = Input.CursorX;
            StepInput.Y = Input.CursorY;
            Art.UpdateMenu(Menu, State, StepInput, Random, Step);
        }
        // Frame gets the whole elapsed time, which may be 0. When it returns true, this frame is
        // not drawn.
        if (Frame(Elapsed))
        {
            return true;
        }
        DrawMenuFrame(Renderer, Art, Sheets, Menu, State);
        LastClock = Input.NowMs;
    }
    return false;
}
