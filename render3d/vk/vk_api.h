// The Vulkan 1.3 types, constants and entry points the backend uses, as our own declarations.
// Entry points live in one table, `vkf`, filled by name from the loaded library (global and
// instance entries through vkGetInstanceProcAddr, device entries through vkGetDeviceProcAddr).
// A test may install its own vkGetInstanceProcAddr to stand in for a device.
// Do not include a system Vulkan header next to this one.
#pragma once
#include <cstddef>
#include <cstdint>

#define VKAPI_PTR

// These widths are part of the binary interface, because the driver reads and writes the
// structures below by offset. VkBool32 takes four bytes, so it can't be replaced by bool: each
// later field of the same structure could move.
typedef uint32_t VkBool32;
typedef uint32_t VkFlags;
// The stage and access masks of the "2" barriers need 64 bits, while VkSubmitInfo still takes its
// wait stages as 32-bit VkFlags.
typedef uint64_t VkFlags64;
typedef uint64_t VkDeviceSize;
typedef uint32_t VkSampleCountFlags;

// Each handle becomes a pointer to its own struct that is never defined, so the compiler rejects a
// VkImage passed where a VkBuffer belongs, and a null pointer serves as "no object". The form
// relies on 64-bit pointers, since Vulkan gives handles such as VkImage eight bytes on every
// target.
#define VK_HANDLE(name) typedef struct name##_T* name
VK_HANDLE(VkInstance);
VK_HANDLE(VkPhysicalDevice);
VK_HANDLE(VkDevice);
VK_HANDLE(VkQueue);
VK_HANDLE(VkCommandBuffer);
VK_HANDLE(VkDeviceMemory);
VK_HANDLE(VkCommandPool);
VK_HANDLE(VkFence);
// No entry in the function lists below creates a semaphore. The type is needed for the parameters
// of acquire and for the fields of submit and present, which can take null or a count of zero.
VK_HANDLE(VkSemaphore);
VK_HANDLE(VkQueryPool);
VK_HANDLE(VkImage);
VK_HANDLE(VkImageView);
VK_HANDLE(VkBuffer);
VK_HANDLE(VkSampler);
VK_HANDLE(VkShaderModule);
VK_HANDLE(VkDescriptorSetLayout);
VK_HANDLE(VkPipelineLayout);
VK_HANDLE(VkPipeline);
VK_HANDLE(VkPipelineCache);
// Needed for the field in VkGraphicsPipelineCreateInfo, which stays null when a pipeline is made
// for dynamic rendering. The function lists have no call that creates a render pass.
VK_HANDLE(VkRenderPass);
VK_HANDLE(VkDescriptorPool);
VK_HANDLE(VkDescriptorSet);
VK_HANDLE(VkSurfaceKHR);
VK_HANDLE(VkSwapchainKHR);
#undef VK_HANDLE

// The sign carries meaning: negative values are errors, positive ones are statuses of a call that
// did not fail. A test for "not VK_SUCCESS" therefore also catches VK_INCOMPLETE (5) and
// VK_SUBOPTIMAL_KHR, while "below zero" catches errors alone.
typedef int32_t VkResult;
constexpr VkResult VK_SUCCESS = 0;
// An answer rather than an error: vkGetFenceStatus gives it for a fence that has not signalled
// yet, and vkGetQueryPoolResults for results that are not there yet when it was not told to wait.
constexpr VkResult VK_NOT_READY = 1;
constexpr VkResult VK_TIMEOUT = 2;
// An enumeration call gives this when the caller's array was too short. The entries that fitted
// are valid, but the list is cut off.
constexpr VkResult VK_INCOMPLETE = 5;
constexpr VkResult VK_ERROR_OUT_OF_HOST_MEMORY = -1;
constexpr VkResult VK_ERROR_OUT_OF_DEVICE_MEMORY = -2;
constexpr VkResult VK_ERROR_INITIALIZATION_FAILED = -3;
constexpr VkResult VK_ERROR_DEVICE_LOST = -4;
constexpr VkResult VK_ERROR_FEATURE_NOT_PRESENT = -8;
constexpr VkResult VK_ERROR_SURFACE_LOST_KHR = -1000000000;
// The image was still acquired or presented, so the frame can go on, and the swapchain can be
// rebuilt later. With VK_ERROR_OUT_OF_DATE_KHR nothing more can be presented until the swapchain
// is rebuilt.
constexpr VkResult VK_SUBOPTIMAL_KHR = 1000001003;
constexpr VkResult VK_ERROR_OUT_OF_DATE_KHR = -1000001004;
// vkAllocateDescriptorSets reports this when the pool is used up. It says nothing about the
// device's memory as a whole: another pool, or a reset of this one, can meet the request.
constexpr VkResult VK_ERROR_OUT_OF_POOL_MEMORY = -1000069000;

constexpr uint32_t VK_TRUE = 1;
constexpr uint32_t VK_FALSE = 0;
// Put in both queue family fields of an image barrier, this means that ownership does not change
// hands. Two equal indices mean the same, so a barrier with both left at zero also transfers
// nothing.
constexpr uint32_t VK_QUEUE_FAMILY_IGNORED = ~0u;
// As a levelCount this means "from baseMipLevel to the last level": with ten levels and a base of
// 3 it covers levels 3 to 9, which is seven. The layer constant below works the same way for
// layers.
constexpr uint32_t VK_REMAINING_MIP_LEVELS = ~0u;
constexpr uint32_t VK_REMAINING_ARRAY_LAYERS = ~0u;
constexpr uint64_t VK_WHOLE_SIZE = ~0ull;
constexpr uint32_t VK_MAX_EXTENSION_NAME_SIZE = 256;
constexpr uint32_t VK_MAX_PHYSICAL_DEVICE_NAME_SIZE = 256;
// There are 32 types at most because VkMemoryRequirements names the permitted ones as bits of one
// 32-bit mask. The number also sizes the array the driver fills, so changing it would break the
// layout.
constexpr uint32_t VK_MAX_MEMORY_TYPES = 32;
constexpr uint32_t VK_MAX_MEMORY_HEAPS = 16;
// The major version sits from bit 22 up, the minor from bit 12, and the patch in the low 12 bits.
// This gives 4194304 + 12288 = 4206592. With a patch of zero, a plain "greater or equal" test
// accepts each 1.3 driver whatever its patch number.
constexpr uint32_t VK_API_VERSION_1_3 = (1u << 22) | (3u << 12);

// Structure types.
typedef int32_t VkStructureType;
// The driver recognises a structure by this number in its first field, above all when it walks a
// pNext chain of untyped pointers. The numbering is Vulkan's, so gaps must stay, and a wrong value
// makes the driver misread or ignore the structure.
constexpr VkStructureType VK_STRUCTURE_TYPE_APPLICATION_INFO = 0;
constexpr VkStructureType VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO = 1;
constexpr VkStructureType VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO = 2;
constexpr VkStructureType VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO = 3;
constexpr VkStructureType VK_STRUCTURE_TYPE_SUBMIT_INFO = 4;
constexpr VkStructureType VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO = 5;
constexpr VkStructureType VK_STRUCTURE_TYPE_FENCE_CREATE_INFO = 8;
constexpr VkStructureType VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO = 11;
constexpr VkStructureType VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO = 12;
constexpr VkStructureType VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO = 14;
constexpr VkStructureType VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO = 15;
constexpr VkStructureType VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO = 16;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO = 18;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO = 19;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO = 20;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO = 22;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO = 23;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO = 24;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO = 25;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO = 26;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO = 27;
constexpr VkStructureType VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO = 28;
constexpr VkStructureType VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO = 29;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO = 30;
constexpr VkStructureType VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO = 31;
constexpr VkStructureType VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO = 32;
constexpr VkStructureType VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO = 33;
constexpr VkStructureType VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO = 34;
constexpr VkStructureType VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET = 35;
constexpr VkStructureType VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO = 39;
constexpr VkStructureType VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO = 40;
constexpr VkStructureType VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO = 42;
constexpr VkStructureType VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES = 51;
constexpr VkStructureType VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES = 53;
// Values from extensions follow a pattern: 1000000000, plus 1000 for each extension number after
// the first, plus an offset. The swapchain extension is number 2, so its values start at
// 1000001000. Its error codes use the same sum with a minus sign, as in -1000001004 for offset 4.
constexpr VkStructureType VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR = 1000001000;
constexpr VkStructureType VK_STRUCTURE_TYPE_PRESENT_INFO_KHR = 1000001001;
constexpr VkStructureType VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR = 1000004000;
// Dynamic rendering began as an extension and kept its numbers when it became part of Vulkan 1.3,
// so a large value here does not mean that an extension must be enabled.
constexpr VkStructureType VK_STRUCTURE_TYPE_RENDERING_INFO = 1000044000;
constexpr VkStructureType VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO = 1000044001;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO = 1000044002;
constexpr VkStructureType VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2 = 1000059000;
constexpr VkStructureType VK_STRUCTURE_TYPE_HDR_METADATA_EXT = 1000105000;
constexpr VkStructureType VK_STRUCTURE_TYPE_MEMORY_BARRIER_2 = 1000314000;
constexpr VkStructureType VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2 = 1000314002;
constexpr VkStructureType VK_STRUCTURE_TYPE_DEPENDENCY_INFO = 1000314003;
constexpr VkStructureType VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MESH_SHADER_FEATURES_EXT = 1000328000;
constexpr VkStructureType VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_CONTROL_FEATURES_EXT = 1000355000;
constexpr VkStructureType VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_DEPTH_CLIP_CONTROL_CREATE_INFO_EXT = 1000355001;

