// Font files come from archives a user can edit: the font reader must
// survive any bytes.
#include "Resources/Gaf/GafFonts.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const auto Fonts = DecodeGafFonts(std::span<const uint8_t>(Data, Size));
    if (!Fonts)
    {
        return 0;
    }
    for (const FGafFont& Font : *Fonts)
    {
        if (Font.Glyphs.size() > 256)
        {
            std::abort();
        }
    }
    return 0;
}
