#pragma once

// The slide show: full-screen pictures kept in the second archive,
// "qz-slide.rsc", beside the game archive. The viewer steps forwards with the
// left mouse button, the right arrow key or the wheel turned towards the
// player, backwards with the right button, the left arrow key or the wheel
// turned away, advances by itself after four seconds and wraps both ways.

#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

class FRenderer;
struct FInputBackend;
struct FMenuHost;

inline constexpr std::string_view SlideArchiveName = "qz-slide.rsc";
inline constexpr uint32_t SlideCountLimit = 31;
inline constexpr uint32_t SlideAdvanceMs = 4000;

// The previous states of the five inputs the viewer reads.
struct FSlideKeyState
{
    bool bMouseLeft = false;
    bool bRight = false;
    bool bMouseRight = false;
    bool bLeft = false;
    bool bEscape = false;
};

enum class ESlideAction : uint8_t
{
    None = 0,
    Next = 1,
    Previous = 2,
    Leave = 3,
};

// The slides "slides\slide-001.tga" to "slides\slide-031.tga" that decode, in
// number order (gaps allowed). A slide that is present but does not decode
// is counted in *Failed when given. No archive gives no slides.
std::vector<FBitmap> LoadSlides(const std::filesystem::path& Folder, size_t* Failed = nullptr);

// The decision of one frame from the inputs held now, the wheel turned
// during it and whether the slide's time is up; the held states become the
// previous ones.
ESlideAction ReadSlideKeys(FInputBackend& Backend, FSlideKeyState& State, double Wheel, bool bTimeUp);

// The viewer's scroll handler: every vertical wheel step adds to the total.
void OnSlideScroll(double& WheelTotal, double XOffset, double YOffset);

// The modal viewer. Backend is the window that Host pumps: its scroll
// events belong to the viewer while it runs. Every texture is released on
// the way out, so the caller makes its sheets again.
void RunSlides(const FMenuHost& Host, FInputBackend& Backend, FRenderer& Renderer, const std::vector<FBitmap>& Slides);
