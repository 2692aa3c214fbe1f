#pragma once

// Pictures of the game's whole 640 x 480 screen, a pixel a unit, and parts of
// them held against references: a page told by its header, a row by its
// letters, wherever the pointer stands and whatever row it lights.

#include "GameProcess.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace EndToEnd
{
inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

// Menu pages and their questions differ from each other by a few lines of
// small text: their pictures must match closely.
inline constexpr double MenuPageShare = 0.002;

using FScreen = std::vector<uint8_t>;

// The part of a screen picture; empty when the picture is.
FScreen Crop(const FScreen& Rgb, FScreenPart Part);
// The part of a picture of Width x Height; empty when the picture is not of
// that size.
FScreen Crop(const FScreen& Rgb, int Width, int Height, FScreenPart Part);

// With TALOX_FAILED_PICTURES naming a folder, the picture (Width x Height)
// is written there as Name.png, so that a failed run elsewhere shows what
// the window held.
void KeepFailedPicture(const char* Name, const FScreen& Rgb, int Width, int Height);

// The picture (Width x Height) is the reference Name (Tests/EndToEnd/Reference)
// within the allowed share of channels off; with TALOX_WRITE_REFERENCE set it
// becomes that reference instead.
bool MatchesReference(const char* Name, const FScreen& Rgb, int Width, int Height, double AllowedShare);

// The window shows the reference picture Name (Tests/EndToEnd/Reference)
// within the allowed share, at PictureWidth x PictureHeight, waited for as
// long as the limit allows (a page coming up, a level fading in). With
// TALOX_WRITE_REFERENCE set the picture of a few seconds later becomes the
// reference.
void ExpectPictureSoon(FGameProcess& Process, const std::string& Window, const char* Name, double AllowedShare,
                       std::chrono::seconds Limit);

// The same for a part of the screen at its own size.
void ExpectScreenPartSoon(FGameProcess& Process, const std::string& Window, const char* Name, FScreenPart Part,
                          double AllowedShare, std::chrono::seconds Limit);

// A menu page told by its header ("Options/Video", "Saved sessions"), which
// stands left of the page's rows and of a pointer on them.
void ExpectPageHeaderSoon(FGameProcess& Process, const std::string& Window, const char* Name,
                          std::chrono::seconds Limit);
} // namespace EndToEnd
