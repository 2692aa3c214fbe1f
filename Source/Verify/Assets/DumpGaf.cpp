/*
 * Prints one sprite file of the archive. LoadGafSprites must succeed first, then the animations
 * are listed, and the same entry's raw bytes are read a second time and decoded for fonts.
 */
#include "Verify/Assets/DumpGaf.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafFonts.h"
#include "Resources/Gaf/GafSprites.h"

#include <cstdio>
#include <string>

namespace
{
void PrintAnimations(const FGafSprites& Sprites)
{
    for (size_t Index = 0; Index < Sprites.Animations.size(); ++Index)
    {
        const FGafAnimation& Animation = Sprites.Animations[Index];
        // Numbering starts at 1, and each line ends with every frame's duration.
        std::printf("%3zu %-12s %3zu frames, flags %#x, loop %u, durations", Index + 1, Animation.Name.c_str(),
                    Animation.Frames.size(), Animation.Flags, Animation.LoopStart);
        for (const FGafFrame& Frame : Animation.Frames)
        {
            std::printf(" %d", static_cast<int>(Frame.Duration));
        }
        std::printf("\n");
    }
}

void PrintFonts(const std::vector<FGafFont>& Fonts)
{
    for (size_t Index = 0; Index < Fonts.size(); ++Index)
    {
        const FGafFont& Font = Fonts[Index];
        // %#08x counts the 0x prefix in its width of eight.
        std::printf("font %zu: flags %#x, advance %d, line %d, mode %u, alpha %#x, diffuse %#08x, specular %#08x\n",
                    Index + 1, Font.Flags, Font.Advance, Font.LineHeight, Font.DrawMode, Font.Alpha, Font.Diffuse,
                    Font.Specular);
    }
}
} // namespace

int DumpGafCommand(const FResourceArchive& Archive, std::string_view EntryName)
{
    const std::string Name(EntryName);
    const std::optional<FGafSprites> Sprites = LoadGafSprites(Archive, Name);
    if (!Sprites)
    {
        std::fprintf(stderr, "Cannot decode %s\n", Name.c_str());
        return 1;
    }
    PrintAnimations(*Sprites);
    // A missing entry or bytes that give no fonts print nothing more, and the command still
    // returns 0.
    if (const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(Name))
    {
        if (const std::optional<std::vector<FGafFont>> Fonts = DecodeGafFonts(*Bytes))
        {
            PrintFonts(*Fonts);
        }
    }
    std::fflush(stdout);
    return 0;
}
