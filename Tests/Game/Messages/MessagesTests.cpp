/*
 * Tests FMessageList, the slot list of on-screen notes. Add validates a message, places it
 * according to an add mode and returns an id. Update ages, moves, fades and blinks the messages.
 * Given a draw function, Update also reports each visible one instead of spending life. Note
 * builds a font-3 text message, and DrawPass collects what one such Update draws.
 */
#include "Game/Messages/Messages.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
FMessage Note(std::string Text, float X, float Y, uint32_t LifeMs = 1000)
{
    FMessage Message;
    Message.Text = std::move(Text);
    Message.X = X;
    Message.Y = Y;
    Message.LifeMs = LifeMs;
    // Font 3 because Add refuses text with font 0.
    Message.Font = 3;
    return Message;
}

struct FDrawn
{
    int32_t X;
    int32_t Y;
    std::string Text;
};

// Runs one drawing pass and returns what was drawn, last slot first.
std::vector<FDrawn> DrawPass(FMessageList& List, uint32_t ElapsedMs, int32_t CameraX = 0, int32_t CameraY = 0)
{
    std::vector<FDrawn> Drawn;
    const FMessageDrawFunction Draw = [&](const FMessage&, int32_t X, int32_t Y, std::string_view Text) {
        Drawn.push_back({X, Y, std::string(Text)});
    };
    List.Update(ElapsedMs, CameraX, CameraY, &Draw);
    return Drawn;
}

// One frame with bitmap 1: the smallest icon Add accepts.
FGafAnimation OneFrameAnimation()
{
    FGafAnimation Animation;
    FGafFrame Frame;
    Frame.Bitmap = 1;
    Frame.Duration = 10;
    Animation.Frames.push_back(Frame);
    return Animation;
}
} // namespace

// Every refusal returns id 0: text with font 0, empty text, and an animation with no frames. A
// valid icon gets id 1, and its playback starts at frame 1.
TEST(MessageList, RefusesInvalidMessages)
{
    FMessageList List;
    FMessage NoFont = Note("hello", 10, 10);
    NoFont.Font = 0;
    EXPECT_EQ(List.Add(NoFont, MessageAddAlways), 0u);
    EXPECT_EQ(List.Add(Note("", 10, 10), MessageAddAlways), 0u);

    FMessage EmptyIcon;
    EmptyIcon.Animation = FGafAnimation{};
    EmptyIcon.LifeMs = 100;
    EXPECT_EQ(List.Add(EmptyIcon, MessageAddAlways), 0u);

    FMessage Icon;
    Icon.Animation = OneFrameAnimation();
    Icon.LifeMs = 100;
    EXPECT_EQ(List.Add(Icon, MessageAddAlways), 1u);
    EXPECT_EQ(List.Slots.back().Message.AnimState.Frame, 1u);
    EXPECT_EQ(List.Count(), 1u);
}

// Positions are compared after truncation, so (100.7, 90.2) is the same spot as (100, 90).
// UnlessOccupied then adds nothing and returns 0. Replace takes over the slot and returns id 2.
TEST(MessageList, AddModesCompareTruncatedPositions)
{
    FMessageList List;
    const uint32_t First = List.Add(Note("old", 100.0f, 90.0f), MessageAddAlways);
    EXPECT_EQ(First, 1u);
    EXPECT_TRUE(List.HasMessageAt(100, 90));
    EXPECT_EQ(List.Add(Note("new", 100.7f, 90.2f), MessageAddUnlessOccupied), 0u);
    EXPECT_EQ(List.Count(), 1u);

    const uint32_t Replacing = List.Add(Note("new", 100.7f, 90.2f), MessageAddReplace);
    EXPECT_EQ(Replacing, 2u);
    ASSERT_EQ(List.Count(), 1u);
    EXPECT_EQ(List.Slots[0].Message.Text, "new");

    // Truncation goes toward zero: -0.5 is at 0.
    List.Add(Note("neg", -0.5f, -1.9f), MessageAddAlways);
    EXPECT_TRUE(List.HasMessageAt(0, -1));
}

