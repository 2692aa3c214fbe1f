/*
 * Tests the settings file. ApplySettingsText reads key = value lines into FSettings and
 * FormatSettingsText writes them back. LoadSettings takes the player's qzconf.txt from the game
 * folder, or else QZCONF.TXT from the resource archive, and adds difficulty rows from the archive.
 * DefaultText fixes the exact output for default settings, and the line table pins down how
 * loosely each kind of value is read. Input bindings live in per-device sets indexed by action.
 * Rows marked with FixedBindingMark resist text changes, and a device section is written only for
 * a changed set.
 */
#include "Profile/ProfileFixtures.h"
#include "Profile/Settings/SettingsFile.h"
#include "Profile/Settings/SettingsText.h"
#include "Support/ArchiveBuilder.h"
#include "Support/FailingWrites.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using Fixture::FArchiveBuilder;
using Fixture::FScopedUserName;
using Fixture::FTempFolder;
using testing::HasSubstr;

namespace
{
std::string ReadText(const std::filesystem::path& Path)
{
    const auto Bytes = Fixture::ReadWholeFile(Path);
    return std::string(Bytes.begin(), Bytes.end());
}

// Starts from default settings, so when a line is ignored each check sees the default value.
FSettings Applied(std::string_view Text)
{
    FSettings Settings;
    ApplySettingsText(Settings, Text, true);
    return Settings;
}

// An action's enum value is its row in every binding set.
constexpr size_t Row(EAction Action)
{
    return static_cast<size_t>(Action);
}

// The two overloads give read access and, when building settings, write access to one device's
// row.
const FInputBinding& Binding(const FSettings& Settings, EInputDevice Device, EAction Action)
{
    return BindingSetOf(Settings.Bindings, Device)[Row(Action)];
}

FInputBinding& Binding(FSettings& Settings, EInputDevice Device, EAction Action)
{
    return BindingSetOf(Settings.Bindings, Device)[Row(Action)];
}

// Blank lines, the # heading lines and the tab before each '=' are all part of the exact expected
// text. Gamma and video mode use a tab and then a blank before '='.
constexpr std::string_view DefaultText = "#\n# Talox configuration options.\n#\n\n# * Control\n#\n"
                                         "absolute-command\t= 0\nuse-keyboard = 1\n"
                                         "\n# * Audio\n#\n"
                                         "music\t= 1\nsound-fx\t= 1\nvoices\t= 1\n"
                                         "music-volume\t= 65535\nsound-fx-volume\t= 32767\nvoices-volume\t= 65535\n"
                                         "\n# * Video, Graphic display\n#\n"
                                         "shadow\t= 1\nreactor-fx\t= 1\nhud-green-info\t= 1\ntranslucent-panel\t= 1\n"
                                         "tv-borders\t= 1\nlow-details\t= 0\ngamma-fx\t= 1\n"
                                         "gamma\t = 0, 0, 0\n"
                                         "video-driver\t= \nvideo-driver-device\t= \n"
                                         "video-driver-device-mode\t = 640, 480, 16\n"
                                         "difficulty-level\t= 1\n"
                                         "session-name\t= Player\nlanguage\t= English\nvoice-type\t= English\n";
} // namespace

TEST(Settings, DefaultsWriteTheExactTextWithoutBindingSections)
{
    // With no user name set, the player name falls back to "Player".
    FScopedUserName User(nullptr);
    const FSettings Settings;
    EXPECT_EQ(FormatSettingsText(Settings), DefaultText);
}