// Enumerations and flag bits.
constexpr uint32_t VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR = 0x1;
// The values are not a ranking. Sorting devices by the plain number would put the CPU type (4)
// above a discrete GPU (2), so a choice between devices has to compare by case.
constexpr int32_t VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU = 1;
constexpr int32_t VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU = 2;
constexpr int32_t VK_PHYSICAL_DEVICE_TYPE_CPU = 4;
// One queue family can carry several of these bits, so they are tested with "&" and not with "==".
constexpr uint32_t VK_QUEUE_GRAPHICS_BIT = 0x1;
constexpr uint32_t VK_QUEUE_COMPUTE_BIT = 0x2;
constexpr uint32_t VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT = 0x1;
// Mapped memory without the coherent bit needs explicit flush and invalidate calls, and the
// function lists below have none. Memory written or read through vkMapMemory with this table
// therefore has to be of a type with both bits.
constexpr uint32_t VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT = 0x2;
constexpr uint32_t VK_MEMORY_PROPERTY_HOST_COHERENT_BIT = 0x4;
// Without this flag a command buffer can't be reset on its own, and vkBeginCommandBuffer can't be
// used to record over it. It must then wait for vkResetCommandPool, which resets all buffers of
// the pool together.
constexpr uint32_t VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT = 0x2;
constexpr int32_t VK_COMMAND_BUFFER_LEVEL_PRIMARY = 0;
constexpr uint32_t VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT = 0x1;
constexpr int32_t VK_QUERY_TYPE_TIMESTAMP = 2;
// With this flag each result takes eight bytes, and the buffer size and stride given to
// vkGetQueryPoolResults must match that. Without it results are cut to 32 bits, too few for a
// timestamp that keeps counting.
constexpr uint32_t VK_QUERY_RESULT_64_BIT = 0x1;
// Makes the call block until the results exist. A query that no submitted command will ever write
// must not be read this way, since the wait would have no end.
constexpr uint32_t VK_QUERY_RESULT_WAIT_BIT = 0x2;

constexpr VkFlags64 VK_PIPELINE_STAGE_2_NONE = 0;
constexpr VkFlags64 VK_PIPELINE_STAGE_2_TOP_OF_PIPE_BIT = 0x1;
constexpr VkFlags64 VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT = 0x2;
constexpr VkFlags64 VK_PIPELINE_STAGE_2_VERTEX_INPUT_BIT = 0x4;
constexpr VkFlags64 VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT = 0x8;
constexpr VkFlags64 VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT = 0x80;
constexpr VkFlags64 VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT = 0x800;
constexpr VkFlags64 VK_PIPELINE_STAGE_2_BOTTOM_OF_PIPE_BIT = 0x2000;
constexpr VkFlags64 VK_PIPELINE_STAGE_2_ALL_GRAPHICS_BIT = 0x8000;
// No separate transfer or copy stage is declared here. Of the stages in this list, this is the one
// that covers copies and blits, so it is the one that goes with the transfer access bits.
constexpr VkFlags64 VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT = 0x10000;

// An access bit counts only together with a stage that can perform it. A pair such as the vertex
// attribute read bit with the compute stage is invalid, so stage and access must be changed
// together.
constexpr VkFlags64 VK_ACCESS_2_NONE = 0;
constexpr VkFlags64 VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT = 0x1;
constexpr VkFlags64 VK_ACCESS_2_INDEX_READ_BIT = 0x2;
constexpr VkFlags64 VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT = 0x4;
constexpr VkFlags64 VK_ACCESS_2_UNIFORM_READ_BIT = 0x8;
constexpr VkFlags64 VK_ACCESS_2_SHADER_READ_BIT = 0x20;
constexpr VkFlags64 VK_ACCESS_2_SHADER_WRITE_BIT = 0x40;
constexpr VkFlags64 VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT = 0x80;
constexpr VkFlags64 VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT = 0x100;
constexpr VkFlags64 VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT = 0x200;
constexpr VkFlags64 VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT = 0x400;
constexpr VkFlags64 VK_ACCESS_2_TRANSFER_READ_BIT = 0x800;
constexpr VkFlags64 VK_ACCESS_2_TRANSFER_WRITE_BIT = 0x1000;
// Waiting on a fence shows that the GPU has finished, but it does not make the written data
// visible to the CPU. A readback needs a barrier whose destination access is host read before the
// mapped memory is read.
constexpr VkFlags64 VK_ACCESS_2_HOST_READ_BIT = 0x2000;
constexpr VkFlags64 VK_ACCESS_2_HOST_WRITE_BIT = 0x4000;
constexpr VkFlags64 VK_ACCESS_2_MEMORY_READ_BIT = 0x8000;
constexpr VkFlags64 VK_ACCESS_2_MEMORY_WRITE_BIT = 0x10000;

typedef int32_t VkFormat;
constexpr VkFormat VK_FORMAT_UNDEFINED = 0;
constexpr VkFormat VK_FORMAT_R8_UNORM = 9;
// USCALED turns the integer into a float of the same value: a byte of 255 reaches the shader as
// 255.0, where UNORM gives 1.0. This is what GL does for vertex attributes that are not
// normalized.
constexpr VkFormat VK_FORMAT_R8_USCALED = 11;
constexpr VkFormat VK_FORMAT_R8G8_UNORM = 16;
constexpr VkFormat VK_FORMAT_R8G8_USCALED = 18;
constexpr VkFormat VK_FORMAT_R8G8B8_UNORM = 23;
constexpr VkFormat VK_FORMAT_R8G8B8_USCALED = 25;
constexpr VkFormat VK_FORMAT_R8G8B8A8_UNORM = 37;
constexpr VkFormat VK_FORMAT_R8G8B8A8_USCALED = 39;
constexpr VkFormat VK_FORMAT_R8G8B8A8_SRGB = 43;
// Blue comes first in memory. Copying such an image to a buffer and reading it as RGBA swaps red
// and blue, whereas a blit to an RGBA image converts the order.
constexpr VkFormat VK_FORMAT_B8G8R8A8_UNORM = 44;
// A packed format names its fields from the highest bit down, so red is in the low 10 bits and
// alpha in the top two. Full red with full alpha is 0xC00003FF.
constexpr VkFormat VK_FORMAT_A2B10G10R10_UNORM_PACK32 = 64;
constexpr VkFormat VK_FORMAT_R16_UNORM = 70;
constexpr VkFormat VK_FORMAT_R16_USCALED = 72;
constexpr VkFormat VK_FORMAT_R16G16_UNORM = 77;
constexpr VkFormat VK_FORMAT_R16G16_USCALED = 79;
constexpr VkFormat VK_FORMAT_R16G16_SFLOAT = 83;
constexpr VkFormat VK_FORMAT_R16G16B16_UNORM = 84;
constexpr VkFormat VK_FORMAT_R16G16B16_USCALED = 86;
constexpr VkFormat VK_FORMAT_R16G16B16A16_UNORM = 91;
constexpr VkFormat VK_FORMAT_R16G16B16A16_USCALED = 93;
constexpr VkFormat VK_FORMAT_R16G16B16A16_SFLOAT = 97;
constexpr VkFormat VK_FORMAT_R32_SFLOAT = 100;
constexpr VkFormat VK_FORMAT_R32G32_SFLOAT = 103;
constexpr VkFormat VK_FORMAT_R32G32B32_SFLOAT = 106;
constexpr VkFormat VK_FORMAT_R32G32B32A32_SFLOAT = 109;
// Three 9-bit mantissas share one 5-bit exponent, so there is no alpha and no sign. As with the
// other packed format, red lies in the lowest bits.
constexpr VkFormat VK_FORMAT_E5B9G9R9_UFLOAT_PACK32 = 123;
constexpr VkFormat VK_FORMAT_D16_UNORM = 124;
// Neither depth format declared here has stencil bits, so views and barriers of these images use
// the depth aspect alone.
constexpr VkFormat VK_FORMAT_D32_SFLOAT = 126;
// Stored in blocks of 4x4 texels with 16 bytes each: 256x256 texels are 64 * 64 * 16 = 65536
// bytes. Sizes and copy regions have to be computed in blocks, and the device must offer
// textureCompressionBC.
constexpr VkFormat VK_FORMAT_BC3_UNORM_BLOCK = 137;

typedef int32_t VkColorSpaceKHR;
constexpr VkColorSpaceKHR VK_COLOR_SPACE_SRGB_NONLINEAR_KHR = 0;
constexpr VkColorSpaceKHR VK_COLOR_SPACE_HDR10_ST2084_EXT = 1000104008;

typedef int32_t VkPresentModeKHR;
// Immediate mode doesn't wait for the vertical blank and can tear. Mailbox replaces the waiting
// image with a newer one and doesn't tear. FIFO queues images, and it is the mode each surface
// must support, so it is the one to fall back to.
constexpr VkPresentModeKHR VK_PRESENT_MODE_IMMEDIATE_KHR = 0;
constexpr VkPresentModeKHR VK_PRESENT_MODE_MAILBOX_KHR = 1;
constexpr VkPresentModeKHR VK_PRESENT_MODE_FIFO_KHR = 2;

typedef int32_t VkImageLayout;
// As the old layout of a barrier this lets the driver throw the contents away. That suits an image
// that is about to be cleared or fully overwritten, but it would lose pixels that are still
// needed.
constexpr VkImageLayout VK_IMAGE_LAYOUT_UNDEFINED = 0;
// Storage images are accessed in this layout. It permits other uses too, though the driver may
// then give up layouts that are faster for one purpose.
constexpr VkImageLayout VK_IMAGE_LAYOUT_GENERAL = 1;
constexpr VkImageLayout VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL = 2;
constexpr VkImageLayout VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL = 3;
constexpr VkImageLayout VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL = 5;
constexpr VkImageLayout VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL = 6;
constexpr VkImageLayout VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL = 7;
// A swapchain image has to be brought into this layout before vkQueuePresentKHR, and out of it
// again before the next frame draws to it.
constexpr VkImageLayout VK_IMAGE_LAYOUT_PRESENT_SRC_KHR = 1000001002;
constexpr VkImageLayout VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL = 1000241000;

