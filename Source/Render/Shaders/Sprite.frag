#version 460
#extension GL_EXT_demote_to_helper_invocation : require

layout(push_constant, std430) uniform PushConstants
{
    vec4 Rect;
    vec4 UvRect;
    vec2 ScreenSize;
    vec2 OutlineTexel;
    vec4 Diffuse;
    vec4 Specular;
    vec4 Rotation;
    vec4 Soft;
} Push;

layout(set = 0, binding = 0) uniform sampler2D SpriteTexture;

layout(location = 0) in vec2 Uv;
layout(location = 0) out vec4 OutColor;

// Crisp texels when magnified, with the boundary between two texels blended
// over one screen pixel.
vec2 SnapToTexels(vec2 Coordinate)
{
    vec2 Size = vec2(textureSize(SpriteTexture, 0));
    vec2 T = Coordinate * Size;
    vec2 Base = floor(T + 0.5);
    vec2 W = max(fwidth(T), vec2(0.00001));
    vec2 Snapped = Base + clamp((T - Base) / W, -0.5, 0.5);
    return Snapped / Size;
}

bool IsEdgeTexel()
{
    vec2 Cell = floor(Uv / Push.OutlineTexel) + 0.5;
    vec2 Lo = min(Push.UvRect.xy, Push.UvRect.zw);
    vec2 Hi = max(Push.UvRect.xy, Push.UvRect.zw);
    const vec2 Offsets[4] = vec2[4](vec2(1, 0), vec2(-1, 0), vec2(0, 1), vec2(0, -1));
    bool Edge = false;
    for (int Index = 0; Index < 4; ++Index)
    {
        vec2 Neighbour = Push.OutlineTexel * (Cell + Offsets[Index]);
        if (any(lessThan(Neighbour, Lo)) || any(greaterThan(Neighbour, Hi)) ||
            textureLod(SpriteTexture, Neighbour, 0.0).a < 0.5)
            Edge = true;
    }
    return Edge;
}

void fragmentMain()
{
    if (Push.Soft.x > 0.0)
    {
        vec4 C = texture(SpriteTexture, Uv);
        if (C.a <= 0.0)
            demote;
        OutColor = vec4(C.rgb / max(C.a, 0.00001) * Push.Diffuse.rgb, C.a * Push.Diffuse.a);
        return;
    }
    vec2 Snapped = SnapToTexels(Uv);
    vec4 C = texture(SpriteTexture, Snapped);
    if (C.a < 0.5)
        discard;
    if (Push.OutlineTexel.x > 0.0)
    {
        OutColor = vec4(Push.Diffuse.rgb, mix(0.12, 0.55, IsEdgeTexel() ? 1.0 : 0.0) * Push.Diffuse.a);
        return;
    }
    OutColor = vec4(C.rgb / C.a * Push.Diffuse.rgb + Push.Specular.rgb, Push.Diffuse.a);
}

void main()
{
    fragmentMain();
}
