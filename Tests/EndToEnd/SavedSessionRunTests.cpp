// A player's save as the real program makes it: a craft flown onto a saving
// plot from a distance comes to rest there, the plot says "Saving
// Completed." and writes a numbered session with its thumbnail, and the
// Load Game page shows that picture when the pointer is on the session.
// The same on a game folder that lives on a FUSE mount (bindfs, sshfs,
// unionfs-fuse), whose file system refuses the rename flags and may show a
// file and its hard link under different inode numbers, and on one whose
// file system refuses every lock (an NFS mount without its lock service; a
// preloaded shim answers so for the game's own lock calls). Every save
// finishes whole and leaves nothing of its work, its folder's lock file
// included.
// Where a named pipe has the name of the player folder's lock file, the
// level's start cannot save and says what to remove, at once, and the game
// plays on; once the player has removed it, the plot saves.
// Also on a game folder that two users share through their group, where the
// first user's game was killed while its save of the default session held
// the player folder's lock: the second user's game, started on the same folder, saves
// at the level's start and at the plot all the same, and sweeps what the
// killed save left.

#include "DisplayAccess.h"
#include "GameProcess.h"
#include "MenuSteps.h"
#include "Profile/CrashSaves/ProbeProcess.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Render/ReferencePicture.h"
#include "Resources/Files/TemporaryNames.h"
#include "SavingPlotFlight.h"
#include "ScreenPictures.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/FuseFolder.h"
#include "Support/GroupUsers.h"
#include "Support/ScopedVariable.h"
#include "Support/TempFolder.h"
#include "WindowWaits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using EndToEnd::ExpectPictureSoon;
using EndToEnd::FGameProcess;
using EndToEnd::ScreenWidth;
using EndToEnd::WaitFor;
using FPicture = std::vector<uint8_t>;

// The plot's notes begin 150 to its left and 50 above it, in light green
// letters; their row is found by the letters.
constexpr int NoteLeft = 10;
constexpr int NoteWidth = 130;
constexpr int NoteHeight = 16;
constexpr int NoteSearchTop = 150;
constexpr int NoteSearchBottom = 222;

bool IsNoteLetter(const FPicture& Rgb, int X, int Y)
{
    const size_t At = (size_t(Y) * ScreenWidth + size_t(X)) * 3;
    return Rgb[At] < 0xB0 && Rgb[At + 1] > 0xC0 && Rgb[At + 2] < 0xB0;
}

std::optional<int> NoteTop(const FPicture& Rgb)
{
    for (int Y = NoteSearchTop; Y < NoteSearchBottom && !Rgb.empty(); ++Y)
    {
        int Lit = 0;
        for (int X = NoteLeft; X < NoteLeft + NoteWidth; ++X)
        {
            Lit += IsNoteLetter(Rgb, X, Y) ? 1 : 0;
        }
        if (Lit >= 3)
        {
            return Y;
        }
    }
    return std::nullopt;
}

// The plot's note from just above its first row of letters, the letters
// white on black: the ground behind them moves with the camera. Empty when
// no note shows.
FPicture NoteOf(const FPicture& Rgb)
{
    const std::optional<int> Top = NoteTop(Rgb);
    FPicture Letters;
    for (int Y = Top.value_or(0) - 2; Top && Y < *Top - 2 + NoteHeight; ++Y)
    {
        for (int X = NoteLeft; X < NoteLeft + NoteWidth; ++X)
        {
            const uint8_t Value = IsNoteLetter(Rgb, X, Y) ? 0xFF : 0x00;
            Letters.insert(Letters.end(), {Value, Value, Value});
        }
    }
    return Letters;
}

constexpr const char* SavedNote = "SavingCompleted";

std::string SpotText(const std::optional<EndToEnd::FScreenSpot>& Spot)
{
    return Spot ? std::to_string(Spot->X) + ", " + std::to_string(Spot->Y) : std::string("no place");
}

