// The saved-sessions page over a real session store: rows with title, play
// time and figures, the thumbnail of the row under the pointer, the choice,
// and damaged session and thumbnail files.

#include "Core/Random.h"
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Menus/SessionMenu.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/Sessions/LevelText/SessionLevel.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"
#include "Screens/ScreenFixture.h"
#include "Support/TempFolder.h"

#include <limits>

namespace
{
using ScreenTest::FScreenFixture;

// Each test session gets the same level path; only the title, play time, energy, shield and
// difficulty vary between them.
FSession Played(std::string Title, uint32_t PlayTimeMs, float Energy, float Shield, uint64_t Difficulty)
{
    FSession Session;
    Session.LevelPath = "cave\\t1c1";
    Session.Title = std::move(Title);
    Session.PlayTimeMs = PlayTimeMs;
    Session.Energy = Energy;
    Session.Shield = Shield;
    Session.Difficulty = Difficulty;
    return Session;
}

TEST(SessionTexts, RowAndDescriptionShowTitleTimeFiguresAndDifficulty)
{
    // 3723000 ms is 3723 s, shown as 1 h 2 mn 3 sec in the row and 1:2:3 in the description.
    // Energy 50.9 prints as 50 and shield -2.5 as -2, so figures are cut toward zero, and
    // difficulty 7 reads as "Insane".
    const FSession Session = Played("X", 3723000, 50.9f, -2.5f, 7);
    EXPECT_EQ(SessionRowText(Session), "X   [1 h 2 mn 3 sec] ");
    EXPECT_EQ(DescribeSession(Session), "X   (1:2:3)\nEnergy : 50\nShield : -2\nDifficulty : Insane ...\n");
    // The menu item's help is the description without its first line of title and time.
    EXPECT_EQ(MakeSessionMenu(std::span(&Session, 1)).Items[0].Help,
              "Energy : 50\nShield : -2\nDifficulty : Insane ...\n");
    // Figures from a damaged header neither crash nor print garbage.
    const FSession Wild = Played("W", 0, std::numeric_limits<float>::quiet_NaN(), 1e30f, 0);
    // A NaN energy and a shield of 1e30 both print as 0, and difficulty 0 reads as "Easy".
    EXPECT_EQ(DescribeSession(Wild), "W   (0:0:0)\nEnergy : 0\nShield : 0\nDifficulty : Easy ...\n");
}

TEST(SessionTexts, SevenRowsAtMostASpacerWhenFewerAndBackLast)
{
    struct FCase
    {
        size_t Sessions;
        size_t Rows;
        uint64_t Back;
        bool bSpacer;
    };
    // Each case gives the sessions saved, the rows made, the index of Back and whether a blank
    // spacer sits just above Back. 0 sessions give a spacer and Back, and 3 give 5 rows. Both 7
    // and 9 give 8 rows, so at most seven sessions are listed and no spacer is added once seven
    // are.
    for (const FCase Case : {FCase{0, 2, 1, true}, FCase{3, 5, 4, true}, FCase{7, 8, 7, false}, FCase{9, 8, 7, false}})
    {
        // All sessions are alike, so only their count shapes the menu.
        const std::vector<FSession> Sessions(Case.Sessions, Played("L", 0, 1, 1, 1));
        const FMenu Menu = MakeSessionMenu(Sessions);
        EXPECT_EQ(Menu.Items.size(), Case.Rows) << Case.Sessions;
        EXPECT_EQ(Menu.BackItem, Case.Back);
        EXPECT_EQ(Menu.Items.back().Text, "Back");
        EXPECT_EQ(Menu.Items[Case.Back - 1].Text.empty(), Case.bSpacer);
        EXPECT_EQ(Menu.Header1, "Saved sessions");
    }
}

class SessionPage : public FScreenFixture
{
protected:
    const FMenuArt Art = LoadMenuArt(Archive).value();
    FMenuSheets Sheets = MakeMenuSheets(Renderer, Art);
    FRandom Random;
    Fixture::FTempFolder Player;
    // The page may change the global pointer flag; the destructor puts back the value seen at
    // construction so each test starts from the same flag.
    bool SavedPointer = bMenuPointerShown;

    ~SessionPage() override { bMenuPointerShown = SavedPointer; }

    // Three sessions, newest first: "C" without a thumbnail, "B" and "A" with.
    std::vector<FSession> SaveThree()
    {
        // A and B are saved with captures filled with different pixel values, and C with an empty
        // capture, so C has no thumbnail. They are saved A, B, C, and LoadSessions gives them back
        // as C, B, A.
        std::vector<uint16_t> Capture(ThumbnailPixels, 0x7C00);
        EXPECT_TRUE(SaveSession(Player.Path(), false, Played("A", 1000, 10, 10, 0), "1.3\n", Capture));
        std::fill(Capture.begin(), Capture.end(), uint16_t(0x03E0));
        EXPECT_TRUE(SaveSession(Player.Path(), false, Played("B", 2000, 20, 20, 1), "1.3\n", Capture));
        EXPECT_TRUE(SaveSession(Player.Path(), false, Played("C", 3000, 30, 30, 2), "1.3\n", {}));
        return LoadSessions(Player.Path());
    }

    void PointAtRow(uint64_t Row, const FMenu& Menu, int32_t Frames = 3)
    {
        const FMenuCursor Centre = RowCentre(Menu, Row);
        // The cursor goes to twice the row centre plus one. The idle frames that follow let the
        // page draw that row's state before the next move.
        Script.QueueFrame([=](FScriptedInputState& State) { State.Cursor = {Centre.X * 2.0 + 1, Centre.Y * 2.0 + 1}; });
        Script.QueueIdleFrames(Frames);
    }

