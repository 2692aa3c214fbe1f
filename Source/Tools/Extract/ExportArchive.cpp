/*
 * Extracts one resource archive into the output tree, converting each entry according to its
 * extension. ExportArchive opens the archive and picks its text code page from the menu font.
 * Then, on one thread and in sorted name order, it claims an output path for each entry and groups
 * level parts by base name. Only after all names are claimed does it run the conversions in
 * parallel, as tasks ordered by size. Single entries go through ExportEntry and levels through
 * ExportLevelGroup, and an exception fails the task's entries rather than the run.
 */
#include "Tools/Extract/ExportArchive.h"

#include "Resources/Archive/ArchiveTable.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafFonts.h"
#include "Resources/Images/Tga.h"
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/Demo/DemoJson.h"
#include "Tools/Extract/OutputFiles.h"
#include "Tools/Extract/ParallelTasks.h"
#include "Tools/Extract/TreeNames.h"
#include "Tools/Gaf/GafExport.h"
#include "Tools/Levels/LevelExport.h"
#include "Tools/ToolFiles.h"
#include "Tools/ToolImages.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <map>
#include <numeric>

namespace
{
// The GAF whose first font decides the code page.
constexpr std::string_view MenuGaf = "common\\data\\menu\\v-menu.gaf";
// The glyph index ChooseTextEncoding inspects for a drawn bitmap.
constexpr size_t CyrillicCapitalA = 191;

// The entries of one level: its files are written once for all of them.
struct FLevelGroup
{
    // Indices into the result's entries. Folder is first the folder of the entries, then replaced
    // by the level folder claimed for the group.
    std::vector<size_t> Entries;
    std::string Folder;
};

// One unit of work of the parallel pass: a single entry, or a whole level.
struct FExportTask
{
    // Entry and BasePath serve a single-entry task (Level null); Level and LevelPath serve a level
    // task.
    size_t Entry = 0;
    std::string BasePath;
    const FLevelGroup* Level = nullptr;
    std::string LevelPath;
    // Bytes in the archive table, summed over a level's parts; used only to order the tasks.
    uint64_t Weight = 0;
};

// Shared by all tasks. Each entry index belongs to exactly one task, so no two tasks write the
// same FExtractedEntry.
struct FArchiveRun
{
    FExtractContext& Context;
    const FResourceArchive& Archive;
    const FCodePageTable& Table;
    std::vector<FExtractedEntry>& Entries;
};

// Every "3d" extension except class libraries and demos counts as a level part.
bool IsLevelExtension(std::string_view Extension)
{
    return Extension.starts_with("3d") && Extension != "3dc" && Extension != "3dr";
}

// The extension under which a base name is claimed: that of the file the
// entry becomes, so that two entries that turn into files of one name (a
// .png and a .tga) are kept apart. A GAF becomes a folder.
std::string_view ClaimedExtension(std::string_view Extension)
{
    if (Extension == "gaf")
    {
        return "";
    }
    if (Extension == "tga")
    {
        return "png";
    }
    if (Extension == "3dc" || Extension == "3dr")
    {
        return "json";
    }
    return Extension;
}

// A non-GAF entry claims one name under its converted extension. A GAF candidate is taken only if
// both the folder name and the JSON inside it are free.
std::string ClaimBasePath(FExtractContext& Context, const std::string& Folder, const FExtractedPath& Place)
{
    if (Place.Extension != "gaf")
    {
        return UniqueFileName(Context, Folder, Place.Name, ClaimedExtension(Place.Extension));
    }
    // The GAF's folder, and the JSON inside it that levels link to.
    return ClaimUniqueName(Context, Folder, Place.Name,
                           [](const std::string& Candidate)
                           {
                               return std::vector<std::string>{
                                   TreeNameKey(Candidate, ""),
                                   TreeNameKey(JoinTreePath(Candidate, LastTreeComponent(Candidate)), "json")};
                           });
}

// Levels whose codes meet in one folder (t1c1 and t1c1-b) get folders of
// their own, each with room for the level's three files.
std::string ClaimLevelFolder(FExtractContext& Context, const std::string& Folder)
{
    // Splits off the last component: "a/b" gives parent "a" and name "b"; with no slash the parent
    // is empty.
    const size_t Slash = Folder.rfind('/');
    const std::string Parent = Slash == std::string::npos ? std::string() : Folder.substr(0, Slash);
    const std::string Name = Slash == std::string::npos ? Folder : Folder.substr(Slash + 1);
    return ClaimUniqueName(Context, Parent, Name,
                           [](const std::string& Candidate)
                           {
                               // A candidate is taken only if the folder and all three of its
                               // level files are free.
                               return std::vector<std::string>{
                                   TreeNameKey(Candidate, ""), TreeNameKey(JoinTreePath(Candidate, "Tileset"), "png"),
                                   TreeNameKey(JoinTreePath(Candidate, LastTreeComponent(Candidate)), "tmj"),
                                   TreeNameKey(JoinTreePath(Candidate, "Terrain"), "json")};
                           });
}

std::optional<std::vector<uint8_t>> ReadEntry(const FArchiveRun& Run, FExtractedEntry& Entry)
{
    // A failed read clears Extension, and no file is written for the entry.
    auto Bytes = Run.Archive.Read(Entry.Name);
    if (!Bytes)
    {
        Entry.Error = "cannot read the entry";
        Entry.Extension.clear();
        return std::nullopt;
    }
    // Size is taken from the bytes actually read, cut to 32 bits.
    Entry.Size = static_cast<uint32_t>(Bytes->size());
    return Bytes;
}

void ExportImage(const FArchiveRun& Run, FExtractedEntry& Entry, const std::string& BasePath,
                 std::span<const uint8_t> Bytes)
{
    // An image that cannot be decoded or encoded as PNG fails its entry, with no file written.
    const auto Image = ReadTga(Bytes);
    const auto Png = Image ? EncodePng(*Image) : std::nullopt;
    if (!Png)
    {
        Entry.Error = "cannot decode the image";
        return;
    }
    WriteOutputFile(Run.Context, Entry, BasePath + ".png", *Png);
}

void ExportEntry(const FArchiveRun& Run, FExtractedEntry& Entry, const std::string& BasePath)
{
    const auto Bytes = ReadEntry(Run, Entry);
    if (!Bytes)
    {
        return;
    }
    const std::string& Extension = Entry.Extension;
    if (Extension == "gaf")
    {
        ExportGaf(Run.Context, Entry, BasePath, *Bytes, Run.Table);
    }
    else if (Extension == "tga")
    {
        ExportImage(Run, Entry, BasePath, *Bytes);
    }
    else if (Extension == "txt")
    {
        // Text is recoded from the archive's chosen code page to UTF-8.
        WriteOutputText(
            Run.Context, Entry, BasePath + ".txt",
            CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()), Run.Table));
    }
    else if (Extension == "3dc")
    {
        ExportClassLibrary(Run.Context, Entry, BasePath, *Bytes, Run.Table);
    }
    else if (Extension == "3dr")
    {
        ExportDemo(Run.Context, Entry, BasePath, *Bytes);
    }
    else
    {
        // Any other kind is copied unchanged under its own extension.
        WriteOutputFile(Run.Context, Entry, BasePath + "." + Extension, *Bytes);
    }
}