bool ShowsSavedNote(const FPicture& Rgb)
{
    const FPicture Note = NoteOf(Rgb);
    if (Note.empty())
    {
        return false;
    }
    const std::filesystem::path Reference =
        std::filesystem::path(TALOX_SOURCE_DIR) / "Tests/EndToEnd/Reference" / (std::string(SavedNote) + ".png");
    const RenderTest::FReferenceComparison Result =
        RenderTest::CompareWithReferencePng(Reference, Note, NoteWidth, NoteHeight);
    return Result.bLoaded && double(Result.Different) <= 0.01 * double(Note.size());
}

// The thumbnail of the first numbered slot of any player, once written. The
// game saves while the folder is read: an entry that goes meanwhile ends
// this look, and the caller looks again.
std::optional<std::filesystem::path> NumberedThumbnail(const std::filesystem::path& Game)
{
    std::error_code Error;
    for (std::filesystem::recursive_directory_iterator It(Game / "session", Error), End; !Error && It != End;
         It.increment(Error))
    {
        if (It->path().parent_path().filename() == "s000" && It->path().extension() == ".tga")
        {
            return It->path();
        }
    }
    return std::nullopt;
}

constexpr int ThumbnailWidth = 224;
constexpr int ThumbnailHeight = 168;

// The Load Game page shows the thumbnail of the session under the pointer a
// pixel a unit, and the session's figures below its rows. The thumbnail
// shows the view where the craft came to rest and the enemies as they stood
// at that instant, which a loaded machine changes: the page is held against
// the file that the save wrote, and only the thumbnail's cash panel against
// a reference.
constexpr EndToEnd::FScreenPart ThumbnailOnPage{8, 150, ThumbnailWidth, ThumbnailHeight};
constexpr EndToEnd::FScreenPart SessionFigures{394, 358, 124, 38};
constexpr EndToEnd::FScreenPart ThumbnailCashPanel{0, 0, 45, 13};

// A thumbnail file (TGA, 16 bits a pixel) as 8-bit RGB rows; empty when it
// does not load.
FPicture LoadThumbnail(const std::filesystem::path& Path)
{
    int Width = 0;
    int Height = 0;
    int Channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> Pixels(stbi_load(Path.c_str(), &Width, &Height, &Channels, 3),
                                                           stbi_image_free);
    if (Pixels == nullptr || Width != ThumbnailWidth || Height != ThumbnailHeight)
    {
        return {};
    }
    return FPicture(Pixels.get(), Pixels.get() + size_t(Width) * size_t(Height) * 3);
}

// The channels of the thumbnail's place on the screen off by more than a
// step from the thumbnail; all of them when the screen has no picture.
size_t ThumbnailChannelsOff(const FPicture& Rgb, const FPicture& Thumbnail)
{
    const FPicture Shown = EndToEnd::Crop(Rgb, ThumbnailOnPage);
    if (Shown.size() != Thumbnail.size())
    {
        return Thumbnail.size();
    }
    size_t Off = 0;
    for (size_t Index = 0; Index < Shown.size(); ++Index)
    {
        Off += RenderTest::ChannelOff(Shown[Index], Thumbnail[Index]) ? 1 : 0;
    }
    return Off;
}

// The screen shows the thumbnail in its place, within a channel in a
// hundred.
bool ThumbnailShown(const FPicture& Rgb, const FPicture& Thumbnail)
{
    return double(ThumbnailChannelsOff(Rgb, Thumbnail)) <= 0.01 * double(Thumbnail.size());
}

// The entries of the player folder, for a failure's message.
std::string EntriesOf(const std::filesystem::path& Folder)
{
    std::string Names;
    for (const std::string& Name : Fixture::EntryNames(Folder))
    {
        Names += " " + Name;
    }
    return Names;
}

enum class EGameFolder
{
    LocalDisk,
    FuseMount,
    SshfsMount,
    UnionfsMount,
    LocalDiskWithoutLocks,
    GroupFolderAfterAKilledSave,
    PipeAtTheLock,
};

