/*
 * Packs each archive named by the tree's manifest. The source archive is opened and its entry
 * names are read as stored. PlanEntries then hashes every listed tree file at once to decide, per
 * entry, whether to copy it or rebuild it. RebuildEntries loads and rebuilds the chosen entries in
 * batches on worker threads, each task filling only its own FEntryWork. ReportEntry then walks the
 * entries in archive order on the calling thread, counting them and collecting output, and the
 * archive is written through a temporary file only when nothing failed.
 */
#include "Tools/Compress/PackTree.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/CodePage.h"
#include "Tools/Compress/EntryRebuild.h"
#include "Tools/Compress/StoredNames.h"
#include "Tools/Compress/TreeFileChecks.h"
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
    // Null when the archive entry has no manifest listing; CheckEntryFiles then lists no files for
    // it, its Count stays zero and the entry is copied unchanged.
    return Found == Index.end() ? nullptr : Found->second;
}

bool IsLevelExtension(std::string_view Extension)
{
    return Extension == "3dx" || Extension == "3di" || Extension == "3do" || Extension == "3dp" || Extension == "3dg";
}

// Picks which unedited entries bRebuildAll still rebuilds: level and gaf entries always, and wav,
// txt, tga, 3dc or 3dr only when the entry has exactly one file; e.g. a tga entry listing two
// unchanged files is copied.
bool RebuiltWhenRebuildingAll(size_t FileCount, std::string_view Extension)
{
    const bool bSingleFileKind =
        Extension == "wav" || Extension == "txt" || Extension == "tga" || Extension == "3dc" || Extension == "3dr";
    return (FileCount == 1 && bSingleFileKind) || IsLevelExtension(Extension) || Extension == "gaf";
}

// One entry of the source archive on its way into the packed one. An
// unedited entry never holds bytes: the writer copies it from the source.
struct FEntryWork
{
    std::string Name;
    std::string Key;
    std::string Extension;
    // Null when the source archive cannot give the entry.
    const FArchiveEntry* Stored = nullptr;
    const FJsonValue* Listed = nullptr;
    FEntryFilesCheck Check;
    bool bRebuild = false;
    std::expected<std::vector<uint8_t>, std::string> Rebuilt;
};

// The input of one rebuilt entry, held only while its batch runs.
struct FRebuildInput
{
    FEntryWork* Work = nullptr;
    std::optional<std::vector<uint8_t>> Present;
    std::expected<std::vector<FTreeFile>, std::string> Files;
};

// Works in two passes so that the files of all entries are hashed in a single CheckEntryFiles
// call; Listed runs parallel to Works, index for index, because Checks comes back in the same
// order.
std::vector<FEntryWork> PlanEntries(const std::filesystem::path& Tree, const FResourceArchive& Source,
                                    const std::vector<std::string>& Names,
                                    const std::map<std::string, const FJsonValue*>& Entries, bool bRebuildAll,
                                    unsigned Workers)
{
    std::vector<FEntryWork> Works(Names.size());
    std::vector<const FJsonValue*> Listed(Names.size());
    for (size_t Item = 0; Item < Names.size(); ++Item)
    {
        FEntryWork& Work = Works[Item];
        Work.Name = Names[Item];
        Work.Key = NormaliseArchiveName(Work.Name);
        Work.Extension = LowerExtension(Work.Name);
        Work.Stored = Source.Table().Find(Work.Key);
        // An entry that cannot be read fails before its files are looked at.
        Work.Listed = Work.Stored ? FindManifestEntry(Entries, Work.Key) : nullptr;
        Listed[Item] = Work.Listed;
    }
    const std::vector<FEntryFilesCheck> Checks = CheckEntryFiles(Tree, Listed, Workers);
    for (size_t Item = 0; Item < Works.size(); ++Item)
    {
        FEntryWork& Work = Works[Item];
        Work.Check = Checks[Item];
        // Rebuilt only when the entry can be read, its files check without fault, it lists at
        // least one file, and either some hash differs from the manifest or bRebuildAll picks its
        // kind; every other entry is copied or fails in ReportEntry.
        Work.bRebuild =
            Work.Stored && Work.Check.Fault.empty() && Work.Check.Count > 0 &&
            (Work.Check.bChanged || (bRebuildAll && RebuiltWhenRebuildingAll(Work.Check.Count, Work.Extension)));
    }
    return Works;
}

