/*
 * Builds the renderer's graphics pipelines from SPIR-V compiled into the program: one sprite
 * pipeline per draw mode, three bloom pipelines and one chromatic aberration pipeline.
 * CreatePipelines hands a small recipe for each to BuildPipeline, which fills in the fixed state
 * they all share and targets dynamic rendering with the swapchain's colour format and, where
 * asked, the chosen stencil format. Viewport and scissor are dynamic, so a resize needs no
 * rebuild. CreatePipelines records the format it used in PipelineFormat, so CreateSwapchain
 * rebuilds only when the format changes. SpriteLayout and EffectLayout must exist, and the stencil
 * format must be chosen, before the first call.
 */
#include "Render/Vulkan/RendererImpl.h"

#include "Render/Vulkan/VulkanCheck.h"

#include <span>

namespace
{
// The shader arrays are uint32_t, which gives SPIR-V the four-byte alignment and whole-word size
// that vkCreateShaderModule requires.
const uint32_t SpriteVertexCode[] =
#include "Shaders/Sprite.vert.inc"
    ;
const uint32_t SpriteFragmentCode[] =
#include "Shaders/Sprite.frag.inc"
    ;
const uint32_t FullScreenVertexCode[] =
#include "Shaders/FullScreen.vert.inc"
    ;
const uint32_t BloomFragmentCode[] =
#include "Shaders/Bloom.frag.inc"
    ;
const uint32_t AberrationFragmentCode[] =
#include "Shaders/Aberration.frag.inc"
    ;

struct FBlend
{
    VkBlendFactor SourceColour, DestinationColour, SourceAlpha, DestinationAlpha;
};

// Indexed by draw mode.
constexpr FBlend SpriteBlends[DrawModeCount] = {
    {VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ZERO},
    {VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE},
    {VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR, VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE},
    {VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_ZERO,
     VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
    {VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE},
    {VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE},
    {VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_ZERO,
     VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
};

constexpr VkColorComponentFlags AllComponents =
    VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
// Leaves alpha out of the write mask; the additive bloom pipeline uses it so that the
// destination's alpha stays as it was.
constexpr VkColorComponentFlags ColourComponents =
    VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT;

// codeSize is counted in bytes, so it comes from size_bytes rather than the element count.
VkShaderModule CreateShaderModule(VkDevice Device, std::span<const uint32_t> Code)
{
    VkShaderModuleCreateInfo Info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    Info.codeSize = Code.size_bytes();
    Info.pCode = Code.data();
    VkShaderModule Module = VK_NULL_HANDLE;
    CheckVulkan(vkCreateShaderModule(Device, &Info, nullptr, &Module), "vkCreateShaderModule");
    return Module;
}

// What differs between the eleven pipelines.
struct FPipelineRecipe
{
    VkShaderModule Vertex = VK_NULL_HANDLE;
    VkShaderModule Fragment = VK_NULL_HANDLE;
    VkPrimitiveTopology Topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    // Null turns blending off, so the fragment output replaces whatever is already in the
    // attachment.
    const FBlend* Blend = nullptr;
    VkColorComponentFlags WriteMask = AllComponents;
    // Only asks for a stencil attachment; BuildPipeline still leaves it out when no stencil format
    // was found.
    bool bWithStencil = true;
    VkPipelineLayout Layout = VK_NULL_HANDLE;
};

// Everything not in the recipe is shared: no vertex input, no culling, one sample, depth testing
// off and one colour attachment. The pipeline is built for dynamic rendering, so its colour and
// stencil formats must match those of the rendering it is bound in.
VkPipeline BuildPipeline(VkDevice Device, const FPipelineRecipe& Recipe, VkFormat ColourFormat, VkFormat StencilFormat)
{
    const bool bStencil = Recipe.bWithStencil && StencilFormat != VK_FORMAT_UNDEFINED;
    VkPipelineShaderStageCreateInfo Stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                                 {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
    Stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    Stages[0].module = Recipe.Vertex;
    Stages[0].pName = "main";
    Stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    Stages[1].module = Recipe.Fragment;
    Stages[1].pName = "main";

    // No bindings or attributes are declared, so draws read no vertex buffers and pass only a
    // vertex count.
    VkPipelineVertexInputStateCreateInfo VertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    VkPipelineInputAssemblyStateCreateInfo Assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    Assembly.topology = Recipe.Topology;
    VkPipelineViewportStateCreateInfo ViewportState{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    ViewportState.viewportCount = 1;
    ViewportState.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo Raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    Raster.polygonMode = VK_POLYGON_MODE_FILL;
    // With culling off, the winding of a quad does not matter, so a quad mirrored in X or Y still
    // draws.
    Raster.cullMode = VK_CULL_MODE_NONE;
    Raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    Raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo Multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    Multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

    VkPipelineColorBlendAttachmentState Attachment{};
    Attachment.colorWriteMask = Recipe.WriteMask;
    if (Recipe.Blend)
    {
        Attachment.blendEnable = VK_TRUE;
        Attachment.srcColorBlendFactor = Recipe.Blend->SourceColour;
        Attachment.dstColorBlendFactor = Recipe.Blend->DestinationColour;
        Attachment.colorBlendOp = VK_BLEND_OP_ADD;
        Attachment.srcAlphaBlendFactor = Recipe.Blend->SourceAlpha;
        Attachment.dstAlphaBlendFactor = Recipe.Blend->DestinationAlpha;
        Attachment.alphaBlendOp = VK_BLEND_OP_ADD;
    }
    VkPipelineColorBlendStateCreateInfo Blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    Blend.attachmentCount = 1;
    Blend.pAttachments = &Attachment;

    // Only the 0xFF compare and write masks take effect here. For stencil pipelines the ops,
    // compare op and reference are dynamic and set by ApplyStencilState, and the test stays off
    // until vkCmdSetStencilTestEnable turns it on.
    const VkStencilOpState Face{
        VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_COMPARE_OP_NEVER, 0xFF, 0xFF, 0};
    VkPipelineDepthStencilStateCreateInfo DepthStencil{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    DepthStencil.front = Face;
    DepthStencil.back = Face;

    const VkDynamicState DynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                            VK_DYNAMIC_STATE_STENCIL_TEST_ENABLE, VK_DYNAMIC_STATE_STENCIL_OP,
                                            VK_DYNAMIC_STATE_STENCIL_REFERENCE};
    VkPipelineDynamicStateCreateInfo Dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    // The three stencil states are the last entries, so a count of 2 keeps only viewport and
    // scissor for pipelines without a stencil attachment.
    Dynamic.dynamicStateCount = bStencil ? 5 : 2;
    Dynamic.pDynamicStates = DynamicStates;

    VkPipelineRenderingCreateInfo Rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    Rendering.colorAttachmentCount = 1;
    Rendering.pColorAttachmentFormats = &ColourFormat;
    Rendering.stencilAttachmentFormat = bStencil ? StencilFormat : VK_FORMAT_UNDEFINED;

    VkGraphicsPipelineCreateInfo Info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    Info.pNext = &Rendering;
    Info.stageCount = 2;
    Info.pStages = Stages;
    Info.pVertexInputState = &VertexInput;
    Info.pInputAssemblyState = &Assembly;
    Info.pViewportState = &ViewportState;
    Info.pRasterizationState = &Raster;
    Info.pMultisampleState = &Multisample;
    // A null depth-stencil state is allowed only because such a pipeline has no depth or stencil
    // attachment format.
    Info.pDepthStencilState = bStencil ? &DepthStencil : nullptr;
    Info.pColorBlendState = &Blend;
    Info.pDynamicState = &Dynamic;
    Info.layout = Recipe.Layout;
    VkPipeline Pipeline = VK_NULL_HANDLE;
    CheckVulkan(vkCreateGraphicsPipelines(Device, VK_NULL_HANDLE, 1, &Info, nullptr, &Pipeline),
                "vkCreateGraphicsPipelines");
    return Pipeline;
}

// Destroying VK_NULL_HANDLE does nothing in Vulkan, so this may run on pipelines that were never
// built; clearing the handle makes a second call harmless as well.
void DestroyPipeline(VkDevice Device, VkPipeline& Pipeline)
{
    vkDestroyPipeline(Device, Pipeline, nullptr);
    Pipeline = VK_NULL_HANDLE;
}
} // namespace

void FRendererImpl::DestroySpritePipelines()
{
    for (VkPipeline& Pipeline : SpritePipelines)
    {
        DestroyPipeline(Device, Pipeline);
    }
}

void FRendererImpl::DestroyEffectPipelines()
{
    DestroyPipeline(Device, BloomToTargetPipeline);
    DestroyPipeline(Device, BloomReplacePipeline);
    DestroyPipeline(Device, BloomAddPipeline);
    DestroyPipeline(Device, AberrationPipeline);
}

void FRendererImpl::CreatePipelines()
{
    // The old pipelines are destroyed first, so the whole function can run again when the
    // swapchain format changes.
    DestroySpritePipelines();
    const VkShaderModule SpriteVertex = CreateShaderModule(Device, SpriteVertexCode);
    const VkShaderModule SpriteFragment = CreateShaderModule(Device, SpriteFragmentCode);
    // All sprite pipelines share the same shaders and strip topology; only the SpriteBlends row
    // differs, and DrawSprite indexes SpritePipelines by the same mode number.
    for (uint32_t Mode = 0; Mode < DrawModeCount; ++Mode)
    {
        const FPipelineRecipe Recipe{SpriteVertex,        SpriteFragment, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP,
                                     &SpriteBlends[Mode], AllComponents,  true,
                                     SpriteLayout};
        SpritePipelines[Mode] = BuildPipeline(Device, Recipe, SwapchainFormat, StencilFormat);
    }
    // Shader modules may be destroyed as soon as the pipelines built from them exist.
    vkDestroyShaderModule(Device, SpriteVertex, nullptr);
    vkDestroyShaderModule(Device, SpriteFragment, nullptr);

    DestroyEffectPipelines();
    const VkShaderModule FullScreen = CreateShaderModule(Device, FullScreenVertexCode);
    const VkShaderModule Bloom = CreateShaderModule(Device, BloomFragmentCode);
    // Adds colour on top of the screen while keeping the destination alpha: the alpha factors are
    // ZERO for source and ONE for destination, and ColourComponents masks alpha out as well.
    constexpr FBlend AddColour{VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE};
    const VkPrimitiveTopology List = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    BloomReplacePipeline = BuildPipeline(Device, {FullScreen, Bloom, List, nullptr, AllComponents, true, EffectLayout},
                                         SwapchainFormat, StencilFormat);
    BloomAddPipeline =
        BuildPipeline(Device, {FullScreen, Bloom, List, &AddColour, ColourComponents, true, EffectLayout},
                      SwapchainFormat, StencilFormat);
    // Built without a stencil attachment format, for rendering that has no stencil attachment; its
    // colour format is still the swapchain's.
    BloomToTargetPipeline = BuildPipeline(
        Device, {FullScreen, Bloom, List, nullptr, AllComponents, false, EffectLayout}, SwapchainFormat, StencilFormat);
    vkDestroyShaderModule(Device, Bloom, nullptr);
    vkDestroyShaderModule(Device, FullScreen, nullptr);

    // The full-screen vertex module is created again because the one above was already destroyed.
    const VkShaderModule FullScreenCopy = CreateShaderModule(Device, FullScreenVertexCode);
    const VkShaderModule Aberration = CreateShaderModule(Device, AberrationFragmentCode);
    AberrationPipeline =
        BuildPipeline(Device, {FullScreenCopy, Aberration, List, nullptr, AllComponents, true, EffectLayout},
                      SwapchainFormat, StencilFormat);
    vkDestroyShaderModule(Device, Aberration, nullptr);
    vkDestroyShaderModule(Device, FullScreenCopy, nullptr);
    // CreateSwapchain compares the new format against this to decide whether the pipelines must be
    // rebuilt.
    PipelineFormat = SwapchainFormat;
}