std::string FolderName(const testing::TestParamInfo<EGameFolder>& Info)
{
    constexpr const char* Names[] = {"LocalDisk",
                                     "FuseMount",
                                     "SshfsMount",
                                     "UnionfsMount",
                                     "LocalDiskWithoutLocks",
                                     "GroupFolderAfterAKilledSave",
                                     "PipeAtTheLock"};
    return Names[static_cast<int>(Info.param)];
}

// The FUSE file system a game folder lives on, if any.
std::optional<Fixture::EFuseKind> FuseKindOf(EGameFolder Folder)
{
    switch (Folder)
    {
    case EGameFolder::FuseMount:
        return Fixture::EFuseKind::Bindfs;
    case EGameFolder::SshfsMount:
        return Fixture::EFuseKind::Sshfs;
    case EGameFolder::UnionfsMount:
        return Fixture::EFuseKind::Unionfs;
    default:
        return std::nullopt;
    }
}

// Whether the process has the library loaded.
bool MapsLibrary(pid_t Process, const std::string& Library)
{
    std::ifstream Maps("/proc/" + std::to_string(Process) + "/maps");
    const std::string Text{std::istreambuf_iterator<char>(Maps), std::istreambuf_iterator<char>()};
    return Text.find(std::filesystem::canonical(Library).string()) != std::string::npos;
}

