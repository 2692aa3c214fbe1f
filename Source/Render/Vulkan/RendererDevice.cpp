/*
 * Sets up and tears down the Vulkan objects the renderer depends on. Init creates the instance
 * (with an optional validation messenger that feeds error messages into a caller-owned string
 * vector), then the window surface, the logical device with its single queue, and the swapchain.
 * Device selection records facts about each GPU in an FDeviceCandidate and leaves the choice to
 * ChooseDevice. The chosen device then gets a command pool, per-frame command buffers and sync
 * objects, two sampler/descriptor/pipeline-layout sets (sprite and effect), and a stencil format.
 * Shutdown destroys everything in reverse dependency order and does nothing once Device is null.
 */
#include "Render/Vulkan/RendererImpl.h"

#include "Render/DeviceChoice.h"
#include "Render/Vulkan/VulkanCheck.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// Receives both warnings and errors (the severity mask set in CreateInstance), but appends only
// error-severity messages to the vector passed as pUserData. A null pMessage is stored as an empty
// string. Returning VK_FALSE lets the Vulkan call that triggered the message proceed.
VKAPI_ATTR VkBool32 VKAPI_CALL ReportValidation(VkDebugUtilsMessageSeverityFlagBitsEXT Severity,
                                                VkDebugUtilsMessageTypeFlagsEXT,
                                                const VkDebugUtilsMessengerCallbackDataEXT* Data, void* User)
{
    if (Severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
    {
        static_cast<std::vector<std::string>*>(User)->emplace_back(Data->pMessage ? Data->pMessage : "");
    }
    return VK_FALSE;
}

// Returns the first queue family that both supports graphics and can present to Surface, so one
// queue does drawing and presentation. Example: family 0 compute only, family 1 graphics with
// present support gives 1. Returns nullopt when no family qualifies.
std::optional<uint32_t> FindPresentQueueFamily(VkPhysicalDevice Candidate, VkSurfaceKHR Surface)
{
    uint32_t Count = 0;
    // Two-call enumeration: the first call only reports the count, and the second fills a vector
    // of that size.
    vkGetPhysicalDeviceQueueFamilyProperties(Candidate, &Count, nullptr);
    std::vector<VkQueueFamilyProperties> Families(Count);
    vkGetPhysicalDeviceQueueFamilyProperties(Candidate, &Count, Families.data());
    for (uint32_t Index = 0; Index < Count; ++Index)
    {
        VkBool32 bPresent = VK_FALSE;
        vkGetPhysicalDeviceSurfaceSupportKHR(Candidate, Index, Surface, &bPresent);
        if ((Families[Index].queueFlags & VK_QUEUE_GRAPHICS_BIT) && bPresent)
        {
            return Index;
        }
    }
    return std::nullopt;
}

// Linear filtering with clamp-to-edge on every axis, so samples at a border never wrap to the
// opposite edge. maxLod 0 restricts sampling to the base level, which matches the single-mip
// images made by CreateDeviceImage.
VkSampler CreateLinearSampler(VkDevice Device)
{
    VkSamplerCreateInfo Info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    Info.magFilter = VK_FILTER_LINEAR;
    Info.minFilter = VK_FILTER_LINEAR;
    Info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    Info.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    Info.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    Info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    Info.minLod = 0;
    Info.maxLod = 0;
    VkSampler Sampler = VK_NULL_HANDLE;
    CheckVulkan(vkCreateSampler(Device, &Info, nullptr, &Sampler), "vkCreateSampler");
    return Sampler;
}

// One combined image sampler at binding 0, read by the fragment stage. Sampler is baked in as an
// immutable sampler, so descriptor writes only need an image view. The pointed-to handle must be
// valid when the layout is created, which is why callers pass the address of a member.
VkDescriptorSetLayout CreateTextureSetLayout(VkDevice Device, const VkSampler* Sampler)
{
    VkDescriptorSetLayoutBinding Binding{};
    Binding.binding = 0;
    Binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    Binding.descriptorCount = 1;
    Binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    Binding.pImmutableSamplers = Sampler;
    VkDescriptorSetLayoutCreateInfo Info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    Info.bindingCount = 1;
    Info.pBindings = &Binding;
    VkDescriptorSetLayout Layout = VK_NULL_HANDLE;
    CheckVulkan(vkCreateDescriptorSetLayout(Device, &Info, nullptr, &Layout), "vkCreateDescriptorSetLayout");
    return Layout;
}

// Sized for exactly Sets descriptor sets of one combined image sampler each. Without the
// free-descriptor-set flag, individual sets cannot be freed, so they come back only when the whole
// pool is reset.
VkDescriptorPool CreateTexturePool(VkDevice Device, uint32_t Sets)
{
    VkDescriptorPoolSize Size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, Sets};
    VkDescriptorPoolCreateInfo Info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    Info.maxSets = Sets;
    Info.poolSizeCount = 1;
    Info.pPoolSizes = &Size;
    VkDescriptorPool Pool = VK_NULL_HANDLE;
    CheckVulkan(vkCreateDescriptorPool(Device, &Info, nullptr, &Pool), "vkCreateDescriptorPool");
    return Pool;
}

