/*
 * Builds the settings at start-up from three layers. First come the defaults, then the archive's
 * difficulty file, then one settings text: either the archive's or the player's own file from the
 * game folder. Each line of the text is split into a lower-cased key, a value and its number.
 * FSettingsReader offers the line first to the general keys, then to the control, audio, display
 * and video groups in turn. A line none of them takes is treated as a binding of the section last
 * named. Lines apply in file order, so a later line for the same key wins.
 */
#include "Profile/Settings/SettingsFile.h"

#include "Profile/Settings/SettingsText.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Text/TextHelpers.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

namespace
{
constexpr uintmax_t PlayerFileLimit = 65536;

// Key owns its lowered copy, but Value views the caller's text, so a parsed line must not outlive
// the text it came from.
struct FSettingLine
{
    std::string Key;
    std::string_view Value;
    // The value as a number; 0 when it is none.
    int32_t Number = 0;
};

// Key up to the first blank or "=", lower-cased; the value is the rest,
// trimmed, with one leading "=" dropped.
FSettingLine SplitLine(std::string_view Line)
{
    // With no blank or "=" in the line, the whole line is the key and the value is empty. For
    // example, "Music-Volume = 300" gives key "music-volume", value "300" and number 300.
    // "gamma=1,2,3" gives key "gamma" and value "1,2,3".
    const size_t KeyEnd = std::min(Line.find_first_of(" \t="), Line.size());
    FSettingLine Parsed;
    Parsed.Key = ToLowerAscii(Line.substr(0, KeyEnd));
    Parsed.Value = TrimBlanks(Line.substr(KeyEnd));
    if (!Parsed.Value.empty() && Parsed.Value.front() == '=')
    {
        Parsed.Value = TrimBlanks(Parsed.Value.substr(1));
    }
    Parsed.Number = ReadSettingNumber(Parsed.Value);
    return Parsed;
}

int32_t LanguageOf(std::string_view Value)
{
    // Only "french", in any letter case, chooses the second language; any other word, or none,
    // gives English.
    return ToLowerAscii(Value) == "french" ? LanguageSecond : LanguageEnglish;
}

// The parser's state across lines: the binding section in force.
struct FSettingsReader
{
    FSettings& Settings;
    // Empty until a section key is seen, and binding lines are ignored until then. A later section
    // key replaces it.
    std::optional<EInputDevice> Section;

