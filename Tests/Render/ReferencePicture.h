#pragma once

// Captured frames against small reference PNGs. With TALOX_WRITE_REFERENCE
// set the capture is written as the new reference instead of compared.

#include "RenderWindow.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace RenderTest
{
// The capture as 8-bit RGB, each 5-bit channel widened to the full range.
inline std::vector<uint8_t> ToRgb8(const FPicture& Picture)
{
    const auto Widen = [](int Channel) { return uint8_t((Channel << 3) | (Channel >> 2)); };
    std::vector<uint8_t> Rgb;
    Rgb.reserve(Picture.Pixels.size() * 3);
    for (uint16_t Value : Picture.Pixels)
    {
        const FRgb5 Pixel = Unpack(Value);
        Rgb.insert(Rgb.end(), {Widen(Pixel.Red), Widen(Pixel.Green), Widen(Pixel.Blue)});
    }
    return Rgb;
}

struct FReferenceComparison
{
    // The reference was written, nothing compared.
    bool bWritten = false;
    bool bLoaded = false;
    int Width = 0;
    int Height = 0;
    // Channels off by more than one 5-bit step: drivers may round a filtered
    // or blended pixel differently by one.
    size_t Different = 0;
};

// A channel of a capture off from the reference's by more than one 5-bit step.
inline bool ChannelOff(uint8_t Captured, uint8_t Stored)
{
    return std::abs(int(Captured >> 3) - int(Stored >> 3)) > 1;
}

inline FReferenceComparison CompareWithReferencePng(const std::filesystem::path& Path, const std::vector<uint8_t>& Rgb,
                                                    uint32_t Width, uint32_t Height)
{
    FReferenceComparison Result;
    if (std::getenv("TALOX_WRITE_REFERENCE"))
    {
        std::filesystem::create_directories(Path.parent_path());
        Result.bWritten = stbi_write_png(Path.c_str(), int(Width), int(Height), 3, Rgb.data(), int(Width) * 3) != 0;
        return Result;
    }
    int Channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> Stored(
        stbi_load(Path.c_str(), &Result.Width, &Result.Height, &Channels, 3), stbi_image_free);
    Result.bLoaded = Stored != nullptr;
    if (!Result.bLoaded || Result.Width != int(Width) || Result.Height != int(Height))
    {
        return Result;
    }
    for (size_t Index = 0; Index < Rgb.size(); ++Index)
    {
        Result.Different += ChannelOff(Rgb[Index], Stored.get()[Index]);
    }
    return Result;
}
// Expects the capture (8-bit RGB) to match the reference Folder/Name.png of
// the source tree: at most AllowedShare of its channels off by more than one
// step.
inline void ExpectMatchesReference(std::string_view Folder, const char* Name, const std::vector<uint8_t>& Rgb,
                                   uint32_t Width, uint32_t Height, double AllowedShare)
{
    const std::filesystem::path Path = std::filesystem::path(TALOX_SOURCE_DIR) / Folder / (std::string(Name) + ".png");
    const FReferenceComparison Result = CompareWithReferencePng(Path, Rgb, Width, Height);
    if (Result.bWritten)
    {
        return;
    }
    ASSERT_TRUE(Result.bLoaded) << Path;
    ASSERT_EQ(Result.Width, int(Width)) << Name;
    ASSERT_EQ(Result.Height, int(Height)) << Name;
    EXPECT_LE(double(Result.Different), AllowedShare * double(Rgb.size()))
        << Name << ": " << Result.Different << " channels off by more than one step";
}
} // namespace RenderTest