// What a save makes on its way and removes once it is done: temporary
// entries and the lock file of the folder.
std::vector<std::string> WorkLeftIn(const std::filesystem::path& Game)
{
    std::vector<std::string> Left;
    std::error_code Error;
    for (std::filesystem::recursive_directory_iterator It(Game, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        if (ParseTemporaryName(Name) || Name.ends_with(".lock"))
        {
            Left.push_back(It->path().lexically_relative(Game).string());
        }
    }
    return Left;
}

// The player folder of the default session that the game and the probe save.
std::filesystem::path PlayerFolder(const std::filesystem::path& Game)
{
    return Game / "session" / "Pilot";
}

// The entries of the folder that the group cannot change.
std::vector<std::string> ClosedToGroup(const std::filesystem::path& Folder)
{
    std::vector<std::string> Closed;
    for (const std::string& Name : Fixture::EntryNames(Folder))
    {
        if (!Fixture::IsGroupWritable(Folder / Name))
        {
            Closed.push_back(Name);
        }
    }
    return Closed;
}

bool HasTemporaryEntry(const std::filesystem::path& Folder, std::string_view Base)
{
    for (const std::string& Name : Fixture::EntryNames(Folder))
    {
        const std::optional<FTemporaryName> Parsed = ParseTemporaryName(Name);
        if (Parsed && Parsed->Base == Base)
        {
            return true;
        }
    }
    return false;
}

// Whether a save of the default session holds the player folder's lock,
// with its new slot beside the slot.
bool HoldsTheFolderWithWork(const std::filesystem::path& Player)
{
    return std::filesystem::exists(Player / ".lock") && HasTemporaryEntry(Player, ".default");
}

// User A saves the default session, then is killed while the next save
// holds the player folder's lock, its new slot whole beside the old one.
// What it made there must be open to the group all along: user B has to
// sweep it.
void KillUserAInASave(const std::filesystem::path& Game)
{
    using CrashSaves::OneSaveRole;
    const std::vector<std::string> AsUserA = Fixture::AsGroupUser(Fixture::UserA);
    const auto Writer = CrashSaves::ESaveWriter::DefaultSession;
    ASSERT_EQ(CrashSaves::FProbeProcess(AsUserA, OneSaveRole(Writer, Game, 1, std::nullopt, false)).Wait(), 0)
        << "user A's first save failed";
    CrashSaves::FProbeProcess Second(AsUserA, OneSaveRole(Writer, Game, 2, 1, false));
    ASSERT_TRUE(Second.Printed("paused")) << "user A's second save did not come to its first rename";
    const std::filesystem::path Player = PlayerFolder(Game);
    ASSERT_TRUE(HoldsTheFolderWithWork(Player)) << "user A's save holds no lock at its first rename";
    EXPECT_EQ(ClosedToGroup(Player), std::vector<std::string>()) << "user B cannot change these of user A's files";
    Second.Kill();
    ASSERT_TRUE(std::filesystem::exists(Player / ".lock")) << "the killed save left no lock";
}

void PrintTo(EGameFolder Folder, std::ostream* Stream)
{
    *Stream << FolderName({Folder, 0});
}

class SavedSessionRun : public testing::TestWithParam<EGameFolder>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under xvfb-run";
        if (const auto Kind = FuseKindOf(GetParam()))
        {
            const std::filesystem::path Disk = Scratch / "disk";
            const std::filesystem::path Mount = Scratch / "mount";
            std::filesystem::create_directories(Disk);
            std::filesystem::create_directories(Mount);
            std::string Why;
            Fuse = Fixture::FFuseFolder::Mount(Disk, Mount, Why, *Kind);
            if (!Fuse)
            {
                GTEST_SKIP() << Why;
            }
            std::printf("game folder on a mount of type %s\n", Fuse->Type().c_str());
            Game = Mount / "Game";
        }
        if (GetParam() == EGameFolder::LocalDiskWithoutLocks)
        {
            Preload.emplace("LD_PRELOAD", TALOX_LOCK_SHIM);
            Locks.emplace("TALOX_TEST_LOCKS", "refused");
        }
        if (GetParam() == EGameFolder::GroupFolderAfterAKilledSave && !Fixture::CanRunAsOtherUsers())
        {
            GTEST_SKIP() << "running the game as other users needs the rights of root";
        }
        if (GetParam() == EGameFolder::GroupFolderAfterAKilledSave)
        {
            const EndToEnd::FDisplayAccess Access({}, Fixture::UserB);
            if (!Access.Refusal().empty())
            {
                GTEST_SKIP() << "user B's game may not use this display: " << Access.Refusal();
            }
        }
        WriteDemoGameFolder(Game);
        if (GetParam() == EGameFolder::PipeAtTheLock)
        {
            std::filesystem::create_directories(PlayerFolder(Game));
            ASSERT_EQ(::mkfifo(Pipe().c_str(), 0666), 0);
        }
        if (GetParam() == EGameFolder::GroupFolderAfterAKilledSave)
        {
            ASSERT_NO_FATAL_FAILURE(ShareAfterAKilledSave());
            Launcher = Fixture::AsGroupUser(Fixture::UserB);
        }
        // The display never resets between tests: the pointer starts where a
        // fresh display puts it, away from any menu item.
        ASSERT_TRUE(EndToEnd::CentrePointer());
    }

    // The scratch folder, the game folder in it and user B's data folder go
    // to the group, and user A's save is killed there while it holds the folder.
    void ShareAfterAKilledSave()
    {
        std::filesystem::create_directories(AppData);
        ASSERT_TRUE(Fixture::ShareWithGroup(Scratch.Path()));
        ASSERT_NO_FATAL_FAILURE(KillUserAInASave(Game));
    }

    std::filesystem::path Pipe() const { return PlayerFolder(Game) / ".lock"; }

    // The level's start tried to save its default session beside the pipe:
    // the game says at once what to remove, and plays on. The player
    // removes it.
    void ExpectToldToRemoveThePipe(const FGameProcess& Process) const
    {
        const std::string Told = Pipe().string() + " is a named pipe, not a lock file. Remove it.";
        ASSERT_TRUE(WaitFor([&] { return Process.Error().find(Told) != std::string::npos; }, 60s)) << Process.Error();
        EXPECT_NE(Process.Error().find("Cannot write a session in " + PlayerFolder(Game).string()), std::string::npos);
        ASSERT_TRUE(std::filesystem::remove(Pipe()));
    }

    Fixture::FTempFolder Scratch;
    std::filesystem::path AppData = Scratch / "AppData";
    // Empty, or what starts the game as user B.
    std::vector<std::string> Launcher;
    std::optional<Fixture::FFuseFolder> Fuse;
    std::optional<FScopedVariable> Preload;
    std::optional<FScopedVariable> Locks;
    std::filesystem::path Game = Scratch / "Game";
};

