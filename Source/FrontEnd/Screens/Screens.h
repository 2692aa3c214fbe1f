#pragma once

// Full-screen players that show archive content between levels and from the
// menus. Each runs its own frame loop until the player gives an input that
// was not held when the screen started (or in the previous frame), a time
// limit passes or the window should close. Missing or undecodable content
// shows nothing and returns at once. Every texture a screen makes is
// released when it returns.

#include <cstdint>
#include <string_view>

class FRenderer;
class FResourceArchive;
class FMenuArt;
class FPanel;
struct FMenuHost;

inline constexpr uint32_t PictureScreenMs = 5000;
inline constexpr std::string_view GameOverPicturePath = "common\\data\\extra\\game-over.gaf";
inline constexpr std::string_view CreditsSpritePath = "common\\data\\extra\\credits.gaf";

// The first frame of the sprite file's first animation, centred, for at
// most five seconds.
void ShowPicture(const FMenuHost& Host, FRenderer& Renderer, const FResourceArchive& Archive,
                 std::string_view SpritePath);

// A text page in the panel's screen font over a TGA picture; a time-out of
// 0 waits for an input without limit.
void ShowTextScreen(const FMenuHost& Host, FRenderer& Renderer, const FResourceArchive& Archive, const FPanel& Panel,
                    std::string_view PicturePath, std::string_view TextPath, int32_t LeftMargin, uint32_t TimeoutMs);

// The credits text scrolling up over the credits picture, until it has left
// the top of the screen.
void RunCredits(const FMenuHost& Host, FRenderer& Renderer, const FResourceArchive& Archive, const FMenuArt& Art);
