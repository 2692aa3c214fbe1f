#pragma once

// The synthetic game folder extracted into a fresh tree, packed back on
// demand, with its manifest at hand for the tests that edit the tree.

#include "Tools/Compress/PackTree.h"
#include "Tools/Extract/ExtractCommand.h"
#include "Tools/JsonTreeWriter.h"
#include "Tools/ToolFiles.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace PackTests
{
namespace fs = std::filesystem;

inline std::string AsText(std::span<const uint8_t> Bytes)
{
    return std::string(Bytes.begin(), Bytes.end());
}

struct FPackRun
{
    int Status = -1;
    std::string Output;
};

// The game folder extracted once for the whole test program: extracting
// converts every picture and level, while a copy of the result costs a
// fraction of that. Empty when the extraction failed.
inline const fs::path& ExtractedOnce()
{
    static const Fixture::FTempFolder Folder;
    static const fs::path Tree = [&]
    {
        testing::internal::CaptureStdout();
        const int Status = ExtractCommand(DemoGameFolder(), Folder / "Tree");
        testing::internal::GetCapturedStdout();
        return Status == 0 ? Folder / "Tree" : fs::path();
    }();
    return Tree;
}

struct FExtractedDemo
{
    Fixture::FTempFolder Folder;

    // A tree of its own, for the test to edit.
    FExtractedDemo()
    {
        const fs::path& Extracted = ExtractedOnce();
        EXPECT_FALSE(Extracted.empty()) << "the game folder did not extract";
        std::error_code Error;
        fs::copy(Extracted, Tree(), fs::copy_options::recursive, Error);
        EXPECT_FALSE(Error) << Error.message();
    }

    fs::path Tree() const { return Folder / "Tree"; }
    fs::path Packed() const { return Folder / "Packed"; }

    FPackRun Pack(bool bRebuildAll = false) const { return PackInto(Packed(), bRebuildAll, 0); }

    FPackRun PackInto(const fs::path& Output, bool bRebuildAll, unsigned Workers) const
    {
        FPackRun Run;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Run.Status = PackTree(Tree(), Output, bRebuildAll, Workers);
        Run.Output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        return Run;
    }

    FJsonValue Manifest() const
    {
        const auto Bytes = ReadWholeFile(Tree() / "Manifest.json");
        return ParseJsonText(Bytes ? AsText(*Bytes) : std::string()).value_or(FJsonValue());
    }

    void WriteManifest(const FJsonValue& Manifest) const
    {
        FJsonWriter Writer;
        WriteJsonValue(Writer, Manifest);
        ASSERT_TRUE(WriteWholeFile(Tree() / "Manifest.json", Writer.Text));
    }

    // The first file object of the entry of that name in the data archive.
    FJsonValue* FileOf(FJsonValue& Manifest, std::string_view Name) const
    {
        for (FJsonValue& Entry : Manifest.Members[1].second.Items[0].Members[3].second.Items)
        {
            if (FindJsonMember(Entry, "Name").String == Name && !FindJsonMember(Entry, "Files").Items.empty())
            {
                for (auto& [Key, Value] : Entry.Members)
                {
                    if (Key == "Files")
                    {
                        return &Value.Items[0];
                    }
                }
            }
        }
        return nullptr;
    }

    fs::path TreeFile(std::string_view Name) const
    {
        FJsonValue Document = Manifest();
        const FJsonValue* File = FileOf(Document, Name);
        return File ? Tree() / Utf8ToPath(FindJsonMember(*File, "Path").String) : fs::path();
    }
};

inline std::optional<std::vector<uint8_t>> PackedEntry(const fs::path& Archive, std::string_view Name)
{
    FResourceArchive Packed;
    return Packed.Open(Archive) ? Packed.Read(Name) : std::nullopt;
}

} // namespace PackTests