// Removing an unknown id does nothing. Ids count every add, so the next one is 4 even though it
// refills slot 1 and the slot vector does not grow.
TEST(MessageList, RemoveByIdFreesTheSlotForTheNextAdd)
{
    FMessageList List;
    List.Add(Note("a", 0, 0), MessageAddAlways);
    const uint32_t Second = List.Add(Note("b", 0, 20), MessageAddAlways);
    List.Add(Note("c", 0, 40), MessageAddAlways);
    List.RemoveById(Second);
    List.RemoveById(99);
    EXPECT_EQ(List.Count(), 2u);
    EXPECT_EQ(List.Add(Note("d", 0, 60), MessageAddAlways), 4u);
    EXPECT_EQ(List.Slots[1].Message.Text, "d");
    EXPECT_EQ(List.Slots.size(), 3u);
}

// 31 updates of 16 ms spend 496 of the 500 ms and leave 4. Draw passes leave life alone, and the
// next plain 16 ms update expires the message.
TEST(MessageList, LifeIsSpentOnlyWithoutADrawFunction)
{
    FMessageList List;
    List.Add(Note("life", 0, 0, 500), MessageAddAlways);
    for (int Update = 0; Update < 31; ++Update)
    {
        List.Update(16, 0, 0);
        ASSERT_EQ(List.Count(), 1u) << "update " << Update;
    }
    EXPECT_EQ(List.Slots[0].Message.LifeMs, 4u);
    for (int Pass = 0; Pass < 10; ++Pass)
    {
        DrawPass(List, 3);
    }
    EXPECT_EQ(List.Slots[0].Message.LifeMs, 4u);
    List.Update(16, 0, 0);
    EXPECT_EQ(List.Count(), 0u);
}

// Both 10 ms messages expire in one 16 ms update. The next Add takes slot 0, the lowest free one.
TEST(MessageList, ExpiredSlotIsReusedLowestFirst)
{
    FMessageList List;
    List.Add(Note("short", 0, 0, 10), MessageAddAlways);
    List.Add(Note("short", 0, 20, 10), MessageAddAlways);
    List.Add(Note("long", 0, 40, 1000), MessageAddAlways);
    List.Update(16, 0, 0);
    EXPECT_EQ(List.Count(), 1u);
    List.Add(Note("next", 0, 60), MessageAddAlways);
    EXPECT_EQ(List.Slots[0].Message.Text, "next");
}

// The first pass draws nothing. Each later pass reveals one more character until "HELLO" is whole.
// Even with 1000 ms frames, the second pass shows only "H".
TEST(MessageList, TypewriterRevealsOneCharacterPerTimerRun)
{
    FMessageList List;
    FMessage Message = Note("HELLO", 5, 6, 100000);
    Message.bTypewriter = true;
    List.Add(Message, MessageAddAlways);
    EXPECT_TRUE(DrawPass(List, 16).empty());
    std::vector<std::string> Seen;
    for (int Pass = 0; Pass < 40; ++Pass)
    {
        for (const FDrawn& Drawn : DrawPass(List, 16))
        {
            if (Seen.empty() || Seen.back() != Drawn.Text)
            {
                Seen.push_back(Drawn.Text);
            }
        }
    }
    EXPECT_EQ(Seen, (std::vector<std::string>{"H", "HE", "HEL", "HELL", "HELLO"}));

    // However long a frame is, one character at most.
    FMessageList Slow;
    Slow.Add(Message, MessageAddAlways);
    DrawPass(Slow, 1000);
    EXPECT_EQ(DrawPass(Slow, 1000).front().Text, "H");
}

// In 28 ms, VelY -1 moves Y from 100 to 98. Camera-relative drawing subtracts the camera: (10 - 4,
// 98 - 50) = (6, 48).
TEST(MessageList, DriftAndCameraOffset)
{
    FMessageList List;
    FMessage Message = Note("up", 10, 100, 10000);
    Message.VelY = -1.0f;
    Message.bCameraRelative = true;
    List.Add(Message, MessageAddAlways);
    const auto Drawn = DrawPass(List, 28, 4, 50);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].X, 6);
    EXPECT_EQ(Drawn[0].Y, 48);
    EXPECT_FLOAT_EQ(List.Slots[0].Message.Y, 98.0f);
}

