// LZSS decoding and packing of game-like data (RGB555 sprite pixels with
// key-colour runs and shading, and class-library text), beside zlib's
// inflate and deflate at level 6 on the same bytes and beside memcpy.
#include "Resources/Gaf/Lzss.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

// 4 << 20 is 4,194,304 bytes, the size both inputs are cut to.
constexpr size_t DataSize = 4 << 20;

// Sprites of 64 x 64: a shaded disc with an outline on a key-colour
// background, a little dither in the shading, pixels stored little-endian.
FBytes SpritePixels()
{
    // Each sprite adds 64 x 64 x 2 = 8,192 bytes, so the loop stops after exactly 512 sprites.
    FBytes Bytes;
    Bytes.reserve(DataSize);
    // A fixed seed makes the dither, and so every run's bytes, the same.
    uint32_t Noise = 12345;
    for (int Sprite = 0; Bytes.size() < DataSize; ++Sprite)
    {
        // The radius cycles from 12 to 30 over every 19 sprites.
        const int Radius = 12 + Sprite % 19;
        for (int Y = 0; Y < 64; ++Y)
        {
            for (int X = 0; X < 64; ++X)
            {
                const double Distance = std::hypot(X - 32, Y - 32);
                uint16_t Pixel = 0x7C1F;
                if (Distance < Radius - 1)
                {
                    Noise = Noise * 1664525u + 1013904223u;
                    // Shade grows towards the bottom right, and the noise's bit 30 adds 0 or 1; at
                    // X = Y = 32 it is 8 + 64 / 6 = 18 or 19, and it never exceeds 31.
                    const int Shade = std::min(31, 8 + (X + Y) / 6 + static_cast<int>((Noise >> 30) & 1));
                    // Three 5-bit fields: Shade in bits 10 to 14, Shade / 2 plus Sprite % 8 (at
                    // most 15 + 7 = 22) in bits 5 to 9, Shade / 3 in bits 0 to 4; Shade 18 in
                    // sprite 3 gives fields 18, 12 and 6.
                    Pixel = static_cast<uint16_t>((Shade << 10) | ((Shade / 2 + Sprite % 8) << 5) | (Shade / 3));
                }
                else if (Distance < Radius)
                {
                    // The one-pixel ring between Radius - 1 and Radius is the outline.
                    Pixel = 0x0421;
                }
                Bytes.push_back(static_cast<uint8_t>(Pixel));
                Bytes.push_back(static_cast<uint8_t>(Pixel >> 8));
            }
        }
    }
    Bytes.resize(DataSize);
    return Bytes;
}

// Class-library text: blocks of keyed numbers with varying values.
FBytes ClassText()
{
    std::string Text;
    // The extra room takes the last block, which runs past DataSize before the resize below cuts
    // it.
    Text.reserve(DataSize + 256);
    const char* Keys[] = {"Speed", "Armour", "Energy", "Shield", "TurnRate", "Weapon", "FireDelay", "Sound"};
    for (int Block = 0; Text.size() < DataSize; ++Block)
    {
        Text += "[Unit" + std::to_string(Block) + ":Base" + std::to_string(Block % 7) + "]\n";
        for (int Key = 0; Key < 8; ++Key)
        {
            // The key order rotates with Block; Block 2, Key 1 writes "    Shield = 85.2".
            Text += std::string("    ") + Keys[(Block + Key) % 8] + " = " +
                    std::to_string((Block * 37 + Key * 11) % 1000) + "." + std::to_string(Block % 10) + "\n";
        }
        Text += "    Sprite = objects\\unit" + std::to_string(Block % 40) + ".gaf\n\n";
    }
    Text.resize(DataSize);
    return FBytes(Text.begin(), Text.end());
}

const FBytes& Data(int64_t Kind)
{
    static const FBytes Sprites = SpritePixels();
    static const FBytes Text = ClassText();
    // Kind 0 selects the sprites, any other value the text; each set is generated on first use,
    // before the timed loop of whichever benchmark asks first.
    return Kind == 0 ? Sprites : Text;
}

FBytes Deflate(const FBytes& Input)
{
    // compressBound gives the largest output compress2 can produce, and Size comes back as the
    // real packed length for the resize.
    uLongf Size = compressBound(static_cast<uLong>(Input.size()));
    FBytes Out(Size);
    if (compress2(Out.data(), &Size, Input.data(), static_cast<uLong>(Input.size()), 6) != Z_OK)
    {
        throw std::runtime_error("deflate failed");
    }
    Out.resize(Size);
    return Out;
}

void Finish(benchmark::State& State, size_t PackedSize)
{
    // Throughput counts unpacked bytes for every benchmark so their figures compare; ratio is
    // packed over unpacked, so 1 MiB packed from 4 MiB gives 0.25, and memcpy reports 1.
    const size_t Size = Data(State.range(0)).size();
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Size));
    State.counters["ratio"] = static_cast<double>(PackedSize) / static_cast<double>(Size);
    State.SetLabel(State.range(0) == 0 ? "sprites" : "text");
}

void LzssDecodeBench(benchmark::State& State)
{
    const FBytes& Input = Data(State.range(0));
    // Packing happens once, untimed; the loop times decoding alone.
    const FBytes Packed = LzssEncode(Input);
    for (auto _ : State)
    {
        auto Output = LzssDecode(Packed, Input.size());
        benchmark::DoNotOptimize(Output);
    }
    Finish(State, Packed.size());
}

// Packing with either packer: both return the packed bytes.
template <FBytes (*Pack)(const FBytes&)>
void PackBench(benchmark::State& State)
{
    const FBytes& Input = Data(State.range(0));
    size_t PackedSize = 0;
    for (auto _ : State)
    {
        auto Packed = Pack(Input);
        PackedSize = Packed.size();
        benchmark::DoNotOptimize(Packed);
    }
    Finish(State, PackedSize);
}

FBytes Lzss(const FBytes& Input)
{
    return LzssEncode(Input);
}

void LzssEncodeBench(benchmark::State& State)
{
    PackBench<Lzss>(State);
}

void ZlibInflateBench(benchmark::State& State)
{
    const FBytes& Input = Data(State.range(0));
    const FBytes Packed = Deflate(Input);
    FBytes Output(Input.size());
    for (auto _ : State)
    {
        // Reset each time because uncompress overwrites Size with the decoded length.
        uLongf Size = static_cast<uLongf>(Output.size());
        if (uncompress(Output.data(), &Size, Packed.data(), static_cast<uLong>(Packed.size())) != Z_OK)
        {
            State.SkipWithError("inflate failed");
        }
        benchmark::DoNotOptimize(Output.data());
    }
    Finish(State, Packed.size());
}

void ZlibDeflateBench(benchmark::State& State)
{
    PackBench<Deflate>(State);
}

void MemcpyBench(benchmark::State& State)
{
    const FBytes& Input = Data(State.range(0));
    FBytes Output(Input.size());
    for (auto _ : State)
    {
        std::memcpy(Output.data(), Input.data(), Input.size());
        benchmark::DoNotOptimize(Output.data());
        // ClobberMemory makes the copied bytes count as observed, so the copy cannot be removed.
        benchmark::ClobberMemory();
    }
    Finish(State, Input.size());
}
} // namespace

// Argument 0 runs on the sprite pixels, 1 on the class text.
BENCHMARK(LzssDecodeBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflateBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LzssEncodeBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDeflateBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
