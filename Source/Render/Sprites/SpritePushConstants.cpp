/*
 * Fills the sprite shaders' push-constant block from a placed quad and its look, converting
 * colours to floats and rotation degrees to cosine and sine.
 */
#include "Render/Sprites/SpritePushConstants.h"

#include "Render/Letterbox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
void UnpackColour(uint32_t Colour, float W, float (&Out)[4])
{
    // Colours are read as 0xRRGGBB with red in bits 16-23, unlike PackRgba's red-low order; the
    // fourth slot carries alpha for diffuse and 1 for specular.
    Out[0] = float((Colour >> 16) & 0xFF) / 255.0f;
    Out[1] = float((Colour >> 8) & 0xFF) / 255.0f;
    Out[2] = float(Colour & 0xFF) / 255.0f;
    Out[3] = W;
}
} // namespace

FSpritePushConstants MakeSpritePushConstants(const FSpriteQuad& Quad, const FSpriteLook& Look, float LogicalWidth)
{
    FSpritePushConstants Push{};
    Push.Rect[0] = Quad.Left;
    Push.Rect[1] = Quad.Top;
    Push.Rect[2] = Quad.Width;
    Push.Rect[3] = Quad.Height;
    std::copy(std::begin(Quad.Uv), std::end(Quad.Uv), Push.UvRect);
    Push.ScreenSize[0] = LogicalWidth;
    Push.ScreenSize[1] = LogicalHeight;
    if (Look.OutlineWidth || Look.OutlineHeight)
    {
        // OutlineTexel stays zero unless a silhouette size is set; a zero side among the two is
        // treated as 1, avoiding a division by zero.
        Push.OutlineTexel[0] = 1.0f / float(std::max<uint32_t>(1, Look.OutlineWidth));
        Push.OutlineTexel[1] = 1.0f / float(std::max<uint32_t>(1, Look.OutlineHeight));
    }
    UnpackColour(Look.Diffuse, Look.Alpha, Push.Diffuse);
    UnpackColour(Look.Specular, 1.0f, Push.Specular);
    if (Look.Rotation != 0)
    {
        // The block holds cos, sin and the centre; without rotation it is (1, 0, 0, 0).
        const float Radians = Look.Rotation * std::numbers::pi_v<float> / 180.0f;
        Push.Rotation[0] = std::cos(Radians);
        Push.Rotation[1] = std::sin(Radians);
        Push.Rotation[2] = Quad.CentreX;
        Push.Rotation[3] = Quad.CentreY;
    }
    else
    {
        Push.Rotation[0] = 1;
    }
    Push.Soft[0] = Look.bSoft ? 1.0f : 0.0f;
    return Push;
}
