#include "Tools/Compress/PackTree.h"

#include "Core/Fnv1aHash.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/CodePage.h"
#include "Tools/Compress/EntryRebuild.h"
#include "Tools/Compress/StoredNames.h"
#include "Tools/Compress/TreeFileLoading.h"
#include "Tools/Extract/ParallelTasks.h"
#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <system_error>

namespace
{

// The manifest names entries in UTF-8; the archive in its code page. A name
// the code page cannot spell matches no entry; of two equal names the first
// counts.
std::map<std::string, const FJsonValue*> IndexManifestEntries(const FJsonValue& Archive, const FCodePageTable& Table)
{
    std::map<std::string, const FJsonValue*> Index;
    for (const FJsonValue& Entry : FindJsonMember(Archive, "Entries").Items)
    {
        if (const std::optional<std::string> Name = Utf8ToCodePage(FindJsonMember(Entry, "Name").String, Table))
        {
            Index.try_emplace(*Name, &Entry);
        }
    }
    return Index;
}

const FJsonValue* FindManifestEntry(const std::map<std::string, const FJsonValue*>& Index, const std::string& Key)
{
    const auto Found = Index.find(Key);
    return Found == Index.end() ? nullptr : Found->second;
}

bool AnyChanged(const std::vector<FTreeFile>& Files)
{
    for (const FTreeFile& File : Files)
    {
        if (File.bChanged)
        {
            return true;
        }
    }
    return false;
}

bool IsLevelExtension(std::string_view Extension)
{
    return Extension == "3dx" || Extension == "3di" || Extension == "3do" || Extension == "3dp" || Extension == "3dg";
}

bool RebuiltWhenRebuildingAll(const std::vector<FTreeFile>& Files, std::string_view Extension)
{
    const bool bSingleFileKind =
        Extension == "wav" || Extension == "txt" || Extension == "tga" || Extension == "3dc" || Extension == "3dr";
    return (Files.size() == 1 && bSingleFileKind) || IsLevelExtension(Extension) || Extension == "gaf";
}

// One entry of the source archive on its way into the packed one.
struct FEntryWork
{
    std::string Name;
    std::string Key;
    std::string Extension;
    std::optional<std::vector<uint8_t>> Bytes;
    std::expected<std::vector<FTreeFile>, std::string> Files;
    bool bRebuild = false;
    std::expected<std::vector<uint8_t>, std::string> Rebuilt;
};

// Levels first, each once (their entries share one rebuild), then every
// other entry; each on its own core.
void RebuildBatch(FEntryRebuilder& Rebuilder, std::vector<FEntryWork>& Batch, unsigned Workers)
{
    std::vector<FLevelJob> Levels;
    std::vector<FEntryWork*> Jobs;
    for (FEntryWork& Work : Batch)
    {
        if (Work.bRebuild)
        {
            Levels.push_back({Work.Key, Work.Extension, &*Work.Files});
            Jobs.push_back(&Work);
        }
    }
    Rebuilder.PrepareLevels(Levels, Workers);
    RunParallelTasks(Jobs.size(), Workers,
                     [&](size_t Item)
                     {
                         FEntryWork& Work = *Jobs[Item];
                         Work.Rebuilt = Rebuilder.Rebuild(Work.Key, Work.Extension, *Work.Bytes, *Work.Files);
                     });
}

void ReportEntry(FEntryWork& Work, bool bRebuildAll, FPackCounts& Counts, std::vector<FArchiveFile>& Output)
{
    const auto Fail = [&](const std::string& Reason)
    {
        std::printf("FAIL %s: %s\n", Work.Name.c_str(), Reason.c_str());
        ++Counts.Failed;
    };
    if (!Work.Bytes)
    {
        std::printf("FAIL cannot read %s from the source archive\n", Work.Name.c_str());
        ++Counts.Failed;
        return;
    }
    if (!Work.Files)
    {
        return Fail(Work.Files.error());
    }
    if (!Work.bRebuild)
    {
        Output.push_back({Work.Name, std::move(*Work.Bytes)});
        ++Counts.Unchanged;
        return;
    }
    if (!Work.Rebuilt)
    {
        return Fail(Work.Rebuilt.error());
    }
    if (!bRebuildAll)
    {
        std::printf("Rebuilt %s\n", Work.Name.c_str());
    }
    Output.push_back({Work.Name, std::move(*Work.Rebuilt)});
    ++Counts.Rebuilt;
}

// The archive goes to a temporary name beside its place and is renamed over
// it only when whole, so a failed write never leaves half an archive.
bool WriteArchiveReplacing(const std::filesystem::path& Path, const std::vector<FArchiveFile>& Files)
{
    std::filesystem::path Temporary = Path;
    Temporary += ".packing";
    if (!WriteResourceArchive(Temporary, Files))
    {
        std::error_code Ignored;
        std::filesystem::remove(Temporary, Ignored);
        return false;
    }
    std::error_code Error;
    std::filesystem::rename(Temporary, Path, Error);
    if (Error)
    {
        std::error_code Ignored;
        std::filesystem::remove(Temporary, Ignored);
        return false;
    }
    return true;
}

// The archive's own file name; anything with a folder part would write
// outside the output folder.
std::optional<std::filesystem::path> OutputFileName(const std::string& File)
{
    const auto Relative = EntryNameToSafeRelativePath(File);
    if (!Relative || std::distance(Relative->begin(), Relative->end()) != 1)
    {
        return std::nullopt;
    }
    return *Relative;
}
} // namespace

