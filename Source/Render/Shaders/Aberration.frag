#version 460

// Red and blue split away from each other towards the screen edges; the
// split grows with the cube of the distance from the centre.

layout(push_constant, std430) uniform PushConstants
{
    vec2 MaxOffset;
    vec2 Unused0;
    vec4 Unused1;
} Push;

layout(set = 0, binding = 0) uniform sampler2D Source;

layout(location = 0) in vec2 Uv;
layout(location = 0) out vec4 OutColor;

void fragmentMain()
{
    vec2 FromMiddle = Uv * 2.0 - 1.0;
    vec2 Offset = FromMiddle * dot(FromMiddle, FromMiddle) * 0.5 * Push.MaxOffset;
    float Red = texture(Source, Uv - Offset).r;
    float Green = texture(Source, Uv).g;
    float Blue = texture(Source, Uv + Offset).b;
    OutColor = vec4(Red, Green, Blue, 1.0);
}

void main()
{
    fragmentMain();
}
