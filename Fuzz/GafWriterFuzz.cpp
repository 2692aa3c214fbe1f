// The archive tools decode a GAF file a user may have edited, change what
// was decoded and write it back through the writers: every writer must
// survive whatever such a file and such edits hand it.
#include "Resources/Gaf/GafFonts.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Gaf/GafWriters.h"

#include <cstdint>
#include <span>

namespace
{
// The first input byte picks an edit, so the writers' rebuilding paths run
// and not only their keep-as-it-was paths.
void Edit(uint8_t Choice, std::vector<FBitmap>& Bitmaps, std::vector<FGafAnimation>& Animations,
          std::vector<FGafFont>& Fonts)
{
    if ((Choice & 1) && !Bitmaps.empty())
    {
        FBitmap& Bitmap = Bitmaps.front();
        Bitmap.Width = Bitmap.Width % 4096 + 1;
        Bitmap.Pixels.assign(size_t{Bitmap.Width} * Bitmap.Height, Choice);
        Bitmap.X -= Choice;
    }
    if ((Choice & 2) && !Animations.empty())
    {
        Animations.back().Name = Animations.back().Name.empty() ? "edited" : "";
        Animations.push_back(Animations.front());
    }
    if ((Choice & 4) && !Fonts.empty())
    {
        Fonts.front().Flags ^= 2;
        Fonts.front().Diffuse = Choice;
    }
    if ((Choice & 8) && !Bitmaps.empty())
    {
        Bitmaps.push_back(Bitmaps.front());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
    {
        return 0;
    }
    const std::span<const uint8_t> File(Data + 1, Size - 1);
    auto Items = ParseGaf(File);
    if (!Items)
    {
        return 0;
    }
    auto Bitmaps = DecodeGafSprites(File).value_or(std::vector<FBitmap>{});
    auto Animations = DecodeGafAnimations(File, Bitmaps.size()).value_or(std::vector<FGafAnimation>{});
    auto Fonts = DecodeGafFonts(File).value_or(std::vector<FGafFont>{});
    Edit(Data[0], Bitmaps, Animations, Fonts);

    for (const FGafItem& Item : *Items)
    {
        (void)EncodeGafBitmaps(Item.Streams[1], Bitmaps);
    }
    (void)ReplaceGafSpriteBitmaps(*Items, Bitmaps);
    (void)WriteGafAnimations(*Items, Animations);
    (void)WriteGafFontMetrics(*Items, Fonts);
    (void)WriteGaf(*Items);
    return 0;
}
