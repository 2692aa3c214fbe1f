/*
 * Opens the film, starts its sound and, once per frame, decodes the pictures the game clock has
 * made due and draws the newest onto a single blank sheet. This continues until the film runs out,
 * new input arrives, a decode fails or the window should close; then the sound stops and every
 * texture is released. FIntroPlayback holds the decoder, the sheet, a Width x Height pixel buffer
 * and the count of decoded pictures, which only the frame loop advances.
 */
#include "Flow/Intro/IntroPlayer.h"

#include "Flow/Input/KeySnapshot.h"
#include "Flow/Intro/IntroPlacement.h"
#include "Flow/Intro/IntroSound.h"
#include "Flow/Window/EventPump.h"
#include "Render/Renderer.h"
#include "Services/GameClock.h"
#include "Video/IntroColour.h"
#include "Video/IntroDecoder.h"
#include "Video/IntroFile.h"

#include <cstdio>
#include <vector>

namespace
{
struct FIntroPlayback
{
    // This is a reference, so the playback must not outlive the file opened in PlayIntro.
    const FIntroFile& Intro;
    FIntroDecoder Decoder;
    FSpriteSheet Sheet;
    std::vector<uint32_t> Pixels;
    FIntroPlacement Place;
    size_t Decoded = 0;
};

// How many pictures are due ElapsedMs after the start: the first at once.
uint64_t DuePictures(uint32_t ElapsedMs, uint32_t MicrosecondsPerPicture)
{
    // For example, at 40000 microseconds per picture, 100 ms gives 100000 / 40000 = 2, plus 1, so
    // 3 pictures are due.
    return uint64_t{ElapsedMs} * 1000 / MicrosecondsPerPicture + 1;
}

// Decodes every picture up to Due in order; false after a decode error.
// bShowNew tells whether a picture with content was among them.
bool DecodeDuePictures(FIntroPlayback& Play, uint64_t Due, bool& bShowNew)
{
    bShowNew = false;
    for (; Play.Decoded < Due; ++Play.Decoded)
    {
        const std::span<const uint8_t> Chunk = Play.Intro.Pictures[Play.Decoded];
        if (auto Result = Play.Decoder.DecodePicture(Chunk); !Result)
        {
            std::fprintf(stderr, "Intro frame %zu: %s\n", Play.Decoded, Result.error().c_str());
            return false;
        }
        // Empty chunks add no content, so a run made only of them skips conversion and upload.
        bShowNew = bShowNew || !Chunk.empty();
    }
    return true;
}

// Only the newest decoded picture is converted and uploaded.
void ShowNewestPicture(FIntroPlayback& Play, FRenderer& Renderer)
{
    if (ConvertIntroPicture(Play.Decoder, Play.Intro.Width, Play.Intro.Height, Play.Pixels))
    {
        // If conversion fails, the sheet keeps the last picture that was uploaded.
        Renderer.UpdateSheetPixels(Play.Sheet, Play.Pixels);
    }
}

void RunIntroFrames(FInputBackend& Window, FRenderer& Renderer, FIntroPlayback& Play)
{
    // The snapshot is taken before the loop, so input already held when the film starts does not
    // end it.
    FKeySnapshot Keys(Window);
    const int64_t Start = GameClockMs();
    for (;;)
    {
        if (Window.GetWindowStatus().bShouldClose)
        {
            return;
        }
        PumpEvents(Window);
        if (Keys.AnyNewKey())
        {
            return;
        }
        const uint64_t Due = DuePictures(uint32_t(GameClockMs() - Start), Play.Intro.MicrosecondsPerPicture);
        // More pictures being due than exist means the last picture's interval has passed.
        if (Due > Play.Intro.Pictures.size())
        {
            return;
        }
        bool bShowNew = false;
        if (!DecodeDuePictures(Play, Due, bShowNew))
        {
            return;
        }
        if (bShowNew)
        {
            ShowNewestPicture(Play, Renderer);
        }
        // A frame is drawn even without a new picture, showing the last upload again.
        if (Renderer.BeginFrame(640))
        {
            Renderer.DrawSprite(Play.Sheet, 0, float(Play.Place.X), float(Play.Place.Y), false, false,
                                EDrawMode::Normal, Play.Place.ScaleX, Play.Place.ScaleY);
            Renderer.EndFrame();
        }
    }
}
} // namespace

void PlayIntro(FInputBackend& Window, FRenderer& Renderer, const std::filesystem::path& Folder)
{
    const std::unique_ptr<FIntroFile> Intro = OpenIntro(Folder);
    if (!Intro)
    {
        std::fputs("Cannot play the intro.\n", stderr);
        return;
    }
    const FIntroSound Sound = StartIntroSound(*Intro);
    FIntroPlayback Play{
        *Intro, FIntroDecoder(Intro->Width, Intro->Height), {}, {}, PlaceIntro(Intro->Width, Intro->Height)};
    // The sheet and the pixel buffer need the renderer and the size, so they are filled after
    // construction.
    Play.Sheet = Renderer.CreateBlankSheet(Intro->Width, Intro->Height);
    Play.Pixels.assign(size_t{Intro->Width} * Intro->Height, 0);
    RunIntroFrames(Window, Renderer, Play);
    EndIntroSound(Sound);
    Renderer.ReleaseTextures();
}
