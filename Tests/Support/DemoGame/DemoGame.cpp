/*
 * Assembles the demo game folder. Each Add* writer fills an FEntrySet for either the data archive
 * or the slide archive, and WriteDemoGameFolder writes those two archives plus the intro bytes.
 * Each file is first written under a ".tmp" name and then renamed onto its final path. Any failure
 * throws std::runtime_error naming that path.
 */
#include "Support/DemoGame/DemoGame.h"

#include "Support/DemoGame/DemoBriefings.h"
#include "Support/DemoGame/DemoEntrySet.h"
#include "Support/DemoGame/DemoExtras.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoLevels.h"
#include "Support/DemoGame/DemoMenuArt.h"
#include "Support/DemoGame/DemoPanel.h"
#include "Support/DemoGame/DemoRecording.h"
#include "Support/DemoGame/DemoSettings.h"
#include "Support/DemoGame/DemoSlides.h"
#include "Support/DemoGame/DemoSounds.h"
#include "Support/DemoGame/DemoSprites.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace
{
std::runtime_error WriteError(const std::filesystem::path& Path)
{
    return std::runtime_error("cannot write " + Path.string());
}

void MoveIntoPlace(const std::filesystem::path& Temporary, const std::filesystem::path& Path)
{
    std::error_code Error;
    std::filesystem::rename(Temporary, Path, Error);
    if (Error)
    {
        // A failed rename leaves the temporary file behind, so it is removed first. The same error
        // code is reused, so a failed removal is ignored.
        std::filesystem::remove(Temporary, Error);
        throw WriteError(Path);
    }
}

void WriteArchive(const std::filesystem::path& Path, const std::vector<FArchiveFile>& Files)
{
    std::filesystem::path Temporary = Path;
    Temporary += ".tmp";
    if (!WriteResourceArchive(Temporary, Files))
    {
        throw WriteError(Path);
    }
    MoveIntoPlace(Temporary, Path);
}

void WriteBytes(const std::filesystem::path& Path, const std::vector<uint8_t>& Bytes)
{
    std::filesystem::path Temporary = Path;
    Temporary += ".tmp";
    {
        // This inner scope closes the stream before the rename, so the file is no longer open when
        // it is moved.
        std::ofstream Out(Temporary, std::ios::binary | std::ios::trunc);
        Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        // flush returns the stream itself, so a failed write or a failed flush shows up as a false
        // stream state.
        if (!Out.flush())
        {
            throw WriteError(Path);
        }
    }
    MoveIntoPlace(Temporary, Path);
}
} // namespace

namespace DemoGame
{
std::vector<FArchiveFile> DataEntries()
{
    FEntrySet Entries;
    AddSettings(Entries);
    AddCampaignLevels(Entries);
    // Drawn art replaces the placeholders the level builder wrote.
    AddSpriteGafs(Entries);
    AddMenuArt(Entries);
    AddPanelArt(Entries);
    AddExtras(Entries);
    AddBriefings(Entries);
    AddSounds(Entries);
    AddDemoRecording(Entries);
    return Entries.Files();
}

std::vector<FArchiveFile> SlideEntries()
{
    FEntrySet Entries;
    AddSlides(Entries);
    return Entries.Files();
}
} // namespace DemoGame

void WriteDemoGameFolder(const std::filesystem::path& Folder)
{
    std::error_code Error;
    // create_directories does not fail when the folder already exists, so a rerun writes its files
    // over the old ones.
    std::filesystem::create_directories(Folder, Error);
    if (Error)
    {
        throw WriteError(Folder);
    }
    WriteArchive(Folder / DemoGame::DataArchiveFile, DemoGame::DataEntries());
    WriteArchive(Folder / DemoGame::SlideArchiveFile, DemoGame::SlideEntries());
    WriteBytes(Folder / DemoGame::IntroFile, DemoGame::IntroAviBytes());
}
