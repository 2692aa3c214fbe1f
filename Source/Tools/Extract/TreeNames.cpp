/*
 * Maps archive entry names to folders and PascalCase names in the tree, and hands out unique names
 * under the run's lock. ExtractedPathFor picks the folder and base name from how many folders the
 * archive name has and from its extension. ClaimUniqueName then appends a counter until every
 * case-folded key is unused and records the keys in UsedNames, so names claimed on different
 * threads never collide.
 */
#include "Tools/Extract/TreeNames.h"

#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
bool IsAsciiDigit(char C)
{
    return C >= '0' && C <= '9';
}

bool IsAsciiLetter(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

char ToUpperAscii(char C)
{
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

char ToLowerAsciiChar(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool IsLevelCode(std::string_view Text)
{
    // A 'T' or 't', a digit, a letter and a digit, e.g. "t2c1"; any other length fails.
    return Text.size() == 4 && (Text[0] == 'T' || Text[0] == 't') && IsAsciiDigit(Text[1]) && IsAsciiLetter(Text[2]) &&
           IsAsciiDigit(Text[3]);
}

bool IsLevelFileExtension(std::string_view Extension)
{
    // Extensions that begin with "3d" mark level files, except "3dc", which ExtractedPathFor sends
    // to Classes.
    return Extension.size() >= 2 && Extension.starts_with("3d") && Extension != "3dc";
}
} // namespace

std::string ToFileName(std::string_view Text)
{
    std::string Out;
    if (IsLevelCode(Text))
    {
        for (const char C : Text)
        {
            Out += ToUpperAscii(C);
        }
        return Out;
    }
    // Every character other than a letter, digit or '+' is dropped and starts a new word, e.g.
    // "big_rock2" gives "BigRock2"; letters inside a word are lowered, so "ROCK" gives "Rock".
    bool bWordStart = true;
    for (const char C : Text)
    {
        if (IsAsciiLetter(C) || IsAsciiDigit(C))
        {
            Out += bWordStart ? ToUpperAscii(C) : ToLowerAsciiChar(C);
            bWordStart = false;
        }
        else if (C == '+')
        {
            Out += "Plus";
            bWordStart = true;
        }
        else
        {
            bWordStart = true;
        }
    }
    return Out;
}

std::vector<std::string_view> SplitPathComponents(std::string_view Text)
{
    std::vector<std::string_view> Pieces;
    size_t Start = 0;
    // Running one step past the end lets the same test close the last piece; empty pieces from
    // doubled or leading separators are skipped.
    for (size_t Index = 0; Index <= Text.size(); ++Index)
    {
        if (Index == Text.size() || Text[Index] == '\\' || Text[Index] == '/')
        {
            if (Index > Start)
            {
                Pieces.push_back(Text.substr(Start, Index - Start));
            }
            Start = Index + 1;
        }
    }
    return Pieces;
}

FExtractedPath ExtractedPathFor(std::string_view ArchiveName)
{
    const std::vector<std::string_view> Pieces = SplitPathComponents(ArchiveName);
    // With no pieces (an empty name or separators only) the whole name is used as the file name.
    const std::string_view FileName = Pieces.empty() ? ArchiveName : Pieces.back();
    const size_t Point = FileName.rfind('.');
    const std::string_view Stem = Point == std::string_view::npos ? FileName : FileName.substr(0, Point);
    FExtractedPath Place;
    // Only the last point counts, so "a.b.txt" has the stem "a.b" and the extension "txt".
    Place.Extension = Point == std::string_view::npos ? std::string() : ToLowerCopyTools(FileName.substr(Point + 1));
    const size_t FolderCount = Pieces.empty() ? 0 : Pieces.size() - 1;
    // Names with no folder, e.g. "menu.txt", land in Text as "Text/Menu".
    if (FolderCount == 0)
    {
        Place.Folder = "Text";
        Place.Name = ToFileName(Stem);
        return Place;
    }
    const std::string Zone = ToFileName(Pieces[0]);
    if (FolderCount == 1)
    {
        const size_t Dash = Stem.find('-');
        const std::string_view LevelCode = Stem.substr(0, Dash);
        const bool bLevelFile = IsLevelFileExtension(Place.Extension);
        // Example: "zone\t2c1-3.txt" has the level code "t2c1" and becomes folder
        // "Zone/Levels/T2C1" with name "Page3", since ToFileName drops the dash of "-3".
        const bool bLevelPage = Place.Extension == "txt" && Dash != std::string_view::npos;
        if (bLevelFile || bLevelPage)
        {
            Place.Folder = Zone + "/Levels/" + ToFileName(LevelCode);
            if (bLevelPage)
            {
                Place.Name = "Page" + ToFileName(Stem.substr(Dash));
            }
            else if (Place.Extension == "3dr")
            {
                Place.Name = "Recording";
            }
            else
            {
                Place.Name = ToFileName(LevelCode);
            }
            return Place;
        }
        // E.g. "zone\box.3dc" becomes "Zone/Classes/Box"; other one-folder names go straight into
        // the zone's folder.
        Place.Folder = Place.Extension == "3dc" ? Zone + "/Classes" : Zone;
        Place.Name = ToFileName(Stem);
        return Place;
    }
    Place.Folder = Zone;
    for (size_t Index = 1; Index < FolderCount; ++Index)
    {
        // A "data" folder directly below the zone is left out, e.g. "zone\data\sky\a.bmp" gives
        // the folder "Zone/Sky".
        if (Index == 1 && ToLowerCopyTools(Pieces[Index]) == "data")
        {
            continue;
        }
        Place.Folder += "/" + ToFileName(Pieces[Index]);
    }
    Place.Name = ToFileName(Stem);
    return Place;
}

std::string JoinTreePath(std::string_view Folder, std::string_view Name)
{
    if (Folder.empty())
    {
        return std::string(Name);
    }
    return fmt::format("{}/{}", Folder, Name);
}

std::string_view LastTreeComponent(std::string_view Path)
{
    const size_t Slash = Path.rfind('/');
    return Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
}

std::string TreeNameKey(std::string_view FolderAndName, std::string_view Extension)
{
    // An empty extension still adds the point, so a folder "Zone/Foo" is keyed "zone/foo." apart
    // from a file "zone/foo.gaf".
    return ToLowerCopyTools(fmt::format("{}.{}", FolderAndName, Extension));
}

std::string UniqueFileName(FExtractContext& Context, std::string_view Folder, std::string_view Name,
                           std::string_view Extension)
{
    return UniqueFileNameForAll(Context, Folder, Name, {Extension});
}

std::string UniqueFileNameForAll(FExtractContext& Context, std::string_view Folder, std::string_view Name,
                                 std::initializer_list<std::string_view> Extensions)
{
    const std::vector<std::string_view> Wanted(Extensions);
    return ClaimUniqueName(Context, Folder, Name,
                           [&](const std::string& Candidate)
                           {
                               std::vector<std::string> Keys;
                               for (const std::string_view Extension : Wanted)
                               {
                                   Keys.push_back(TreeNameKey(Candidate, Extension));
                               }
                               return Keys;
                           });
}

std::string ClaimUniqueName(FExtractContext& Context, std::string_view Folder, std::string_view Name,
                            const std::function<std::vector<std::string>(const std::string&)>& KeysFor)
{
    // The lock is held through the whole search and the insert, so no other thread can claim a
    // candidate between its check and its claim.
    const std::lock_guard Lock(Context.NamesLock);
    const auto IsFree = [&](const std::vector<std::string>& Keys)
    {
        return std::none_of(Keys.begin(), Keys.end(),
                            [&](const std::string& Key) { return Context.UsedNames.contains(Key); });
    };
    std::string Candidate = JoinTreePath(Folder, Name);
    std::vector<std::string> Keys = KeysFor(Candidate);
    // Numbering starts at 2: with "zone/foo.gaf" taken, Folder "Zone" and Name "Foo" yield
    // "Zone/Foo2". A candidate is taken only when all its keys are free, so one name can cover a
    // file and a folder together.
    for (uint64_t Counter = 2; !IsFree(Keys); ++Counter)
    {
        Candidate = JoinTreePath(Folder, fmt::format("{}{}", Name, Counter));
        Keys = KeysFor(Candidate);
    }
    Context.UsedNames.insert(Keys.begin(), Keys.end());
    return Candidate;
}