// Builds a layout with one descriptor set and one push-constant range starting at offset 0 and
// PushBytes long. Every later vkCmdPushConstants call must stay inside this range and use a stage
// mask that is covered by Stages.
VkPipelineLayout CreatePushLayout(VkDevice Device, VkDescriptorSetLayout SetLayout, uint32_t PushBytes,
                                  VkShaderStageFlags Stages)
{
    VkPushConstantRange Range{Stages, 0, PushBytes};
    VkPipelineLayoutCreateInfo Info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    Info.setLayoutCount = 1;
    Info.pSetLayouts = &SetLayout;
    Info.pushConstantRangeCount = 1;
    Info.pPushConstantRanges = &Range;
    VkPipelineLayout Layout = VK_NULL_HANDLE;
    CheckVulkan(vkCreatePipelineLayout(Device, &Info, nullptr, &Layout), "vkCreatePipelineLayout");
    return Layout;
}
} // namespace

FRendererImpl::FRendererImpl() = default;
FRendererImpl::~FRendererImpl() = default;

// An override, when set, takes precedence over the real window size. BeginFrame compares the
// result with the swapchain extent to decide whether to recreate the swapchain.
void FRendererImpl::ReadFramebufferSize(int& Width, int& Height) const
{
    if (FramebufferSizeOverride)
    {
        std::tie(Width, Height) = *FramebufferSizeOverride;
    }
    else
    {
        glfwGetFramebufferSize(Window, &Width, &Height);
    }
}

// The order is fixed: the surface needs the instance, device selection needs the surface to test
// present support, and the swapchain needs the device. The method returns true whenever it reaches
// its end; errors are reported through CheckVulkan and the failure helpers instead of the return
// value.
bool FRendererImpl::Init(GLFWwindow* InWindow, std::vector<std::string>* InValidationLog)
{
    Window = InWindow;
    ValidationLog = InValidationLog;
    CreateInstance();
    CheckVulkan(glfwCreateWindowSurface(Instance, Window, nullptr, &Surface), "glfwCreateWindowSurface");
    CreateDevice();
    // A false result is not fatal here. bSwapchainValid stays false, and BeginFrame tries to
    // create the swapchain again.
    bSwapchainValid = CreateSwapchain();
    return true;
}

void FRendererImpl::CreateInstance()
{
    VkApplicationInfo App{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    App.pApplicationName = "Talox";
    // Version 1.3 is requested because the device setup enables dynamic rendering and
    // synchronization2 from the 1.3 feature set.
    App.apiVersion = VK_API_VERSION_1_3;
    uint32_t GlfwCount = 0;
    const char** GlfwExtensions = glfwGetRequiredInstanceExtensions(&GlfwCount);
    std::vector<const char*> Extensions;
    // A null list from GLFW leaves Extensions empty instead of copying from a null pointer.
    if (GlfwExtensions)
    {
        Extensions.assign(GlfwExtensions, GlfwExtensions + GlfwCount);
    }
    // ppEnabledLayerNames points at this local, so it must outlive the vkCreateInstance call
    // below.
    const char* ValidationLayer = "VK_LAYER_KHRONOS_validation";
    VkInstanceCreateInfo Info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    Info.pApplicationInfo = &App;
    // A non-null ValidationLog also turns validation on. It enables the validation layer and the
    // debug-utils extension that the messenger needs.
    if (ValidationLog)
    {
        Extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
        Info.enabledLayerCount = 1;
        Info.ppEnabledLayerNames = &ValidationLayer;
    }
    Info.enabledExtensionCount = static_cast<uint32_t>(Extensions.size());
    Info.ppEnabledExtensionNames = Extensions.data();
    CheckVulkan(vkCreateInstance(&Info, nullptr, &Instance), "vkCreateInstance");
    if (!ValidationLog)
    {
        return;
    }
    VkDebugUtilsMessengerCreateInfoEXT Messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    Messenger.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
    Messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    Messenger.pfnUserCallback = ReportValidation;
    Messenger.pUserData = ValidationLog;
    // The messenger functions come from an extension, so they are looked up at run time. If the
    // lookup fails, the failure is reported as extension-not-present.
    auto Create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(Instance, "vkCreateDebugUtilsMessengerEXT"));
    if (!Create)
    {
        FailVulkanCall("vkCreateDebugUtilsMessengerEXT", VK_ERROR_EXTENSION_NOT_PRESENT);
    }
    CheckVulkan(Create(Instance, &Messenger, nullptr, &DebugMessenger), "vkCreateDebugUtilsMessengerEXT");
}

