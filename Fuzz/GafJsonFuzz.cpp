// A modder's edited GAF folder goes back into a GAF: every JSON document,
// sheet picture, WAV file and source GAF must give a GAF that loads or a
// message, never a crash or an allocation without bound.
//   Input: three 32-bit lengths G, P and W, then G bytes of source GAF, P
//   bytes of the sheet "Sheet.png", W bytes of "Sound1.wav" and the JSON
//   document, all files taken as edited.
#include "Tools/Gaf/GafRebuild.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace
{
class FPieces
{
public:
    FPieces(const uint8_t* Data, size_t Size) : Data(Data), Size(Size) {}

    uint32_t Length()
    {
        uint32_t Value = 0;
        for (int Shift = 0; Shift < 32 && Position < Size; Shift += 8)
        {
            Value |= uint32_t{Data[Position++]} << Shift;
        }
        return Value;
    }

    std::vector<uint8_t> Take(size_t Wanted)
    {
        const size_t Count = std::min(Wanted, Size - Position);
        std::vector<uint8_t> Piece(Data + Position, Data + Position + Count);
        Position += Count;
        return Piece;
    }

    std::vector<uint8_t> Rest() { return Take(Size - Position); }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Position = 0;
};

FTreeFile Edited(const char* Name, std::vector<uint8_t> Bytes)
{
    return {std::filesystem::path("Gaf") / Name, std::move(Bytes), true, true};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FPieces Pieces(Data, Size);
    const uint32_t GafSize = Pieces.Length();
    const uint32_t PngSize = Pieces.Length();
    const uint32_t WavSize = Pieces.Length();
    const std::vector<uint8_t> Gaf = Pieces.Take(GafSize);
    std::vector<FTreeFile> Files;
    Files.push_back(Edited("Sheet.png", Pieces.Take(PngSize)));
    Files.push_back(Edited("Sound1.wav", Pieces.Take(WavSize)));
    Files.push_back(Edited("Gaf.json", Pieces.Rest()));
    (void)RebuildGaf(Gaf, Files, Windows1252Table());
    return 0;
}
