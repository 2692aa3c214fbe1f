/*
 * Turns a queued draw command into one DrawSprite call. The frame's offset is scaled, the blend
 * mode comes from the alpha or the frame's flags, and the GAF bitmap number, where 0 shows
 * nothing, becomes a 0-based sheet frame index.
 */
#include "Render/DrawCommand.h"

#include "Render/Renderer.h"

#include <cmath>

EDrawMode DrawModeFromFlags(const FGafFrame& Frame)
{
    // Masking with 0xFE drops bit 0, so flags 6 and 7 both give additive, and 8 and 9 both give
    // inverse source.
    switch (Frame.DrawFlags & 0xFE)
    {
    case 6:
        return EDrawMode::Additive;
    case 8:
        return EDrawMode::InverseSource;
    default:
        return EDrawMode::Normal;
    }
}

uint32_t MultiplyColor(uint32_t A, uint32_t B)
{
    uint32_t Result = 0;
    for (uint32_t Shift : {16u, 8u, 0u})
    {
        const uint32_t ChannelA = (A >> Shift) & 0xFF, ChannelB = (B >> Shift) & 0xFF;
        // Only the channels at shifts 16, 8 and 0 are kept, so the top byte of the result is
        // always 0. For example, a = 200 and b = 128 gives (128 * 200) >> 8 = 100, so the channel
        // becomes 100.
        Result |= (ChannelA - (((256 - ChannelB) * ChannelA) >> 8)) << Shift;
    }
    return Result;
}

namespace
{
float ScaledOffset(int32_t Offset, float Scale)
{
    // At scale 1 the offset passes unchanged; otherwise it is truncated toward zero. For example,
    // -5 at scale 0.5 gives -2.5, which becomes -2.
    return Scale != 1 ? std::trunc(float(Offset) * Scale) : float(Offset);
}
} // namespace

void SubmitDrawCommand(FRenderer& Renderer, const FSpriteSheet& Sheet, const FDrawCommand& Command)
{
    const FGafFrame& Frame = Command.Frame;
    if (Frame.Bitmap == 0)
    {
        return;
    }
    const float Dx = ScaledOffset(Frame.OffsetX, Command.ScaleX);
    const float Dy = ScaledOffset(Frame.OffsetY, Command.ScaleY);
    // Any alpha below 1 overrides the mode the frame's own flags would choose.
    const EDrawMode Mode = Command.Alpha < 1 ? EDrawMode::AlphaBlend : DrawModeFromFlags(Frame);
    // Bitmap - 1 maps the 1-based bitmap number onto the sheet's 0-based frames. Rotation and
    // centre are always passed as 0.
    Renderer.DrawSprite(Sheet, Frame.Bitmap - 1, Command.X + Dx, Command.Y + Dy, Frame.bMirrorX, Frame.bMirrorY, Mode,
                        Command.ScaleX, Command.ScaleY, Command.ShownWidth, Command.Diffuse, Command.Specular,
                        Command.Alpha, 0, 0, 0);
}
