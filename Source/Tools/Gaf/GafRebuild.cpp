/*
 * Rebuilds a GAF from its source bytes and the extracted files. The source is parsed into items
 * and the JSON is checked, then a chain of steps edits the items, each step running only if the
 * one before it succeeded. The steps are: refuse edited .fnt files, replace bitmaps when PNGs are
 * present, rewrite animations and font metrics when the JSON is marked for rebuild, and encode
 * rebuilt WAV files. The items are then written out, and the result must decode again before it is
 * returned.
 */
#include "Tools/Gaf/GafRebuild.h"

#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafFonts.h"
#include "Resources/Gaf/GafSounds.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Gaf/GafWriters.h"
#include "Tools/Gaf/GafJsonRead.h"
#include "Tools/Gaf/GafSheetCut.h"
#include "Tools/JsonNumbers.h"
#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace
{
using FRebuilt = std::expected<void, std::string>;

std::string_view AsText(std::span<const uint8_t> Bytes)
{
    return std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
}

FRebuilt Fail(std::string Message)
{
    return std::unexpected(std::move(Message));
}

// The .fnt files are generated from the JSON's Fonts, and a rebuild does not read them. An edit to
// one would be lost, so it is refused.
FRebuilt RefuseEditedFonts(std::span<const FTreeFile> Files, const FTreeFile& Json)
{
    for (const FTreeFile& File : Files)
    {
        if (File.bChanged && LowerExtension(TreeFileName(File)) == "fnt")
        {
            return Fail(fmt::format("{} is made from the Fonts in {}; edit those and restore it", TreeFileName(File),
                                    TreeFileName(Json)));
        }
    }
    return {};
}

FRebuilt RebuildBitmaps(std::vector<FGafItem>& Items, std::span<const uint8_t> SourceGaf, const FJsonValue& Document,
                        std::span<const FTreeFile> Files)
{
    // When none of the files is a PNG, the bitmaps are left untouched.
    if (std::ranges::none_of(Files, IsPngFile))
    {
        return {};
    }
    auto Bitmaps = JsonToGafParts(SourceGaf, Document, Files);
    if (!Bitmaps)
    {
        return Fail(std::move(Bitmaps.error()));
    }
    if (!ReplaceGafSpriteBitmaps(Items, *Bitmaps))
    {
        return Fail("its bitmaps cannot be written back");
    }
    return {};
}

FRebuilt RebuildAnimationsAndFonts(std::vector<FGafItem>& Items, std::span<const uint8_t> SourceGaf,
                                   const FJsonValue& Document, const FCodePageTable& Table)
{
    std::vector<FGafAnimation> Animations = ReadGafAnimationsJson(Document);
    for (FGafAnimation& Animation : Animations)
    {
        // A name the code page cannot spell cannot be stored.
        std::optional<std::string> Name = Utf8ToCodePage(Animation.Name, Table);
        if (!Name)
        {
            return Fail("its animations cannot be written back");
        }
        Animation.Name = std::move(*Name);
    }
    if (!WriteGafAnimations(Items, Animations))
    {
        return Fail("its animations cannot be written back");
    }
    // If the source fonts do not decode, Fonts is empty and the step fails. An empty font list
    // skips WriteGafFontMetrics.
    const std::optional<std::vector<FGafFont>> Source = DecodeGafFonts(SourceGaf);
    const std::optional<std::vector<FGafFont>> Fonts =
        Source ? ReadGafFontsJson(Document, *Source) : std::optional<std::vector<FGafFont>>();
    if (!Fonts || (!Fonts->empty() && !WriteGafFontMetrics(Items, *Fonts)))
    {
        return Fail("its fonts cannot be written back; the font count and glyph codes are fixed");
    }
    return {};
}

// The sound's position is the index of the first string in the JSON's Sounds list that equals the
// file name. Entries that are not strings are passed over.
std::optional<size_t> SoundPosition(const FJsonValue& Document, const std::string& FileName)
{
    const std::vector<FJsonValue>& Sounds = FindJsonMember(Document, "Sounds").Items;
    for (size_t Index = 0; Index < Sounds.size(); ++Index)
    {
        if (Sounds[Index].Kind == EJsonKind::String && Sounds[Index].String == FileName)
        {
            return Index;
        }
    }
    return std::nullopt;
}

FRebuilt RebuildSounds(std::vector<FGafItem>& Items, const FJsonValue& Document, std::span<const FTreeFile> Files)
{
    for (const FTreeFile& File : Files)
    {
        if (!File.bRebuild || LowerExtension(TreeFileName(File)) != "wav")
        {
            continue;
        }
        const std::string Name = TreeFileName(File);
        const std::optional<size_t> Position = SoundPosition(Document, Name);
        const std::optional<Sound::FSample> Sample = ReadWav(File.Bytes);
        // All sounds live in the item tagged GafTagSmp. Each WAV is encoded into that item's
        // stream 1 at the position it has in the JSON's list.
        const auto Sounds = std::ranges::find(Items, GafTagSmp, &FGafItem::Tag);
        if (!Position || !Sample || Sounds == Items.end() || !EncodeGafSound(Sounds->Streams[1], *Position, *Sample))
        {
            return Fail(fmt::format("{} cannot be written back; it must stay 8-bit or 16-bit PCM", Name));
        }
    }
    return {};
}

// Sprites, animations checked against the bitmap count, and fonts must all decode. Sounds are not
// checked here.
bool Loads(std::span<const uint8_t> Bytes)
{
    const auto Bitmaps = DecodeGafSprites(Bytes);
    return Bitmaps && DecodeGafAnimations(Bytes, Bitmaps->size()) && DecodeGafFonts(Bytes);
}
} // namespace

std::expected<std::vector<uint8_t>, std::string> RebuildGaf(std::span<const uint8_t> SourceGaf,
                                                            std::span<const FTreeFile> Files,
                                                            const FCodePageTable& Table)
{
    std::optional<std::vector<FGafItem>> Items = ParseGaf(SourceGaf);
    const FTreeFile* JsonFile = FindFileBySuffix(Files, ".json");
    // The document is missing when no .json file is found or its text does not parse. Both cases
    // produce the same error message below.
    const std::optional<FJsonValue> Document = JsonFile ? ParseJson(AsText(JsonFile->Bytes)) : std::nullopt;
    if (!Items)
    {
        return std::unexpected(std::string("the original GAF does not parse"));
    }
    if (!Document)
    {
        return std::unexpected(std::string("its JSON is missing or not valid JSON"));
    }
    // Non-finite numbers are refused before any step edits the items.
    if (std::string Fault = NonFiniteNumberFault(JsonFile->Path, *Document); !Fault.empty())
    {
        return std::unexpected(std::move(Fault));
    }
    FRebuilt Step = RefuseEditedFonts(Files, *JsonFile);
    if (Step)
    {
        Step = RebuildBitmaps(*Items, SourceGaf, *Document, Files);
    }
    // Animations and fonts are rewritten only when the JSON itself is marked for rebuild. Bitmaps
    // and sounds are handled either way.
    if (Step && JsonFile->bRebuild)
    {
        Step = RebuildAnimationsAndFonts(*Items, SourceGaf, *Document, Table);
    }
    if (Step)
    {
        Step = RebuildSounds(*Items, *Document, Files);
    }
    if (!Step)
    {
        return std::unexpected(std::move(Step.error()));
    }
    std::vector<uint8_t> Bytes = WriteGaf(*Items);
    if (!Loads(Bytes))
    {
        return std::unexpected(std::string("the rebuilt GAF does not load; check the animations' bitmap numbers"));
    }
    return Bytes;
}
