// Seeds of the GAF folder rebuild target: small GAFs made with the fixture
// kit, exported by the archive tool, in the target's layout (three lengths,
// the source GAF, the sheet, the sound, then the JSON document).
#include "Fuzz/Seeds/FuzzSeeds.h"

#include "Support/BitmapBuilders.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/TempFolder.h"
#include "Tools/Gaf/GafExport.h"
#include "Tools/Gaf/GafTestAnimations.h"

#include <stdexcept>
#include <string>

namespace FuzzSeeds
{
namespace
{
using FBytes = std::vector<uint8_t>;

// A frame of three ticks showing the bitmap, mirrored when asked.
FGafFrame Shows(uint32_t Bitmap, bool bMirrorX = false)
{
    FGafFrame Shown;
    Shown.Bitmap = Bitmap;
    Shown.Duration = 3;
    if (bMirrorX)
    {
        Shown.bMirrorX = true;
        Shown.DrawFlags = 0x100;
    }
    return Shown;
}

Sound::FSample Tone()
{
    Sound::FSample Tone;
    Tone.SampleRate = 11025;
    Tone.Channels = 1;
    Tone.Samples.assign(16, 0.25f);
    return Tone;
}

// Two small bitmaps, a walk that mirrors one, an animation without a
// bitmap, a short sound and, when asked, a bitmap that nothing shows.
// (The target always hands over a sound file, so every seed has a sound.)
FBytes SmallGaf(bool bUnshownBitmap)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Fixture::SolidBitmap(4, 4, 0x7C00, -2, -2));
    Gaf.AddBitmap(Fixture::SolidBitmap(3, 2, 0x001F, 1, 0));
    Gaf.AddAnimation(GafTests::Animation("walk", {Shows(1), Shows(2, true)}));
    Gaf.AddAnimation(GafTests::Animation("", {Shows(0)}));
    if (bUnshownBitmap)
    {
        Gaf.AddBitmap(Fixture::SolidBitmap(2, 3, 0x03E0));
    }
    Gaf.AddSound(Tone());
    return Gaf.Build();
}

// Four glyph bitmaps, a sound and a font that shows the glyphs.
FBytes FontGaf()
{
    Fixture::FGafBuilder Gaf;
    for (const FBitmap& Glyph : Fixture::MakeGlyphBitmaps(4))
    {
        Gaf.AddBitmap(Glyph);
    }
    Gaf.AddSound(Tone());
    Gaf.AddItem(Fixture::BuildFontItem(std::vector<FGafFont>{Fixture::MakeTestFont(4)}));
    return Gaf.Build();
}

void AppendLength(FBytes& Bytes, size_t Length)
{
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        Bytes.push_back(static_cast<uint8_t>(Length >> Shift));
    }
}

// The exported file of the GAF folder whose name ends with Suffix; empty
// when there is none.
FBytes ExportedFile(const Fixture::FTempFolder& Folder, const FExtractedEntry& Entry, std::string_view Suffix)
{
    for (const FExtractedFile& File : Entry.Files)
    {
        if (File.Path.ends_with(Suffix))
        {
            return Fixture::ReadWholeFile(Folder.Path() / File.Path);
        }
    }
    return {};
}

// The text with every Name replaced by Replacement.
std::string Renamed(std::string Text, std::string_view Name, std::string_view Replacement)
{
    for (size_t At = Text.find(Name); At != std::string::npos; At = Text.find(Name, At + Replacement.size()))
    {
        Text.replace(At, Name.size(), Replacement);
    }
    return Text;
}

// The target names its files Sheet.png and Sound1.wav; a font GAF's files
// are its page and BMFont text, so the JSON document names them so.
struct FExportedNames
{
    std::string_view Sheet = "Sheet.png";
    std::string_view Sound = "Sound1.wav";
};

FBytes GafJsonInput(const FBytes& Gaf, const FExportedNames& Names = {})
{
    const Fixture::FTempFolder Folder;
    FExtractContext Context;
    Context.Root = Folder.Path();
    FExtractedEntry Entry;
    if (!ExportGaf(Context, Entry, "Gaf", Gaf, Windows1252Table()))
    {
        throw std::runtime_error("the seed GAF does not export: " + Entry.Error);
    }
    const FBytes Sheet = ExportedFile(Folder, Entry, "/" + std::string(Names.Sheet));
    const FBytes Sound = ExportedFile(Folder, Entry, "/" + std::string(Names.Sound));
    const FBytes Exported = ExportedFile(Folder, Entry, ".json");
    std::string Text(Exported.begin(), Exported.end());
    Text = Renamed(Renamed(std::move(Text), Names.Sheet, "Sheet.png"), Names.Sound, "Sound1.wav");
    const FBytes Json(Text.begin(), Text.end());
    FBytes Input;
    AppendLength(Input, Gaf.size());
    AppendLength(Input, Sheet.size());
    AppendLength(Input, Sound.size());
    for (const FBytes* Part : {&Gaf, &Sheet, &Sound, &Json})
    {
        Input.insert(Input.end(), Part->begin(), Part->end());
    }
    return Input;
}
} // namespace

FSeedFiles GafJsonSeeds()
{
    return {{"sprites-sound", GafJsonInput(SmallGaf(false))},
            {"unshown-bitmap", GafJsonInput(SmallGaf(true))},
            {"font", GafJsonInput(FontGaf(), {"Font1.png"})}};
}
} // namespace FuzzSeeds