std::expected<std::vector<uint8_t>, std::string> RequireConverted(const std::vector<FTreeFile>& Files,
                                                                  std::optional<std::vector<uint8_t>> Converted)
{
    if (Converted)
    {
        return std::move(*Converted);
    }
    const std::string First = Files.empty() ? std::string() : PathToUtf8(Files.front().Path);
    return std::unexpected(fmt::format("{} cannot be converted back", First));
}

FPackCounts RebuildArchive(const std::filesystem::path& Tree, const FJsonValue& Archive,
                           const std::filesystem::path& OutputFolder, bool bRebuildAll, unsigned Workers)
{
    FPackCounts Counts;
    const std::string& SourceText = FindJsonMember(Archive, "Source").String;
    const std::string& FileText = FindJsonMember(Archive, "File").String;
    FResourceArchive Source;
    const std::filesystem::path SourcePath = IsValidUtf8(SourceText) ? Utf8ToPath(SourceText) : std::filesystem::path();
    if (SourcePath.empty() || !Source.Open(SourcePath))
    {
        std::printf("FAIL cannot open the source archive %s\n", SourceText.c_str());
        Counts.Failed = 1;
        return Counts;
    }
    const std::optional<std::filesystem::path> OutputName = OutputFileName(FileText);
    if (!OutputName)
    {
        std::printf("FAIL cannot write %s: not a plain file name\n", FileText.c_str());
        Counts.Failed = 1;
        return Counts;
    }
    const FCodePageTable& Table = CodePageTable(FindJsonMember(Archive, "TextEncoding").String);
    FEntryRebuilder Rebuilder(Source, Table);
    const std::map<std::string, const FJsonValue*> Entries = IndexManifestEntries(Archive, Table);
    std::vector<std::string> Names = ReadStoredNames(SourcePath);
    if (Names.empty())
    {
        Names = Source.ListNames();
    }
    std::vector<FArchiveFile> Output;
    // A batch of entries at a time, so that memory stays bounded: their
    // files are read, hashed and rebuilt on every core, each task writing
    // only its own entry; what is printed and packed follows in the
    // archive's order on this thread, so the result is the same on any
    // number of cores.
    constexpr size_t BatchSize = 256;
    for (size_t First = 0; First < Names.size(); First += BatchSize)
    {
        const size_t Count = std::min(BatchSize, Names.size() - First);
        std::vector<FEntryWork> Batch(Count);
        FTreeFileCache Cache;
        RunParallelTasks(Count, Workers,
                         [&](size_t Item)
                         {
                             FEntryWork& Work = Batch[Item];
                             Work.Name = Names[First + Item];
                             Work.Key = NormaliseArchiveName(Work.Name);
                             Work.Extension = LowerExtension(Work.Name);
                             Work.Bytes = Source.Read(Work.Key);
                             Work.Files = LoadTreeFiles(Tree, FindManifestEntry(Entries, Work.Key), bRebuildAll, Cache);
                             Work.bRebuild = Work.Bytes && Work.Files && !Work.Files->empty() &&
                                             (AnyChanged(*Work.Files) ||
                                              (bRebuildAll && RebuiltWhenRebuildingAll(*Work.Files, Work.Extension)));
                         });
        RebuildBatch(Rebuilder, Batch, Workers);
        for (FEntryWork& Work : Batch)
        {
            ReportEntry(Work, bRebuildAll, Counts, Output);
        }
    }
    std::error_code Ignored;
    std::filesystem::create_directories(OutputFolder, Ignored);
    if (Counts.Failed == 0)
    {
        const std::filesystem::path Path = OutputFolder / *OutputName;
        if (!WriteArchiveReplacing(Path, Output))
        {
            std::printf("FAIL cannot write %s\n", PathToUtf8(Path).c_str());
            Counts.Failed = 1;
        }
    }
    return Counts;
}

int PackTree(const std::filesystem::path& Tree, const std::optional<std::filesystem::path>& Output, bool bRebuildAll,
             unsigned Workers)
{
    const std::optional<std::vector<uint8_t>> Bytes = ReadWholeFile(Tree / "Manifest.json");
    const std::optional<FJsonValue> Manifest = Bytes ? ParseJson(BytesAsText(*Bytes)) : std::optional<FJsonValue>();
    if (!Manifest)
    {
        std::fprintf(stderr, "No readable Manifest.json in %s; run --extract first\n", PathToUtf8(Tree).c_str());
        return 1;
    }
    const std::filesystem::path OutputFolder = Output ? *Output : Tree.parent_path() / "Packed";
    FPackCounts Totals;
    for (const FJsonValue& Archive : FindJsonMember(*Manifest, "Archives").Items)
    {
        std::printf("Packing %s\n", FindJsonMember(Archive, "File").String.c_str());
        const FPackCounts Counts = RebuildArchive(Tree, Archive, OutputFolder, bRebuildAll, Workers);
        Totals.Unchanged += Counts.Unchanged;
        Totals.Rebuilt += Counts.Rebuilt;
        Totals.Failed += Counts.Failed;
    }
    std::printf("Packed to %s: %zu unchanged, %zu rebuilt, %zu failed\n", PathToUtf8(OutputFolder).c_str(),
                static_cast<size_t>(Totals.Unchanged), static_cast<size_t>(Totals.Rebuilt),
                static_cast<size_t>(Totals.Failed));
    std::fflush(stdout);
    return Totals.Failed == 0 ? 0 : 1;
}