constexpr uint32_t VK_IMAGE_ASPECT_COLOR_BIT = 0x1;
constexpr uint32_t VK_IMAGE_ASPECT_DEPTH_BIT = 0x2;
// Usage is fixed when the image is created, and each later use needs its bit. An image whose mip
// levels are made by blitting from one level to the next needs both transfer bits, since it is
// source and destination.
constexpr uint32_t VK_IMAGE_USAGE_TRANSFER_SRC_BIT = 0x1;
constexpr uint32_t VK_IMAGE_USAGE_TRANSFER_DST_BIT = 0x2;
constexpr uint32_t VK_IMAGE_USAGE_SAMPLED_BIT = 0x4;
constexpr uint32_t VK_IMAGE_USAGE_STORAGE_BIT = 0x8;
constexpr uint32_t VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT = 0x10;
constexpr uint32_t VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT = 0x20;
constexpr int32_t VK_IMAGE_TYPE_2D = 1;
constexpr int32_t VK_IMAGE_TILING_OPTIMAL = 0;
constexpr int32_t VK_IMAGE_VIEW_TYPE_2D = 1;
constexpr int32_t VK_IMAGE_VIEW_TYPE_2D_ARRAY = 5;
constexpr int32_t VK_SHARING_MODE_EXCLUSIVE = 0;
// Tested against bufferFeatures from vkGetPhysicalDeviceFormatProperties. Support for the scaled
// and three-component formats in vertex buffers is optional, so it has to be asked for before an
// attribute uses one.
constexpr uint32_t VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT = 0x40;

constexpr uint32_t VK_BUFFER_USAGE_TRANSFER_SRC_BIT = 0x1;
constexpr uint32_t VK_BUFFER_USAGE_TRANSFER_DST_BIT = 0x2;
constexpr uint32_t VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT = 0x10;
constexpr uint32_t VK_BUFFER_USAGE_STORAGE_BUFFER_BIT = 0x20;
constexpr uint32_t VK_BUFFER_USAGE_INDEX_BUFFER_BIT = 0x40;
constexpr uint32_t VK_BUFFER_USAGE_VERTEX_BUFFER_BIT = 0x80;
constexpr uint32_t VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT = 0x100;

constexpr int32_t VK_FILTER_NEAREST = 0;
constexpr int32_t VK_FILTER_LINEAR = 1;
constexpr int32_t VK_SAMPLER_MIPMAP_MODE_NEAREST = 0;
constexpr int32_t VK_SAMPLER_MIPMAP_MODE_LINEAR = 1;
constexpr int32_t VK_SAMPLER_ADDRESS_MODE_REPEAT = 0;
constexpr int32_t VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT = 1;
constexpr int32_t VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE = 2;
constexpr int32_t VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER = 3;
// A read outside a depth texture with border clamping gives 1.0 with this colour. A sampler that
// compares with LESS_OR_EQUAL then passes there for each reference value up to 1.0.
constexpr int32_t VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE = 4;
// The order matches GL's comparison names, which start at 0x0200. Subtracting 0x0200 converts
// them: GL_LEQUAL is 0x0203 and gives 3, VK_COMPARE_OP_LESS_OR_EQUAL.
constexpr int32_t VK_COMPARE_OP_NEVER = 0;
constexpr int32_t VK_COMPARE_OP_LESS = 1;
constexpr int32_t VK_COMPARE_OP_EQUAL = 2;
constexpr int32_t VK_COMPARE_OP_LESS_OR_EQUAL = 3;
constexpr int32_t VK_COMPARE_OP_GREATER = 4;
constexpr int32_t VK_COMPARE_OP_NOT_EQUAL = 5;
constexpr int32_t VK_COMPARE_OP_GREATER_OR_EQUAL = 6;
constexpr int32_t VK_COMPARE_OP_ALWAYS = 7;

constexpr int32_t VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER = 1;
constexpr int32_t VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER = 6;
constexpr int32_t VK_DESCRIPTOR_TYPE_STORAGE_BUFFER = 7;
// The offset is given when the set is bound, so one descriptor set can serve many blocks of a
// buffer. Each offset must be a multiple of minUniformBufferOffsetAlignment: with 256 and blocks
// of 200 bytes, blocks start at 0, 256 and 512.
constexpr int32_t VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC = 8;
constexpr uint32_t VK_SHADER_STAGE_VERTEX_BIT = 0x1;
constexpr uint32_t VK_SHADER_STAGE_FRAGMENT_BIT = 0x10;
constexpr uint32_t VK_SHADER_STAGE_COMPUTE_BIT = 0x20;
constexpr uint32_t VK_SHADER_STAGE_MESH_BIT_EXT = 0x80;
constexpr int32_t VK_PIPELINE_BIND_POINT_GRAPHICS = 0;
constexpr int32_t VK_PIPELINE_BIND_POINT_COMPUTE = 1;
constexpr int32_t VK_VERTEX_INPUT_RATE_VERTEX = 0;
constexpr int32_t VK_VERTEX_INPUT_RATE_INSTANCE = 1;
constexpr int32_t VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST = 3;
constexpr int32_t VK_POLYGON_MODE_FILL = 0;
constexpr int32_t VK_POLYGON_MODE_LINE = 1;
constexpr uint32_t VK_CULL_MODE_NONE = 0;
constexpr uint32_t VK_CULL_MODE_FRONT_BIT = 0x1;
constexpr uint32_t VK_CULL_MODE_BACK_BIT = 0x2;
// Winding is judged in framebuffer space, where y points down in Vulkan. Flipping the viewport
// with a negative height reverses which triangles count as front faces, so the two settings must
// be changed together.
constexpr int32_t VK_FRONT_FACE_COUNTER_CLOCKWISE = 0;
constexpr int32_t VK_FRONT_FACE_CLOCKWISE = 1;
// Unlike the comparisons, these can't be converted from GL by one subtraction. GL_SRC_ALPHA is
// 0x0302 and lies 2 above GL_SRC_COLOR, while here the two are 6 and 2.
constexpr int32_t VK_BLEND_FACTOR_ZERO = 0;
constexpr int32_t VK_BLEND_FACTOR_ONE = 1;
constexpr int32_t VK_BLEND_FACTOR_SRC_COLOR = 2;
constexpr int32_t VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR = 3;
constexpr int32_t VK_BLEND_FACTOR_SRC_ALPHA = 6;
constexpr int32_t VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA = 7;
constexpr int32_t VK_BLEND_FACTOR_DST_ALPHA = 8;
constexpr int32_t VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA = 9;
constexpr int32_t VK_BLEND_OP_ADD = 0;
// A combined mask for the four channel bits 1, 2, 4 and 8. Blend state filled with zeros has a
// write mask of zero and writes no colour at all, so this has to be set even where blending is
// off.
constexpr uint32_t VK_COLOR_COMPONENT_RGBA = 0xF;
// State listed as dynamic is ignored in the pipeline and has to be set in the command buffer
// before the draw. A new command buffer inherits none of it, so each one must set it again.
constexpr int32_t VK_DYNAMIC_STATE_VIEWPORT = 0;
constexpr int32_t VK_DYNAMIC_STATE_SCISSOR = 1;
constexpr int32_t VK_DYNAMIC_STATE_CULL_MODE = 1000267000;
// LOAD and STORE are both zero, so an attachment filled with zeros keeps its old contents and
// saves the result. DONT_CARE leaves the pixels undefined, which fits when each pixel is
// overwritten or never read again.
constexpr int32_t VK_ATTACHMENT_LOAD_OP_LOAD = 0;
constexpr int32_t VK_ATTACHMENT_LOAD_OP_CLEAR = 1;
constexpr int32_t VK_ATTACHMENT_LOAD_OP_DONT_CARE = 2;
constexpr int32_t VK_ATTACHMENT_STORE_OP_STORE = 0;
constexpr int32_t VK_ATTACHMENT_STORE_OP_DONT_CARE = 1;
constexpr uint32_t VK_RESOLVE_MODE_NONE = 0;
// Takes the first sample instead of a mean. Averaging depth would invent surfaces between the near
// and the far one, so this mode suits depth, and averaging suits colour.
constexpr uint32_t VK_RESOLVE_MODE_SAMPLE_ZERO_BIT = 0x1;
constexpr uint32_t VK_RESOLVE_MODE_AVERAGE_BIT = 0x2;
constexpr int32_t VK_INDEX_TYPE_UINT16 = 0;
constexpr int32_t VK_INDEX_TYPE_UINT32 = 1;
constexpr uint32_t VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR = 0x1;
constexpr uint32_t VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR = 0x1;

