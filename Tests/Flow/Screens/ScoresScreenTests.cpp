// The score screen over the demo game folder as the player meets it at the
// end of a run and from the extras page: the table it shows, the bar over a
// new run, what it writes to "qz.sco", and the ways out.

#include "FrontEnd/Screens/Scores.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/ProfileFixtures.h"
#include "Profile/Scores/ScoreColumns.h"
#include "Screens/ScreenFixture.h"
#include "Support/TempFolder.h"

#include <tuple>

namespace
{
using ScreenTest::FScreenFixture;

// What a draw shows, without the texture number the renderer gave it.
using FShownDraw = std::tuple<uint64_t, float, float, uint32_t, uint32_t, EDrawMode, float, float>;

FShownDraw Shown(const FRecordedDraw& Draw)
{
    return {Draw.Frame, Draw.X, Draw.Y, Draw.Diffuse, Draw.Specular, Draw.Mode, Draw.ScaleX, Draw.ScaleY};
}

FScoreRecord Finished(uint32_t Tower, std::string_view Name)
{
    return MakeScoreRecord(Tower, 4, 12, 3000, 30, 10, 125000, Name);
}

class ScoresScreen : public FScreenFixture
{
protected:
    const FMenuArt Art = LoadMenuArt(Archive).value();
    Fixture::FTempFolder Folder;
    Fixture::FScopedGameFolder Game{Folder.Path()};
    std::filesystem::path File = Folder.Path() / "qz.sco";

    void WriteTable(const FScoreTable& Table) { ASSERT_TRUE(WriteScores(File, Table)); }

    // Shows the screen until a key goes down a few frames in.
    void ShowAndLeave(const std::optional<FScoreRecord>& Record)
    {
        QueueTapAfter(3, GLFW_KEY_SPACE);
        RunScores(Host(), Renderer, Archive, Art, Record);
    }

    // The glyph draws the table should give, as the recording renderer
    // shows them.
    std::vector<FShownDraw> TableDraws(const FScoreTable& Table)
    {
        FRenderer Expected;
        Expected.StartRecording();
        FSpriteSheet Glyphs = Expected.CreateSpriteSheet(Art.GlyphBitmaps);
        Expected.BeginFrame(640);
        for (const FDrawCommand& Command : BuildScoreTable(Art, Table))
        {
            SubmitDrawCommand(Expected, Glyphs, Command);
        }
        Expected.EndFrame();
        std::vector<FShownDraw> Draws;
        for (const FRecordedDraw& Draw : Expected.GetRecordedFrames().back().Draws)
        {
            Draws.push_back(Shown(Draw));
        }
        return Draws;
    }