    void Read(const FSettingLine& Line);
    bool ReadControl(const FSettingLine& Line);
    bool ReadAudio(const FSettingLine& Line);
    bool ReadDisplay(const FSettingLine& Line);
    bool ReadVideo(const FSettingLine& Line);
    void ReadBinding(const FSettingLine& Line);
};

bool FSettingsReader::ReadControl(const FSettingLine& Line)
{
    const bool bSwitch = Line.Number != 0;
    constexpr std::pair<std::string_view, EInputDevice> DeviceKeys[] = {
        {"use-keyboard", EInputDevice::Keyboard},
        {"use-joystick", EInputDevice::Joystick},
        {"use-mouse", EInputDevice::Mouse},
    };
    constexpr std::pair<std::string_view, EInputDevice> SectionKeys[] = {
        {"keyboard-settings", EInputDevice::Keyboard},
        {"mouse-settings", EInputDevice::Mouse},
        {"joypad-settings", EInputDevice::Joystick},
    };
    for (const auto& [Key, Device] : DeviceKeys)
    {
        if (Line.Key == Key)
        {
            // A zero value leaves the device as it was, so "use-mouse = 0" does not switch away
            // from the mouse.
            Settings.InputDevice = bSwitch ? Device : Settings.InputDevice;
            return true;
        }
    }
    for (const auto& [Key, Device] : SectionKeys)
    {
        if (Line.Key == Key)
        {
            // A section key switches the binding set whatever its value.
            Section = Device;
            return true;
        }
    }
    if (Line.Key == "absolute-command")
    {
        Settings.bAbsoluteCommand = bSwitch;
        return true;
    }
    return false;
}

bool FSettingsReader::ReadAudio(const FSettingLine& Line)
{
    const bool bSwitch = Line.Number != 0;
    // A volume outside 0..65535 is clamped: -5 stores 0 and 70000 stores 65535. A value that is
    // not a number stores 0.
    const int32_t Volume = std::clamp(Line.Number, 0, 65535);
    FAudioSettings& Audio = Settings.Audio;
    const std::pair<std::string_view, bool*> Switches[] = {
        {"music", &Audio.bMusic}, {"sound-fx", &Audio.bSoundFx}, {"voices", &Audio.bVoices}};
    const std::pair<std::string_view, int32_t*> Volumes[] = {{"music-volume", &Audio.MusicVolume},
                                                             {"sound-fx-volume", &Audio.SoundFxVolume},
                                                             {"voices-volume", &Audio.VoicesVolume}};
    for (const auto& [Key, Field] : Switches)
    {
        if (Line.Key == Key)
        {
            *Field = bSwitch;
            return true;
        }
    }
    for (const auto& [Key, Field] : Volumes)
    {
        if (Line.Key == Key)
        {
            *Field = Volume;
            return true;
        }
    }
    return false;
}

bool FSettingsReader::ReadDisplay(const FSettingLine& Line)
{
    constexpr std::pair<std::string_view, EDisplayFlag> Flags[] = {
        {"shadow", DisplayShadow},
        {"reactor-fx", DisplayReactorFx},
        {"hud-green-info", DisplayHudGreenInfo},
        {"translucent-panel", DisplayTranslucentPanel},
        {"tv-borders", DisplayTvBorders},
        {"gamma-fx", DisplayGammaFx},
        {"low-details", DisplayLowDetails},
    };
    for (const auto& [Key, Flag] : Flags)
    {
        if (Line.Key == Key)
        {
            Settings.DisplayFlags[Flag] = Line.Number != 0;
            return true;
        }
    }
    if (Line.Key == "high-details")
    {
        // This is the inverse of low-details: "high-details = 1" clears the low-details flag. When
        // both keys appear, the later line wins.
        Settings.DisplayFlags[DisplayLowDetails] = Line.Number == 0;
        return true;
    }
    if (Line.Key == "gamma")
    {
        // The result of ParseIntList is ignored, so "gamma = 5, 6" sets the first two offsets and
        // leaves the third as it was.
        ParseIntList(Line.Value, Settings.Gamma);
        return true;
    }
    return false;
}

bool FSettingsReader::ReadVideo(const FSettingLine& Line)
{
    if (Line.Key == "video-driver")
    {
        Settings.VideoDriver = Line.Value;
    }
    else if (Line.Key == "video-driver-device")
    {
        Settings.VideoDriverDevice = Line.Value;
    }
    else if (Line.Key == "video-driver-device-mode")
    {
        // The mode goes through a temporary, and only a full list of three numbers replaces it.
        // "640, 480" leaves the mode unchanged.
        std::array<int32_t, 3> Mode = {0, 0, 0};
        if (ParseIntList(Line.Value, Mode))
        {
            Settings.VideoMode = Mode;
        }
    }
    else if (Line.Key == "use-extended-movie-player")
    {
        // The optional is set only when the key appears, so the writer can tell a text that never
        // named it.
        Settings.UseExtendedMoviePlayer = Line.Number != 0;
    }
    else
    {
        return false;
    }
    return true;
}

void FSettingsReader::ReadBinding(const FSettingLine& Line)
{
    if (!Section)
    {
        return;
    }
    // Row 0 has an empty key and is never matched, so the search starts at row 1.
    for (size_t Row = 1; Row < ActionCount; ++Row)
    {
        if (Line.Key != ActionKey(Row))
        {
            continue;
        }
        std::array<int32_t, 2> Pair = {0, 0};
        FInputBinding& Binding = BindingSetOf(Settings.Bindings, *Section)[Row];
        // A fixed binding keeps its built-in value, and a value that is not two numbers leaves the
        // row as it was. Either way the line counts as taken.
        if (ParseIntList(Line.Value, Pair) && !Binding.IsFixed())
        {
            Binding = {Pair[0], Pair[1]};
        }
        return;
    }
}

void FSettingsReader::Read(const FSettingLine& Line)
{
    if (Line.Key == "session-name")
    {
        // A refused name, such as one with a full stop, keeps the previous name.
        if (IsValidPlayerName(Line.Value))
        {
            Settings.SessionName = Line.Value;
        }
        return;
    }
    if (Line.Key == "difficulty-level")
    {
        const auto Level = ReadLeadingInt(Line.Value);
        // Only 0 to 3 are taken. A value such as "5" or "two" keeps the level from the difficulty
        // file.
        if (Level && *Level >= 0 && *Level <= 3)
        {
            Settings.DifficultyLevel = static_cast<uint64_t>(*Level);
        }
        return;
    }
    if (Line.Key == "language" || Line.Key == "voice-type")
    {
        (Line.Key == "language" ? Settings.Language : Settings.VoiceType) = LanguageOf(Line.Value);
        return;
    }
    // The groups are tried in this order, and the first one that knows the key stops the search.
    // Only an unknown key reaches the bindings.
    if (ReadControl(Line) || ReadAudio(Line) || ReadDisplay(Line) || ReadVideo(Line))
    {
        return;
    }
    ReadBinding(Line);
}

std::string ReadArchiveText(const FResourceArchive& Archive, std::string_view Entry)
{
    const auto Bytes = Archive.Read(Entry);
    // A missing entry gives an empty text, so the defaults stand.
    return Bytes ? std::string(Bytes->begin(), Bytes->end()) : std::string();
}

// The player's file: a regular file named "qzconf.txt" in any letter case
// and of at most 64 KiB; the exact name wins, else the first by name.
std::optional<std::filesystem::path> FindPlayerFile(const std::filesystem::path& GameFolder)
{
    std::vector<std::filesystem::path> Candidates;
    std::error_code Error;
    // A listing error ends the search with what was found so far. An entry whose type or size
    // cannot be read is skipped.
    for (std::filesystem::directory_iterator It(GameFolder, Error), End; !Error && It != End; It.increment(Error))
    {
        std::error_code EntryError;
        if (ToLowerAscii(It->path().filename().string()) != "qzconf.txt" || !It->is_regular_file(EntryError))
        {
            continue;
        }
        const uintmax_t Size = It->file_size(EntryError);
        if (!EntryError && Size <= PlayerFileLimit)
        {
            Candidates.push_back(It->path());
        }
    }
    // Sorting makes the choice independent of directory order. With only QZCONF.TXT and Qzconf.txt
    // present, "QZCONF.TXT" sorts first and wins.
    std::sort(Candidates.begin(), Candidates.end());
    const auto Exact = std::find_if(Candidates.begin(), Candidates.end(),
                                    [](const auto& Path) { return Path.filename() == "qzconf.txt"; });
    if (Exact != Candidates.end())
    {
        return *Exact;
    }
    return Candidates.empty() ? std::nullopt : std::optional(Candidates.front());
}

// At most the limit is read, even from a file that grew since it was listed;
// an unreadable file gives an empty text.
std::string ReadPlayerFile(const std::filesystem::path& Path)
{
    std::ifstream File(Path, std::ios::binary);
    std::string Text(PlayerFileLimit, '\0');
    File.read(Text.data(), static_cast<std::streamsize>(Text.size()));
    // A file shorter than the limit ends with the fail bit rather than the bad bit, so its gcount
    // bytes are kept. A file that could not be opened reads 0 bytes.
    Text.resize(File.bad() ? 0 : static_cast<size_t>(File.gcount()));
    return Text;
}
} // namespace