// Each 11 ms update passes the 10 ms blink period, and Alpha moves by AlphaStep 4 each time: 254,
// then back down through 250, 246 and 242.
TEST(MessageList, FadePulsesAlphaBetweenBounds)
{
    FMessageList List;
    FMessage Message = Note("fade", 0, 0, 100000);
    Message.BlinkPeriodMs = 10;
    Message.bFade = true;
    Message.Alpha = 250;
    Message.AlphaStep = 4;
    List.Add(Message, MessageAddAlways);
    std::vector<int32_t> Alphas;
    for (int Period = 0; Period < 4; ++Period)
    {
        List.Update(11, 0, 0);
        Alphas.push_back(List.Slots[0].Message.Alpha);
    }
    EXPECT_EQ(Alphas, (std::vector<int32_t>{254, 250, 246, 242}));
    EXPECT_TRUE(List.Slots[0].Message.bAlphaUsed);
}

// A zero blink timer hides the message and freezes its X. After 8 passes of 14 ms, which is 112 ms
// and past the 100 ms period, it is drawn again and drifts.
TEST(MessageList, BlinkingHidesAndFreezesTheMessage)
{
    FMessageList List;
    FMessage Message = Note("blink", 0, 0, 100000);
    Message.BlinkPeriodMs = 100;
    Message.BlinkTimerMs = 0;
    Message.VelX = 14.0f;
    List.Add(Message, MessageAddAlways);
    EXPECT_TRUE(DrawPass(List, 14).empty());
    EXPECT_FLOAT_EQ(List.Slots[0].Message.X, 0.0f);
    EXPECT_EQ(DrawPass(List, 14).size(), 0u);
    // The period runs out: visible again and drifting.
    for (int Pass = 0; Pass < 6; ++Pass)
    {
        DrawPass(List, 14);
    }
    EXPECT_EQ(DrawPass(List, 14).size(), 1u);
    EXPECT_GT(List.Slots[0].Message.X, 0.0f);
}

// A deferred list queues the message with its mode and returns 0. Empty text is still refused and
// never queued.
TEST(MessageList, DeferredListQueuesWithTheMode)
{
    FMessageList List;
    List.bDeferred = true;
    EXPECT_EQ(List.Add(Note("remote", 1, 2), MessageAddReplace), 0u);
    EXPECT_EQ(List.Add(Note("", 1, 2), MessageAddAlways), 0u);
    ASSERT_EQ(List.Pending.size(), 1u);
    EXPECT_EQ(List.Pending[0].Mode, MessageAddReplace);
    EXPECT_EQ(List.Pending[0].Message.Text, "remote");
    EXPECT_EQ(List.Count(), 0u);
}

// Matching uses truncated X: 100.9 is in column 100 and gets 2000 ms, while 101.0 keeps its 10 ms.
TEST(MessageList, SetRowLifeKeepsTheColumnAtX100)
{
    FMessageList List;
    List.Add(Note("warn", 100.9f, 100.0f, 10), MessageAddAlways);
    List.Add(Note("other", 101.0f, 100.0f, 10), MessageAddAlways);
    List.SetRowLife(100, 2000);
    EXPECT_EQ(List.Slots[0].Message.LifeMs, 2000u);
    EXPECT_EQ(List.Slots[1].Message.LifeMs, 10u);
}

TEST(MessageList, PositionsOutsideTheIntegerRangeCountAsZero)
{
    EXPECT_EQ(TruncatedPosition(1e30f), 0);
    EXPECT_EQ(TruncatedPosition(-1e30f), 0);
    EXPECT_EQ(TruncatedPosition(std::nanf("")), 0);
    EXPECT_EQ(TruncatedPosition(-3.7f), -3);
}