    // The draws of the last frame between the background and the bar.
    std::vector<FShownDraw> ShownTable(size_t Bars)
    {
        std::vector<FShownDraw> Draws;
        const std::vector<FRecordedDraw>& All = LastDraws();
        for (size_t Index = 1; Index + Bars < All.size(); ++Index)
        {
            Draws.push_back(Shown(All[Index]));
        }
        return Draws;
    }
};

TEST_F(ScoresScreen, ANewRunTakesItsRankIsHighlightedAndWrittenBack)
{
    FScoreTable Table{};
    Table[0] = Finished(3, "Alpha");
    Table[1] = Finished(1, "Bravo");
    WriteTable(Table);
    const int32_t Baseline = Art.Fonts.at(ScoreFont - 1).Baseline;
    // The renderer's own white sheet stays; everything the screen made goes.
    Renderer.GetWhiteSheet();
    const uint32_t TexturesBefore = Renderer.LiveTextureCount();

    ShowAndLeave(Finished(2, "Newcomer"));

    FScoreTable Ranked{};
    Ranked[0] = Finished(3, "Alpha");
    Ranked[1] = Finished(2, "Newcomer");
    Ranked[2] = Finished(1, "Bravo");
    EXPECT_EQ(ReadScores(File), Ranked);
    EXPECT_EQ(std::filesystem::file_size(File), ScoreFileSize);

    // Background centred, then the table in rank order, then the bar over row 2.
    const std::vector<FRecordedDraw>& Draws = LastDraws();
    ASSERT_GE(Draws.size(), 3u);
    EXPECT_EQ(Draws.front().Mode, EDrawMode::Normal);
    EXPECT_EQ(Draws.front().X, 320);
    EXPECT_EQ(Draws.front().Y, 240);
    EXPECT_EQ(ShownTable(1), TableDraws(Ranked));
    const FRecordedDraw& Bar = Draws.back();
    EXPECT_EQ(Bar.Mode, EDrawMode::Brighten);
    EXPECT_EQ(Bar.X, 0);
    EXPECT_EQ(Bar.Y, float(2 * 18 + 94 - Baseline));
    EXPECT_EQ(Bar.ScaleX, 640);
    EXPECT_EQ(Bar.ScaleY, float(Baseline + 2));
    EXPECT_EQ(Renderer.LiveTextureCount(), TexturesBefore);
}

TEST_F(ScoresScreen, ARunBelowAFullTableLeavesTheFileAloneAndShowsNoBar)
{
    FScoreTable Table{};
    for (uint32_t Row = 0; Row < ScoreTableRows; ++Row)
    {
        Table[Row] = Finished(30 - Row, "Veteran");
    }
    WriteTable(Table);
    const auto Written = std::filesystem::last_write_time(File);
    std::filesystem::last_write_time(File, Written - std::chrono::hours(1));

    ShowAndLeave(Finished(1, "Latecomer"));

    EXPECT_EQ(std::filesystem::last_write_time(File), Written - std::chrono::hours(1));
    EXPECT_EQ(ShownTable(0), TableDraws(Table));
}

TEST_F(ScoresScreen, ADamagedFileShowsAnEmptyTableUntilARunReplacesIt)
{
    for (const size_t Size : {size_t{0}, ScoreFileSize - 1, ScoreFileSize + 1})
    {
        Folder.WriteFile("qz.sco", std::vector<unsigned char>(Size, 0xA5));
        ShowAndLeave(std::nullopt);
        EXPECT_EQ(ShownTable(0), TableDraws(FScoreTable{})) << Size;
        EXPECT_EQ(std::filesystem::file_size(File), Size) << "viewing never writes";
    }
    std::filesystem::remove(File);
    ShowAndLeave(std::nullopt);
    EXPECT_EQ(ShownTable(0), TableDraws(FScoreTable{}));
    EXPECT_FALSE(std::filesystem::exists(File));

    Folder.WriteFile("qz.sco", std::vector<unsigned char>(ScoreFileSize + 1, 0xA5));
    ShowAndLeave(Finished(1, "Fresh"));
    FScoreTable Fresh{};
    Fresh[0] = Finished(1, "Fresh");
    EXPECT_EQ(ReadScores(File), Fresh);
}

TEST_F(ScoresScreen, AFailedWriteIsReportedAndTheRunStillShows)
{
    // A plain file where the game folder should be: nothing can be written below it.
    const std::filesystem::path Blocked = Folder.WriteText("blocked", "not a folder");
    Fixture::FScopedGameFolder BlockedGame(Blocked);
    testing::internal::CaptureStderr();
    ShowAndLeave(Finished(2, "Unsaved"));
    const std::string Errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Errors, "Cannot write " + (Blocked / "qz.sco").string() + "\n");
    FScoreTable Shown{};
    Shown[0] = Finished(2, "Unsaved");
    EXPECT_EQ(ShownTable(1), TableDraws(Shown));
    EXPECT_EQ(LastDraws().back().Mode, EDrawMode::Brighten);
}

TEST_F(ScoresScreen, LeavesOnANewInputOrWhenTheWindowCloses)
{
    ShowAndLeave(std::nullopt);
    EXPECT_EQ(Polls, 4);

    // A key held from before must not end it; closing the window does.
    Polls = 0;
    HoldKey(GLFW_KEY_ENTER);
    Script.QueueIdleFrames(30);
    Script.QueueFrame([](FScriptedInputState& State) { State.Window.bShouldClose = true; });
    RunScores(Host(), Renderer, Archive, Art, std::nullopt);
    EXPECT_EQ(Polls, 32);
}
} // namespace
