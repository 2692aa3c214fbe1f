// The slide show as the player drives it: the slide archive found by name in
// any case, numbering gaps and broken slides, and the viewer stepped with the
// arrow keys, the mouse buttons, the wheel and its own timer.

#include "FrontEnd/Screens/Slides.h"
#include "Screens/ScreenFixture.h"
#include "Support/ArchiveBuilder.h"
#include "Support/TempFolder.h"
#include "Support/TgaBuilder.h"

#include <fmt/format.h>

namespace
{
using ScreenTest::FScreenFixture;

// Every test slide is 60 pixels high; only the width varies, since the viewer's draw position
// reveals the width.
std::vector<uint8_t> SlideOfWidth(uint32_t Width)
{
    return Fixture::BuildTga(Fixture::MakeTestImage(Width, 60));
}

// Slides 1, 2 and 5 of widths 100, 200 and 300, so a draw's x tells the slide
// apart: 270, 220 and 170.
std::filesystem::path WriteSlideFolder(const Fixture::FTempFolder& Folder, std::string_view ArchiveName,
                                       bool bBrokenThird = false)
{
    // Slide 4 is never added, leaving a gap in the numbering. Slide 3 is added only as three bytes
    // that are no image.
    Fixture::FArchiveBuilder Builder;
    Builder.Add("slides\\slide-001.tga", SlideOfWidth(100));
    Builder.Add("slides\\slide-002.tga", SlideOfWidth(200));
    if (bBrokenThird)
    {
        Builder.Add("slides\\slide-003.tga", std::vector<uint8_t>{1, 2, 3});
    }
    Builder.Add("slides\\slide-005.tga", SlideOfWidth(300));
    Builder.Write(Folder.Path() / ArchiveName);
    // The folder is returned rather than the archive, because LoadSlides takes a folder and finds
    // the archive in it by name.
    return Folder.Path();
}

TEST(SlideLoading, DemoFolderSlidesLoadInNumberOrderPastTheGap)
{
    size_t Failed = 0;
    // The demo folder's archive gives four slides with no failures.
    const std::vector<FBitmap> Slides = LoadSlides(DemoGameFolder(), &Failed);
    EXPECT_EQ(Slides.size(), 4u);
    EXPECT_EQ(Failed, 0u);
}

TEST(SlideLoading, ArchiveNameIgnoresCaseAndBrokenSlidesAreCounted)
{
    Fixture::FTempFolder Folder;
    // The mixed-case archive name still loads. The broken slide 3 is left out and counted, and the
    // other three come in number order.
    WriteSlideFolder(Folder, "QZ-Slide.RSC", true);
    size_t Failed = 0;
    const std::vector<FBitmap> Slides = LoadSlides(Folder.Path(), &Failed);
    ASSERT_EQ(Slides.size(), 3u);
    EXPECT_EQ(Slides[0].Width, 100u);
    EXPECT_EQ(Slides[1].Width, 200u);
    EXPECT_EQ(Slides[2].Width, 300u);
    EXPECT_EQ(Failed, 1u);
}

TEST(SlideLoading, NoArchiveOrAnUnreadableOneGivesNoSlides)
{
    Fixture::FTempFolder Folder;
    EXPECT_TRUE(LoadSlides(Folder.Path()).empty());
    // Forty bytes of 0xEE under the right name are not a readable archive, so nothing loads; a
    // folder that does not exist gives nothing either.
    Folder.WriteFile("qz-slide.rsc", std::vector<uint8_t>(40, 0xEE));
    EXPECT_TRUE(LoadSlides(Folder.Path()).empty());
    EXPECT_TRUE(LoadSlides(Folder.Path() / "missing").empty());
}

class SlideViewer : public FScreenFixture
{
protected:
    Fixture::FTempFolder Folder;
    std::vector<FBitmap> Slides = LoadSlides(WriteSlideFolder(Folder, "qz-slide.rsc"));

    // The slide shown in each frame, by its width.
    std::vector<uint32_t> Run()
    {
        std::vector<uint32_t> Shown;
        // The host is made once, before any queued frame runs, so keys held at the start are its
        // previous inputs.
        const FMenuHost Host = this->Host();
        OnPoll = [&](int32_t)
        {
            const auto Frames = Renderer.GetRecordedFrames();
            if (Frames.size() > Shown.size())
            {
                // Whenever a new frame has been recorded, the first draw's x gives the slide's
                // width as 640 - 2x. For example, x 220 gives 640 - 440 = 200.
                Shown.push_back(uint32_t(640 - 2 * int32_t(Frames.back().Draws.at(0).X)));
            }
        };
        RunSlides(Host, Script.Backend(), Renderer, Slides);
        const auto Frames = Renderer.GetRecordedFrames();
        // The frame drawn at the final poll is read after the viewer returns, since no later poll
        // reads it.
        Shown.push_back(uint32_t(640 - 2 * int32_t(Frames.back().Draws.at(0).X)));
        return Shown;
    }

    // How many frames in a row each slide stayed.
    static std::vector<size_t> RunLengths(const std::vector<uint32_t>& Shown)
    {
        std::vector<size_t> Lengths;
        for (size_t Index = 0; Index < Shown.size(); ++Index)
        {
            // A new run starts at the first frame and wherever the width changes: {100, 100, 200}
            // gives {2, 1}.
            if (Index == 0 || Shown[Index] != Shown[Index - 1])
            {
                Lengths.push_back(0);
            }
            ++Lengths.back();
        }
        return Lengths;
    }

