/*
 * Forwards each call to one of two back ends: the Vulkan implementation, which the constructor
 * always makes, or a recorder made by StartRecording. Most calls check Recorder first and then
 * either record or forward to Impl. Sprite sheets are packed here using the back end's maximum
 * texture side, and the back end then turns the atlas into textures. SetCaptureAfterColorOffset
 * and the swapchain getters always reach Impl, even while recording.
 */
#include "Render/Renderer.h"

#include "Render/Recording/RenderRecorder.h"
#include "Render/Sprites/SpriteAtlas.h"
#include "Render/Vulkan/RendererImpl.h"

#include <fmt/format.h>

#include <cstdio>

FRenderer::FRenderer() : Impl(std::make_unique<FRendererImpl>()) {}

FRenderer::~FRenderer() = default;

bool FRenderer::Init(GLFWwindow* InWindow, std::vector<std::string>* ValidationLog)
{
    return Impl->Init(InWindow, ValidationLog);
}

// Replaces any earlier recorder, dropping its frames and textures. Impl stays in place, but calls
// that check Recorder no longer reach it.
void FRenderer::StartRecording()
{
    Recorder = std::make_unique<FRenderRecorder>();
}

std::span<const FRecordedFrame> FRenderer::GetRecordedFrames() const
{
    return Recorder ? Recorder->Frames() : std::span<const FRecordedFrame>{};
}

const FRecordedTexture* FRenderer::GetRecordedTexture(uint32_t Texture) const
{
    return Recorder ? Recorder->FindTexture(Texture) : nullptr;
}

bool FRenderer::BeginFrame(float InLogicalWidth)
{
    return Recorder ? Recorder->BeginFrame(InLogicalWidth) : Impl->BeginFrame(InLogicalWidth);
}

EFrameResult FRenderer::EndFrame()
{
    if (Recorder)
    {
        // A recorder with no open frame reports NotStarted.
        return Recorder->EndFrame() ? EFrameResult::Presented : EFrameResult::NotStarted;
    }
    // VK_NOT_READY is reported as NotStarted, and any result other than the three listed is
    // reported as OutOfDate.
    switch (Impl->EndFrame())
    {
    case VK_SUCCESS:
        return EFrameResult::Presented;
    case VK_SUBOPTIMAL_KHR:
        return EFrameResult::Suboptimal;
    case VK_NOT_READY:
        return EFrameResult::NotStarted;
    default:
        return EFrameResult::OutOfDate;
    }
}

bool FRenderer::HasStencil() const
{
    // Recording always reports stencil as present, so callers that check HasStencil record their
    // stencil draws as well.
    return Recorder ? true : Impl->HasStencil();
}

void FRenderer::Shutdown()
{
    if (Recorder)
    {
        Recorder->ReleaseTextures();
    }
    else
    {
        Impl->Shutdown();
    }
}

uint32_t FRenderer::CreateTexture(uint32_t Width, uint32_t Height, std::span<const uint32_t> Pixels)
{
    return Recorder ? Recorder->CreateTexture(Width, Height, Pixels) : Impl->CreateTexture(Width, Height, Pixels);
}

FSpriteSheet FRenderer::CreateSpriteSheet(std::span<const FBitmap> Bitmaps, std::string_view Source)
{
    // No pictures gives an empty sheet with no texture, before packing is tried.
    if (Bitmaps.empty())
    {
        return {};
    }
    // Recording packs with its fixed 16384 side, so its sheet layout is set by that limit rather
    // than by a device.
    std::expected<FAtlas, std::string> Atlas = PackSpriteAtlas(Bitmaps, GetMaxTextureSide());
    if (!Atlas)
    {
        // Drawn as a sheet without pictures: the game goes on without them.
        const std::string Where = Source.empty() ? "Sprite" : fmt::format("{}: sprite", Source);
        // On failure the caller gets an empty sheet rather than an error, after a message naming
        // the source and the picture count.
        std::fprintf(stderr, "%s sheet of %zu pictures left out: %s\n", Where.c_str(), Bitmaps.size(),
                     Atlas.error().c_str());
        std::fflush(stderr);
        return {};
    }
    return Recorder ? Recorder->SheetFromAtlas(std::move(*Atlas)) : Impl->SheetFromAtlas(std::move(*Atlas));
}

FSpriteSheet FRenderer::CreateBlankSheet(uint32_t Width, uint32_t Height)
{
    if (!Recorder)
    {
        return Impl->CreateBlankSheet(Width, Height);
    }
    FSpriteSheet Sheet;
    // In recording mode the blank sheet is one zero-filled texture with a single frame covering
    // the whole texture, with pivot 0, 0.
    Sheet.Texture = Recorder->CreateTexture(Width, Height, std::vector<uint32_t>(size_t(Width) * Height, 0));
    Sheet.Frames.push_back({0, 0, 1, 1, Width, Height, 0, 0});
    return Sheet;
}

