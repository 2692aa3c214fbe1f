/*
 * Rebuilds the bytes of one archive entry from its files in the extracted tree, choosing the path
 * by the entry's extension. The five level extensions share one level rebuild per level name,
 * which is cached in Levels. PrepareLevels can fill that cache on several threads first, so that
 * Rebuild only reads it. A "gaf" entry goes to RebuildGaf, and a single file becomes a wave copy,
 * a code-page text, a TGA made from a PNG, or a class library or demo made from JSON. Any other
 * entry gets a message that asks for the original file to be restored.
 */
#include "Tools/Compress/EntryRebuild.h"

#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/Demo/DemoJson.h"
#include "Tools/Extract/ParallelTasks.h"
#include "Tools/Gaf/GafRebuild.h"
#include "Tools/JsonNumbers.h"
#include "Tools/Levels/LevelRebuild.h"
#include "Tools/ToolFiles.h"
#include "Tools/ToolImages.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
std::string AsString(std::span<const uint8_t> Bytes)
{
    return std::string(Bytes.begin(), Bytes.end());
}

std::vector<uint8_t> AsBytes(std::string_view Text)
{
    return std::vector<uint8_t>(Text.begin(), Text.end());
}

// Passes none on when the text is missing or holds a character the code page cannot express.
std::optional<std::vector<uint8_t>> TextToCodePage(std::optional<std::string> Text, const FCodePageTable& Table)
{
    if (!Text)
    {
        return std::nullopt;
    }
    const std::optional<std::string> Converted = Utf8ToCodePage(*Text, Table);
    return Converted ? std::optional(AsBytes(*Converted)) : std::nullopt;
}

std::string NotSupported(const std::string& Extension, const std::vector<FTreeFile>& Files)
{
    // The message names only the first of the entry's files.
    const std::u8string FileName = Files.front().Path.filename().u8string();
    return fmt::format("editing .{} files is not supported yet; restore {}", Extension,
                       std::string(FileName.begin(), FileName.end()));
}

// A class library or the demo recording from its one JSON file.
std::expected<std::vector<uint8_t>, std::string> RebuildFromJson(const std::string& Key, const std::string& Extension,
                                                                 const std::vector<FTreeFile>& Files,
                                                                 const FCodePageTable& Table)
{
    // Text that is not JSON goes to RequireConverted as none, like a failed conversion.
    const std::optional<FJsonValue> Document = ParseJson(AsString(Files.front().Bytes));
    if (!Document)
    {
        return RequireConverted(Files, std::nullopt);
    }
    // A number that is not finite is reported with its own message before any conversion runs.
    if (std::string Fault = NonFiniteNumberFault(Files.front().Path, *Document); !Fault.empty())
    {
        return std::unexpected(std::move(Fault));
    }
    if (Extension == "3dc")
    {
        return RequireConverted(Files, TextToCodePage(JsonDocumentToClassText(*Document), Table));
    }
    // Any extension other than "3dc" arrives here, and RebuildSingleFile sends only "3dr" this
    // way.
    auto Demo = RequireConverted(Files, JsonDocumentToDemo(*Document));
    if (!Demo)
    {
        return Demo;
    }
    // The game refuses a recording that is too short when it plays it;
    // packing one would only move that failure to the player.
    if (const auto Steps = ParseDemoRecording(*Demo, Key); !Steps)
    {
        return std::unexpected(Steps.error());
    }
    return Demo;
}

bool IsLevelExtension(std::string_view Extension)
{
    return Extension == "3dx" || Extension == "3di" || Extension == "3do" || Extension == "3dp" || Extension == "3dg";
}
} // namespace

