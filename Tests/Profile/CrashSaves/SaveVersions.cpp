/*
 * Builds, for any version number, the settings, score table, session header, level text and
 * thumbnail the game would save, each carrying the number in a few places, and reads the number
 * back from each of them. FVersionWriter saves one version through the game's writer of its kind.
 * It keeps what that save printed on the error stream, replacing it on every save. The co-op
 * writer joins a link when it is constructed and fills in the host's level data before each take.
 */
#include "Profile/CrashSaves/SaveVersions.h"

#include "Coop/Session/CoopLink.h"
#include "Flow/Campaign/CoopLevelStart.h"
#include "Profile/CrashSaves/PrintedErrors.h"
#include "Profile/ProfileFixtures.h"
#include "Profile/Scores/ScoreTable.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"
#include "Profile/Settings/SettingsFile.h"
#include "Resources/BlockText/BlockText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

namespace CrashSaves
{
namespace
{
// Indexed by the writer's enum value, so the order must follow ESaveWriter.
constexpr std::string_view WriterNames[] = {"settings", "scores", "default-session", "numbered-slots", "coop-copy"};
// The volume holds k modulo 65535, so k = 70000 shows as 4465; the binding holds k whole, and the
// two together pin it down.
constexpr uint32_t VolumeModulus = 65535;
constexpr size_t LevelObjects = 64;
constexpr auto MenuBinding = static_cast<size_t>(EAction::Menu);
constexpr size_t JoystickSet = 2;

// The host the co-op link joins is never reached: the link only has to
// exist for the client's store of the host's session to run.
constexpr uint16_t UnusedPort = 9;

// Reads the digits at the start and stops at the first other character, so "12.000" gives 12 and
// text starting with no digit gives 0. Once the value passes UINT32_MAX it stops and clamps; the
// uint64_t accumulator cannot overflow in between.
uint32_t LeadingNumber(std::string_view Text)
{
    uint64_t Value = 0;
    for (const char C : Text)
    {
        if (C < '0' || C > '9' || Value > UINT32_MAX)
        {
            break;
        }
        Value = Value * 10 + static_cast<uint64_t>(C - '0');
    }
    return static_cast<uint32_t>(std::min<uint64_t>(Value, UINT32_MAX));
}
} // namespace

std::string_view SaveWriterName(ESaveWriter Writer)
{
    return WriterNames[static_cast<size_t>(Writer)];
}

std::optional<ESaveWriter> SaveWriterOfName(std::string_view Name)
{
    for (const ESaveWriter Writer : AllSaveWriters)
    {
        if (SaveWriterName(Writer) == Name)
        {
            return Writer;
        }
    }
    return std::nullopt;
}

std::filesystem::path PlayerFolderIn(const std::filesystem::path& Folder)
{
    return Folder / "session" / "Pilot";
}

std::filesystem::path CoopFolderIn(const std::filesystem::path& Folder)
{
    // APPDATA points at Folder only while GetDataFolder runs; the returned path is built before
    // DataFolder restores the old value.
    const Fixture::FScopedEnvironment DataFolder("APPDATA", Folder.c_str());
    return GetDataFolder() / "Coop";
}

FSettings SettingsOfVersion(const std::filesystem::path& Folder, uint32_t Version)
{
    FSettings Settings;
    Settings.SettingsPath = Folder / "qzconf.txt";
    Settings.Audio.MusicVolume = static_cast<int32_t>(Version % VolumeModulus);
    Settings.Bindings.Sets[JoystickSet][MenuBinding].Secondary = static_cast<int32_t>(Version);
    return Settings;
}

std::optional<uint32_t> VolumeVersion(const FSettings& Settings)
{
    const int32_t Volume = Settings.Audio.MusicVolume;
    // Returns nothing for the default FSettings volume. Otherwise it returns the raw volume, which
    // is k modulo 65535 rather than k, and VolumeMatches is what compares it with a version.
    return Volume == FSettings().Audio.MusicVolume ? std::nullopt : std::optional(static_cast<uint32_t>(Volume));
}

std::optional<uint32_t> BindingVersion(const FSettings& Settings)
{
    const int32_t Code = Settings.Bindings.Sets[JoystickSet][MenuBinding].Secondary;
    // A zero code reads as no version; a negative code becomes a large unsigned value.
    return Code == 0 ? std::nullopt : std::optional(static_cast<uint32_t>(Code));
}

bool VolumeMatches(uint32_t VolumeValue, uint32_t Version)
{
    return VolumeValue == Version % VolumeModulus;
}

FScoreTable ScoresOfVersion(uint32_t Version)
{
    FScoreTable Table;
    for (uint32_t Row = 0; Row < ScoreTableRows; ++Row)
    {
        // Only the first and last rows carry Version exactly; the others get (Version + Row) %
        // 1000, so version 5 in row 3 gives 8.
        const bool bMarked = Row == 0 || Row + 1 == ScoreTableRows;
        const auto Killed = static_cast<int32_t>(bMarked ? Version : (Version + Row) % 1000);
        // The time, 3723000 + Version, also changes with every version, so no two versions encode
        // the same row.
        Table[Row] = MakeScoreRecord(24 - Row, Row % 4 + 1, Killed, 1000 * static_cast<int32_t>(Row), 3, 1,
                                     3723000 + Version, "Pilot");
    }
    return Table;
}

FSession SessionOfVersion(uint32_t Version)
{
    FSession Session;
    Session.LevelPath = "cave\\t1c1";
    Session.Title = "Crash saves";
    // Only the play time carries the version; every other header field is fixed, so two whole
    // headers differ only there.
    Session.PlayTimeMs = Version;
    Session.Energy = 50.5f;
    Session.Shield = 25.0f;
    Session.Weapon = 2;
    Session.Hits = 7;
    Session.Misses = 3;
    Session.Killed = 11;
    Session.Money = 1200;
    Session.Cash = 300;
    return Session;
}

std::string LevelTextOfVersion(uint32_t Version)
{
    std::string Text = "################\n1.3 # File format version\n################\n#\n"
                       "LEVEL-NAME [t1c1]\n";
    fmt::format_to(std::back_inserter(Text), "OBJECT-COUNT [ {} ]\n3DG-FILENAME [t1c1.3dg]\nDIFFICULTY-LEVEL\t= 1\n",
                   LevelObjects);
    for (size_t Object = 0; Object < LevelObjects; ++Object)
    {
        // The first and last objects carry Version exactly; object 1 of version 5 gets energy 6.
        const bool bMarked = Object == 0 || Object + 1 == LevelObjects;
        const uint64_t Energy = bMarked ? Version : (Version + Object) % 1000;
        // Objects sit on a grid eight columns wide, so object 9 is at 32.000, 48.000.
        fmt::format_to(std::back_inserter(Text),
                       "\nCREATE-OBJECT [\n\tClass-name\t= {}\n\tPosition\t= {:.3f}, {:.3f}\n\tEnergy\t= {}.000\n]\n",
                       Object == 0 ? "Player" : "Drone", 32.0 * static_cast<double>(Object % 8),
                       48.0 * static_cast<double>(Object / 8), Energy);
    }
    return Text;
}

std::optional<uint32_t> LevelTextVersion(std::string_view Text)
{
    const auto Root = ParseBlockFile(Text);
    if (!Root)
    {
        return std::nullopt;
    }
    std::vector<uint32_t> Energies;
    for (const FBlock& Child : Root->Children)
    {
        if (Child.Keyword == "CREATE-OBJECT")
        {
            // LeadingNumber reads "5.000" as 5; an object without an Energy entry reads whatever
            // Get returns, from its leading digits.
            Energies.push_back(LeadingNumber(Child.Get("Energy")));
        }
    }
    // A text with no objects, or whose first and last energies differ, gives no version.
    if (Energies.empty() || Energies.front() != Energies.back())
    {
        return std::nullopt;
    }
    return Energies.front();
}

std::vector<uint16_t> CaptureOfVersion(uint32_t Version)
{
    std::vector<uint16_t> Pixels(ThumbnailPixels);
    for (size_t Index = 0; Index < Pixels.size(); ++Index)
    {
        // The filler follows both Index and Version and is masked to 15 bits, like the two marker
        // pixels.
        Pixels[Index] = static_cast<uint16_t>((Index * 37 + Version * 11) & 0x7FFF);
    }
    // The low 15 bits go in pixel 0 and the next 15 in pixel 1, so 40000 gives 7232 and 1, and
    // CaptureVersion returns 7232 | 1 << 15 = 40000; bits above 30 are lost.
    Pixels[0] = static_cast<uint16_t>(Version & 0x7FFF);
    Pixels[1] = static_cast<uint16_t>((Version >> 15) & 0x7FFF);
    return Pixels;
}

uint32_t CaptureVersion(std::span<const uint16_t> Pixels)
{
    // Fewer than two pixels reads as 0, the value of no version.
    return Pixels.size() < 2 ? 0 : (Pixels[0] & 0x7FFFu) | (Pixels[1] & 0x7FFFu) << 15;
}

FVersionWriter::FVersionWriter(ESaveWriter InWriter, std::filesystem::path InFolder)
    : Writer(InWriter), Folder(std::move(InFolder))
{
    if (Writer == ESaveWriter::CoopCopy)
    {
        // The link is made once per writer; when Join yields nothing, every co-op save returns
        // false.
        Link = FCoopLink::Join("127.0.0.1", UnusedPort, "Probe");
    }
}

FVersionWriter::~FVersionWriter() = default;

bool FVersionWriter::Save(uint32_t Version, const FWriteFaults& Faults)
{
    bool bSaved = false;
    // Printed is replaced on each call, so it holds only what this save printed.
    Printed = PrintedErrors([&] { bSaved = SaveOnce(Version, Faults); });
    return bSaved;
}

bool FVersionWriter::SaveOnce(uint32_t Version, const FWriteFaults& Faults)
{
    switch (Writer)
    {
    case ESaveWriter::Settings:
        return SaveSettings(Version, Faults);
    case ESaveWriter::Scores:
        return WriteScores(Folder / "qz.sco", ScoresOfVersion(Version), Faults);
    case ESaveWriter::DefaultSession:
        return SaveSession(PlayerFolderIn(Folder), true, SessionOfVersion(Version), LevelTextOfVersion(Version), {},
                           Faults);
    case ESaveWriter::NumberedSlots:
        return SaveSession(PlayerFolderIn(Folder), false, SessionOfVersion(Version), LevelTextOfVersion(Version),
                           CaptureOfVersion(Version), Faults);
    case ESaveWriter::CoopCopy:
        return SaveCoopCopy(Version, Faults);
    }
    // Reached only for a value outside the enum.
    return false;
}

bool FVersionWriter::SaveSettings(uint32_t Version, const FWriteFaults& Faults) const
{
    return WriteSettings(SettingsOfVersion(Folder, Version), Faults);
}

// The client side as the campaign runs it when the host starts a level: the
// host's header and level text arrive on the link, and the client stores
// them in its own co-op folder. The game's take has no failure point, so
// where one is given the copy goes through the store as the take sends it.
bool FVersionWriter::SaveCoopCopy(uint32_t Version, const FWriteFaults& Faults)
{
    if (!Link)
    {
        return false;
    }
    const FSession Session = SessionOfVersion(Version);
    // LevelData is set as the host would send it, so the take below reads this version's header
    // and level text.
    Link->LevelData = FCoopLevelData{FormatSessionHeader(Session, ""), LevelTextOfVersion(Version)};
    if (!Faults)
    {
        return TakeHostSession(*Link, Session.LevelPath, CoopFolderIn(Folder)).has_value();
    }
    // With faults, the header is parsed back and saved into the default slot through the same
    // SaveSession call as DefaultSession; a header that does not parse fails the save.
    const auto Sent = ParseSessionHeader(Link->LevelData->HeaderText);
    return Sent && SaveSession(CoopFolderIn(Folder), true, *Sent, Link->LevelData->LevelText, {}, Faults);
}
} // namespace CrashSaves