// Structures.
struct VkExtent2D {
    uint32_t width, height;
};
// The order, type and count of fields in these structures have to match Vulkan's C layout exactly.
// Where the code holds a pointer as const void*, the size is the same, but the compiler can't
// check what is passed.
struct VkExtent3D {
    uint32_t width, height, depth;
};
struct VkOffset2D {
    int32_t x, y;
};
struct VkOffset3D {
    int32_t x, y, z;
};
struct VkRect2D {
    VkOffset2D offset;
    VkExtent2D extent;
};
struct VkExtensionProperties {
    // The name ends with a null byte inside the array, so it is compared as text and not by
    // pointer or as a whole array.
    char extensionName[VK_MAX_EXTENSION_NAME_SIZE];
    uint32_t specVersion;
};
struct VkApplicationInfo {
    VkStructureType sType;
    const void* pNext;
    const char* pApplicationName;
    uint32_t applicationVersion;
    const char* pEngineName;
    uint32_t engineVersion;
    // The highest Vulkan version the program will use. Left at zero it means 1.0, and the 1.3
    // calls in this header could then not be relied on.
    uint32_t apiVersion;
};
struct VkInstanceCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    const VkApplicationInfo* pApplicationInfo;
    uint32_t enabledLayerCount;
    const char* const* ppEnabledLayerNames;
    uint32_t enabledExtensionCount;
    const char* const* ppEnabledExtensionNames;
};
// The driver writes this structure as a whole, inside VkPhysicalDeviceProperties. Dropping a
// field, even one that nobody reads, would shift those after it and let the driver write past the
// end.
struct VkPhysicalDeviceLimits {
    uint32_t maxImageDimension1D, maxImageDimension2D, maxImageDimension3D, maxImageDimensionCube;
    uint32_t maxImageArrayLayers, maxTexelBufferElements, maxUniformBufferRange, maxStorageBufferRange;
    uint32_t maxPushConstantsSize, maxMemoryAllocationCount, maxSamplerAllocationCount;
    VkDeviceSize bufferImageGranularity, sparseAddressSpaceSize;
    uint32_t maxBoundDescriptorSets, maxPerStageDescriptorSamplers, maxPerStageDescriptorUniformBuffers;
    uint32_t maxPerStageDescriptorStorageBuffers, maxPerStageDescriptorSampledImages;
    uint32_t maxPerStageDescriptorStorageImages, maxPerStageDescriptorInputAttachments, maxPerStageResources;
    uint32_t maxDescriptorSetSamplers, maxDescriptorSetUniformBuffers, maxDescriptorSetUniformBuffersDynamic;
    uint32_t maxDescriptorSetStorageBuffers, maxDescriptorSetStorageBuffersDynamic;
    uint32_t maxDescriptorSetSampledImages, maxDescriptorSetStorageImages, maxDescriptorSetInputAttachments;
    uint32_t maxVertexInputAttributes, maxVertexInputBindings, maxVertexInputAttributeOffset;
    uint32_t maxVertexInputBindingStride, maxVertexOutputComponents;
    uint32_t maxTessellationGenerationLevel, maxTessellationPatchSize;
    uint32_t maxTessellationControlPerVertexInputComponents, maxTessellationControlPerVertexOutputComponents;
    uint32_t maxTessellationControlPerPatchOutputComponents, maxTessellationControlTotalOutputComponents;
    uint32_t maxTessellationEvaluationInputComponents, maxTessellationEvaluationOutputComponents;
    uint32_t maxGeometryShaderInvocations, maxGeometryInputComponents, maxGeometryOutputComponents;
    uint32_t maxGeometryOutputVertices, maxGeometryTotalOutputComponents;
    uint32_t maxFragmentInputComponents, maxFragmentOutputAttachments, maxFragmentDualSrcAttachments;
    uint32_t maxFragmentCombinedOutputResources, maxComputeSharedMemorySize;
    uint32_t maxComputeWorkGroupCount[3];
    uint32_t maxComputeWorkGroupInvocations;
    uint32_t maxComputeWorkGroupSize[3];
    uint32_t subPixelPrecisionBits, subTexelPrecisionBits, mipmapPrecisionBits;
    uint32_t maxDrawIndexedIndexValue, maxDrawIndirectCount;
    float maxSamplerLodBias, maxSamplerAnisotropy;
    uint32_t maxViewports;
    uint32_t maxViewportDimensions[2];
    float viewportBoundsRange[2];
    uint32_t viewportSubPixelBits;
    size_t minMemoryMapAlignment;
    // A buffer range bound to a shader must start at a multiple of the value for its kind. The
    // values are powers of two, so an offset is rounded up with (offset + a - 1) & ~(a - 1): 300
    // with 256 gives 512.
    VkDeviceSize minTexelBufferOffsetAlignment, minUniformBufferOffsetAlignment, minStorageBufferOffsetAlignment;
    int32_t minTexelOffset;
    uint32_t maxTexelOffset;
    int32_t minTexelGatherOffset;
    uint32_t maxTexelGatherOffset;
    float minInterpolationOffset, maxInterpolationOffset;
    uint32_t subPixelInterpolationOffsetBits, maxFramebufferWidth, maxFramebufferHeight, maxFramebufferLayers;
    VkSampleCountFlags framebufferColorSampleCounts, framebufferDepthSampleCounts;
    VkSampleCountFlags framebufferStencilSampleCounts, framebufferNoAttachmentsSampleCounts;
    uint32_t maxColorAttachments;
    VkSampleCountFlags sampledImageColorSampleCounts, sampledImageIntegerSampleCounts;
    VkSampleCountFlags sampledImageDepthSampleCounts, sampledImageStencilSampleCounts, storageImageSampleCounts;
    uint32_t maxSampleMaskWords;
    VkBool32 timestampComputeAndGraphics;
    // Nanoseconds for one timestamp tick. A difference of 25000 ticks with a period of 40 is
    // 1000000 ns, or 1 ms.
    float timestampPeriod;
    uint32_t maxClipDistances, maxCullDistances, maxCombinedClipAndCullDistances, discreteQueuePriorities;
    float pointSizeRange[2], lineWidthRange[2];
    float pointSizeGranularity, lineWidthGranularity;
    VkBool32 strictLines, standardSampleLocations;
    VkDeviceSize optimalBufferCopyOffsetAlignment, optimalBufferCopyRowPitchAlignment, nonCoherentAtomSize;
};
struct VkPhysicalDeviceSparseProperties {
    VkBool32 residencyStandard2DBlockShape, residencyStandard2DMultisampleBlockShape;
    VkBool32 residencyStandard3DBlockShape, residencyAlignedMipSize, residencyNonResidentStrict;
};
struct VkPhysicalDeviceProperties {
    uint32_t apiVersion, driverVersion, vendorID, deviceID;
    int32_t deviceType;
    char deviceName[VK_MAX_PHYSICAL_DEVICE_NAME_SIZE];
    uint8_t pipelineCacheUUID[16];
    VkPhysicalDeviceLimits limits;
    VkPhysicalDeviceSparseProperties sparseProperties;
};
// The same structure reports what the device supports and tells device creation what to enable.
// Passing the reported one back unchanged enables each feature found, and requesting one the
// device lacks makes vkCreateDevice fail with VK_ERROR_FEATURE_NOT_PRESENT.
struct VkPhysicalDeviceFeatures {
    VkBool32 robustBufferAccess, fullDrawIndexUint32, imageCubeArray, independentBlend, geometryShader;
    VkBool32 tessellationShader, sampleRateShading, dualSrcBlend, logicOp, multiDrawIndirect;
    // Some draws depend on these. An indirect draw with a nonzero first instance needs
    // drawIndirectFirstInstance, and VK_POLYGON_MODE_LINE needs fillModeNonSolid. On the line
    // above, multiDrawIndirect is needed for more than one draw in an indirect call.
    VkBool32 drawIndirectFirstInstance, depthClamp, depthBiasClamp, fillModeNonSolid, depthBounds;
    VkBool32 wideLines, largePoints, alphaToOne, multiViewport, samplerAnisotropy;
    VkBool32 textureCompressionETC2, textureCompressionASTC_LDR, textureCompressionBC, occlusionQueryPrecise;
    VkBool32 pipelineStatisticsQuery, vertexPipelineStoresAndAtomics, fragmentStoresAndAtomics;
    VkBool32 shaderTessellationAndGeometryPointSize, shaderImageGatherExtended;
    VkBool32 shaderStorageImageExtendedFormats, shaderStorageImageMultisample;
    VkBool32 shaderStorageImageReadWithoutFormat, shaderStorageImageWriteWithoutFormat;
    VkBool32 shaderUniformBufferArrayDynamicIndexing, shaderSampledImageArrayDynamicIndexing;
    VkBool32 shaderStorageBufferArrayDynamicIndexing, shaderStorageImageArrayDynamicIndexing;
    VkBool32 shaderClipDistance, shaderCullDistance, shaderFloat64, shaderInt64, shaderInt16;
    VkBool32 shaderResourceResidency, shaderResourceMinLod, sparseBinding, sparseResidencyBuffer;
    VkBool32 sparseResidencyImage2D, sparseResidencyImage3D, sparseResidency2Samples, sparseResidency4Samples;
    VkBool32 sparseResidency8Samples, sparseResidency16Samples, sparseResidencyAliased;
    VkBool32 variableMultisampleRate, inheritedQueries;
};
// Heads the chain of feature structures: vkGetPhysicalDeviceFeatures2 fills each structure linked
// through pNext. The same chain can go into VkDeviceCreateInfo, whose pEnabledFeatures must then
// be null.
struct VkPhysicalDeviceFeatures2 {
    VkStructureType sType;
    void* pNext;
    VkPhysicalDeviceFeatures features;
};
struct VkPhysicalDeviceVulkan12Features {
    VkStructureType sType;
    void* pNext;
    // drawIndirectCount is what permits vkCmdDrawIndexedIndirectCount. Having the function pointer
    // is not enough if the feature was not enabled.
    VkBool32 samplerMirrorClampToEdge, drawIndirectCount, storageBuffer8BitAccess;
    VkBool32 uniformAndStorageBuffer8BitAccess, storagePushConstant8, shaderBufferInt64Atomics;
    VkBool32 shaderSharedInt64Atomics, shaderFloat16, shaderInt8, descriptorIndexing;
    VkBool32 shaderInputAttachmentArrayDynamicIndexing, shaderUniformTexelBufferArrayDynamicIndexing;
    VkBool32 shaderStorageTexelBufferArrayDynamicIndexing, shaderUniformBufferArrayNonUniformIndexing;
    VkBool32 shaderSampledImageArrayNonUniformIndexing, shaderStorageBufferArrayNonUniformIndexing;
    VkBool32 shaderStorageImageArrayNonUniformIndexing, shaderInputAttachmentArrayNonUniformIndexing;
    VkBool32 shaderUniformTexelBufferArrayNonUniformIndexing, shaderStorageTexelBufferArrayNonUniformIndexing;
    VkBool32 descriptorBindingUniformBufferUpdateAfterBind, descriptorBindingSampledImageUpdateAfterBind;
    VkBool32 descriptorBindingStorageImageUpdateAfterBind, descriptorBindingStorageBufferUpdateAfterBind;
    VkBool32 descriptorBindingUniformTexelBufferUpdateAfterBind;
    VkBool32 descriptorBindingStorageTexelBufferUpdateAfterBind, descriptorBindingUpdateUnusedWhilePending;
    VkBool32 descriptorBindingPartiallyBound, descriptorBindingVariableDescriptorCount, runtimeDescriptorArray;
    VkBool32 samplerFilterMinmax, scalarBlockLayout, imagelessFramebuffer, uniformBufferStandardLayout;
    // hostQueryReset permits vkResetQueryPool, which resets queries from the CPU. The function
    // lists have no command-buffer reset, so timestamp queries depend on this feature.
    VkBool32 shaderSubgroupExtendedTypes, separateDepthStencilLayouts, hostQueryReset, timelineSemaphore;
    VkBool32 bufferDeviceAddress, bufferDeviceAddressCaptureReplay, bufferDeviceAddressMultiDevice;
    VkBool32 vulkanMemoryModel, vulkanMemoryModelDeviceScope, vulkanMemoryModelAvailabilityVisibilityChains;
    VkBool32 shaderOutputViewportIndex, shaderOutputLayer, subgroupBroadcastDynamicId;
};
struct VkPhysicalDeviceVulkan13Features {
    VkStructureType sType;
    void* pNext;
    VkBool32 robustImageAccess, inlineUniformBlock, descriptorBindingInlineUniformBlockUpdateAfterBind;
    VkBool32 pipelineCreationCacheControl, privateData, shaderDemoteToHelperInvocation;
    // synchronization2 permits vkCmdPipelineBarrier2 and vkCmdWriteTimestamp2, and
    // dynamicRendering on the next line permits vkCmdBeginRendering. Vulkan 1.3 devices must
    // support both, but they still have to be enabled at device creation.
    VkBool32 shaderTerminateInvocation, subgroupSizeControl, computeFullSubgroups, synchronization2;
    VkBool32 textureCompressionASTC_HDR, shaderZeroInitializeWorkgroupMemory, dynamicRendering;
    VkBool32 shaderIntegerDotProduct, maintenance4;
};
// Linked into the feature chain only when the device lists the mesh shader extension. meshShader
// must be enabled, along with the extension itself, before vkCmdDrawMeshTasksEXT may be called.
struct VkPhysicalDeviceMeshShaderFeaturesEXT {
    VkStructureType sType;
    void* pNext;
    VkBool32 taskShader, meshShader, multiviewMeshShader, primitiveFragmentShadingRateMeshShader;
    VkBool32 meshShaderQueries;
};
struct VkPhysicalDeviceDepthClipControlFeaturesEXT {
    VkStructureType sType;
    void* pNext;
    VkBool32 depthClipControl;
};
// Linked to the pNext of the viewport state, this makes a pipeline accept GL's clip depth from -w
// to w. Depth then becomes (z + w) / 2 before the division, so with w = 1 a z of -1, 0 and 1 gives
// 0, 0.5 and 1.
struct VkPipelineViewportDepthClipControlCreateInfoEXT {
    VkStructureType sType;
    const void* pNext;
    VkBool32 negativeOneToOne;
};
// Says where the value of one specialization constant lies in pData. Two 4-byte constants with ids
// 0 and 1 need the entries (0, 0, 4) and (1, 4, 4) and a dataSize of 8. A boolean constant takes
// the four bytes of VkBool32.
struct VkSpecializationMapEntry {
    uint32_t constantID, offset;
    size_t size;
};
struct VkSpecializationInfo {
    uint32_t mapEntryCount;
    const VkSpecializationMapEntry* pMapEntries;
    size_t dataSize;
    const void* pData;
};
struct VkQueueFamilyProperties {
    VkFlags queueFlags;
    uint32_t queueCount;
    // Zero means that queues of this family can't write timestamps. With fewer than 64 valid bits
    // the counter wraps sooner, so differences have to be masked to that many bits.
    uint32_t timestampValidBits;
    VkExtent3D minImageTransferGranularity;
};
struct VkDeviceQueueCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    uint32_t queueFamilyIndex;
    uint32_t queueCount;
    // Points to one float from 0 to 1 for each queue in queueCount, so it can't be null even for a
    // single queue.
    const float* pQueuePriorities;
};
struct VkDeviceCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    uint32_t queueCreateInfoCount;
    const VkDeviceQueueCreateInfo* pQueueCreateInfos;
    uint32_t enabledLayerCount;
    const char* const* ppEnabledLayerNames;
    uint32_t enabledExtensionCount;
    const char* const* ppEnabledExtensionNames;
    const VkPhysicalDeviceFeatures* pEnabledFeatures;
};
struct VkMemoryType {
    VkFlags propertyFlags;
    uint32_t heapIndex;
};
struct VkMemoryHeap {
    VkDeviceSize size;
    VkFlags flags;
};
struct VkPhysicalDeviceMemoryProperties {
    uint32_t memoryTypeCount;
    VkMemoryType memoryTypes[VK_MAX_MEMORY_TYPES];
    uint32_t memoryHeapCount;
    VkMemoryHeap memoryHeaps[VK_MAX_MEMORY_HEAPS];
};
// A memory type fits if its bit is set in memoryTypeBits and its propertyFlags contain each wanted
// flag. With bits 0b0110, types 1 and 2 are candidates and type 0 is not, even if its flags match.
// An offset into shared memory must also be a multiple of alignment.
struct VkMemoryRequirements {
    VkDeviceSize size;
    VkDeviceSize alignment;
    uint32_t memoryTypeBits;
};
// The number of live allocations is limited by maxMemoryAllocationCount, which can be as low as
// 4096. Many small resources therefore should share larger allocations.
struct VkMemoryAllocateInfo {
    VkStructureType sType;
    const void* pNext;
    VkDeviceSize allocationSize;
    uint32_t memoryTypeIndex;
};
struct VkCommandPoolCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    uint32_t queueFamilyIndex;
};
struct VkCommandBufferAllocateInfo {
    VkStructureType sType;
    const void* pNext;
    VkCommandPool commandPool;
    int32_t level;
    uint32_t commandBufferCount;
};
struct VkCommandBufferBeginInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    const void* pInheritanceInfo;
};
// pWaitDstStageMask holds one entry for each wait semaphore. The arrays and structures are read
// during vkQueueSubmit, but the command buffers themselves must stay untouched until the work has
// finished, which the fence given to that call shows.
struct VkSubmitInfo {
    VkStructureType sType;
    const void* pNext;
    uint32_t waitSemaphoreCount;
    const VkSemaphore* pWaitSemaphores;
    const VkFlags* pWaitDstStageMask;
    uint32_t commandBufferCount;
    const VkCommandBuffer* pCommandBuffers;
    uint32_t signalSemaphoreCount;
    const VkSemaphore* pSignalSemaphores;
};
struct VkFenceCreateInfo {
    VkStructureType sType;
    const void* pNext;
    // With zero here the fence starts unsignalled, so waiting on it before anything was submitted
    // with it runs into the timeout.
    VkFlags flags;
};
// Queries start in an undefined state. Each must be reset before its first write and again before
// each reuse.
struct VkQueryPoolCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    int32_t queryType;
    uint32_t queryCount;
    VkFlags pipelineStatistics;
};
// Covers a run of mip levels, as views and barriers need it. The next structure names a single
// level, so copying a whole mip chain takes one region for each level.
struct VkImageSubresourceRange {
    VkFlags aspectMask;
    uint32_t baseMipLevel, levelCount, baseArrayLayer, layerCount;
};
struct VkImageSubresourceLayers {
    VkFlags aspectMask;
    uint32_t mipLevel, baseArrayLayer, layerCount;
};
// Zeros are not enough here: extent, mipLevels, arrayLayers and samples must each be at least 1.
// samples is a single bit whose value equals the count, such as 4 for four samples.
struct VkImageCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    int32_t imageType;
    VkFormat format;
    VkExtent3D extent;
    uint32_t mipLevels;
    uint32_t arrayLayers;
    uint32_t samples;
    int32_t tiling;
    VkFlags usage;
    int32_t sharingMode;
    uint32_t queueFamilyIndexCount;
    const uint32_t* pQueueFamilyIndices;
    VkImageLayout initialLayout;
};
// Zero in a field means "leave this channel as it is", so a mapping filled with zeros passes all
// four channels through.
struct VkComponentMapping {
    int32_t r, g, b, a;
};
struct VkImageViewCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    VkImage image;
    int32_t viewType;
    VkFormat format;
    VkComponentMapping components;
    VkImageSubresourceRange subresourceRange;
};
struct VkBufferCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    VkDeviceSize size;
    VkFlags usage;
    int32_t sharingMode;
    uint32_t queueFamilyIndexCount;
    const uint32_t* pQueueFamilyIndices;
};
struct VkBufferImageCopy {
    VkDeviceSize bufferOffset;
    // Both values are in texels, not bytes, and zero means the rows or layers lie tightly packed.
    // For RGBA8, a row length of 128 with an image width of 100 makes rows start every 512 bytes.
    uint32_t bufferRowLength, bufferImageHeight;
    VkImageSubresourceLayers imageSubresource;
    VkOffset3D imageOffset;
    VkExtent3D imageExtent;
};
struct VkImageCopy {
    VkImageSubresourceLayers srcSubresource;
    VkOffset3D srcOffset;
    VkImageSubresourceLayers dstSubresource;
    VkOffset3D dstOffset;
    VkExtent3D extent;
};
// A blit is given by two opposite corners instead of an extent, so it can scale, and swapping two
// coordinates mirrors the image. The second corner is exclusive. For a 2D image z must run from 0
// to 1, since 0 to 0 would be empty.
struct VkImageBlit {
    VkImageSubresourceLayers srcSubresource;
    VkOffset3D srcOffsets[2];
    VkImageSubresourceLayers dstSubresource;
    VkOffset3D dstOffsets[2];
};
struct VkMemoryBarrier2 {
    VkStructureType sType;
    const void* pNext;
    VkFlags64 srcStageMask, srcAccessMask, dstStageMask, dstAccessMask;
};
// Work in the source stages finishes and its writes become available before the destination stages
// start. oldLayout must be the layout the image is really in, or UNDEFINED if its contents may be
// lost.
struct VkImageMemoryBarrier2 {
    VkStructureType sType;
    const void* pNext;
    VkFlags64 srcStageMask, srcAccessMask, dstStageMask, dstAccessMask;
    VkImageLayout oldLayout, newLayout;
    uint32_t srcQueueFamilyIndex, dstQueueFamilyIndex;
    VkImage image;
    VkImageSubresourceRange subresourceRange;
};
struct VkDependencyInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags dependencyFlags;
    uint32_t memoryBarrierCount;
    const VkMemoryBarrier2* pMemoryBarriers;
    uint32_t bufferMemoryBarrierCount;
    // Buffer barriers have no structure of their own in this header, so the count before this
    // stays zero. A memory barrier covers buffers as well, with no need to name them.
    const void* pBufferMemoryBarriers;
    uint32_t imageMemoryBarrierCount;
    const VkImageMemoryBarrier2* pImageMemoryBarriers;
};
struct VkSamplerCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    int32_t magFilter, minFilter, mipmapMode;
    int32_t addressModeU, addressModeV, addressModeW;
    float mipLodBias;
    VkBool32 anisotropyEnable;
    float maxAnisotropy;
    VkBool32 compareEnable;
    int32_t compareOp;
    // maxLod left at zero holds the sampler to the base level even if the image has mip levels.
    // The upper bound has to be at least the highest level that should be used.
    float minLod, maxLod;
    int32_t borderColor;
    VkBool32 unnormalizedCoordinates;
};
struct VkShaderModuleCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    // Counted in bytes, although pCode points to 32-bit words: 1000 words are 4000. It must be a
    // multiple of four.
    size_t codeSize;
    const uint32_t* pCode;
};
struct VkDescriptorSetLayoutBinding {
    uint32_t binding;
    int32_t descriptorType;
    uint32_t descriptorCount;
    // A stage that reads the binding without its bit being set here is an error, so a shader that
    // starts using a binding in another stage needs a change of this mask.
    VkFlags stageFlags;
    const VkSampler* pImmutableSamplers;
};
struct VkDescriptorSetLayoutCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    uint32_t bindingCount;
    const VkDescriptorSetLayoutBinding* pBindings;
};
struct VkPipelineLayoutCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    uint32_t setLayoutCount;
    // The position in this array is the set number the shaders use. Pipeline layouts that agree on
    // the first sets allow those sets to stay bound when the pipeline changes.
    const VkDescriptorSetLayout* pSetLayouts;
    uint32_t pushConstantRangeCount;
    const void* pPushConstantRanges;
};
struct VkPipelineShaderStageCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    VkFlags stage;
    VkShaderModule module;
    const char* pName;
    // Points to a VkSpecializationInfo, or is null if the shader's constants keep their defaults.
    // The untyped pointer accepts anything, so the compiler won't notice a wrong structure.
    const void* pSpecializationInfo;
};
struct VkVertexInputBindingDescription {
    uint32_t binding, stride;
    int32_t inputRate;
};
struct VkVertexInputAttributeDescription {
    uint32_t location, binding;
    VkFormat format;
    uint32_t offset;
};
struct VkPipelineVertexInputStateCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    uint32_t vertexBindingDescriptionCount;
    const VkVertexInputBindingDescription* pVertexBindingDescriptions;
    uint32_t vertexAttributeDescriptionCount;
    const VkVertexInputAttributeDescription* pVertexAttributeDescriptions;
};
struct VkPipelineInputAssemblyStateCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    int32_t topology;
    VkBool32 primitiveRestartEnable;
};
// A negative height turns the image upside down, which gives GL's upward y. With y = 720 and
// height = -720, clip y = 1 lands on row 0 and clip y = -1 on row 720.
struct VkViewport {
    float x, y, width, height, minDepth, maxDepth;
};
struct VkPipelineViewportStateCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    // With dynamic viewport and scissor the pointers may be null, but both counts are still used
    // and must say how many there will be.
    uint32_t viewportCount;
    const VkViewport* pViewports;
    uint32_t scissorCount;
    const VkRect2D* pScissors;
};
struct VkPipelineRasterizationStateCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    VkBool32 depthClampEnable, rasterizerDiscardEnable;
    int32_t polygonMode;
    VkFlags cullMode;
    int32_t frontFace;
    VkBool32 depthBiasEnable;
    // lineWidth must be 1.0 unless the wideLines feature is enabled, so the zero of a cleared
    // structure is not valid. The bias factors have an effect only with depthBiasEnable set.
    float depthBiasConstantFactor, depthBiasClamp, depthBiasSlopeFactor, lineWidth;
};
struct VkPipelineMultisampleStateCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    // Has to match the sample count of the attachments the pipeline draws to, so a change of
    // antialiasing needs other pipelines.
    uint32_t rasterizationSamples;
    VkBool32 sampleShadingEnable;
    float minSampleShading;
    const uint32_t* pSampleMask;
    VkBool32 alphaToCoverageEnable, alphaToOneEnable;
};
struct VkStencilOpState {
    int32_t failOp, passOp, depthFailOp, compareOp;
    uint32_t compareMask, writeMask, reference;
};
struct VkPipelineDepthStencilStateCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    // Depth is written only while the test is on. To write depth without testing, the test has to
    // be enabled with VK_COMPARE_OP_ALWAYS.
    VkBool32 depthTestEnable, depthWriteEnable;
    int32_t depthCompareOp;
    VkBool32 depthBoundsTestEnable, stencilTestEnable;
    VkStencilOpState front, back;
    float minDepthBounds, maxDepthBounds;
};
struct VkPipelineColorBlendAttachmentState {
    VkBool32 blendEnable;
    int32_t srcColorBlendFactor, dstColorBlendFactor, colorBlendOp;
    int32_t srcAlphaBlendFactor, dstAlphaBlendFactor, alphaBlendOp;
    VkFlags colorWriteMask;
};
struct VkPipelineColorBlendStateCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    VkBool32 logicOpEnable;
    int32_t logicOp;
    // Must equal the number of colour attachments in the rendering info, with one entry in
    // pAttachments for each.
    uint32_t attachmentCount;
    const VkPipelineColorBlendAttachmentState* pAttachments;
    float blendConstants[4];
};
struct VkPipelineDynamicStateCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    uint32_t dynamicStateCount;
    const int32_t* pDynamicStates;
};
// Takes the place of a render pass: linked to the pipeline's pNext, it fixes the attachment
// formats. They must match the views given to vkCmdBeginRendering, so a pipeline built for an
// RGBA8 back buffer can't draw to the RGB10_A2 one of HDR10 output.
struct VkPipelineRenderingCreateInfo {
    VkStructureType sType;
    const void* pNext;
    uint32_t viewMask;
    uint32_t colorAttachmentCount;
    const VkFormat* pColorAttachmentFormats;
    VkFormat depthAttachmentFormat;
    VkFormat stencilAttachmentFormat;
};
// The pointers are read only during the creation call, so the state structures may live on the
// stack. For a pipeline with a mesh shader the vertex input and input assembly states are ignored.
struct VkGraphicsPipelineCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    uint32_t stageCount;
    const VkPipelineShaderStageCreateInfo* pStages;
    const VkPipelineVertexInputStateCreateInfo* pVertexInputState;
    const VkPipelineInputAssemblyStateCreateInfo* pInputAssemblyState;
    const void* pTessellationState;
    const VkPipelineViewportStateCreateInfo* pViewportState;
    const VkPipelineRasterizationStateCreateInfo* pRasterizationState;
    const VkPipelineMultisampleStateCreateInfo* pMultisampleState;
    const VkPipelineDepthStencilStateCreateInfo* pDepthStencilState;
    const VkPipelineColorBlendStateCreateInfo* pColorBlendState;
    const VkPipelineDynamicStateCreateInfo* pDynamicState;
    VkPipelineLayout layout;
    VkRenderPass renderPass;
    uint32_t subpass;
    VkPipeline basePipelineHandle;
    int32_t basePipelineIndex;
};
struct VkComputePipelineCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    VkPipelineShaderStageCreateInfo stage;
    VkPipelineLayout layout;
    VkPipeline basePipelineHandle;
    int32_t basePipelineIndex;
};
struct VkDescriptorPoolSize {
    int32_t type;
    uint32_t descriptorCount;
};
// maxSets and the count for each type are separate limits, and the first one reached ends the
// pool. For 100 sets with four samplers each, maxSets is 100 and the sampler count 400. The
// function lists have no call to free one set, so sets go back through a reset of the whole pool.
struct VkDescriptorPoolCreateInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    uint32_t maxSets;
    uint32_t poolSizeCount;
    const VkDescriptorPoolSize* pPoolSizes;
};
struct VkDescriptorSetAllocateInfo {
    VkStructureType sType;
    const void* pNext;
    VkDescriptorPool descriptorPool;
    uint32_t descriptorSetCount;
    // Holds one layout for each set to allocate. Several sets of the same kind repeat the same
    // handle.
    const VkDescriptorSetLayout* pSetLayouts;
};
struct VkDescriptorImageInfo {
    VkSampler sampler;
    VkImageView imageView;
    VkImageLayout imageLayout;
};
struct VkDescriptorBufferInfo {
    VkBuffer buffer;
    VkDeviceSize offset;
    // VK_WHOLE_SIZE reaches from offset to the end of the buffer. For a dynamic uniform buffer the
    // range must be the size of one block instead, because the offset given at binding is added
    // and would push the range past the end.
    VkDeviceSize range;
};
// descriptorType decides which of the three pointers is read, and the others are ignored. A set
// must not be updated while submitted commands that use it may still be running, unless it was
// made with update-after-bind flags.
struct VkWriteDescriptorSet {
    VkStructureType sType;
    const void* pNext;
    VkDescriptorSet dstSet;
    uint32_t dstBinding, dstArrayElement, descriptorCount;
    int32_t descriptorType;
    const VkDescriptorImageInfo* pImageInfo;
    const VkDescriptorBufferInfo* pBufferInfo;
    const void* pTexelBufferView;
};
// The format of the image decides which member is read: float32 for normalized and float formats,
// the integer members for integer ones. Writing one member and clearing a format that reads
// another gives unrelated values.
union VkClearColorValue {
    float float32[4];
    int32_t int32[4];
    uint32_t uint32[4];
};
struct VkClearDepthStencilValue {
    float depth;
    uint32_t stencil;
};
union VkClearValue {
    VkClearColorValue color;
    VkClearDepthStencilValue depthStencil;
};
// Clears inside a running vkCmdBeginRendering. colorAttachment is an index into the attachments of
// that rendering, and the area comes from VkClearRect and not from the scissor.
struct VkClearAttachment {
    VkFlags aspectMask;
    uint32_t colorAttachment;
    VkClearValue clearValue;
};
struct VkClearRect {
    VkRect2D rect;
    uint32_t baseArrayLayer, layerCount;
};
// A null imageView leaves the attachment slot unused. With a resolve mode other than NONE, the
// multisampled image is resolved into resolveImageView when rendering ends. clearValue counts only
// with the CLEAR load operation.
struct VkRenderingAttachmentInfo {
    VkStructureType sType;
    const void* pNext;
    VkImageView imageView;
    VkImageLayout imageLayout;
    uint32_t resolveMode;
    VkImageView resolveImageView;
    VkImageLayout resolveImageLayout;
    int32_t loadOp, storeOp;
    VkClearValue clearValue;
};
struct VkRenderingInfo {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    VkRect2D renderArea;
    // layerCount must be at least 1 when viewMask is zero, so a structure filled with zeros is not
    // valid as it stands.
    uint32_t layerCount, viewMask, colorAttachmentCount;
    const VkRenderingAttachmentInfo* pColorAttachments;
    const VkRenderingAttachmentInfo* pDepthAttachment;
    const VkRenderingAttachmentInfo* pStencilAttachment;
};
struct VkFormatProperties {
    VkFlags linearTilingFeatures, optimalTilingFeatures, bufferFeatures;
};
struct VkSurfaceCapabilitiesKHR {
    // A maxImageCount of zero means no upper limit. Clamping without a check for it would turn a
    // wish for 3 images into 0.
    uint32_t minImageCount, maxImageCount;
    // A currentExtent of 0xFFFFFFFF in both fields means that the swapchain decides the size.
    // Otherwise the image extent should follow it, and it can be 0 for some minimized windows,
    // when no swapchain can be made.
    VkExtent2D currentExtent, minImageExtent, maxImageExtent;
    uint32_t maxImageArrayLayers;
    VkFlags supportedTransforms, currentTransform, supportedCompositeAlpha, supportedUsageFlags;
};
// Format and colour space are offered as pairs. A format found in one entry can't be joined with
// the colour space of another.
struct VkSurfaceFormatKHR {
    VkFormat format;
    VkColorSpaceKHR colorSpace;
};
struct VkSwapchainCreateInfoKHR {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    VkSurfaceKHR surface;
    // A request and not the final count: the driver may create more images. Arrays kept for each
    // image must use the count from vkGetSwapchainImagesKHR.
    uint32_t minImageCount;
    VkFormat imageFormat;
    VkColorSpaceKHR imageColorSpace;
    VkExtent2D imageExtent;
    uint32_t imageArrayLayers;
    VkFlags imageUsage;
    int32_t imageSharingMode;
    uint32_t queueFamilyIndexCount;
    const uint32_t* pQueueFamilyIndices;
    VkFlags preTransform, compositeAlpha;
    VkPresentModeKHR presentMode;
    VkBool32 clipped;
    // Naming the old swapchain retires it, even if creation fails. No further images can be
    // acquired from it, but it still has to be destroyed once its images are out of use.
    VkSwapchainKHR oldSwapchain;
};
struct VkPresentInfoKHR {
    VkStructureType sType;
    const void* pNext;
    uint32_t waitSemaphoreCount;
    const VkSemaphore* pWaitSemaphores;
    uint32_t swapchainCount;
    // pSwapchains and pImageIndices run in parallel with swapchainCount entries. pResults may be
    // null if the overall return value is enough.
    const VkSwapchainKHR* pSwapchains;
    const uint32_t* pImageIndices;
    VkResult* pResults;
};
struct VkXlibSurfaceCreateInfoKHR {
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    // Held as a plain pointer, and the window as unsigned long, so that Xlib's headers are not
    // needed here. Both have the size of Xlib's own types.
    void* dpy;            // the X11 Display
    unsigned long window;  // the X11 Window
};
struct VkXYColorEXT {
    float x, y;
};
// The colours are CIE xy coordinates and the luminances are in nits. The values tell the display
// about the content and do not change the pixels. They belong to one swapchain, so a rebuilt one
// needs them sent again.
struct VkHdrMetadataEXT {
    VkStructureType sType;
    const void* pNext;
    VkXYColorEXT displayPrimaryRed, displayPrimaryGreen, displayPrimaryBlue, whitePoint;
    float maxLuminance, minLuminance, maxContentLightLevel, maxFrameAverageLightLevel;
};