void ApplySettingsText(FSettings& Settings, std::string_view Text, bool bPlayerFile)
{
    FSettingsReader Reader{Settings, std::nullopt};
    size_t Begin = 0;
    // The loop runs once past the last newline, so a final line without one is still read. An
    // empty text yields one empty line, which is skipped.
    while (Begin <= Text.size())
    {
        const size_t End = std::min(Text.find('\n', Begin), Text.size());
        const std::string_view Line = TrimBlanks(Text.substr(Begin, End - Begin));
        Begin = End + 1;
        // Blank lines and lines starting with "#" are comments.
        if (!Line.empty() && Line.front() != '#')
        {
            Reader.Read(SplitLine(Line));
        }
    }
    // Absolute steering is cleared only after the whole text is read, so no line of the archive's
    // text can leave it set.
    if (!bPlayerFile)
    {
        Settings.bAbsoluteCommand = false;
    }
    // This one name is replaced by the user's default name, whether a text line or the constructor
    // set it.
    if (Settings.SessionName == "Jack")
    {
        Settings.SessionName = DefaultPlayerName();
    }
}

FSettings LoadSettings(const FResourceArchive& Archive, const std::filesystem::path& GameFolder)
{
    FSettings Settings;
    Settings.SettingsPath = GameFolder / "qzconf.txt";
    // The difficulty file gives both the rows and the starting level. FileDifficultyLevel keeps
    // the file's level even when the text later sets another.
    const FDifficulty Difficulty = ReadDifficulty(ReadArchiveText(Archive, "common\\difficulty.3dc"));
    Settings.Difficulties = Difficulty.Rows;
    Settings.FileDifficultyLevel = Difficulty.Level;
    Settings.DifficultyLevel = Difficulty.Level;

    std::string Text = ReadArchiveText(Archive, "QZCONF.TXT");
    // The player's file replaces the archive's text rather than being applied over it. Its path,
    // with its own letter case, becomes the one WriteSettings writes.
    const auto PlayerFile = FindPlayerFile(GameFolder);
    if (PlayerFile)
    {
        Text = ReadPlayerFile(*PlayerFile);
        Settings.SettingsPath = *PlayerFile;
    }
    ApplySettingsText(Settings, Text, PlayerFile.has_value());
    return Settings;
}