TEST_P(SavedSessionRun, ACraftFlownOntoASavingPlotSavesWithTheThumbnailThatTheLoadGamePageShows)
{
    // The craft starts up and to the right of the saving plot of level 1.1,
    // facing it; the cheats keep it alive and able to pay.
    FGameProcess Process(Scratch.Path(), AppData,
                         {Game.string(), "--windowed", "--skipIntro", "--level", "1", "--start", "260,370", "--godMode",
                          "--infiniteMoney"},
                         Launcher);
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    if (Preload)
    {
        ASSERT_TRUE(MapsLibrary(Process.Pid(), TALOX_LOCK_SHIM)) << "the game runs without the lock shim";
    }
    ASSERT_TRUE(Process.WaitForOutput("underground\\t1u1: Level 1.1, ", 60s)) << Process.Error();
    const auto ShowsPlot = [](const FPicture& Rgb) { return EndToEnd::PadSpot(Rgb).has_value(); };
    ASSERT_TRUE(ShowsPlot(Process.WaitForPicture(Window, ScreenWidth, EndToEnd::ScreenHeight, ShowsPlot, 60s)))
        << "the saving plot is not drawn";
    const bool bPipe = GetParam() == EGameFolder::PipeAtTheLock;
    if (bPipe)
    {
        ASSERT_NO_FATAL_FAILURE(ExpectToldToRemoveThePipe(Process));
    }

    // Flown onto the zone round the plot, the craft comes to rest there; the
    // plot counts the stay down and saves.
    const auto ShowsNote = [](const FPicture& Rgb) { return NoteTop(Rgb).has_value(); };
    const auto Saved = [&](const FPicture& Rgb)
    {
        // A new reference is taken from the note that shows once the save is
        // written.
        if (std::getenv("TALOX_WRITE_REFERENCE"))
        {
            return NumberedThumbnail(Game).has_value() && !NoteOf(Rgb).empty();
        }
        return ShowsSavedNote(Rgb);
    };
    const FPicture Flown = EndToEnd::FlyOntoSavingPlot(Process, Window, ShowsNote, Saved, 120s);
    const FPicture Note = NoteOf(Flown);
    if (Note.empty())
    {
        EndToEnd::KeepFailedPicture("FlightEnd", Flown, ScreenWidth, EndToEnd::ScreenHeight);
    }
    ASSERT_FALSE(Note.empty()) << "the saving plot showed no note; the last picture showed the craft at "
                               << SpotText(EndToEnd::CraftSpot(Flown)) << " and the pad at "
                               << SpotText(EndToEnd::PadSpot(Flown));
    RenderTest::ExpectMatchesReference("Tests/EndToEnd/Reference", SavedNote, Note, NoteWidth, NoteHeight, 0.01);

    std::optional<std::filesystem::path> Thumbnail;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            Thumbnail = NumberedThumbnail(Game);
            std::error_code Error;
            return Thumbnail && std::filesystem::file_size(*Thumbnail, Error) == 75282u;
        },
        30s))
        << "no 224 x 168 thumbnail in s000\n"
        << Process.Error();
    // The thumbnail is the screen of the save: its cash panel stands where
    // the panel does, wherever the craft came to rest.
    const FPicture SavedThumbnail = LoadThumbnail(*Thumbnail);
    ASSERT_EQ(SavedThumbnail.size(), size_t(ThumbnailWidth) * ThumbnailHeight * 3) << "the thumbnail does not load";
    RenderTest::ExpectMatchesReference(
        "Tests/EndToEnd/Reference", "ThumbnailCashPanel",
        EndToEnd::Crop(SavedThumbnail, ThumbnailWidth, ThumbnailHeight, ThumbnailCashPanel),
        uint32_t(ThumbnailCashPanel.Width), uint32_t(ThumbnailCashPanel.Height), 0.01);

    // Pause, "End Game", "Yes": the main menu, each page waited for before
    // it is used. Then Load Game, and the pointer goes on at once to where
    // the saved session will stand, as a player's hand does: the page opens
    // for the click, however late a busy game reads it, and shows the
    // session's thumbnail.
    ASSERT_NO_FATAL_FAILURE(EndToEnd::OpenPauseMenu(Process, Window));
    ASSERT_TRUE(Process.Click(Window, 300, 220));
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "EndGameQuestion", EndToEnd::MenuPageShare, 30s));
    ASSERT_TRUE(Process.Click(Window, 320, 116));
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "SavedMainMenu", EndToEnd::MenuPageShare, 60s));
    ASSERT_TRUE(Process.Click(Window, 300, 159));
    ASSERT_TRUE(Process.Point(Window, 320, 55));
    ASSERT_NO_FATAL_FAILURE(EndToEnd::ExpectPageHeaderSoon(Process, Window, "SessionsPageHeader", 30s));
    ASSERT_NO_FATAL_FAILURE(
        EndToEnd::ExpectScreenPartSoon(Process, Window, "SessionFigures", SessionFigures, 0.005, 30s));
    const auto ShowsSaved = [&](const FPicture& Rgb) { return ThumbnailShown(Rgb, SavedThumbnail); };
    const FPicture Page = Process.WaitForPicture(Window, ScreenWidth, EndToEnd::ScreenHeight, ShowsSaved, 30s);
    if (!ShowsSaved(Page))
    {
        EndToEnd::KeepFailedPicture("LoadGamePage", Page, ScreenWidth, EndToEnd::ScreenHeight);
        EndToEnd::KeepFailedPicture("SavedThumbnail", SavedThumbnail, ThumbnailWidth, ThumbnailHeight);
    }
    EXPECT_TRUE(ShowsSaved(Page)) << "the Load Game page does not show the saved thumbnail: "
                                  << ThumbnailChannelsOff(Page, SavedThumbnail) << " channels off from "
                                  << Thumbnail->filename() << "; " << PlayerFolder(Game) << " holds"
                                  << EntriesOf(PlayerFolder(Game));
    EXPECT_FALSE(Process.Wait(0s)) << "the game ended on the Load Game page";
    EXPECT_EQ(WorkLeftIn(Game), std::vector<std::string>());
    const std::filesystem::path Default = PlayerFolder(Game) / "default";
    if (bPipe)
    {
        EXPECT_FALSE(std::filesystem::exists(Default)) << "the level's start saved beside the pipe";
        return;
    }
    // The level's start saved its default session too.
    EXPECT_EQ(Process.Error().find("Cannot write"), std::string::npos) << Process.Error();
    EXPECT_TRUE(std::filesystem::is_directory(Default));
    EXPECT_TRUE(LoadSessionHeader(Default).has_value()) << "the default session does not load";
    if (!Launcher.empty())
    {
        // User A's session, which the slot held, gave way to user B's save.
        struct stat Status
        {
        };
        ASSERT_EQ(::stat((Default / "last.txt").c_str(), &Status), 0);
        EXPECT_EQ(Status.st_uid, Fixture::UserB) << "user B's game did not save the default session";
    }
}

INSTANTIATE_TEST_SUITE_P(GameFolders, SavedSessionRun,
                         testing::Values(EGameFolder::LocalDisk, EGameFolder::FuseMount, EGameFolder::SshfsMount,
                                         EGameFolder::UnionfsMount, EGameFolder::LocalDiskWithoutLocks,
                                         EGameFolder::GroupFolderAfterAKilledSave, EGameFolder::PipeAtTheLock),
                         FolderName);
} // namespace