void ExportLevelGroup(const FArchiveRun& Run, const FLevelGroup& Group, const std::string& LevelPath)
{
    // Parts that cannot be read already carry their error from ReadEntry; the level is exported
    // from the rest, and their bytes are dropped here.
    std::vector<FExtractedEntry*> Readable;
    for (const size_t Index : Group.Entries)
    {
        if (ReadEntry(Run, Run.Entries[Index]))
        {
            Readable.push_back(&Run.Entries[Index]);
        }
    }
    if (!Readable.empty())
    {
        ExportLevel(Run.Context, Readable, Group.Folder, LevelPath, Run.Archive, Run.Table);
    }
}

// A failure that escapes a converter (memory running out, say) fails its
// entries alone; the other threads and entries go on.
void RunTask(const FArchiveRun& Run, const FExportTask& Task)
{
    try
    {
        if (Task.Level)
        {
            ExportLevelGroup(Run, *Task.Level, Task.LevelPath);
        }
        else
        {
            ExportEntry(Run, Run.Entries[Task.Entry], Task.BasePath);
        }
    }
    catch (const std::exception& Error)
    {
        // For a level, every part gets the message, replacing any earlier error on it.
        const std::string Message = fmt::format("cannot be converted: {}", Error.what());
        if (!Task.Level)
        {
            Run.Entries[Task.Entry].Error = Message;
            return;
        }
        for (const size_t Index : Task.Level->Entries)
        {
            Run.Entries[Index].Error = Message;
        }
    }
}

uint64_t EntrySize(const FResourceArchive& Archive, std::string_view Name)
{
    // A name missing from the table weighs 0.
    const FArchiveEntry* Entry = Archive.Table().Find(Name);
    return Entry ? Entry->Size : 0;
}

