/*
 * Runs the extraction and packing tools on a game folder and checks that what they produce matches
 * the game's archives. VerifyExtractCommand extracts into a temporary folder, packs the tree back
 * without forcing rebuilds and compares every entry byte for byte (ComparePacked), then packs
 * again rebuilding every entry from its files and compares each entry by what it decodes to
 * (CompareRebuilt, which dispatches on extension through ComparedPart), and finally runs the edit
 * checks. One FRoundTripCounts is passed through both comparisons and reported in the closing
 * line. The first failure returns at once through Fail.
 */
#include "Tools/Compress/VerifyExtractCommand.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Images/Tga.h"
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/CodePage.h"
#include "Tools/Compress/PackTree.h"
#include "Tools/Compress/RoundTripEdits.h"
#include "Tools/Extract/ExtractCommand.h"
#include "Tools/Gaf/GafCompare.h"
#include "Tools/Levels/LevelCompare.h"
#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Unchanged is counted by the byte-for-byte pass; the other fields count the entries of each kind
// compared in the rebuilt pass, chosen by extension.
struct FRoundTripCounts
{
    size_t Unchanged = 0;
    size_t ClassLibraries = 0;
    size_t Gafs = 0;
    size_t Levels = 0;
    size_t Images = 0;
    size_t Demos = 0;
};

// Returns the exit code 1, so callers can write return Fail(...); the flush makes the line appear
// before the process ends.
int Fail(const std::string& Line)
{
    std::printf("Round trip: FAIL, %s\n", Line.c_str());
    std::fflush(stdout);
    return 1;
}

// The UTF-8 bytes are copied one by one, so the text is UTF-8 whatever the platform's narrow
// encoding.
std::string PathText(const fs::path& Path)
{
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

// A folder that cannot be opened gives no files. Sorting fixes the order, and with it which
// failure is reported first.
std::vector<fs::path> ArchivesIn(const fs::path& Folder)
{
    std::vector<fs::path> Files;
    std::error_code Error;
    for (const auto& Item : fs::directory_iterator(Folder, Error))
    {
        std::error_code Ignored;
        if (Item.is_regular_file(Ignored))
        {
            Files.push_back(Item.path());
        }
    }
    std::sort(Files.begin(), Files.end());
    return Files;
}

// Step 3: every packed archive holds the game's entries, byte for byte.
std::optional<std::string> ComparePacked(const fs::path& GameFolder, const fs::path& Packed, FRoundTripCounts& Counts)
{
    for (const fs::path& File : ArchivesIn(Packed))
    {
        FResourceArchive Rebuilt;
        FResourceArchive Original;
        // Archives are matched to the game's by file name, and the two name lists must agree
        // before any entry is read, so an entry that is dropped or added fails here.
        if (!Rebuilt.Open(File) || !Original.Open(GameFolder / File.filename()) ||
            Rebuilt.ListNames() != Original.ListNames())
        {
            return fmt::format("{} does not reopen with the same entries", PathText(File.filename()));
        }
        for (const std::string& Name : Original.ListNames())
        {
            if (Original.Read(Name) != Rebuilt.Read(Name))
            {
                return fmt::format("{} differs", Name);
            }
            ++Counts.Unchanged;
        }
    }
    return std::nullopt;
}

// Both archives together, for comparisons that must look at more than the entry itself.
struct FRebuiltPair
{
    const FResourceArchive& Original;
    const FResourceArchive& Built;
};

// Both sides are decoded from Windows-1252 and compared as parsed blocks rather than as bytes;
// text that does not parse fails the comparison.
bool SameClasses(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B)
{
    const FCodePageTable& Table = Windows1252Table();
    const auto First = ParseBlockFile(CodePageToUtf8(std::string(A.begin(), A.end()), Table));
    const auto Second = ParseBlockFile(CodePageToUtf8(std::string(B.begin(), B.end()), Table));
    return First && Second && CompareBlocks(*First, *Second);
}

// Size and pixels must match. Byte 2 of a TGA header is its image type, and 10 is run-length coded
// truecolour: its runs may be coded differently, so only the pixels must agree; any other image
// must also match byte for byte.
bool SameImage(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B)
{
    const auto First = ReadTga(A);
    const auto Second = ReadTga(B);
    if (!First || !Second || First->Width != Second->Width || First->Height != Second->Height ||
        First->Pixels != Second->Pixels)
    {
        return false;
    }
    const bool bRunLengthCoded = A.size() > 2 && A[2] == 10;
    return bRunLengthCoded || A == B;
}

// The part of a rebuilt entry that differs from the game's, or empty.
std::string ComparedPart(const FRebuiltPair& Pair, const std::string& Name, const std::vector<uint8_t>& A,
                         const std::vector<uint8_t>& B, FRoundTripCounts& Counts)
{
    // Each kind's count rises before its comparison, so a count includes an entry that fails.
    // Other extensions return empty: this step does not compare them.
    const std::string Extension = LowerExtension(Name);
    if (Extension == "3dc")
    {
        ++Counts.ClassLibraries;
        return SameClasses(A, B) ? "" : "classes";
    }
    if (Extension == "gaf")
    {
        ++Counts.Gafs;
        return CompareGaf(A, B);
    }
    if (Extension == "tga")
    {
        ++Counts.Images;
        return SameImage(A, B) ? "" : "image";
    }
    if (Extension == "3dr")
    {
        ++Counts.Demos;
        return A == B ? "" : "records";
    }
    if (Extension == "3do")
    {
        ++Counts.Levels;
        // Levels are compared through both whole archives, under the lowercased name without its
        // extension: "T1C1.3DO" gives "t1c1".
        return CompareLevel(Pair.Original, Pair.Built, ToLowerCopyTools(Name.substr(0, Name.rfind('.'))));
    }
    return "";
}

// Step 5: every entry rebuilt from its files reads the same as the game's.
std::optional<std::string> CompareRebuilt(const fs::path& GameFolder, const fs::path& Rebuilt, FRoundTripCounts& Counts)
{
    for (const fs::path& File : ArchivesIn(Rebuilt))
    {
        FResourceArchive Built;
        FResourceArchive Original;
        // Unlike step 3, the name lists are not compared; each of the game's names is read from
        // both archives, and a name that cannot be read from either side fails as "unreadable".
        if (!Built.Open(File) || !Original.Open(GameFolder / File.filename()))
        {
            return fmt::format("{} does not reopen with the same entries", PathText(File.filename()));
        }
        for (const std::string& Name : Original.ListNames())
        {
            const auto A = Original.Read(Name);
            const auto B = Built.Read(Name);
            const std::string Part =
                A && B ? ComparedPart(FRebuiltPair{Original, Built}, Name, *A, *B, Counts) : "unreadable";
            if (!Part.empty())
            {
                return fmt::format("{} rebuilt from its files differs in its {}", Name, Part);
            }
        }
    }
    return std::nullopt;
}
} // namespace