typedef void (*PFN_vkVoidFunction)();
// Global entries are looked up with a null instance, since they are needed before one exists. The
// other names need a valid instance.
typedef PFN_vkVoidFunction (*PFN_vkGetInstanceProcAddr)(VkInstance, const char*);

// Every entry point: name, return type, parameters.
#define GVK_GLOBAL_FNS(X)                                                                                   \
    X(vkCreateInstance, VkResult, const VkInstanceCreateInfo*, const void*, VkInstance*)                    \
    X(vkEnumerateInstanceExtensionProperties, VkResult, const char*, uint32_t*, VkExtensionProperties*)

// Each X entry gives name, return type and then parameters, and the last part may hold any number
// of commas because the macro that expands it is variadic. vkGetDeviceProcAddr stands in this list
// because it must be present before the device list can be filled.
#define GVK_INSTANCE_FNS(X)                                                                                 \
    X(vkDestroyInstance, void, VkInstance, const void*)                                                     \
    X(vkEnumeratePhysicalDevices, VkResult, VkInstance, uint32_t*, VkPhysicalDevice*)                       \
    X(vkGetPhysicalDeviceProperties, void, VkPhysicalDevice, VkPhysicalDeviceProperties*)                   \
    X(vkGetPhysicalDeviceQueueFamilyProperties, void, VkPhysicalDevice, uint32_t*, VkQueueFamilyProperties*) \
    X(vkGetPhysicalDeviceFeatures2, void, VkPhysicalDevice, VkPhysicalDeviceFeatures2*)                     \
    X(vkGetPhysicalDeviceMemoryProperties, void, VkPhysicalDevice, VkPhysicalDeviceMemoryProperties*)       \
    X(vkGetPhysicalDeviceFormatProperties, void, VkPhysicalDevice, VkFormat, VkFormatProperties*)           \
    X(vkEnumerateDeviceExtensionProperties, VkResult, VkPhysicalDevice, const char*, uint32_t*,             \
      VkExtensionProperties*)                                                                               \
    X(vkCreateDevice, VkResult, VkPhysicalDevice, const VkDeviceCreateInfo*, const void*, VkDevice*)        \
    X(vkGetDeviceProcAddr, PFN_vkVoidFunction, VkDevice, const char*)                                       \
    X(vkCreateXlibSurfaceKHR, VkResult, VkInstance, const VkXlibSurfaceCreateInfoKHR*, const void*,         \
      VkSurfaceKHR*)                                                                                        \
    X(vkDestroySurfaceKHR, void, VkInstance, VkSurfaceKHR, const void*)                                     \
    X(vkGetPhysicalDeviceSurfaceSupportKHR, VkResult, VkPhysicalDevice, uint32_t, VkSurfaceKHR, VkBool32*)  \
    X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR, VkResult, VkPhysicalDevice, VkSurfaceKHR,                  \
      VkSurfaceCapabilitiesKHR*)                                                                            \
    X(vkGetPhysicalDeviceSurfaceFormatsKHR, VkResult, VkPhysicalDevice, VkSurfaceKHR, uint32_t*,            \
      VkSurfaceFormatKHR*)                                                                                  \
    X(vkGetPhysicalDeviceSurfacePresentModesKHR, VkResult, VkPhysicalDevice, VkSurfaceKHR, uint32_t*,       \
      VkPresentModeKHR*)

