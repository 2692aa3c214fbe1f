/*
 * Stands in for the GPU renderer. Textures are slots in a vector holding size, pixels and a live
 * flag, and frames are lists of recorded draws. BeginFrame opens a frame, Record appends draws
 * stamped with the current offset and stencil, and EndFrame files the frame into a bounded history
 * and answers any pending capture. Released slots are reused before the vector grows, and draw
 * lists of dropped frames are kept for later frames to reuse.
 */
#include "Render/Recording/RenderRecorder.h"

#include "Render/Sprites/SpriteAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{
// Enough for any screen test to look back over a few seconds of frames,
// without a long run growing without bound.
constexpr size_t KeptFrames = 512;
} // namespace

uint32_t FRenderRecorder::LiveTextureCount() const
{
    return static_cast<uint32_t>(
        std::count_if(Textures.begin(), Textures.end(), [](const FRecordedTexture& Texture) { return Texture.bLive; }));
}

uint32_t FRenderRecorder::CreateTexture(uint32_t Width, uint32_t Height, std::span<const uint32_t> Pixels)
{
    // The limit counts live slots, not the vector's size, so released slots never count against
    // it. Reaching the limit ends the process with exit code 1.
    if (LiveTextureCount() >= TextureLimit)
    {
        std::fprintf(stderr, "Texture limit (%u) reached\n", TextureLimit);
        std::fflush(stderr);
        std::exit(1);
    }
    // The first released slot is handed out again, so a freed handle comes back from the next
    // create.
    auto Free = std::find_if(Textures.begin(), Textures.end(), [](const auto& Texture) { return !Texture.bLive; });
    if (Free == Textures.end())
    {
        Free = Textures.emplace(Textures.end());
    }
    Free->bLive = true;
    // A zero side is stored as 1, while the pixels are still copied exactly as given.
    Free->Width = std::max<uint32_t>(Width, 1);
    Free->Height = std::max<uint32_t>(Height, 1);
    Free->Pixels.assign(Pixels.begin(), Pixels.end());
    return static_cast<uint32_t>(Free - Textures.begin());
}

FSpriteSheet FRenderRecorder::SheetFromAtlas(FAtlas&& Atlas)
{
    return MakeSheet(std::move(Atlas),
                     [this](const FAtlasPage& Page) { return CreateTexture(Page.Width, Page.Height, Page.Pixels); });
}

void FRenderRecorder::UpdatePixels(uint32_t Texture, std::span<const uint32_t> Pixels)
{
    if (Texture >= Textures.size() || !Textures[Texture].bLive)
    {
        return;
    }
    FRecordedTexture& Target = Textures[Texture];
    // A pixel count that does not match the stored width times height is ignored, leaving the old
    // picture.
    if (size_t(Target.Width) * Target.Height == Pixels.size())
    {
        Target.Pixels.assign(Pixels.begin(), Pixels.end());
    }
}

void FRenderRecorder::ReleaseTexture(uint32_t Texture)
{
    if (Texture >= Textures.size() || !Textures[Texture].bLive)
    {
        return;
    }
    // The cached white sheet is dropped along with its texture, so GetWhiteSheet builds a new one
    // rather than returning a dead handle.
    if (WhiteSheet && WhiteSheet->Texture == Texture)
    {
        WhiteSheet.reset();
    }
    // The slot returns to its default, not live, ready for the next CreateTexture.
    Textures[Texture] = {};
}

void FRenderRecorder::ReleaseTextures()
{
    Textures.clear();
    WhiteSheet.reset();
}

const FRecordedTexture* FRenderRecorder::FindTexture(uint32_t Texture) const
{
    if (Texture >= Textures.size() || !Textures[Texture].bLive)
    {
        return nullptr;
    }
    return &Textures[Texture];
}

bool FRenderRecorder::BeginFrame(float LogicalWidth)
{
    // A zero or negative override refuses the frame before anything changes, so the state of the
    // current frame is left as it was.
    if (FramebufferSizeOverride && (FramebufferSizeOverride->first <= 0 || FramebufferSizeOverride->second <= 0))
    {
        return false;
    }
    Current = {};
    Current.LogicalWidth = LogicalWidth;
    // The reused list was cleared when its frame was dropped, but it keeps its capacity.
    if (!SpareDraws.empty())
    {
        Current.Draws = std::move(SpareDraws.back());
        SpareDraws.pop_back();
    }
    bFrameOpen = true;
    return true;
}

bool FRenderRecorder::EndFrame()
{
    if (!bFrameOpen)
    {
        return false;
    }
    bFrameOpen = false;
    // The stencil mode resets at every frame end. The draw offset and colour offset carry over,
    // and the colour offset in effect is stamped on the ended frame.
    Stencil = EStencilMode::Off;
    Current.ColorOffset = ColorOffset;
    // Once KeptFrames (512) is reached, the oldest 256 frames are dropped in one pass. The history
    // therefore stays between 256 and 512 frames, and trimming happens once every 256 frames.
    if (EndedFrames.size() == KeptFrames)
    {
        for (auto Dropped = EndedFrames.begin(); Dropped != EndedFrames.begin() + KeptFrames / 2; ++Dropped)
        {
            Dropped->Draws.clear();
            SpareDraws.push_back(std::move(Dropped->Draws));
        }
        EndedFrames.erase(EndedFrames.begin(), EndedFrames.begin() + KeptFrames / 2);
    }
    EndedFrames.push_back(std::move(Current));
    Current = {};
    if (bCaptureRequested)
    {
        bCaptureRequested = false;
        // The answer is Width * Height zeros; for example, 640 x 480 gives 307200 entries. It
        // stays until TakeCapture takes it.
        Capture = std::vector<uint16_t>(size_t(CaptureWidth) * CaptureHeight, 0);
    }
    return true;
}

void FRenderRecorder::Record(const FRecordedDraw& Draw)
{
    // Draws made while no frame is open are dropped.
    if (!bFrameOpen)
    {
        return;
    }
    FRecordedDraw& Kept = Current.Draws.emplace_back(Draw);
    Kept.OffsetX = OffsetX;
    Kept.OffsetY = OffsetY;
    Kept.Stencil = Stencil;
}

std::span<const FRecordedFrame> FRenderRecorder::Frames() const
{
    return EndedFrames;
}

void FRenderRecorder::RequestCapture(uint32_t Width, uint32_t Height)
{
    CaptureWidth = Width;
    CaptureHeight = Height;
    // A request with a zero side is not kept, and it also cancels an earlier request that has not
    // yet been answered.
    bCaptureRequested = Width > 0 && Height > 0;
}

std::optional<std::vector<uint16_t>> FRenderRecorder::TakeCapture()
{
    // The capture is handed over once; a second call gets nothing until another requested frame
    // ends.
    return std::exchange(Capture, std::nullopt);
}
