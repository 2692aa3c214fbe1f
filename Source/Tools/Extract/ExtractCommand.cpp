/*
 * Extracts a game folder's archives, or one archive file, into a tree of files and writes a
 * Manifest.json that records every entry. The archives are found first. Each then goes through
 * ExportArchive in turn with one shared FExtractContext, so names claimed by an earlier archive
 * stay taken for later ones. Every entry's extension is counted for the closing summary, and each
 * failed entry is printed with its name and message as UTF-8.
 */
#include "Tools/Extract/ExtractCommand.h"

#include "Resources/Files/FileHelpers.h"
#include "Tools/Extract/ExportArchive.h"
#include "Tools/Extract/Manifest.h"
#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace
{
// Matched against lower-cased file names; this order puts the data archive before the slide
// archive in the run and in the manifest.
constexpr std::array<std::string_view, 2> ArchiveNames = {"qz-data.rsc", "qz-slide.rsc"};

// The game folder's archives, data first, found without regard to case.
std::vector<std::filesystem::path> FindArchives(const std::filesystem::path& Folder)
{
    std::vector<std::filesystem::path> Found;
    std::error_code Error;
    std::vector<std::filesystem::path> Files;
    for (const auto& Item : std::filesystem::directory_iterator(Folder, Error))
    {
        std::error_code Ignored;
        if (Item.is_regular_file(Ignored))
        {
            Files.push_back(Item.path());
        }
    }
    // Sorting fixes the order when several files lower-case to the same name, as can happen on a
    // case-sensitive file system; each such match is kept.
    std::sort(Files.begin(), Files.end());
    for (const std::string_view Name : ArchiveNames)
    {
        for (const auto& File : Files)
        {
            const std::u8string FileName = File.filename().u8string();
            if (ToLowerCopyTools(std::string(FileName.begin(), FileName.end())) == Name)
            {
                Found.push_back(File);
            }
        }
    }
    return Found;
}

// A path as UTF-8 for the report lines; the narrow form could fail on a
// name that the system's code page cannot spell.
std::string PathText(const std::filesystem::path& Path)
{
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

std::string Summary(const std::map<std::string, size_t>& Counts)
{
    std::string Text;
    for (const auto& [Extension, Count] : Counts)
    {
        // Map order puts the empty extension first, e.g. {"": 1, "gaf": 3} gives "1 other, 3 gaf".
        Text += fmt::format("{}{} {}", Text.empty() ? "" : ", ", Count, Extension.empty() ? "other" : Extension);
    }
    return Text;
}
} // namespace

int ExtractCommand(const std::filesystem::path& Input, const std::optional<std::filesystem::path>& Output,
                   unsigned Threads)
{
    AttachParentConsole();
    std::error_code Error;
    const bool bGameFolder = std::filesystem::is_directory(Input, Error);
    // For a single archive file the base is its folder; a bare file name has an empty parent,
    // hence the "." below.
    std::filesystem::path BaseFolder = bGameFolder ? Input : Input.parent_path();
    if (BaseFolder.empty())
    {
        BaseFolder = ".";
    }
    const std::filesystem::path OutputFolder = Output ? *Output : BaseFolder / "Extracted";
    const std::vector<std::filesystem::path> Archives =
        bGameFolder ? FindArchives(Input) : std::vector<std::filesystem::path>{Input};
    if (Archives.empty())
    {
        std::fprintf(stderr, "No qz-data.rsc in %s\n", PathText(Input).c_str());
        return 1;
    }

    FExtractContext Context;
    Context.Root = OutputFolder;
    Context.Threads = Threads;
    FExtractManifest Manifest;
    std::map<std::string, size_t> Counts;
    size_t Failed = 0;
    for (const auto& ArchivePath : Archives)
    {
        std::printf("Extracting %s\n", PathText(ArchivePath).c_str());
        // Flushed so the line shows before the export of the archive begins.
        std::fflush(stdout);
        Manifest.Archives.push_back(ExportArchive(Context, ArchivePath, ""));
        const FExtractedArchive& Archive = Manifest.Archives.back();
        for (const FExtractedEntry& Entry : Archive.Entries)
        {
            ++Counts[Entry.Extension];
            if (Entry.Error.empty())
            {
                continue;
            }
            ++Failed;
            std::printf("FAIL %s: %s\n", EntryNameAsUtf8(Archive, Entry).c_str(),
                        MessageAsUtf8(Archive, Entry.Error).c_str());
        }
    }
    // A run that wrote nothing (no folder) leaves no manifest either.
    WriteWholeFile(OutputFolder / "Manifest.json", BuildManifestText(Manifest));
    std::printf("Extracted to %s: %s; %zu failed\n", PathText(OutputFolder).c_str(), Summary(Counts).c_str(), Failed);
    std::fflush(stdout);
    // Any failed entry makes the status 1, even though the other entries and the manifest were
    // written.
    return Failed > 0 ? 1 : 0;
}