std::string NameAsUtf8(const std::filesystem::path& Path)
{
    // The generic form uses '/'; a name whose bytes are not valid UTF-8 is read as Windows-1252.
    const std::u8string Text = Path.generic_u8string();
    const std::string Bytes(Text.begin(), Text.end());
    return IsValidUtf8(Bytes) ? Bytes : CodePageToUtf8(Bytes, Windows1252Table());
}
} // namespace

std::string_view ChooseTextEncoding(const FResourceArchive& Archive)
{
    const auto Menu = Archive.Read(MenuGaf);
    const auto Fonts = Menu ? DecodeGafFonts(*Menu) : std::nullopt;
    // The font must have more glyphs than that index; an unreadable menu, a font that cannot be
    // decoded or a blank glyph all give Windows-1252.
    const bool bCyrillic = Fonts && !Fonts->empty() && Fonts->front().Glyphs.size() > CyrillicCapitalA &&
                           Fonts->front().Glyphs[CyrillicCapitalA].Bitmap != 0;
    return bCyrillic ? "windows-1251" : "windows-1252";
}

FExtractedArchive ExportArchive(FExtractContext& Context, const std::filesystem::path& ArchivePath,
                                std::string_view RelativeRoot)
{
    FExtractedArchive Result;
    Result.File = NameAsUtf8(ArchivePath.filename());
    std::error_code Ignored;
    Result.Source = NameAsUtf8(std::filesystem::absolute(ArchivePath, Ignored));
    FResourceArchive Archive;
    // An archive that cannot be opened gives one failed entry, named after the archive file.
    if (!Archive.Open(ArchivePath))
    {
        FExtractedEntry Failed;
        Failed.Name = Result.File;
        Failed.Error = "cannot open the archive";
        Result.Entries.push_back(std::move(Failed));
        return Result;
    }
    Result.TextEncoding = ChooseTextEncoding(Archive);
    const FCodePageTable& Table = CodePageTable(Result.TextEncoding);

    std::vector<std::string> Names = Archive.ListNames();
    // Sorting makes the claimed names the same each run: when two entries want one name, the
    // earlier name in this order gets it.
    std::sort(Names.begin(), Names.end());
    Result.Entries.resize(Names.size());
    std::vector<FExportTask> Tasks;
    std::map<std::string, FLevelGroup> Levels;
    // Names are handed out in entry order, before any conversion runs.
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        FExtractedEntry& Entry = Result.Entries[Index];
        Entry.Name = Names[Index];
        const FExtractedPath Place = ExtractedPathFor(Entry.Name);
        Entry.Extension = Place.Extension;
        const std::string Folder = JoinTreePath(RelativeRoot, Place.Folder);
        const std::string BasePath = ClaimBasePath(Context, Folder, Place);
        if (Place.Extension == "gaf")
        {
            // Recorded by entry name while the single-threaded pass runs, before any task starts.
            Context.GafFolders[Entry.Name] = BasePath;
        }
        if (IsLevelExtension(Place.Extension))
        {
            // Parts sharing a name up to the last dot form one group: "t1c1.3do" and the other
            // "t1c1.3d" parts go to "t1c1". Each part sets Folder again, so the last one's folder
            // stands.
            FLevelGroup& Group = Levels[Entry.Name.substr(0, Entry.Name.rfind('.'))];
            Group.Entries.push_back(Index);
            Group.Folder = Folder;
            continue;
        }
        Tasks.push_back({Index, BasePath, nullptr, {}, EntrySize(Archive, Entry.Name)});
    }
    // The map is walked in key order, so level folders are claimed in a fixed order, after every
    // single entry's name.
    for (auto& [Key, Group] : Levels)
    {
        Group.Folder = ClaimLevelFolder(Context, Group.Folder);
        uint64_t Weight = 0;
        for (const size_t Index : Group.Entries)
        {
            Weight += EntrySize(Archive, Result.Entries[Index].Name);
        }
        // The group pointer stays valid because map nodes never move and no group is added after
        // this loop.
        Tasks.push_back({0, {}, &Group, Key, Weight});
    }
    // The largest first, so that no thread is left with a big one at the end.
    std::stable_sort(Tasks.begin(), Tasks.end(),
                     [](const FExportTask& A, const FExportTask& B) { return A.Weight > B.Weight; });
    // Run refers to the archive, the table and the result's entries, which all live until this
    // function returns.
    const FArchiveRun Run{Context, Archive, Table, Result.Entries};
    RunParallelTasks(Tasks.size(), Context.Threads, [&](size_t Index) { RunTask(Run, Tasks[Index]); });
    return Result;
}
