/*
 * Builds a scripted menu host from a list of frames and shares the demo art with the tests. Then,
 * Wait, Tap, MoveTo, Click and Type append FScriptFrame entries. Host() wraps Pump and Read in
 * callbacks that hold this pointer, so the script object must outlive the FMenuHost it returns.
 * Pump advances an index and applies the new frame's elapsed time and cursor move. Read turns the
 * current frame into an FMenuFrameInput and asks for close once the index passes the last frame.
 * DemoMenuArt caches the art once, and FMenuFixture pairs it with a recording renderer.
 */
#include "ScriptedMenuHost.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"

#include <stdexcept>

namespace MenuTest
{
namespace
{
// True when any of the 13 listed members is set in Now but not in Before, so only a press edge
// counts. A key held across both frames, or pad state, which is not in the list, never counts.
bool AnyNewKey(const FMenuKeys& Now, const FMenuKeys& Before)
{
    const bool FMenuKeys::*Keys[] = {
        &FMenuKeys::bEscape,      &FMenuKeys::bBackspace, &FMenuKeys::bSpace, &FMenuKeys::bEnter,
        &FMenuKeys::bKeypadEnter, &FMenuKeys::bUp,        &FMenuKeys::bDown,  &FMenuKeys::bLeft,
        &FMenuKeys::bRight,       &FMenuKeys::bDelete,    &FMenuKeys::bHome,  &FMenuKeys::bEnd,
        &FMenuKeys::bMouseLeft,
    };
    for (const auto Key : Keys)
    {
        if (Now.*Key && !(Before.*Key))
        {
            return true;
        }
    }
    return false;
}
} // namespace

FScriptedMenuHost& FScriptedMenuHost::Then(FScriptFrame Frame)
{
    Frames.push_back(std::move(Frame));
    return *this;
}

FScriptedMenuHost& FScriptedMenuHost::Wait(size_t Count, uint32_t ElapsedMs)
{
    // A Count of 0 appends nothing; each appended frame carries only its elapsed time, so keys are
    // all released.
    for (size_t Frame = 0; Frame < Count; ++Frame)
    {
        Then({.ElapsedMs = ElapsedMs});
    }
    return *this;
}

FScriptedMenuHost& FScriptedMenuHost::Tap(bool FMenuKeys::*Key)
{
    // The second, default frame is needed so the release is seen; without it the key would stay
    // held into the next scripted step.
    FScriptFrame Down;
    Down.Keys.*Key = true;
    return Then(Down).Then({});
}

FScriptedMenuHost& FScriptedMenuHost::MoveTo(int32_t X, int32_t Y)
{
    return Then({.MoveTo = std::pair{X, Y}});
}

FScriptedMenuHost& FScriptedMenuHost::Click(int32_t X, int32_t Y)
{
    // Three frames: move, press, release. Pump applies the move before the press frame is read, so
    // the press lands at X, Y.
    MoveTo(X, Y);
    FScriptFrame Down;
    Down.Keys.bMouseLeft = true;
    return Then(Down).Then({});
}

FScriptedMenuHost& FScriptedMenuHost::Type(std::u32string Text)
{
    return Then({.Typed = std::move(Text)});
}

FMenuFrameInput FScriptedMenuHost::Read() const
{
    FMenuFrameInput Input;
    Input.NowMs = Now;
    Input.CursorX = CursorX;
    Input.CursorY = CursorY;
    // Past the script the cursor and clock stay at their last values, no keys are set and close is
    // requested, which ends any menu loop.
    if (Index >= Frames.size())
    {
        Input.bShouldClose = true;
        return Input;
    }
    const FScriptFrame& Frame = Frames[Index];
    Input.bShouldClose = Frame.bClose;
    Input.bAbort = Frame.bAbort;
    Input.Keys = Frame.Keys;
    Input.Typed = Frame.Typed;
    Input.Pad = Frame.Pad;
    // Frame 0 has no predecessor, so it sees a default previous pad and never reports new input.
    Input.PreviousPad = Index > 0 ? Frames[Index - 1].Pad : FMenuPad{};
    Input.bPadMenu = Frame.bPadMenu;
    Input.bAnyNewInput = Index > 0 && AnyNewKey(Frame.Keys, Frames[Index - 1].Keys);
    return Input;
}

void FScriptedMenuHost::Pump()
{
    // Pump increments before reading, so frame 0's ElapsedMs and MoveTo are never applied: the
    // clock starts at 1000 and the cursor stays where the test set it. Index keeps growing past
    // the end, so FramesPumped also counts pumps made after the script ran out.
    ++Index;
    if (Index >= Frames.size())
    {
        return;
    }
    Now += Frames[Index].ElapsedMs;
    if (Frames[Index].MoveTo)
    {
        std::tie(CursorX, CursorY) = *Frames[Index].MoveTo;
    }
}

FMenuHost FScriptedMenuHost::Host()
{
    FMenuHost Host;
    Host.Pump = [this] { Pump(); };
    Host.Read = [this] { return Read(); };
    // A menu that warps the pointer changes what later Reads report, and every warp is also logged
    // for the checks.
    Host.SetCursor = [this](int32_t X, int32_t Y)
    {
        CursorX = X;
        CursorY = Y;
        CursorMoves.emplace_back(X, Y);
    };
    Host.PlaySound = [this](std::string_view Name, int32_t Pan) { Sounds.emplace_back(std::string(Name), Pan); };
    Host.FramePeriodMs = PeriodMs;
    Host.bGamepadActivityMenus = &bGamepadActivity;
    return Host;
}

const FMenuArt& DemoMenuArt()
{
    // The lambda runs on the first call only. If it throws, the static stays uninitialised and the
    // next call tries again.
    static const FMenuArt Art = []
    {
        FResourceArchive Archive;
        if (!Archive.Open(DemoGameFolder() / "qz-data.rsc"))
        {
            throw std::runtime_error("the demo archive does not open");
        }
        auto Loaded = LoadMenuArt(Archive);
        if (!Loaded)
        {
            throw std::runtime_error(Loaded.error());
        }
        return std::move(*Loaded);
    }();
    return Art;
}

FMenuFixture::FMenuFixture() : Art(DemoMenuArt())
{
    // Recording starts before the sheets are made, so LastDraws depends on frames recorded after
    // this point.
    Renderer.StartRecording();
    Sheets = MakeMenuSheets(Renderer, Art);
}

const std::vector<FRecordedDraw>& FMenuFixture::LastDraws() const
{
    // Throws rather than returning draws when the renderer has recorded nothing, for example when
    // a menu closed before drawing.
    const auto Frames = Renderer.GetRecordedFrames();
    if (Frames.empty())
    {
        throw std::runtime_error("no frame was recorded");
    }
    return Frames.back().Draws;
}
} // namespace MenuTest