// Levels first, each once (their entries share one rebuild), then every
// other entry; each on its own core.
void RebuildBatch(FEntryRebuilder& Rebuilder, std::vector<FRebuildInput>& Batch, unsigned Workers)
{
    std::vector<FLevelJob> Levels;
    std::vector<FRebuildInput*> Jobs;
    for (FRebuildInput& Input : Batch)
    {
        // Clearing Stored makes ReportEntry report the entry as unreadable instead of copying it.
        if (!Input.Present)
        {
            // The source changed under the packer since it was opened.
            Input.Work->Stored = nullptr;
        }
        else if (!Input.Files)
        {
            Input.Work->Rebuilt = std::unexpected(Input.Files.error());
        }
        else
        {
            // Every input that has both its bytes and its files goes to PrepareLevels and is then
            // rebuilt; inputs that failed to load are left out of both.
            Levels.push_back({Input.Work->Key, Input.Work->Extension, &*Input.Files});
            // Jobs points into Batch, which is not resized after this, so the pointers stay valid
            // through the parallel run.
            Jobs.push_back(&Input);
        }
    }
    // PrepareLevels completes on this thread before any Rebuild task starts.
    Rebuilder.PrepareLevels(Levels, Workers);
    RunParallelTasks(Jobs.size(), Workers,
                     [&](size_t Item)
                     {
                         FRebuildInput& Input = *Jobs[Item];
                         FEntryWork& Work = *Input.Work;
                         Work.Rebuilt = Rebuilder.Rebuild(Work.Key, Work.Extension, *Input.Present, *Input.Files);
                     });
}

// A batch of entries at a time, so that memory stays bounded: their files
// are read and rebuilt on every core, each task writing only its own entry,
// so the result is the same on any number of cores.
void RebuildEntries(const std::filesystem::path& Tree, const FResourceArchive& Source, FEntryRebuilder& Rebuilder,
                    std::vector<FEntryWork>& Works, bool bRebuildAll, unsigned Workers)
{
    std::vector<FEntryWork*> Jobs;
    for (FEntryWork& Work : Works)
    {
        if (Work.bRebuild)
        {
            Jobs.push_back(&Work);
        }
    }
    // With 600 entries to rebuild, the batches hold 256, 256 and 88 inputs; Batch and Cache go out
    // of scope each round, so only one batch's bytes and files are held at a time.
    constexpr size_t BatchSize = 256;
    for (size_t First = 0; First < Jobs.size(); First += BatchSize)
    {
        std::vector<FRebuildInput> Batch(std::min(BatchSize, Jobs.size() - First));
        // A fresh cache for each batch, shared by that batch's load tasks and dropped with it.
        FTreeFileCache Cache;
        RunParallelTasks(Batch.size(), Workers,
                         [&](size_t Item)
                         {
                             FRebuildInput& Input = Batch[Item];
                             Input.Work = Jobs[First + Item];
                             Input.Present = Source.Read(*Input.Work->Stored);
                             Input.Files = LoadTreeFiles(Tree, Input.Work->Listed, bRebuildAll, Cache);
                         });
        RebuildBatch(Rebuilder, Batch, Workers);
    }
}

// Printed and packed in the archive's order on this thread, whatever order
// the threads finished in.
void ReportEntry(const FEntryWork& Work, bool bRebuildAll, FPackCounts& Counts,
                 std::vector<FArchiveOutputEntry>& Output)
{
    const auto Fail = [&](const std::string& Reason)
    {
        std::printf("FAIL %s: %s\n", Work.Name.c_str(), Reason.c_str());
        ++Counts.Failed;
    };
    // The checks run in a fixed order: unreadable, file fault, copy, failed rebuild. An entry
    // whose files are missing therefore fails even though it would otherwise be copied.
    if (!Work.Stored)
    {
        std::printf("FAIL cannot read %s from the source archive\n", Work.Name.c_str());
        ++Counts.Failed;
        return;
    }
    if (!Work.Check.Fault.empty())
    {
        return Fail(Work.Check.Fault);
    }
    if (!Work.bRebuild)
    {
        // An output entry with empty bytes and the source record is a copy; a rebuilt one below
        // carries its bytes and a null record.
        Output.push_back({Work.Name, {}, Work.Stored});
        ++Counts.Unchanged;
        return;
    }
    if (!Work.Rebuilt)
    {
        return Fail(Work.Rebuilt.error());
    }
    // With bRebuildAll no per-entry line is printed; such entries show only in the counts.
    if (!bRebuildAll)
    {
        std::printf("Rebuilt %s\n", Work.Name.c_str());
    }
    Output.push_back({Work.Name, *Work.Rebuilt, nullptr});
    ++Counts.Rebuilt;
}

