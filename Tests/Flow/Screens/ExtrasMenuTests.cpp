// The extras page walked with the mouse through the game's host: its rows
// for the folder's content, and each screen it opens.

#include "Core/Random.h"
#include "Flow/Intro/IntroPlayer.h"
#include "FrontEnd/Menus/ExtrasMenu.h"
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Screens/Screens.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Resources/Gaf/GafSprites.h"
#include "Screens/ScreenFixture.h"
#include "Support/TempFolder.h"

namespace
{
using ScreenTest::FScreenFixture;

// Without slides the Slide Show row is dropped, Demo moves up to row 3 and row 4 is left empty, so
// Back stays at 5 in both layouts; the intro row stays at 2 and only its help follows bIntro.
TEST(ExtrasPage, RowsFollowTheSlidesAndTheIntroHelpTheFilm)
{
    struct FCase
    {
        bool bSlides;
        bool bIntro;
        std::vector<std::string> Texts;
        std::string IntroHelp;
    };
    const std::vector<FCase> Cases = {
        {true, true, {"Scores", "Credits", "Intro", "Slide Show", "Demo", "Back"}, "Select to view intro animation."},
        {false, false, {"Scores", "Credits", "Intro", "Demo", "", "Back"}, "Intro animation file is not present."},
    };
    for (const FCase& Case : Cases)
    {
        const FMenu Menu = MakeExtrasMenu(Case.bSlides, Case.bIntro);
        std::vector<std::string> Texts;
        for (const FMenuItem& Item : Menu.Items)
        {
            Texts.push_back(Item.Text);
        }
        EXPECT_EQ(Texts, Case.Texts);
        EXPECT_EQ(Menu.Items[2].Help, Case.IntroHelp);
        EXPECT_EQ(Menu.Items[Case.bSlides ? 4 : 3].Help, "Auto-playing game demo.");
        EXPECT_EQ(Menu.BackItem, 5u);
        EXPECT_EQ(Menu.Header1, "Extras");
        EXPECT_EQ(Menu.Left, 270);
        EXPECT_EQ(Menu.Top, 90);
        EXPECT_EQ(Menu.LineHeight, 45);
    }
}

class ExtrasWalk : public FScreenFixture
{
protected:
    const FMenuArt Art = LoadMenuArt(Archive).value();
    FMenuSheets Sheets = MakeMenuSheets(Renderer, Art);
    FRandom Random;
    // Copied at construction and restored by the destructor, since walking the page with the mouse
    // sets this process-wide flag.
    bool SavedPointer = bMenuPointerShown;
    int32_t ScoresShown = 0;
    int32_t IntrosPlayed = 0;
    // Read by PlayIntro through the lambda in Run, so a test may point it at another folder before
    // calling Run.
    std::filesystem::path Folder = DemoGameFolder();

    ~ExtrasWalk() override { bMenuPointerShown = SavedPointer; }

    // Rows are placed by the layout with slides and intro; doubling and adding 1 turns the virtual
    // centre into a window point inside that pixel, and two idle frames pass before the click.
    void Choose(uint64_t Row)
    {
        const FMenuCursor Centre = RowCentre(MakeExtrasMenu(true, true), Row);
        Script.QueueFrame([=](FScriptedInputState& State) { State.Cursor = {Centre.X * 2.0 + 1, Centre.Y * 2.0 + 1}; });
        Script.QueueIdleFrames(2);
        Script.QueueMouseClick(GLFW_MOUSE_BUTTON_LEFT);
    }

    bool Run()
    {
        // Scores and the intro are counted through these callbacks; the intro still plays for real
        // over Folder, taking its input from the script.
        const FExtrasScreens Screens{
            .ShowScores = [this] { ++ScoresShown; },
            .PlayIntro =
                [this]
            {
                ++IntrosPlayed;
                PlayIntro(Script.Backend(), Renderer, Folder);
            },
        };
        return RunExtrasMenu(Host(), Script.Backend(), Renderer, Archive, Art, Sheets, Random, Folder, Screens);
    }

    // Exact float match of a draw's position in any recorded frame, not only the last.
    bool DrewAt(float X, float Y) const
    {
        for (const FRecordedFrame& Frame : Renderer.GetRecordedFrames())
        {
            for (const FRecordedDraw& Draw : Frame.Draws)
            {
                if (Draw.X == X && Draw.Y == Y)
                {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(ExtrasWalk, DemoEndsThePageWithTrueAndBackWithFalse)
{
    Choose(4);
    Script.QueueIdleFrames(3);
    // Demo ends the page with true; Back and Escape each end it with false, and none of the three
    // opens scores or the intro.
    EXPECT_TRUE(Run());
    Choose(5);
    Script.QueueIdleFrames(3);
    EXPECT_FALSE(Run());
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(3);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ScoresShown + IntrosPlayed, 0);
}

TEST_F(ExtrasWalk, ScoresAndCreditsOpenAndThePageComesBack)
{
    // Taken before the walk so the credits can be shown to release every texture they made.
    const uint32_t TexturesBefore = Renderer.LiveTextureCount();
    Choose(0);
    Choose(1);
    Script.QueueKeyTap(GLFW_KEY_SPACE); // leaves the credits
    Script.QueueIdleFrames(5);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(3);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ScoresShown, 1);
    // The credits drew their glyphs and let their textures go.
    const FGafFrame Picture = LoadGafSprites(Archive, CreditsSpritePath)->Animations.at(0).Frames.at(0);
    // The credits picture lands at the screen centre, 320 by 240, shifted by its frame offsets.
    EXPECT_TRUE(DrewAt(float(Picture.OffsetX + 320), float(Picture.OffsetY + 240))) << "the credits were shown";
    EXPECT_EQ(Renderer.LiveTextureCount(), TexturesBefore);
}

TEST_F(ExtrasWalk, AfterTheIntroAndTheSlidesThePageDrawsWithFreshSheets)
{
    Choose(2);
    Script.QueueKeyTap(GLFW_KEY_SPACE); // skips the film
    Script.QueueIdleFrames(3);
    Choose(3);
    Script.QueueIdleFrames(3);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE); // leaves the slides
    Script.QueueIdleFrames(5);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(Run());
    // The slides are checked by their draw at 120, 90, which is (640 − 400) / 2 and (480 − 300) /
    // 2.
    EXPECT_EQ(IntrosPlayed, 1);
    // The demo slides are 400 x 300, centred.
    EXPECT_TRUE(DrewAt(120, 90)) << "a slide was shown";
    // Every draw of the page's last frame uses a live texture of the new sheets.
    for (const FRecordedDraw& Draw : LastDraws())
    {
        // Each texture must exist, be live and be one of the two in Sheets as they stand after the
        // run, so a draw from a texture made before the intro and slides fails here.
        ASSERT_NE(Renderer.GetRecordedTexture(Draw.Texture), nullptr);
        EXPECT_TRUE(Renderer.GetRecordedTexture(Draw.Texture)->bLive);
        EXPECT_TRUE(Draw.Texture == Sheets.MenuSheet.Texture || Draw.Texture == Sheets.GlyphSheet.Texture);
    }
}

TEST_F(ExtrasWalk, WithoutAFilmTheIntroRowDoesNothing)
{
    Fixture::FTempFolder Empty;
    // An empty temporary folder holds no intro film; it lives until the test ends, past Run.
    Folder = Empty.Path();
    Choose(2);
    Script.QueueIdleFrames(3);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(3);
    EXPECT_FALSE(Run());
    // Choosing the intro row with no film never calls the intro callback.
    EXPECT_EQ(IntrosPlayed, 0);
}
} // namespace