TEST(Settings, DefaultBindingsMarkFixedRowsInBothCodes)
{
    const FSettings Settings;
    EXPECT_EQ(Settings.Bindings, DefaultBindingTable());
    const FBindingSet& Keyboard = BindingSetOf(Settings.Bindings, EInputDevice::Keyboard);
    const FBindingSet& Joystick = BindingSetOf(Settings.Bindings, EInputDevice::Joystick);
    EXPECT_EQ(Keyboard[Row(EAction::Left)], (FInputBinding{65, 30}));
    // FixedBindingMark is ORed onto a code to fix the row. Here only the first code of the
    // joystick's strafe-left row carries it, while forward marks both codes, its second code being
    // the mark alone.
    EXPECT_EQ(Joystick[Row(EAction::StrafeLeft)], (FInputBinding{static_cast<int32_t>(512u | FixedBindingMark), 517}));
    EXPECT_EQ(Joystick[Row(EAction::Forward)],
              (FInputBinding{static_cast<int32_t>(514u | FixedBindingMark), static_cast<int32_t>(FixedBindingMark)}));
    EXPECT_TRUE(Keyboard[Row(EAction::Help)].IsFixed());
    EXPECT_FALSE(Keyboard[Row(EAction::Menu)].IsFixed());
    // Key names keep the spelling "pannel", and the None action has no key.
    EXPECT_EQ(ActionKey(Row(EAction::PanelHelp)), "action-pannel-help");
    EXPECT_EQ(ActionKey(Row(EAction::None)), "");
}

struct FLineCase
{
    const char* Label;
    std::string_view Text;
    std::function<bool(const FSettings&)> Check;
};

class SettingsLines : public testing::TestWithParam<FLineCase>
{
};

TEST_P(SettingsLines, ReadLikeThePlainForm)
{
    FScopedUserName User("Pilot");
    // The user name is Pilot, so a refused session-name line leaves "Pilot" in place.
    EXPECT_TRUE(GetParam().Check(Applied(GetParam().Text))) << GetParam().Text;
}

