#version 460

// A sprite is a four-vertex strip made from the vertex index alone; every
// parameter arrives in push constants.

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

layout(location = 0) out vec2 Uv;

void vertexMain()
{
    int Vertex = gl_VertexIndex - gl_BaseVertex;
    vec2 Corner = vec2(float(Vertex & 1), float(Vertex >> 1));
    vec2 Position = Push.Rect.xy + Corner * Push.Rect.zw;
    vec2 Centre = Push.Rotation.zw;
    vec2 Unturned = Position - Centre;
    vec2 Pixel = Centre + vec2(Unturned.x * Push.Rotation.x - Unturned.y * Push.Rotation.y,
                               Unturned.x * Push.Rotation.y + Unturned.y * Push.Rotation.x);
    gl_Position = vec4(Pixel / Push.ScreenSize * 2.0 - 1.0, 0.0, 1.0);
    Uv = mix(Push.UvRect.xy, Push.UvRect.zw, Corner);
}

void main()
{
    vertexMain();
}