void FEntryRebuilder::PrepareLevels(std::span<const FLevelJob> Jobs, unsigned Workers)
{
    std::vector<std::pair<std::string, const FLevelJob*>> Missing;
    for (const FLevelJob& Job : Jobs)
    {
        // The level is the key without its last extension: "levels\l1.3dx" gives "levels\l1", and
        // a key with no dot is its own level.
        const std::string Level = Job.Key.substr(0, Job.Key.rfind('.'));
        // Each level is listed once, and it takes the files of its first job; later jobs of that
        // level add nothing.
        const bool bListed = std::ranges::any_of(Missing, [&](const auto& Each) { return Each.first == Level; });
        if (IsLevelExtension(Job.Extension) && !Levels.contains(Level) && !bListed)
        {
            Missing.emplace_back(Level, &Job);
        }
    }
    // The results are sized before the tasks start, so each task writes only its own slot and the
    // vector never moves under them.
    std::vector<FLevelResult> Results(Missing.size());
    RunParallelTasks(Missing.size(), Workers,
                     [&](size_t Item) {
                         Results[Item] = RebuildLevel(Source, Missing[Item].first, *Missing[Item].second->Files, Table);
                     });
    // The map is filled on this thread after all tasks have ended, since a std::map cannot take
    // inserts from several threads at once.
    for (size_t Item = 0; Item < Missing.size(); ++Item)
    {
        Levels.emplace(Missing[Item].first, std::move(Results[Item]));
    }
}

std::expected<std::vector<uint8_t>, std::string> FEntryRebuilder::Rebuild(const std::string& Key,
                                                                          const std::string& Extension,
                                                                          std::span<const uint8_t> Present,
                                                                          const std::vector<FTreeFile>& Files)
{
    // The level check comes before the file count, because a level entry may list several files.
    if (IsLevelExtension(Extension))
    {
        return LevelEntry(Key, Extension, Files);
    }
    if (Extension == "gaf")
    {
        return RebuildGaf(Present, Files, Table);
    }
    // Every other kind is rebuilt from exactly one file; more than one file is reported as not
    // supported.
    if (Files.size() == 1)
    {
        return RebuildSingleFile(Key, Extension, Present, Files);
    }
    return std::unexpected(NotSupported(Extension, Files));
}

std::expected<std::vector<uint8_t>, std::string> FEntryRebuilder::RebuildSingleFile(
    const std::string& Key, const std::string& Extension, std::span<const uint8_t> Present,
    const std::vector<FTreeFile>& Files) const
{
    const std::vector<uint8_t>& Bytes = Files.front().Bytes;
    if (Extension == "wav")
    {
        // A wave file is packed exactly as it stands in the tree.
        return Bytes;
    }
    if (Extension == "txt")
    {
        // A text file is UTF-8 in the tree and is converted back to the archive's code page; a
        // character that does not fit fails the entry.
        const std::optional<std::string> Text = Utf8ToCodePage(AsString(Bytes), Table);
        return RequireConverted(Files, Text ? std::optional(AsBytes(*Text)) : std::nullopt);
    }
    if (Extension == "tga")
    {
        // Present, the entry's current bytes, is passed along with the PNG for the conversion to
        // TGA.
        return RequireConverted(Files, PngToTga(Bytes, Present));
    }
    if (Extension == "3dc" || Extension == "3dr")
    {
        return RebuildFromJson(Key, Extension, Files, Table);
    }
    return std::unexpected(NotSupported(Extension, Files));
}

std::expected<std::vector<uint8_t>, std::string> FEntryRebuilder::LevelEntry(const std::string& Key,
                                                                             const std::string& Extension,
                                                                             const std::vector<FTreeFile>& Files)
{
    // The level name is derived the same way as in PrepareLevels, so both find the same cache
    // slot.
    const std::string Level = Key.substr(0, Key.rfind('.'));
    auto Found = Levels.find(Level);
    if (Found == Levels.end())
    {
        // The level is rebuilt once; every entry of it takes its part, or
        // fails with the same message.
        Found = Levels.emplace(Level, RebuildLevel(Source, Level, Files, Table)).first;
    }
    if (!Found->second)
    {
        // A failed level gives every one of its entries the same stored message.
        return std::unexpected(Found->second.error());
    }
    const auto Bytes = Found->second->find(Extension);
    if (Bytes == Found->second->end())
    {
        // For example, "the rebuilt level levels\l1 has no .3dg file" when the rebuild produced no
        // file for that extension.
        return std::unexpected(fmt::format("the rebuilt level {} has no .{} file", Level, Extension));
    }
    return Bytes->second;
}