// The archive goes to a temporary name beside its place and is renamed over
// it only when whole, so a failed write never leaves half an archive.
bool WriteArchiveReplacing(const std::filesystem::path& Path, std::span<const FArchiveOutputEntry> Entries,
                           const FResourceArchive& Source)
{
    std::filesystem::path Temporary = Path;
    // e.g. Packed/qz-data.rsc is first written as Packed/qz-data.rsc.packing.
    Temporary += ".packing";
    if (!WriteResourceArchive(Temporary, Entries, &Source))
    {
        std::error_code Ignored;
        std::filesystem::remove(Temporary, Ignored);
        return false;
    }
    std::error_code Error;
    // std::filesystem::rename replaces a file already at Path, so an earlier packed archive is
    // swapped out only for a complete one.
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
    // Only a path of exactly one component passes: "sub/qz-data.rsc" has two and is refused.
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
    // The converted bytes are moved out when present; otherwise the error names the first tree
    // file.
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
    // A source path that is not valid UTF-8 becomes an empty path and takes the same failure
    // branch as an archive that will not open.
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
    // The manifest's TextEncoding picks the code page for matching manifest names and for the
    // rebuilder.
    const FCodePageTable& Table = CodePageTable(FindJsonMember(Archive, "TextEncoding").String);
    FEntryRebuilder Rebuilder(Source, Table);
    const std::map<std::string, const FJsonValue*> Entries = IndexManifestEntries(Archive, Table);
    // When the stored names cannot be read, the reader's normalised names stand in, so the packed
    // names may then lose the source's spelling.
    std::vector<std::string> Names = ReadStoredNames(SourcePath);
    if (Names.empty())
    {
        Names = Source.ListNames();
    }
    std::vector<FEntryWork> Works = PlanEntries(Tree, Source, Names, Entries, bRebuildAll, Workers);
    // RebuildEntries only fills Rebuilt and may clear Stored; all printing waits for the ordered
    // loop below.
    RebuildEntries(Tree, Source, Rebuilder, Works, bRebuildAll, Workers);
    std::vector<FArchiveOutputEntry> Output;
    Output.reserve(Works.size());
    for (const FEntryWork& Work : Works)
    {
        // Works follows the Names order, so output entries and printed lines follow the source
        // archive.
        ReportEntry(Work, bRebuildAll, Counts, Output);
    }
    std::error_code Ignored;
    // The folder is created even when the archive will not be written; if creating it failed, that
    // shows up as a write failure below.
    std::filesystem::create_directories(OutputFolder, Ignored);
    // Any failed entry withholds the whole archive.
    if (Counts.Failed == 0)
    {
        const std::filesystem::path Path = OutputFolder / *OutputName;
        if (!WriteArchiveReplacing(Path, Output, Source))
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
    // A non-empty refusal stops packing before the manifest is read.
    if (const std::string Refused = RefusedTreeFile(Tree, "Manifest.json"); !Refused.empty())
    {
        std::fprintf(stderr, "%s\n", Refused.c_str());
        return 1;
    }
    const std::optional<std::vector<uint8_t>> Bytes = ReadWholeFile(Tree / "Manifest.json");
    const std::optional<FJsonValue> Manifest = Bytes ? ParseJson(BytesAsText(*Bytes)) : std::optional<FJsonValue>();
    if (!Manifest)
    {
        std::fprintf(stderr, "No readable Manifest.json in %s; run --extract first\n", PathToUtf8(Tree).c_str());
        return 1;
    }
    // Without Output, a tree at Game/Extracted packs into Game/Packed.
    const std::filesystem::path OutputFolder = Output ? *Output : Tree.parent_path() / "Packed";
    FPackCounts Totals;
    for (const FJsonValue& Archive : FindJsonMember(*Manifest, "Archives").Items)
    {
        std::printf("Packing %s\n", FindJsonMember(Archive, "File").String.c_str());
        // Each archive is packed on its own; one archive's failure does not stop the next.
        const FPackCounts Counts = RebuildArchive(Tree, Archive, OutputFolder, bRebuildAll, Workers);
        Totals.Unchanged += Counts.Unchanged;
        Totals.Rebuilt += Counts.Rebuilt;
        Totals.Failed += Counts.Failed;
    }
    std::printf("Packed to %s: %zu unchanged, %zu rebuilt, %zu failed\n", PathToUtf8(OutputFolder).c_str(),
                static_cast<size_t>(Totals.Unchanged), static_cast<size_t>(Totals.Rebuilt),
                static_cast<size_t>(Totals.Failed));
    std::fflush(stdout);
    // Exit status 1 when any archive had a failed entry or write, else 0.
    return Totals.Failed == 0 ? 0 : 1;
}