void FRendererImpl::CreateDevice()
{
    uint32_t Count = 0;
    CheckVulkan(vkEnumeratePhysicalDevices(Instance, &Count, nullptr), "vkEnumeratePhysicalDevices");
    std::vector<VkPhysicalDevice> Devices(Count);
    CheckVulkan(vkEnumeratePhysicalDevices(Instance, &Count, Devices.data()), "vkEnumeratePhysicalDevices");
    std::vector<FDeviceCandidate> Candidates;
    for (VkPhysicalDevice Candidate : Devices)
    {
        VkPhysicalDeviceProperties Properties;
        vkGetPhysicalDeviceProperties(Candidate, &Properties);
        // Every device gets an entry, even unusable ones, so an index returned by ChooseDevice
        // also indexes Devices.
        FDeviceCandidate& Entry = Candidates.emplace_back();
        Entry.ApiVersion = Properties.apiVersion;
        Entry.bDiscrete = Properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
        // Devices below 1.3 keep an empty QueueFamily and are not queried for present support.
        if (Entry.ApiVersion >= VK_API_VERSION_1_3)
        {
            Entry.QueueFamily = FindPresentQueueFamily(Candidate, Surface);
        }
    }
    const std::optional<size_t> Chosen = ChooseDevice(Candidates);
    if (!Chosen)
    {
        FailRenderer("No Vulkan 1.3 device with graphics and present support\n");
    }
    PhysicalDevice = Devices[*Chosen];
    // Dereferenced without a check, so the chosen candidate must carry a queue family.
    QueueFamily = *Candidates[*Chosen].QueueFamily;
    VkPhysicalDeviceProperties ChosenProperties;
    vkGetPhysicalDeviceProperties(PhysicalDevice, &ChosenProperties);
    // Stores the largest 2D image side the chosen device allows, for later image sizing.
    MaxTextureSide = ChosenProperties.limits.maxImageDimension2D;

    const float Priority = 1.0f;
    VkDeviceQueueCreateInfo QueueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    QueueInfo.queueFamilyIndex = QueueFamily;
    QueueInfo.queueCount = 1;
    QueueInfo.pQueuePriorities = &Priority;
    // The feature structs are chained Info → Features11 → Features13 through pNext. They must stay
    // alive until vkCreateDevice returns.
    VkPhysicalDeviceVulkan13Features Features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    Features13.shaderDemoteToHelperInvocation = VK_TRUE;
    Features13.synchronization2 = VK_TRUE;
    Features13.dynamicRendering = VK_TRUE;
    VkPhysicalDeviceVulkan11Features Features11{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES};
    Features11.shaderDrawParameters = VK_TRUE;
    Features11.pNext = &Features13;
    const char* SwapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    VkDeviceCreateInfo Info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    Info.pNext = &Features11;
    Info.queueCreateInfoCount = 1;
    Info.pQueueCreateInfos = &QueueInfo;
    Info.enabledExtensionCount = 1;
    Info.ppEnabledExtensionNames = &SwapchainExtension;
    CheckVulkan(vkCreateDevice(PhysicalDevice, &Info, nullptr, &Device), "vkCreateDevice");
    // Index 0 is the only queue requested in QueueInfo.
    vkGetDeviceQueue(Device, QueueFamily, 0, &Queue);

    VkCommandPoolCreateInfo PoolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // This flag is what allows BeginFrame to reset each slot's command buffer on its own with
    // vkResetCommandBuffer.
    PoolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    PoolInfo.queueFamilyIndex = QueueFamily;
    CheckVulkan(vkCreateCommandPool(Device, &PoolInfo, nullptr, &CommandPool), "vkCreateCommandPool");
    // Frame slots need the command pool, and the layouts and stencil query need Device and
    // PhysicalDevice, so these calls come last.
    CreateFrameSlots();
    CreateSpriteLayouts();
    CreateEffectLayouts();
    ChooseStencilFormat();
}