// These pointers belong to the device they were fetched from. Entries of an extension that was not
// enabled, such as vkSetHdrMetadataEXT or vkCmdDrawMeshTasksEXT, come back null, so they need a
// check before use.
#define GVK_DEVICE_FNS(X)                                                                                   \
    X(vkDestroyDevice, void, VkDevice, const void*)                                                         \
    X(vkGetDeviceQueue, void, VkDevice, uint32_t, uint32_t, VkQueue*)                                       \
    X(vkDeviceWaitIdle, VkResult, VkDevice)                                                                 \
    X(vkAllocateMemory, VkResult, VkDevice, const VkMemoryAllocateInfo*, const void*, VkDeviceMemory*)      \
    X(vkFreeMemory, void, VkDevice, VkDeviceMemory, const void*)                                            \
    X(vkMapMemory, VkResult, VkDevice, VkDeviceMemory, VkDeviceSize, VkDeviceSize, VkFlags, void**)         \
    X(vkUnmapMemory, void, VkDevice, VkDeviceMemory)                                                        \
    X(vkCreateCommandPool, VkResult, VkDevice, const VkCommandPoolCreateInfo*, const void*, VkCommandPool*) \
    X(vkDestroyCommandPool, void, VkDevice, VkCommandPool, const void*)                                     \
    X(vkResetCommandPool, VkResult, VkDevice, VkCommandPool, VkFlags)                                       \
    X(vkAllocateCommandBuffers, VkResult, VkDevice, const VkCommandBufferAllocateInfo*, VkCommandBuffer*)   \
    X(vkFreeCommandBuffers, void, VkDevice, VkCommandPool, uint32_t, const VkCommandBuffer*)                \
    X(vkBeginCommandBuffer, VkResult, VkCommandBuffer, const VkCommandBufferBeginInfo*)                     \
    X(vkEndCommandBuffer, VkResult, VkCommandBuffer)                                                        \
    X(vkQueueSubmit, VkResult, VkQueue, uint32_t, const VkSubmitInfo*, VkFence)                             \
    X(vkCreateFence, VkResult, VkDevice, const VkFenceCreateInfo*, const void*, VkFence*)                   \
    X(vkDestroyFence, void, VkDevice, VkFence, const void*)                                                 \
    X(vkResetFences, VkResult, VkDevice, uint32_t, const VkFence*)                                          \
    X(vkWaitForFences, VkResult, VkDevice, uint32_t, const VkFence*, VkBool32, uint64_t)                    \
    X(vkGetFenceStatus, VkResult, VkDevice, VkFence)                                                        \
    X(vkCreateQueryPool, VkResult, VkDevice, const VkQueryPoolCreateInfo*, const void*, VkQueryPool*)       \
    X(vkResetQueryPool, void, VkDevice, VkQueryPool, uint32_t, uint32_t)                                    \
    X(vkGetQueryPoolResults, VkResult, VkDevice, VkQueryPool, uint32_t, uint32_t, size_t, void*,            \
      VkDeviceSize, VkFlags)                                                                                \
    X(vkCmdWriteTimestamp2, void, VkCommandBuffer, VkFlags64, VkQueryPool, uint32_t)                        \
    X(vkCmdPipelineBarrier2, void, VkCommandBuffer, const VkDependencyInfo*)                                \
    X(vkCreateImage, VkResult, VkDevice, const VkImageCreateInfo*, const void*, VkImage*)                   \
    X(vkDestroyImage, void, VkDevice, VkImage, const void*)                                                 \
    X(vkGetImageMemoryRequirements, void, VkDevice, VkImage, VkMemoryRequirements*)                         \
    X(vkBindImageMemory, VkResult, VkDevice, VkImage, VkDeviceMemory, VkDeviceSize)                         \
    X(vkCreateImageView, VkResult, VkDevice, const VkImageViewCreateInfo*, const void*, VkImageView*)       \
    X(vkDestroyImageView, void, VkDevice, VkImageView, const void*)                                         \
    X(vkCreateBuffer, VkResult, VkDevice, const VkBufferCreateInfo*, const void*, VkBuffer*)                \
    X(vkDestroyBuffer, void, VkDevice, VkBuffer, const void*)                                               \
    X(vkGetBufferMemoryRequirements, void, VkDevice, VkBuffer, VkMemoryRequirements*)                       \
    X(vkBindBufferMemory, VkResult, VkDevice, VkBuffer, VkDeviceMemory, VkDeviceSize)                       \
    X(vkCmdCopyBufferToImage, void, VkCommandBuffer, VkBuffer, VkImage, VkImageLayout, uint32_t,            \
      const VkBufferImageCopy*)                                                                             \
    X(vkCmdCopyImageToBuffer, void, VkCommandBuffer, VkImage, VkImageLayout, VkBuffer, uint32_t,            \
      const VkBufferImageCopy*)                                                                             \
    X(vkCmdCopyImage, void, VkCommandBuffer, VkImage, VkImageLayout, VkImage, VkImageLayout, uint32_t,      \
      const VkImageCopy*)                                                                                   \
    X(vkCmdBlitImage, void, VkCommandBuffer, VkImage, VkImageLayout, VkImage, VkImageLayout, uint32_t,      \
      const VkImageBlit*, int32_t)                                                                          \
    X(vkCreateSampler, VkResult, VkDevice, const VkSamplerCreateInfo*, const void*, VkSampler*)             \
    X(vkCreateShaderModule, VkResult, VkDevice, const VkShaderModuleCreateInfo*, const void*,               \
      VkShaderModule*)                                                                                      \
    X(vkCreateDescriptorSetLayout, VkResult, VkDevice, const VkDescriptorSetLayoutCreateInfo*, const void*, \
      VkDescriptorSetLayout*)                                                                               \
    X(vkCreatePipelineLayout, VkResult, VkDevice, const VkPipelineLayoutCreateInfo*, const void*,           \
      VkPipelineLayout*)                                                                                    \
    X(vkCreateGraphicsPipelines, VkResult, VkDevice, VkPipelineCache, uint32_t,                             \
      const VkGraphicsPipelineCreateInfo*, const void*, VkPipeline*)                                        \
    X(vkCreateComputePipelines, VkResult, VkDevice, VkPipelineCache, uint32_t,                              \
      const VkComputePipelineCreateInfo*, const void*, VkPipeline*)                                         \
    X(vkCreateDescriptorPool, VkResult, VkDevice, const VkDescriptorPoolCreateInfo*, const void*,           \
      VkDescriptorPool*)                                                                                    \
    X(vkResetDescriptorPool, VkResult, VkDevice, VkDescriptorPool, VkFlags)                                 \
    X(vkDestroyDescriptorPool, void, VkDevice, VkDescriptorPool, const void*)                               \
    X(vkAllocateDescriptorSets, VkResult, VkDevice, const VkDescriptorSetAllocateInfo*, VkDescriptorSet*)   \
    X(vkUpdateDescriptorSets, void, VkDevice, uint32_t, const VkWriteDescriptorSet*, uint32_t, const void*) \
    X(vkCmdBeginRendering, void, VkCommandBuffer, const VkRenderingInfo*)                                   \
    X(vkCmdEndRendering, void, VkCommandBuffer)                                                             \
    X(vkCmdBindPipeline, void, VkCommandBuffer, int32_t, VkPipeline)                                        \
    X(vkCmdSetViewport, void, VkCommandBuffer, uint32_t, uint32_t, const VkViewport*)                       \
    X(vkCmdSetScissor, void, VkCommandBuffer, uint32_t, uint32_t, const VkRect2D*)                          \
    X(vkCmdSetCullMode, void, VkCommandBuffer, VkFlags)                                                     \
    X(vkCmdBindDescriptorSets, void, VkCommandBuffer, int32_t, VkPipelineLayout, uint32_t, uint32_t,        \
      const VkDescriptorSet*, uint32_t, const uint32_t*)                                                    \
    X(vkCmdBindVertexBuffers, void, VkCommandBuffer, uint32_t, uint32_t, const VkBuffer*,                   \
      const VkDeviceSize*)                                                                                  \
    X(vkCmdBindIndexBuffer, void, VkCommandBuffer, VkBuffer, VkDeviceSize, int32_t)                         \
    X(vkCmdDraw, void, VkCommandBuffer, uint32_t, uint32_t, uint32_t, uint32_t)                             \
    X(vkCmdDrawIndexed, void, VkCommandBuffer, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)             \
    X(vkCmdDrawIndexedIndirect, void, VkCommandBuffer, VkBuffer, VkDeviceSize, uint32_t, uint32_t)          \
    X(vkCmdDrawIndexedIndirectCount, void, VkCommandBuffer, VkBuffer, VkDeviceSize, VkBuffer,               \
      VkDeviceSize, uint32_t, uint32_t)                                                                     \
    X(vkCmdClearAttachments, void, VkCommandBuffer, uint32_t, const VkClearAttachment*, uint32_t,           \
      const VkClearRect*)                                                                                   \
    X(vkCmdDispatch, void, VkCommandBuffer, uint32_t, uint32_t, uint32_t)                                   \
    X(vkCreateSwapchainKHR, VkResult, VkDevice, const VkSwapchainCreateInfoKHR*, const void*,               \
      VkSwapchainKHR*)                                                                                      \
    X(vkDestroySwapchainKHR, void, VkDevice, VkSwapchainKHR, const void*)                                   \
    X(vkGetSwapchainImagesKHR, VkResult, VkDevice, VkSwapchainKHR, uint32_t*, VkImage*)                     \
    X(vkAcquireNextImageKHR, VkResult, VkDevice, VkSwapchainKHR, uint64_t, VkSemaphore, VkFence,            \
      uint32_t*)                                                                                            \
    X(vkQueuePresentKHR, VkResult, VkQueue, const VkPresentInfoKHR*)                                        \
    X(vkSetHdrMetadataEXT, void, VkDevice, uint32_t, const VkSwapchainKHR*, const VkHdrMetadataEXT*)        \
    X(vkCmdDrawMeshTasksEXT, void, VkCommandBuffer, uint32_t, uint32_t, uint32_t)

// The fields come from the same lists that name the entries, so adding a line to a list adds its
// pointer here. Filling goes in order: the lookup function, the global entries, the instance
// entries after vkCreateInstance, and the device entries after vkCreateDevice.
struct GvkFns {
    PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr;
// Turns X(vkDeviceWaitIdle, VkResult, VkDevice) into the field "VkResult
// (*vkDeviceWaitIdle)(VkDevice);". A call through the table is therefore checked against the full
// signature.
#define GVK_FN_FIELD(name, ret, ...) ret (*name)(__VA_ARGS__);
    GVK_GLOBAL_FNS(GVK_FN_FIELD)
    GVK_INSTANCE_FNS(GVK_FN_FIELD)
    GVK_DEVICE_FNS(GVK_FN_FIELD)
#undef GVK_FN_FIELD
};
// One table serves the whole program, so it can hold the device entries of one device at a time.
// After a device is destroyed, its entries must be filled again before they are used with another.
extern GvkFns vkf;
