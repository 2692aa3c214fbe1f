// TGA pictures come from archives a user can edit: the readers must survive
// any bytes, and the tools' encoder must give back the same picture.
#include "Resources/Images/Tga.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::span<const uint8_t> File(Data, Size);
    const auto Image = ReadTga(File);
    const auto Bitmap = LoadTgaBitmap(File);
    if (Image.has_value() != Bitmap.has_value())
    {
        std::abort();
    }
    if (!Image)
    {
        return 0;
    }
    const auto Encoded = EncodeTgaLikeSource(*Image, File);
    if (!Encoded)
    {
        std::abort();
    }
    const auto Reread = ReadTga(*Encoded);
    if (!Reread || Reread->Width != Image->Width || Reread->Height != Image->Height || Reread->Pixels != Image->Pixels)
    {
        std::abort();
    }
    return 0;
}
