/*
 * Drives the whole options menu from its root page. Clicks and keys are queued in the script
 * first, RunOptionsMenu plays them back, and each test checks the settings in memory and the file
 * written on leaving. Reload reads that file back with LoadSettings and the demo archive, as the
 * next start of the game would. Two further tests check the language page against the glyphs of
 * the menu font and the audio row's help text.
 */
#include "OptionsFixture.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"

namespace
{
using namespace OptionsTest;

// The bytes go into the string unchanged, so file contents are compared exactly.
std::string ReadText(const std::filesystem::path& Path)
{
    const std::vector<unsigned char> Bytes = Fixture::ReadWholeFile(Path);
    return std::string(Bytes.begin(), Bytes.end());
}

class OptionsRoot : public OptionsPages
{
protected:
    // What the game reads at its next start.
    FSettings Reload()
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        FResourceArchive Archive;
        EXPECT_TRUE(Archive.Open(DemoGameFolder() / "qz-data.rsc"));
        return LoadSettings(Archive, Folder.Path());
    }
};

TEST_F(OptionsRoot, LeavingAtOnceWritesTheSettingsUnchanged)
{
    const FSettings Before = Settings;
    // Escape is queued before the menu runs, so the root page is left at once; the file is still
    // written, and it matches the untouched settings.
    Escape();
    RunOptionsMenu(Context(), Settings, false);
    ASSERT_TRUE(std::filesystem::exists(Settings.SettingsPath));
    EXPECT_EQ(ReadText(Settings.SettingsPath), FormatSettingsText(Before));
}

TEST_F(OptionsRoot, EveryPageIsReachedAndTheWrittenFileReloadsTheChanges)
{
    const FMenu Page = StandardPage();
    // Video, Details, Low.
    Pick(Page, 0);
    Pick(Page, 0);
    Pick(Page, 1);
    Escape();
    // Audio without a sound system: nothing opens.
    Pick(Page, 1);
    // Control: relative to absolute steering, then Back.
    Pick(Page, 2);
    // The control page starts 8 pixels higher with 40 between rows, so its rows need ControlPage's
    // geometry.
    Pick(ControlPage(), 3);
    Pick(ControlPage(), 6);
    // User settings, Difficulty, Insane.
    Pick(Page, 3);
    Pick(Page, 1);
    Pick(Page, 3);
    Escape();
    // Language, English.
    Pick(Page, 4);
    Pick(Page, 0);
    Pick(Page, 5);
    RunOptionsMenu(Context(), Settings, false);
    // Frames left unpumped show that the menu returned by itself rather than running the script
    // dry.
    EXPECT_LT(Script.FramesPumped(), Script.Frames.size()) << "the root page ended with Back";
    EXPECT_TRUE(Settings.DisplayFlags[DisplayLowDetails]);
    EXPECT_TRUE(Settings.bAbsoluteCommand);
    EXPECT_EQ(Settings.DifficultyLevel, 3u);
    EXPECT_EQ(Settings.Language, 1);

    // Comparing the formatted text catches any field that the write and the load do not carry
    // alike.
    const FSettings Loaded = Reload();
    EXPECT_EQ(FormatSettingsText(Loaded), FormatSettingsText(Settings));
    EXPECT_TRUE(Loaded.DisplayFlags[DisplayLowDetails]);
    EXPECT_TRUE(Loaded.bAbsoluteCommand);
    EXPECT_EQ(Loaded.DifficultyLevel, 3u);
}

TEST_F(OptionsRoot, ClosingTheWindowInsideAKeyCaptureWritesTheFileOnce)
{
    Folder.WriteText("qzconf.txt", "# the player's old file\n");
    Pick(StandardPage(), 2);
    Pick(ControlPage(), 4);
    Pick(CompactPage(), 0);
    // The window closes three frames into the keyboard capture opened by the last pick.
    Script.Wait(3).Then({.bClose = true});
    RunOptionsMenu(Context(), Settings, false);
    EXPECT_EQ(Keyboard(), DefaultKeyboardBindings);
    EXPECT_EQ(ReadText(Settings.SettingsPath), FormatSettingsText(Settings));
    // A second write would have made the first new file the backup.
    EXPECT_EQ(ReadText(Folder.Path() / "qzconf.txt.bak"), "# the player's old file\n");
}

TEST_F(OptionsRoot, SecondLanguageNeedsTheExtendedGlyphs)
{
    // The same art without and with a glyph for the first Cyrillic capital.
    FMenuArt Plain = Fixture.Art;
    ASSERT_FALSE(Plain.Fonts.empty());
    FMenuArt Extended = Plain;
    // Plain keeps at most 191 glyphs, so index 191 is gone; Extended has at least 192 and gives
    // index 191 a bitmap.
    Plain.Fonts[0].Glyphs.resize(std::min<size_t>(Plain.Fonts[0].Glyphs.size(), 191));
    Extended.Fonts[0].Glyphs.resize(std::max<size_t>(Extended.Fonts[0].Glyphs.size(), 192));
    Extended.Fonts[0].Glyphs[191].Bitmap = 1;
    ASSERT_FALSE(Plain.HasExtendedGlyphs());
    ASSERT_TRUE(Extended.HasExtendedGlyphs());
    for (const FMenuArt* Art : {&Plain, &Extended})
    {
        // Each art gets a fresh script, starts at language 1 and clicks row 1 of the language
        // page. Only the extended art lets language 2 take hold, both in the settings and in the
        // process-wide TextLanguage.
        Script = {};
        TextLanguage = 1;
        Settings.Language = 1;
        Pick(StandardPage(), 1);
        FOptionsContext Options = Context();
        const FOptionsContext WithArt{{Options.Page.Host, Options.Page.Renderer, *Art, Options.Page.Sheets, Random},
                                      Options.Input};
        RunLanguageMenu(WithArt, Settings);
        const int32_t Expected = Art == &Plain ? 1 : 2;
        EXPECT_EQ(Settings.Language, Expected);
        EXPECT_EQ(TextLanguage, Expected);
    }
}

TEST_F(OptionsRoot, TheAudioRowTellsWhetherSoundRuns)
{
    EXPECT_EQ(MakeOptionsRootPage().Items[1].Help, "Sound driver (DirectSound) is unavalaible.");
    FResourceArchive Archive;
    FSoundSystem System(Archive);
    // The fixture started with ActiveSoundSystem null, and its guard restores the saved value
    // after the test.
    System.Publish();
    EXPECT_EQ(MakeOptionsRootPage().Items[1].Help, "Music, Sound FX, Quality, Frequency, Mono/Stereo.");
}
} // namespace
