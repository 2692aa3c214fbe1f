/*
 * Records sprite draws and stencil state into the current frame's command buffer. DrawSprite turns
 * a sheet frame and a placement into push constants through PlaceSprite and
 * MakeSpritePushConstants, binds the pipeline for the draw mode and the texture's descriptor set,
 * and draws one four-vertex quad. SetStencilMode stores the mode; while a frame is open,
 * ApplyStencilState records the matching dynamic stencil state.
 */
#include "Render/Vulkan/RendererImpl.h"

#include "Render/Sprites/SpritePushConstants.h"

void FRendererImpl::SetDrawOffset(float X, float Y)
{
    DrawOffsetX = X;
    DrawOffsetY = Y;
}

void FRendererImpl::DrawSprite(const FSpriteSheet& Sheet, uint64_t Frame, float X, float Y, bool bFlipX, bool bFlipY,
                               EDrawMode Mode, float ScaleX, float ScaleY, uint32_t ShownWidth, uint32_t Diffuse,
                               uint32_t Specular, float Alpha, float Rotation, float CentreX, float CentreY)
{
    // A frame number out of range, a texture index past the table, a released texture or a call
    // outside an open frame drops the draw silently instead of recording it.
    if (!bFrameOpen || Frame >= Sheet.Frames.size())
    {
        return;
    }
    const uint32_t TextureIndex = Sheet.TextureOf(Sheet.Frames[Frame]);
    if (TextureIndex >= Textures.size())
    {
        return;
    }
    const FTexture& Texture = Textures[TextureIndex];
    if (!Texture.Image)
    {
        return;
    }
    const FSpritePlacement Placement{X, Y, bFlipX, bFlipY, ScaleX, ScaleY, ShownWidth, Rotation, CentreX, CentreY};
    const std::optional<FSpriteQuad> Quad =
        PlaceSprite(Sheet.Frames[Frame], Placement, DrawOffsetX, DrawOffsetY, LogicalWidth);
    // When PlaceSprite yields no quad, nothing is drawn.
    if (!Quad)
    {
        return;
    }
    const bool bSilhouette = StencilMode == EStencilMode::Silhouette;
    FSpriteLook Look;
    Look.Diffuse = Diffuse;
    Look.Specular = Specular;
    Look.Alpha = Alpha;
    Look.Rotation = Rotation;
    Look.bSoft = Mode == EDrawMode::Soft;
    // In silhouette mode the shaders get the texture's size, and the alpha-blend pipeline is used
    // whatever Mode says.
    if (bSilhouette)
    {
        Look.OutlineWidth = Texture.Width;
        Look.OutlineHeight = Texture.Height;
    }
    const FSpritePushConstants Push = MakeSpritePushConstants(*Quad, Look, LogicalWidth);

    const VkCommandBuffer Commands = CurrentCommandBuffer();
    // A mode past the end of the pipeline table falls back to pipeline 0.
    const uint8_t PipelineIndex = bSilhouette                     ? uint8_t(EDrawMode::AlphaBlend)
                                  : uint8_t(Mode) < DrawModeCount ? uint8_t(Mode)
                                                                  : uint8_t(0);
    const VkPipeline Pipeline = SpritePipelines[PipelineIndex];
    // Consecutive sprites of one mode and one sheet skip the binds: the
    // picture is the same and a real GPU pays for each bind.
    if (Pipeline != BoundPipeline)
    {
        vkCmdBindPipeline(Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, Pipeline);
        // These cached binds hold only while nothing else binds in between, so any code that
        // records other binds must reset BoundPipeline and BoundDescriptorSet.
        BoundPipeline = Pipeline;
    }
    if (Texture.DescriptorSet != BoundDescriptorSet)
    {
        vkCmdBindDescriptorSets(Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, SpriteLayout, 0, 1, &Texture.DescriptorSet,
                                0, nullptr);
        BoundDescriptorSet = Texture.DescriptorSet;
    }
    vkCmdPushConstants(Commands, SpriteLayout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                       sizeof(Push), &Push);
    // Four vertices in a strip make the quad's two triangles, with no vertex buffer bound.
    vkCmdDraw(Commands, 4, 1, 0, 0);
}

void FRendererImpl::SetStencilMode(EStencilMode Mode)
{
    // Without a stencil attachment the mode stays Off. When no frame is open, the mode is only
    // stored until ApplyStencilState records it.
    if (!HasStencil() || Mode == StencilMode)
    {
        return;
    }
    StencilMode = Mode;
    if (bFrameOpen)
    {
        ApplyStencilState();
    }
}

void FRendererImpl::ApplyStencilState()
{
    const VkCommandBuffer Commands = CurrentCommandBuffer();
    // Mark always passes and writes reference 1 where it draws. Silhouette draws only where the
    // stencil is 1 and Unmarked only where it is 0, and neither of them changes the stencil. Any
    // other mode except Off passes always and writes 0.
    const bool bTest = StencilMode == EStencilMode::Silhouette || StencilMode == EStencilMode::Unmarked;
    const VkStencilFaceFlags Faces = VK_STENCIL_FACE_FRONT_AND_BACK;
    vkCmdSetStencilTestEnable(Commands, StencilMode != EStencilMode::Off);
    vkCmdSetStencilOp(Commands, Faces, VK_STENCIL_OP_KEEP, bTest ? VK_STENCIL_OP_KEEP : VK_STENCIL_OP_REPLACE,
                      VK_STENCIL_OP_KEEP, bTest ? VK_COMPARE_OP_EQUAL : VK_COMPARE_OP_ALWAYS);
    vkCmdSetStencilReference(Commands, Faces,
                             StencilMode == EStencilMode::Mark || StencilMode == EStencilMode::Silhouette ? 1 : 0);
}