    // The thumbnail draws of the frame drawn last, at (8, 150).
    std::vector<FRecordedDraw> ThumbnailDraws() const
    {
        std::vector<FRecordedDraw> Found;
        for (const FRecordedDraw& Draw : LastDraws())
        {
            // Only draws placed exactly at the thumbnail position count.
            if (Draw.X == SessionThumbnailX && Draw.Y == SessionThumbnailY)
            {
                Found.push_back(Draw);
            }
        }
        return Found;
    }

    std::optional<size_t> Run(std::span<const FSession> Sessions)
    {
        return RunSessionMenu(Host(), Renderer, Art, Sheets, Random, Sessions);
    }
};

TEST_F(SessionPage, ListsTheStoreNewestFirstAndTheThumbnailFollowsThePointer)
{
    const std::vector<FSession> Sessions = SaveThree();
    ASSERT_EQ(Sessions.size(), 3u);
    const FMenu Menu = MakeSessionMenu(Sessions);
    EXPECT_EQ(Menu.Items[0].Text, "C   [0 h 0 mn 3 sec] ");
    EXPECT_EQ(Menu.Items[2].Text, "A   [0 h 0 mn 1 sec] ");

    // Row by row: C has none, B the second thumbnail drawn (index 0), A index 1;
    // the spacer and Back show none.
    struct FStep
    {
        uint64_t Row;
        std::optional<uint64_t> Frame;
    };
    const std::vector<FStep> Steps = {{0, std::nullopt}, {1, 0}, {2, 1}, {3, std::nullopt}, {4, std::nullopt}};
    std::vector<std::optional<uint64_t>> Seen;
    int32_t Poll = 0;
    OnPoll = [&](int32_t)
    {
        // Each step is four polls: the move and three idle frames.
        if (++Poll % 4 == 1 && Poll > 1)
        {
            const std::vector<FRecordedDraw> Draws = ThumbnailDraws();
            Seen.push_back(Draws.empty() ? std::nullopt : std::optional(Draws[0].Frame));
        }
    };
    for (const FStep& Step : Steps)
    {
        PointAtRow(Step.Row, Menu);
    }
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(3);
    // The count is taken before the page runs, so any sheet it makes for thumbnails must be gone
    // when it returns.
    const uint32_t TexturesBefore = Renderer.LiveTextureCount();

    // Escape leaves without a choice.
    EXPECT_EQ(Run(Sessions), std::nullopt);

    ASSERT_EQ(Seen.size(), Steps.size());
    for (size_t Index = 0; Index < Steps.size(); ++Index)
    {
        EXPECT_EQ(Seen[Index], Steps[Index].Frame) << "row " << Steps[Index].Row;
    }
    EXPECT_EQ(Renderer.LiveTextureCount(), TexturesBefore) << "the thumbnails' texture went with the page";
}

TEST_F(SessionPage, AClickOnASessionChoosesItAndItsLevelLoads)
{
    const std::vector<FSession> Sessions = SaveThree();
    PointAtRow(1, MakeSessionMenu(Sessions));
    Script.QueueMouseClick(GLFW_MOUSE_BUTTON_LEFT);
    Script.QueueIdleFrames(3);
    const std::optional<size_t> Chosen = Run(Sessions);
    // The result indexes the list as passed; index 1 is B because the list is newest first.
    ASSERT_EQ(Chosen, 1u);
    EXPECT_EQ(Sessions[*Chosen].Title, "B");
    // The level text saved as "1.3\n" reads back byte for byte.
    EXPECT_EQ(ReadSessionLevel(Sessions[*Chosen]), (std::vector<uint8_t>{'1', '.', '3', '\n'}));
}

TEST_F(SessionPage, DamagedSessionAndThumbnailFilesAreLeftOutQuietly)
{
    std::vector<FSession> Sessions = SaveThree();
    // A's thumbnail cut short, B's replaced by bytes that are no picture,
    // and a slot whose header is garbage.
    std::filesystem::resize_file(SessionFilePath(Sessions[2], "tga"), 1000);
    // This overwrites B's thumbnail with ThumbnailFileSize bytes of 0xFF: the size is right but
    // the content is no picture.
    Player.WriteFile("s001/cave-t1c1.tga", std::vector<uint8_t>(ThumbnailFileSize, 0xFF));
    // The slot holding only a three-byte garbage file is skipped, so the load still finds exactly
    // three sessions.
    Player.WriteFile("s009/last.txt", std::vector<uint8_t>{0x00, 0xFF, 0x10});
    Sessions = LoadSessions(Player.Path());
    ASSERT_EQ(Sessions.size(), 3u);
    // B's unreadable thumbnail and A's shortened one both read as absent.
    EXPECT_FALSE(ReadSessionThumbnail(Sessions[1]));
    EXPECT_FALSE(ReadSessionThumbnail(Sessions[2]));

    const FMenu Menu = MakeSessionMenu(Sessions);
    PointAtRow(1, Menu);
    PointAtRow(2, Menu);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(3);
    const uint32_t TexturesBefore = Renderer.LiveTextureCount();
    EXPECT_EQ(Run(Sessions), std::nullopt);
    EXPECT_TRUE(ThumbnailDraws().empty());
    EXPECT_EQ(Renderer.LiveTextureCount(), TexturesBefore) << "no sheet without thumbnails";
}
} // namespace