// Keys match in any case, and blanks, tabs and a trailing CR are trimmed. Volumes clamp to
// 0..65535, but an overflowing number reads as 0. Switches need a digit, so "on" and "+1" read as
// off. Difficulty takes 0 to 3 from its leading digits. A name with a full stop, an empty name or
// "Jack" leaves the user name in place.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsLines,
    testing::Values(
        FLineCase{"CapitalKeyNoBlankCarriageReturn", "MUSIC-VOLUME=1234\r\n",
                  [](const FSettings& S) { return S.Audio.MusicVolume == 1234; }},
        FLineCase{"BlanksAndEqualsMixed", "  voices-volume \t =  \t 77  \n",
                  [](const FSettings& S) { return S.Audio.VoicesVolume == 77; }},
        FLineCase{"VolumeAboveLimit", "sound-fx-volume = 70000",
                  [](const FSettings& S) { return S.Audio.SoundFxVolume == 65535; }},
        FLineCase{"VolumeBelowZero", "music-volume = -5", [](const FSettings& S) { return S.Audio.MusicVolume == 0; }},
        FLineCase{"VolumeOverflowReadsZero", "music-volume = 99999999999",
                  [](const FSettings& S) { return S.Audio.MusicVolume == 0; }},
        FLineCase{"SwitchWithAWordIsOff", "music = on", [](const FSettings& S) { return !S.Audio.bMusic; }},
        FLineCase{"PlusSignIsNoNumber", "shadow = +1",
                  [](const FSettings& S) { return !S.DisplayFlags[DisplayShadow]; }},
        FLineCase{"HighDetailsClearsLowDetails", "low-details = 1\nhigh-details = 1",
                  [](const FSettings& S) { return !S.DisplayFlags[DisplayLowDetails]; }},
        FLineCase{"CommentAndEmptyLinesSkipped", "# music = 0\n\n   \nmusic = 1",
                  [](const FSettings& S) { return S.Audio.bMusic; }},
        FLineCase{"DifficultyFourIgnored", "difficulty-level = 4",
                  [](const FSettings& S) { return S.DifficultyLevel == 1; }},
        FLineCase{"DifficultyMinusOneIgnored", "difficulty-level = -1",
                  [](const FSettings& S) { return S.DifficultyLevel == 1; }},
        FLineCase{"DifficultyWithLettersAfter", "difficulty-level = 2abc",
                  [](const FSettings& S) { return S.DifficultyLevel == 2; }},
        FLineCase{"DifficultyWithoutDigitsIgnored", "difficulty-level = hard",
                  [](const FSettings& S) { return S.DifficultyLevel == 1; }},
        FLineCase{"GammaKeepsTheValuesFound", "gamma = 12",
                  [](const FSettings& S) {
                      // Gamma fills its three values in order from the numbers that parse, so "12"
                      // sets only the first and the others stay 0.
                      return S.Gamma == std::array<int32_t, 3>{12, 0, 0};
                  }},
        FLineCase{"GammaSkipsBadPieces", "gamma = 1, x, -3, 4",
                  [](const FSettings& S) {
                      // "x" is skipped, so 1, -3 and 4 fill the three places.
                      return S.Gamma == std::array<int32_t, 3>{1, -3, 4};
                  }},
        FLineCase{"VideoModeNeedsThreeNumbers", "video-driver-device-mode = 800, 600",
                  [](const FSettings& S) {
                      // Two numbers are not enough, so the video mode keeps its default of 640,
                      // 480, 16.
                      return S.VideoMode == std::array<int32_t, 3>{640, 480, 16};
                  }},
        FLineCase{"VideoModeOfThree", "video-driver-device-mode = 800, 600, 32",
                  [](const FSettings& S) {
                      return S.VideoMode == std::array<int32_t, 3>{800, 600, 32};
                  }},
        FLineCase{"UseKeyboardZeroChangesNothing", "use-mouse = 1\nuse-keyboard = 0",
                  [](const FSettings& S) { return S.InputDevice == EInputDevice::Mouse; }},
        FLineCase{"LastUseLineWins", "use-mouse = 1\nuse-joystick = 3",
                  [](const FSettings& S) { return S.InputDevice == EInputDevice::Joystick; }},
        FLineCase{"FrenchInAnyCase", "voice-type = FrEnCh\nlanguage = french",
                  [](const FSettings& S) { return S.VoiceType == LanguageSecond && S.Language == LanguageSecond; }},
        FLineCase{"OtherLanguageIsEnglish", "language = german",
                  [](const FSettings& S) { return S.Language == LanguageEnglish; }},
        FLineCase{"ExtendedPlayerGetsAValue", "use-extended-movie-player = 0",
                  [](const FSettings& S) { return S.UseExtendedMoviePlayer == std::optional(false); }},
        FLineCase{"NameWithFullStopIgnored", "session-name = a.b",
                  [](const FSettings& S) { return S.SessionName == "Pilot"; }},
        FLineCase{"EmptyNameIgnored", "session-name =", [](const FSettings& S) { return S.SessionName == "Pilot"; }},
        FLineCase{"LongNameKept", "session-name = ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                  [](const FSettings& S) { return S.SessionName == "ABCDEFGHIJKLMNOPQRSTUVWXYZ"; }},
        FLineCase{"JackBecomesTheUserName", "session-name = Jack",
                  [](const FSettings& S) { return S.SessionName == "Pilot"; }},
        FLineCase{"ActionOutsideASectionIgnored", "action-fire = 5, 0",
                  [](const FSettings& S) { return S.Bindings == DefaultBindingTable(); }},
        FLineCase{"FixedActionIgnoredInEverySection",
                  "keyboard-settings\naction-help = 5, 0\nmouse-settings\naction-help = 5, 0",
                  [](const FSettings& S) { return S.Bindings == DefaultBindingTable(); }},
        FLineCase{"ActionTakesTheFirstTwoNumbers", "mouse-settings\naction-fire = 30, 42, 7",
                  [](const FSettings& S)
                  {
                      // A binding line applies only inside a device section such as mouse-settings
                      // and takes the first two numbers; other devices keep their defaults, such
                      // as the keyboard's {259, 0}.
                      return Binding(S, EInputDevice::Mouse, EAction::Fire) == FInputBinding{30, 42} &&
                             Binding(S, EInputDevice::Keyboard, EAction::Fire) == FInputBinding{259, 0};
                  }},
        FLineCase{"ActionWithOneNumberIgnored", "joypad-settings\naction-fire = 30",
                  [](const FSettings& S) {
                      // A single number leaves the joystick's default fire row of {516, 0} in
                      // place.
                      return Binding(S, EInputDevice::Joystick, EAction::Fire) == FInputBinding{516, 0};
                  }},
        FLineCase{"SectionLastsUntilTheNext", "joypad-settings\nmusic = 0\naction-map = 50, 0",
                  [](const FSettings& S) {
                      // The music line in between does not end the joypad section.
                      return Binding(S, EInputDevice::Joystick, EAction::Map) == FInputBinding{50, 0};
                  }}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST(Settings, NumberRules)
{
    // ReadLeadingInt covers the full 32-bit range and allows trailing text, but refuses overflow,
    // a lone sign and a leading blank.
    EXPECT_EQ(ReadLeadingInt("-2147483648"), std::optional(INT32_MIN));
    EXPECT_EQ(ReadLeadingInt("2147483647x"), std::optional(INT32_MAX));
    EXPECT_EQ(ReadLeadingInt("2147483648"), std::nullopt);
    EXPECT_EQ(ReadLeadingInt("-"), std::nullopt);
    EXPECT_EQ(ReadLeadingInt(" 5"), std::nullopt);
    std::array<int32_t, 2> Pair = {9, 9};
    // ParseIntList fails on the empty pieces yet keeps what it has already stored: 7 lands in
    // place 0 and place 1 stays 9.
    EXPECT_FALSE(ParseIntList("7,,", Pair));
    EXPECT_EQ(Pair, (std::array<int32_t, 2>{7, 9}));
}

TEST(Settings, UserNameRules)
{
    struct FCase
    {
        const char* UserName;
        const char* Expected;
    };
    // A 17-letter name is cut to its first fourteen letters. A name that is empty, unset or holds
    // '.', '|' or a line feed gives "Player".
    for (const FCase& Case : {FCase{"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMN"}, FCase{"j.doe", "Player"},
                              FCase{"", "Player"}, FCase{nullptr, "Player"}, FCase{"a|b", "Player"},
                              FCase{"a\nuse-mouse = 1", "Player"}, FCase{"Marie", "Marie"}})
    {
        FScopedUserName User(Case.UserName);
        EXPECT_EQ(DefaultPlayerName(), Case.Expected) << (Case.UserName ? Case.UserName : "(unset)");
    }
}

TEST(Settings, ArchiveTextCannotSwitchToAbsoluteSteering)
{
    FTempFolder Game;
    // The archive's absolute-command line is ignored while its music line applies. With no player
    // file, the path for later writes is qzconf.txt in the game folder.
    const FResourceArchive Archive = FArchiveBuilder().Add("QZCONF.TXT", "absolute-command = 1\nmusic = 0\n").Open();
    const FSettings FromArchive = LoadSettings(Archive, Game.Path());
    EXPECT_FALSE(FromArchive.bAbsoluteCommand);
    EXPECT_FALSE(FromArchive.Audio.bMusic);
    EXPECT_EQ(FromArchive.SettingsPath, Game / "qzconf.txt");

    // The player file is found whatever its case and replaces the archive text entirely, so music
    // stays on. It may set absolute steering, and it becomes the write path under its own name.
    Game.WriteText("QzConf.TXT", "absolute-command = 1\n");
    const FSettings FromPlayer = LoadSettings(Archive, Game.Path());
    EXPECT_TRUE(FromPlayer.bAbsoluteCommand);
    EXPECT_TRUE(FromPlayer.Audio.bMusic);
    EXPECT_EQ(FromPlayer.SettingsPath, Game / "QzConf.TXT");
}

TEST(Settings, DifficultyFileGivesRowsAndLevel)
{
    FTempFolder Game;
    // FileDifficultyLevel comes from the difficulty file and row 2 carries its player-nrj-max of
    // 5000, while the player text's level 0 selects row 0 as current.
    const FResourceArchive Archive = FArchiveBuilder()
                                         .Add("common\\difficulty.3dc", "difficulty-level=2\nplayer-nrj-max=5000\n")
                                         .Add("QZCONF.TXT", "difficulty-level = 0\n")
                                         .Open();
    const FSettings Settings = LoadSettings(Archive, Game.Path());
    EXPECT_EQ(Settings.FileDifficultyLevel, 2u);
    EXPECT_EQ(Settings.DifficultyLevel, 0u);
    EXPECT_EQ(&Settings.CurrentDifficulty(), &Settings.Difficulties[0]);
    EXPECT_EQ(Settings.Difficulties[2].PlayerEnergyMax, 5000.0f);
}

TEST(Settings, AnOversizedPlayerFileIsPassedOver)
{
    FTempFolder Game;
    std::string Large = "absolute-command = 1\nmusic = 0\n";
    // At 65537 bytes the player file is passed over: the archive text applies (voices off, music
    // on) and the write path stays qzconf.txt. At 65536 bytes the file is read and turns music
    // off.
    Large.resize(65537, '#');
    Game.WriteText("qzconf.txt", Large);
    const FResourceArchive Archive = FArchiveBuilder().Add("QZCONF.TXT", "voices = 0\n").Open();
    const FSettings Settings = LoadSettings(Archive, Game.Path());
    EXPECT_FALSE(Settings.bAbsoluteCommand);
    EXPECT_TRUE(Settings.Audio.bMusic);
    EXPECT_FALSE(Settings.Audio.bVoices);
    EXPECT_EQ(Settings.SettingsPath, Game / "qzconf.txt");

    Large.resize(65536);
    Game.WriteText("qzconf.txt", Large);
    EXPECT_FALSE(LoadSettings(Archive, Game.Path()).Audio.bMusic);
}

TEST(Settings, ARebindingWritesItsSectionAndReadsBack)
{
    FScopedUserName User("Pilot");
    FTempFolder Game;
    const FResourceArchive Archive = FArchiveBuilder().Open();
    FSettings Settings = LoadSettings(Archive, Game.Path());
    // Only the mouse set changes, so a single Mouse-Settings section follows voice-type at the end
    // of the file.
    Binding(Settings, EInputDevice::Mouse, EAction::Map) = {50, 42};
    Settings.InputDevice = EInputDevice::Mouse;
    Settings.bAbsoluteCommand = true;
    Settings.Gamma = {-10, 0, 255};
    Settings.Audio.SoundFxVolume = 100;
    Settings.DisplayFlags[DisplayTvBorders] = false;
    Settings.VoiceType = LanguageSecond;
    Settings.UseExtendedMoviePlayer = true;
    // With an empty archive, SettingsPath is qzconf.txt in the game folder, so the file is written
    // there.
    WriteSettings(Settings);

    const std::string Text = ReadText(Game / "qzconf.txt");
    EXPECT_THAT(Text, HasSubstr("use-mouse = 1\n"));
    EXPECT_THAT(Text, HasSubstr("use-extended-movie-player\t= 1\n"));
    // The chosen device is written as "use-mouse = 1", without the tab the other keys use.
    EXPECT_THAT(Text, testing::EndsWith("voice-type\t= French\nMouse-Settings\naction-map\t = 50, 42\n"));
    EXPECT_THAT(Text, testing::Not(HasSubstr("Keyboard-Settings")));

    const FSettings Read = LoadSettings(Archive, Game.Path());
    EXPECT_EQ(Read.Bindings, Settings.Bindings);
    // Reading the written file back must give the same bindings and, when formatted again, the
    // same text byte for byte.
    EXPECT_EQ(FormatSettingsText(Read), Text);
}

TEST(Settings, AChangedFixedRowIsWrittenWithoutItsMark)
{
    FScopedUserName User("Pilot");
    FSettings Settings;
    // The new code 600 still carries the mark bit in memory, but the written line drops it.
    Binding(Settings, EInputDevice::Joystick, EAction::Forward) = {static_cast<int32_t>(600u | FixedBindingMark), 0};
    EXPECT_THAT(FormatSettingsText(Settings), testing::EndsWith("Joypad-Settings\naction-forward\t = 600, 0\n"));
}

TEST(Settings, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    FScopedUserName User("Pilot");
    FTempFolder Game;
    FSettings Settings;
    Settings.SettingsPath = Game / "qzconf.txt";
    WriteSettings(Settings);
    const std::string Before = ReadText(Settings.SettingsPath);

    Settings.VideoDriver = std::string(4096, 'v');
    testing::internal::CaptureStderr();
    // A 1024-byte file size limit stops the 4096-character driver name from being written.
    // WriteSettings returns false, the old file stays, and one "Cannot write" line naming the path
    // goes to stderr.
    const auto bWritten = Fixture::RunWithFileSizeLimit(1024, [&] { return WriteSettings(Settings); });
    const std::string Errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bWritten.has_value());
    EXPECT_FALSE(*bWritten);
    EXPECT_EQ(ReadText(Settings.SettingsPath), Before);
    EXPECT_EQ(Errors, "Cannot write " + Settings.SettingsPath.string() + "\n");
}
