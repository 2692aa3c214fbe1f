#version 460

// Down passes shrink (optionally keeping only the bright parts), up passes
// grow back with a tent filter.

layout(push_constant, std430) uniform PushConstants
{
    vec2 HalfTexel;
    float Up;
    float Extract;
    vec4 Tint;
} Push;

layout(set = 0, binding = 0) uniform sampler2D Source;

layout(location = 0) in vec2 Uv;
layout(location = 0) out vec4 OutColor;

vec3 DownSample(vec2 At)
{
    vec4 S = texture(Source, At);
    if (Push.Extract >= 0.5)
        return S.rgb * S.a * smoothstep(0.5, 0.95, max(S.r, max(S.g, S.b)));
    return S.rgb;
}

vec3 UpSample(vec2 At)
{
    return texture(Source, At).rgb;
}

void fragmentMain()
{
    vec2 O = Push.HalfTexel;
    vec3 Color;
    if (Push.Up < 0.5)
    {
        Color = (4.0 * DownSample(Uv) + DownSample(Uv - O) + DownSample(Uv + O) +
                 DownSample(Uv + vec2(O.x, -O.y)) + DownSample(Uv - vec2(O.x, -O.y))) / 8.0;
    }
    else
    {
        Color = (UpSample(Uv + vec2(-2.0 * O.x, 0.0)) + 2.0 * UpSample(Uv + vec2(-O.x, O.y)) +
                 UpSample(Uv + vec2(0.0, 2.0 * O.y)) + 2.0 * UpSample(Uv + vec2(O.x, O.y)) +
                 UpSample(Uv + vec2(2.0 * O.x, 0.0)) + 2.0 * UpSample(Uv + vec2(O.x, -O.y)) +
                 UpSample(Uv + vec2(0.0, -2.0 * O.y)) + 2.0 * UpSample(Uv + vec2(-O.x, -O.y))) / 12.0;
    }
    OutColor = vec4(Color * Push.Tint.rgb, 1.0);
}

void main()
{
    fragmentMain();
}
