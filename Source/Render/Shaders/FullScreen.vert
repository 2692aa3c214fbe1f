#version 460

// One triangle that covers the whole viewport.

layout(location = 0) out vec2 Uv;

void vertexMain()
{
    int Vertex = gl_VertexIndex - gl_BaseVertex;
    Uv = vec2(float((Vertex << 1) & 2), float(Vertex & 2));
    gl_Position = vec4(Uv * 2.0 - 1.0, 0.0, 1.0);
}

void main()
{
    vertexMain();
}