void FRenderer::UpdateSheetPixels(const FSpriteSheet& Sheet, std::span<const uint32_t> Pixels)
{
    if (Recorder)
    {
        Recorder->UpdatePixels(Sheet.Texture, Pixels);
    }
    else
    {
        Impl->UpdateSheetPixels(Sheet, Pixels);
    }
}

FSpriteSheet FRenderer::CreateRadialSheet(const std::function<float(float)>& Value)
{
    if (!Recorder)
    {
        return Impl->CreateRadialSheet(Value);
    }
    FSpriteSheet Sheet;
    // The radial picture is always 256 x 256, filled by MakeRadialPixels from Value.
    Sheet.Texture = Recorder->CreateTexture(256, 256, MakeRadialPixels(Value));
    Sheet.Frames.push_back({0, 0, 1, 1, 256, 256, 0, 0});
    return Sheet;
}

FSpriteSheet FRenderer::CreateFrameSheet(uint32_t FrameWidth, uint32_t FrameHeight,
                                         std::span<const std::vector<uint32_t>> Frames)
{
    if (!Recorder)
    {
        return Impl->CreateFrameSheet(FrameWidth, FrameHeight, Frames);
    }
    return Recorder->SheetFromAtlas(PackFrameAtlas(FrameWidth, FrameHeight, Frames));
}

const FSpriteSheet& FRenderer::GetWhiteSheet()
{
    if (!Recorder)
    {
        return Impl->GetWhiteSheet();
    }
    // The white sheet is built once per recorder from a 1 x 1 bitmap. The returned reference stays
    // valid until ReleaseTexture of its texture, or ReleaseTextures, resets it.
    if (!Recorder->WhiteSheet)
    {
        FBitmap White;
        White.Width = 1;
        White.Height = 1;
        White.KeyColour = 0;
        White.Pixels = {0x7FFF};
        Recorder->WhiteSheet = CreateSpriteSheet(std::span(&White, 1));
    }
    return *Recorder->WhiteSheet;
}

void FRenderer::ReleaseTextures()
{
    if (Recorder)
    {
        Recorder->ReleaseTextures();
    }
    else
    {
        Impl->ReleaseTextures();
    }
}

void FRenderer::ReleaseTexture(uint32_t Texture)
{
    if (Recorder)
    {
        Recorder->ReleaseTexture(Texture);
    }
    else
    {
        Impl->ReleaseTexture(Texture);
    }
}

void FRenderer::ReleaseSheet(FSpriteSheet& Sheet)
{
    // Page 0 and every extra page are released, then the sheet is emptied. In recording mode,
    // releasing the emptied sheet again finds only NoTexture, which is beyond every slot and is
    // ignored.
    ReleaseTexture(Sheet.Texture);
    for (uint32_t Page : Sheet.MorePages)
    {
        ReleaseTexture(Page);
    }
    Sheet = {};
}

uint32_t FRenderer::LiveTextureCount() const
{
    return Recorder ? Recorder->LiveTextureCount() : Impl->LiveTextureCount();
}

void FRenderer::DrawSprite(const FSpriteSheet& Sheet, uint64_t Frame, float X, float Y, bool bFlipX, bool bFlipY,
                           EDrawMode Mode, float ScaleX, float ScaleY, uint32_t ShownWidth, uint32_t Diffuse,
                           uint32_t Specular, float Alpha, float Rotation, float CentreX, float CentreY)
{
    if (!Recorder)
    {
        Impl->DrawSprite(Sheet, Frame, X, Y, bFlipX, bFlipY, Mode, ScaleX, ScaleY, ShownWidth, Diffuse, Specular, Alpha,
                         Rotation, CentreX, CentreY);
        return;
    }
    // In recording mode, a frame index past the sheet's frames records nothing.
    if (Frame >= Sheet.Frames.size())
    {
        return;
    }
    FRecordedDraw Draw;
    // TextureOf gives page 0's texture, a MorePages entry, or NoTexture for a page beyond the
    // list.
    Draw.Texture = Sheet.TextureOf(Sheet.Frames[Frame]);
    Draw.Frame = Frame;
    Draw.X = X;
    Draw.Y = Y;
    Draw.bFlipX = bFlipX;
    Draw.bFlipY = bFlipY;
    Draw.Mode = Mode;
    Draw.ScaleX = ScaleX;
    Draw.ScaleY = ScaleY;
    Draw.ShownWidth = ShownWidth;
    Draw.Diffuse = Diffuse;
    Draw.Specular = Specular;
    Draw.Alpha = Alpha;
    Draw.Rotation = Rotation;
    Draw.CentreX = CentreX;
    Draw.CentreY = CentreY;
    // The recorder adds the current draw offset and stencil mode, and drops the draw if no frame
    // is open.
    Recorder->Record(Draw);
}

