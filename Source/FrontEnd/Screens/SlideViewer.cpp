/*
 * Runs the modal slide viewer. RunSlides sends the window's scroll steps to a local wheel total
 * while a scoped guard lives, and reads the held inputs once as a baseline. It then hands one
 * slide at a time to ShowSlide and moves the index by the returned action. ShowSlide makes that
 * slide's sheet, draws it every frame and asks ReadSlideKeys for a decision. The key states and
 * the wheel total are shared across slides, so a press held over a slide change does not count
 * twice.
 */
#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/Screens/Slides.h"
#include "Platform/Input/InputBackend.h"
#include "Render/Renderer.h"

#include <span>

namespace
{
// While it lives, the window's scroll steps go to the viewer's total instead
// of the game's wheel; the game's handling comes back however the viewer ends.
class FScopedSlideScroll
{
public:
    FScopedSlideScroll(FInputBackend& InBackend, double& WheelTotal)
        : Backend(InBackend), SavedPoll(InBackend.PollEvents), SavedWait(InBackend.WaitEvents)
    {
        Backend.PollEvents = Divert(SavedPoll, WheelTotal);
        Backend.WaitEvents = Divert(SavedWait, WheelTotal);
    }
    ~FScopedSlideScroll()
    {
        Backend.PollEvents = SavedPoll;
        Backend.WaitEvents = SavedWait;
    }
    FScopedSlideScroll(const FScopedSlideScroll&) = delete;
    FScopedSlideScroll& operator=(const FScopedSlideScroll&) = delete;

private:
    using FPoll = std::function<void(FPolledEvents&)>;

    static FPoll Divert(FPoll Poll, double& WheelTotal)
    {
        // The total is held by reference, so it must outlive the handlers; RunSlides closes the
        // guard's scope while its total still exists.
        return [Poll = std::move(Poll), &WheelTotal](FPolledEvents& Events)
        {
            // The saved handler fills a private event set. Its scroll steps feed the total, only
            // its characters reach the caller, and anything else it polled is dropped.
            FPolledEvents Own;
            Poll(Own);
            for (const FCursorPosition& Step : Own.Scrolls)
            {
                OnSlideScroll(WheelTotal, Step.X, Step.Y);
            }
            Events.Characters += Own.Characters;
        };
    }

    FInputBackend& Backend;
    FPoll SavedPoll;
    FPoll SavedWait;
};

struct FSlidePlacement
{
    float X = 0;
    float Y = 0;
};

// Centred by size; the hot spot is not used, so the sheet's pivot is taken off.
FSlidePlacement PlaceSlide(const FBitmap& Slide)
{
    // Example: a 600 x 400 slide with hot spot (4, 2) goes to (20 - 4, 40 - 2) = (16, 38).
    return {float((640 - int64_t{Slide.Width}) / 2 - Slide.X), float((480 - int64_t{Slide.Height}) / 2 - Slide.Y)};
}

// One slide's frames until the player or the timer decides.
ESlideAction ShowSlide(const FMenuHost& Host, FInputBackend& Backend, FRenderer& Renderer, const FBitmap& Slide,
                       FSlideKeyState& Keys, double& WheelTotal)
{
    // All textures are dropped before this slide's sheet is made, so only one slide's texture is
    // held at a time.
    Renderer.ReleaseTextures();
    const FSpriteSheet Sheet = Renderer.CreateSpriteSheet(std::span(&Slide, 1));
    const FSlidePlacement Place = PlaceSlide(Slide);
    const int64_t Start = Host.Read().NowMs;
    for (;;)
    {
        if (Host.Read().bShouldClose)
        {
            return ESlideAction::Leave;
        }
        Host.Pump();
        const bool bTimeUp = uint32_t(Host.Read().NowMs - Start) >= SlideAdvanceMs;
        const ESlideAction Action = ReadSlideKeys(Backend, Keys, WheelTotal, bTimeUp);
        // The wheel counts per frame: steps pumped during this frame decide this frame only.
        WheelTotal = 0;
        if (Renderer.BeginFrame(640))
        {
            Renderer.DrawSprite(Sheet, 0, Place.X, Place.Y);
            Renderer.EndFrame();
        }
        // The frame is drawn before the action returns, so the slide shows once more on the frame
        // that ends it.
        if (Action != ESlideAction::None)
        {
            return Action;
        }
    }
}
} // namespace

void OnSlideScroll(double& WheelTotal, double, double YOffset)
{
    WheelTotal += YOffset;
}

ESlideAction ReadSlideKeys(FInputBackend& Backend, FSlideKeyState& State, double Wheel, bool bTimeUp)
{
    FSlideKeyState Now;
    Now.bMouseLeft = Backend.IsMouseButtonDown(GLFW_MOUSE_BUTTON_LEFT);
    Now.bRight = Backend.IsKeyDown(GLFW_KEY_RIGHT);
    Now.bMouseRight = Backend.IsMouseButtonDown(GLFW_MOUSE_BUTTON_RIGHT);
    Now.bLeft = Backend.IsKeyDown(GLFW_KEY_LEFT);
    Now.bEscape = Backend.IsKeyDown(GLFW_KEY_ESCAPE);
    // A button or key counts only on the frame it goes down, not while it is held.
    const auto Pressed = [](bool bNow, bool bBefore) { return bNow && !bBefore; };

    ESlideAction Action = ESlideAction::None;
    // The order sets priority: escape first, then forward, then backward, and the timer only when
    // no input acted. A negative wheel total steps forward, a positive one back.
    if (Pressed(Now.bEscape, State.bEscape))
    {
        Action = ESlideAction::Leave;
    }
    else if (Pressed(Now.bMouseLeft, State.bMouseLeft) || Pressed(Now.bRight, State.bRight) || Wheel < 0)
    {
        Action = ESlideAction::Next;
    }
    else if (Pressed(Now.bMouseRight, State.bMouseRight) || Pressed(Now.bLeft, State.bLeft) || Wheel > 0)
    {
        Action = ESlideAction::Previous;
    }
    else if (bTimeUp)
    {
        Action = ESlideAction::Next;
    }
    State = Now;
    return Action;
}

void RunSlides(const FMenuHost& Host, FInputBackend& Backend, FRenderer& Renderer, const std::vector<FBitmap>& Slides)
{
    if (Slides.empty())
    {
        return;
    }
    double WheelTotal = 0;
    {
        const FScopedSlideScroll Scroll(Backend, WheelTotal);
        FSlideKeyState Keys;
        // Inputs held when the viewer opens do not count.
        ReadSlideKeys(Backend, Keys, 0, false);
        const size_t Count = Slides.size();
        size_t Shown = 0;
        while (!Host.Read().bShouldClose)
        {
            const ESlideAction Action = ShowSlide(Host, Backend, Renderer, Slides[Shown], Keys, WheelTotal);
            if (Action == ESlideAction::Leave)
            {
                break;
            }
            // Wrapping example with 5 slides: back from 0 gives (0 + 5 - 1) % 5 = 4, and forward
            // from 4 gives 5 % 5 = 0.
            Shown = Action == ESlideAction::Next ? (Shown + 1) % Count : (Shown + Count - 1) % Count;
        }
    }
    // Runs after the guard has restored the handlers and drops the last slide's texture.
    Renderer.ReleaseTextures();
}