// Each slot gets a primary command buffer, an image-available semaphore and a fence.
void FRendererImpl::CreateFrameSlots()
{
    for (FFrameSlot& Slot : FrameSlots)
    {
        VkCommandBufferAllocateInfo Allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        Allocate.commandPool = CommandPool;
        Allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        Allocate.commandBufferCount = 1;
        CheckVulkan(vkAllocateCommandBuffers(Device, &Allocate, &Slot.CommandBuffer), "vkAllocateCommandBuffers");
        VkSemaphoreCreateInfo Semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        CheckVulkan(vkCreateSemaphore(Device, &Semaphore, nullptr, &Slot.ImageAvailable), "vkCreateSemaphore");
        VkFenceCreateInfo Fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        // The fence starts signaled so the first BeginFrame wait on each slot returns at once
        // instead of blocking forever.
        Fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        CheckVulkan(vkCreateFence(Device, &Fence, nullptr, &Slot.InFlight), "vkCreateFence");
    }
}

// The sprite pool holds TextureLimit sets, one per texture. Its push range spans vertex and
// fragment stages and must match the shaders' 112-byte push block.
void FRendererImpl::CreateSpriteLayouts()
{
    SpriteSampler = CreateLinearSampler(Device);
    SpriteSetLayout = CreateTextureSetLayout(Device, &SpriteSampler);
    TexturePool = CreateTexturePool(Device, TextureLimit);
    SpriteLayout =
        CreatePushLayout(Device, SpriteSetLayout, 112, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
}

// Five effect sets cover the four bloom levels plus FrameCopy, which are exactly what
// EnsureEffectTargets allocates. The 32-byte push range equals sizeof(FEffectPush).
void FRendererImpl::CreateEffectLayouts()
{
    EffectSampler = CreateLinearSampler(Device);
    EffectSetLayout = CreateTextureSetLayout(Device, &EffectSampler);
    EffectPool = CreateTexturePool(Device, 5);
    EffectLayout = CreatePushLayout(Device, EffectSetLayout, 32, VK_SHADER_STAGE_FRAGMENT_BIT);
}

// Takes the first format in list order whose optimal tiling supports depth/stencil attachment use,
// with the stencil-only S8_UINT tried first. If no format qualifies, StencilFormat stays
// VK_FORMAT_UNDEFINED.
void FRendererImpl::ChooseStencilFormat()
{
    StencilFormat = VK_FORMAT_UNDEFINED;
    for (VkFormat Candidate :
         {VK_FORMAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D16_UNORM_S8_UINT})
    {
        VkFormatProperties Properties;
        vkGetPhysicalDeviceFormatProperties(PhysicalDevice, Candidate, &Properties);
        if (Properties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)
        {
            StencilFormat = Candidate;
            return;
        }
    }
}

// Bit i of TypeBits allows memory type i, and every bit in PropertyFlags must be present. Example:
// TypeBits 0b0110 with type 1 host-visible and type 2 device-local, asked for DEVICE_LOCAL,
// returns 2. The lowest matching index wins, and no match ends in FailRenderer.
uint32_t FRendererImpl::FindMemoryType(uint32_t TypeBits, uint32_t PropertyFlags) const
{
    VkPhysicalDeviceMemoryProperties Memory;
    vkGetPhysicalDeviceMemoryProperties(PhysicalDevice, &Memory);
    for (uint32_t Index = 0; Index < Memory.memoryTypeCount; ++Index)
    {
        if ((TypeBits & (1u << Index)) && (Memory.memoryTypes[Index].propertyFlags & PropertyFlags) == PropertyFlags)
        {
            return Index;
        }
    }
    FailRenderer("No suitable Vulkan memory type\n");
}

// The allocation is sized exactly to Requirements. The caller binds it at offset 0 and owns the
// memory.
VkDeviceMemory FRendererImpl::AllocateBound(VkMemoryRequirements Requirements, uint32_t PropertyFlags)
{
    VkMemoryAllocateInfo Info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    Info.allocationSize = Requirements.size;
    Info.memoryTypeIndex = FindMemoryType(Requirements.memoryTypeBits, PropertyFlags);
    VkDeviceMemory Memory = VK_NULL_HANDLE;
    CheckVulkan(vkAllocateMemory(Device, &Info, nullptr, &Memory), "vkAllocateMemory");
    return Memory;
}

// Creates a single-mip, single-layer, optimally tiled image used only by one queue family, backed
// by device-local memory. It starts UNDEFINED, so its first barrier must come from that layout.
// Memory is returned through the out-parameter so the caller can free it.
VkImage FRendererImpl::CreateDeviceImage(VkFormat Format, uint32_t Width, uint32_t Height, VkImageUsageFlags Usage,
                                         VkDeviceMemory& Memory)
{
    VkImageCreateInfo Info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    Info.imageType = VK_IMAGE_TYPE_2D;
    Info.format = Format;
    Info.extent = {Width, Height, 1};
    Info.mipLevels = 1;
    Info.arrayLayers = 1;
    Info.samples = VK_SAMPLE_COUNT_1_BIT;
    Info.tiling = VK_IMAGE_TILING_OPTIMAL;
    Info.usage = Usage;
    Info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    Info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage Image = VK_NULL_HANDLE;
    CheckVulkan(vkCreateImage(Device, &Info, nullptr, &Image), "vkCreateImage");
    VkMemoryRequirements Requirements;
    vkGetImageMemoryRequirements(Device, Image, &Requirements);
    Memory = AllocateBound(Requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    CheckVulkan(vkBindImageMemory(Device, Image, Memory, 0), "vkBindImageMemory");
    return Image;
}

void FRendererImpl::Shutdown()
{
    // A null Device means device creation never happened or Shutdown already ran, so a repeated
    // call is harmless.
    if (!Device)
    {
        return;
    }
    // Objects allocated from the pools and layouts are released before the pools and layouts
    // themselves.
    ReleaseTextures();
    DestroyEffectTargets();
    DestroySpritePipelines();
    DestroyEffectPipelines();
    vkDestroyPipelineLayout(Device, EffectLayout, nullptr);
    vkDestroyDescriptorPool(Device, EffectPool, nullptr);
    vkDestroyDescriptorSetLayout(Device, EffectSetLayout, nullptr);
    vkDestroySampler(Device, EffectSampler, nullptr);
    vkDestroyPipelineLayout(Device, SpriteLayout, nullptr);
    vkDestroyDescriptorPool(Device, TexturePool, nullptr);
    vkDestroyDescriptorSetLayout(Device, SpriteSetLayout, nullptr);
    vkDestroySampler(Device, SpriteSampler, nullptr);
    if (CaptureBuffer)
    {
        vkDestroyBuffer(Device, CaptureBuffer, nullptr);
        vkFreeMemory(Device, CaptureMemory, nullptr);
        CaptureBuffer = VK_NULL_HANDLE;
        CaptureMemory = VK_NULL_HANDLE;
    }
    DestroySwapchainViews();
    // Slot command buffers are not freed one by one; destroying CommandPool below frees them.
    vkDestroySwapchainKHR(Device, Swapchain, nullptr);
    for (FFrameSlot& Slot : FrameSlots)
    {
        vkDestroySemaphore(Device, Slot.ImageAvailable, nullptr);
        vkDestroyFence(Device, Slot.InFlight, nullptr);
    }
    vkDestroyCommandPool(Device, CommandPool, nullptr);
    // The device goes before the surface, and the messenger goes before the instance that owns it.
    vkDestroyDevice(Device, nullptr);
    Device = VK_NULL_HANDLE;
    vkDestroySurfaceKHR(Instance, Surface, nullptr);
    if (DebugMessenger)
    {
        auto Destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(Instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (Destroy)
        {
            Destroy(Instance, DebugMessenger, nullptr);
        }
    }
    vkDestroyInstance(Instance, nullptr);
    Instance = VK_NULL_HANDLE;
}