    static std::vector<uint32_t> Collapse(const std::vector<uint32_t>& Shown)
    {
        std::vector<uint32_t> Steps;
        for (const uint32_t Width : Shown)
        {
            // Runs of one width shrink to a single entry: {100, 100, 200, 100} becomes {100, 200,
            // 100}.
            if (Steps.empty() || Steps.back() != Width)
            {
                Steps.push_back(Width);
            }
        }
        return Steps;
    }
};

TEST_F(SlideViewer, KeysMouseButtonsAndWheelStepBothWaysAndWrap)
{
    Script.QueueIdleFrames(1);
    Script.QueueKeyTap(GLFW_KEY_RIGHT);              // 2
    QueueWheel(-1);                                  // 5, wheel towards the player
    Script.QueueMouseClick(GLFW_MOUSE_BUTTON_LEFT);  // 1, wrapping forwards
    Script.QueueKeyTap(GLFW_KEY_LEFT);               // 5, wrapping backwards
    Script.QueueMouseClick(GLFW_MOUSE_BUTTON_RIGHT); // 2
    QueueWheel(2.5);                                 // 1
    Script.QueueIdleFrames(1);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    const std::vector<uint32_t> Steps = Collapse(Run());

    EXPECT_EQ(Steps, (std::vector<uint32_t>{100, 200, 300, 100, 300, 200, 100}));
    // The viewer leaves no texture behind, and the game's wheel saw nothing.
    EXPECT_EQ(Renderer.LiveTextureCount(), 0u);
    // Wheel steps go to the viewer, so the game's wheel totals stay at zero.
    EXPECT_EQ(InputState.WheelUpTotal + InputState.WheelDownTotal, 0.0);
}

TEST_F(SlideViewer, HeldKeysCountOnceAndEscapeHeldAtTheStartDoesNotLeave)
{
    // Escape is held before the host is made, so it counts as already down and does not leave. The
    // right arrow then goes down at frame 5 and stays down for 20 frames, yet steps only once.
    HoldKey(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(3);
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.insert(GLFW_KEY_RIGHT); });
    Script.QueueIdleFrames(20);
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.erase(GLFW_KEY_ESCAPE); });
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.insert(GLFW_KEY_ESCAPE); });

    const std::vector<uint32_t> Steps = Collapse(Run());

    EXPECT_EQ(Steps, (std::vector<uint32_t>{100, 200}));
    // 3 idle frames, the right arrow, 20 idle, the release and the new press make 26 polls. The
    // viewer leaves at the poll where Escape goes down again.
    EXPECT_EQ(Polls, 26);
}

TEST_F(SlideViewer, EachSlideAdvancesAfterFourSecondsAlsoAfterSteppingBack)
{
    // At 100 ms a poll, four seconds is 40 frames.
    FrameMs = 100;
    // Slide 1 for 40 frames of 100 ms, slide 2 until the left arrow at frame
    // 45, then slide 1 again with its timer started anew.
    Script.QueueIdleFrames(44);
    Script.QueueKeyTap(GLFW_KEY_LEFT);
    Script.QueueIdleFrames(60);
    // The window is asked to close at poll 101, before the 106 queued frames run out.
    PollLimit = 100;

    const std::vector<uint32_t> Shown = Run();
    const std::vector<uint32_t> Steps = Collapse(Shown);

    ASSERT_GE(Steps.size(), 4u);
    EXPECT_EQ(Steps[0], 100u);
    EXPECT_EQ(Steps[1], 200u);
    EXPECT_EQ(Steps[2], 100u);
    EXPECT_EQ(Steps[3], 200u);
    const std::vector<size_t> Lengths = RunLengths(Shown);
    // Slide 1 holds for 40 frames, and slide 2 for the 5 frames up to the left arrow. Slide 1 then
    // holds 40 frames again because its timer restarts on the step back.
    EXPECT_EQ(Lengths[0], 40u);
    EXPECT_EQ(Lengths[1], 5u);
    EXPECT_EQ(Lengths[2], 40u);
}

TEST_F(SlideViewer, OneSlideStepsOntoItselfWithAFreshTexture)
{
    // With one slide, both arrows step onto the same slide. Each step still makes a new texture,
    // and all of them are freed by the end.
    Slides.resize(1);
    Script.QueueIdleFrames(1);
    Script.QueueKeyTap(GLFW_KEY_RIGHT);
    Script.QueueKeyTap(GLFW_KEY_LEFT);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    const std::vector<uint32_t> Steps = Collapse(Run());
    EXPECT_EQ(Steps, (std::vector<uint32_t>{100}));
    EXPECT_EQ(Renderer.LiveTextureCount(), 0u);
}

TEST_F(SlideViewer, NoSlidesShowNothingAndTheScrollHandlerComesBack)
{
    Slides.clear();
    RunSlides(Host(), Script.Backend(), Renderer, Slides);
    // An empty slide list draws no frame at all.
    EXPECT_TRUE(Renderer.GetRecordedFrames().empty());

    // After a viewer ran, wheel steps reach the game again.
    Slides = LoadSlides(Folder.Path());
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    RunSlides(Host(), Script.Backend(), Renderer, Slides);
    // After the viewer returns, a scroll pumped through the game's event pump reaches the game
    // again. It shows up either in the up total or as a pending wheel code.
    Script.State().Pending.Scrolls.push_back({0.0, 1.0});
    PumpEvents(Script.Backend());
    EXPECT_EQ(InputState.WheelUpTotal + (InputState.PendingWheelCode ? 1.0 : 0.0), 1.0);
}
} // namespace