int VerifyExtractCommand(const fs::path& GameFolder)
{
    std::error_code Ignored;
    // A fixed folder under the system's temporary folder, emptied first so that files left by an
    // earlier run cannot mix in.
    const fs::path Root = fs::temp_directory_path(Ignored) / "OpenTaloxRoundTrip";
    fs::remove_all(Root, Ignored);
    FRoundTripCounts Counts;
    // Extraction and the first packing share the Extracted tree; false here does not force every
    // entry to be rebuilt.
    if (ExtractCommand(GameFolder, Root / "Extracted") != 0 ||
        PackTree(Root / "Extracted", Root / "Packed", false) != 0)
    {
        return Fail("extraction or packing failed");
    }
    if (const auto Failure = ComparePacked(GameFolder, Root / "Packed", Counts))
    {
        return Fail(*Failure);
    }
    // true rebuilds every entry from its extracted files, which step 5 then compares with the
    // game's.
    if (PackTree(Root / "Extracted", Root / "Rebuilt", true) != 0)
    {
        return Fail("rebuilding every entry failed");
    }
    if (const auto Failure = CompareRebuilt(GameFolder, Root / "Rebuilt", Counts))
    {
        return Fail(*Failure);
    }
    // Given the same Root, so it can work with the trees made above.
    if (const auto Failure = CheckEditsComeBack(GameFolder, Root))
    {
        return Fail(*Failure);
    }
    fs::remove_all(Root, Ignored);
    std::printf("Round trip: %zu entries read back unchanged; %zu class libraries, %zu GAFs, %zu levels, %zu images "
                "and %zu demo rebuilt from their files read the same; an edited text, image and sprite packed\n",
                Counts.Unchanged, Counts.ClassLibraries, Counts.Gafs, Counts.Levels, Counts.Images, Counts.Demos);
    std::fflush(stdout);
    return 0;
}
