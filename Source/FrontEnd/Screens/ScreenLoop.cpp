/*
 * Reads the host twice per frame. The read before the pump decides closing and the screen's stop
 * test. The read after it catches new input, so a screen can end before Advance or Draw runs
 * again.
 */
#include "FrontEnd/Screens/ScreenLoop.h"

#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "Render/Renderer.h"

namespace
{
constexpr float ScreenWidth = 640;
}

void RunScreenLoop(const FMenuHost& Host, FRenderer& Renderer, const FScreenLoop& Loop)
{
    for (;;)
    {
        const FMenuFrameInput Before = Host.Read();
        if (Before.bShouldClose || (Loop.Stop && Loop.Stop(Before.NowMs)))
        {
            return;
        }
        Host.Pump();
        const FMenuFrameInput Now = Host.Read();
        if (Now.bAnyNewInput)
        {
            return;
        }
        if (Loop.Advance)
        {
            Loop.Advance(Now.NowMs);
        }
        // The logical screen is 640 wide; a refused frame skips Draw and EndFrame.
        if (Renderer.BeginFrame(ScreenWidth))
        {
            if (Loop.Draw)
            {
                Loop.Draw();
            }
            Renderer.EndFrame();
        }
    }
}