void FRenderer::SetStencilMode(EStencilMode Mode)
{
    if (Recorder)
    {
        Recorder->Stencil = Mode;
    }
    else
    {
        Impl->SetStencilMode(Mode);
    }
}

void FRenderer::SetDrawOffset(float X, float Y)
{
    if (Recorder)
    {
        Recorder->OffsetX = X;
        Recorder->OffsetY = Y;
    }
    else
    {
        Impl->SetDrawOffset(X, Y);
    }
}

void FRenderer::ApplyBloom()
{
    if (Recorder)
    {
        // Effects are recorded as bare entries of their kind; only chromatic aberration carries a
        // value, its strength.
        Recorder->Record({.Kind = ERecordedKind::Bloom});
    }
    else
    {
        Impl->ApplyBloom();
    }
}

void FRenderer::DrawDimmedBackground()
{
    if (Recorder)
    {
        Recorder->Record({.Kind = ERecordedKind::DimmedBackground});
    }
    else
    {
        Impl->DrawDimmedBackground();
    }
}

void FRenderer::ApplyChromaticAberration(float Strength)
{
    if (Recorder)
    {
        Recorder->Record({.Kind = ERecordedKind::ChromaticAberration, .Strength = Strength});
    }
    else
    {
        Impl->ApplyChromaticAberration(Strength);
    }
}

void FRenderer::SetColorOffset(const FColorOffset& Offset)
{
    if (Recorder)
    {
        // Each channel is clamped to -255..255; for example, 300, -400, 10 becomes 255, -255, 10.
        Recorder->ColorOffset = ClampColorOffset(Offset);
    }
    else
    {
        Impl->SetColorOffset(Offset);
    }
}

void FRenderer::SetBaseColorOffset(const FColorOffset& Offset)
{
    if (Recorder)
    {
        // Both the base and the current offset take the clamped value, so a later
        // RestoreColorOffset returns to it.
        Recorder->BaseColorOffset = Recorder->ColorOffset = ClampColorOffset(Offset);
    }
    else
    {
        Impl->SetBaseColorOffset(Offset);
    }
}

void FRenderer::RestoreColorOffset()
{
    if (Recorder)
    {
        Recorder->ColorOffset = Recorder->BaseColorOffset;
    }
    else
    {
        Impl->RestoreColorOffset();
    }
}

FColorOffset FRenderer::GetColorOffset() const
{
    return Recorder ? Recorder->ColorOffset : Impl->GetColorOffset();
}

FColorOffset FRenderer::GetBaseColorOffset() const
{
    return Recorder ? Recorder->BaseColorOffset : Impl->GetBaseColorOffset();
}

void FRenderer::RequestScreenCapture(uint32_t Width, uint32_t Height)
{
    if (Recorder)
    {
        Recorder->RequestCapture(Width, Height);
    }
    else
    {
        Impl->RequestScreenCapture(Width, Height);
    }
}

std::optional<std::vector<uint16_t>> FRenderer::TakeScreenCapture()
{
    return Recorder ? Recorder->TakeCapture() : Impl->TakeScreenCapture();
}

void FRenderer::SetFramebufferSizeOverride(std::optional<std::pair<int, int>> Size)
{
    if (Recorder)
    {
        // In recording mode the override only gates BeginFrame.
        Recorder->FramebufferSizeOverride = Size;
        return;
    }
    Impl->SetFramebufferSizeOverride(Size);
}

void FRenderer::SetCaptureAfterColorOffset(bool bAfter)
{
    // This goes to Impl even while recording, as do the three swapchain getters below.
    Impl->SetCaptureAfterColorOffset(bAfter);
}

uint32_t FRenderer::GetSwapchainCreations() const
{
    return Impl->GetSwapchainCreations();
}

uint32_t FRenderer::GetSwapchainWidth() const
{
    return Impl->GetSwapchainWidth();
}

uint32_t FRenderer::GetSwapchainHeight() const
{
    return Impl->GetSwapchainHeight();
}

uint32_t FRenderer::GetMaxTextureSide() const
{
    // Recording reports a fixed side instead of querying a device.
    return Recorder ? FRenderRecorder::MaxTextureSide : Impl->MaxTextureSide;
}

bool FRenderer::AreEffectsSupported() const
{
    return Recorder ? true : Impl->AreEffectsSupported();
}

std::string FRenderer::GetDeviceName() const
{
    if (Recorder)
    {
        return "Recording";
    }
    // Before Init there is no physical device, so the name is empty.
    if (Impl->PhysicalDevice == VK_NULL_HANDLE)
    {
        return {};
    }
    VkPhysicalDeviceProperties Properties{};
    vkGetPhysicalDeviceProperties(Impl->PhysicalDevice, &Properties);
    return Properties.deviceName;
}
