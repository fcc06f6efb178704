/*
 * Checks how gvk_alloc and gvk_free carve device memory into blocks, reuse ids and give memory
 * back. Apart from the page test, which works on an mmap'd region, the cases run against a fake
 * driver: each makes a few requests, then reads the allocator's own tables (gvk_allocs,
 * gvk_blocks, gvk_free_ranges, gvk_free_ids) and the driver's counters. Those tables are globals,
 * and the expected ids and block rows count from a fresh heap, so the order of calls inside a test
 * decides its numbers.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "vk_fake.h"

namespace {

constexpr uint32_t kImage = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
// Host-visible is 2 and host-coherent is 4, which gives the "properties 6" of the failure line
// expected further down.
constexpr uint32_t kBuffer = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

// The default bits allow every memory type, so only the wanted properties and the kind steer the
// choice unless a test narrows them.
VkMemoryRequirements req(int64_t size, int64_t align = 256, uint32_t bits = 0xFFFFFFFFu) {
    return VkMemoryRequirements{(VkDeviceSize)size, (VkDeviceSize)align, bits};
}

class VkMem : public ::testing::Test {
protected:
    vkfake::State* s = nullptr;
    void SetUp() override {
        r3d_dev_state = -1;
        testing::internal::CaptureStdout();
        s = &vkfake::ready();
        testing::internal::GetCapturedStdout();
        // Zeroed after the fake is ready, so allocations made during bring-up don't count. The
        // maps counter is not reset here, so a test that uses it must compare with an earlier
        // reading.
        s->allocs = s->frees = 0;
        s->alloc_sizes.clear();
    }
};

}  // namespace

TEST_F(VkMem, SizesBlocksAndKinds) {
    // Exactly 16 MB is carved from a block; one byte more gets memory of its own.
    int32_t a = gvk_alloc(req(16777216), kImage, 1);
    ASSERT_GT(a, 0);
    EXPECT_EQ(gvk_allocs[(size_t)a].block, 0);
    // The driver is asked for a whole 64 MB block, not for the 16 MB of the request; the other 48
    // MB become one free range behind it.
    EXPECT_EQ(s->alloc_sizes.back(), 67108864u);
    ASSERT_EQ(gvk_free_ranges.size(), 1u);
    EXPECT_EQ(gvk_free_ranges[0].offset, 16777216);
    EXPECT_EQ(gvk_free_ranges[0].size, 67108864 - 16777216);
    int32_t b = gvk_alloc(req(16777217), kImage, 1);
    EXPECT_EQ(gvk_allocs[(size_t)b].block, -1);
    EXPECT_EQ(s->alloc_sizes.back(), 16777217u);
    // Two 1 MB images share the block; a buffer of the same type does not.
    int32_t c = gvk_alloc(req(1 << 20), kImage, 1);
    EXPECT_EQ(gvk_allocs[(size_t)c].block, 0);
    EXPECT_EQ(gvk_alloc_offset(c), 16777216);
    // The fake's flags and the backend's copy are changed together. Type 0 now suits images and
    // buffers alike, so only the last argument, the kind, can keep d out of block 0, which has
    // room for it.
    s->mem_flags = {kImage | kBuffer};
    gvk_mem_props.memoryTypes[0].propertyFlags = kImage | kBuffer;
    int32_t d = gvk_alloc(req(1 << 20), kBuffer, 0);
    EXPECT_EQ(gvk_allocs[(size_t)d].block, 1);
    EXPECT_EQ(gvk_blocks[1].key, 0);
    EXPECT_EQ(gvk_blocks[0].key, 1);
    EXPECT_NE(gvk_alloc_ptr(d), nullptr);
    EXPECT_EQ(gvk_alloc_ptr(c), nullptr);
    // Driver allocations are counted, not ids: block 0, the separate memory of b, and block 1 make
    // three for four requests.
    EXPECT_EQ(gvk_live_allocs, 3);
}

TEST_F(VkMem, FirstFitKeepsTheHeadAndRecordsTheTail) {
    int32_t a = gvk_alloc(req(64), kImage, 1);
    ASSERT_EQ(gvk_allocs[(size_t)a].block, 0);
    // A row holds block, offset and size, so the free space is now bytes 100 to 1100 of block 0.
    gvk_free_ranges[0] = {0, 100, 1000};
    int32_t b = gvk_alloc(req(256, 64), kImage, 1);
    // Alignment 64 lifts the start from 100 to 128. The 28 bytes skipped stay in the old row, and
    // the tail begins at 128 + 256 = 384 with 1100 - 384 = 716 bytes.
    EXPECT_EQ(gvk_alloc_offset(b), 128);
    EXPECT_EQ(gvk_free_ranges[0].offset, 100);
    EXPECT_EQ(gvk_free_ranges[0].size, 28);
    ASSERT_EQ(gvk_free_ranges.size(), 2u);
    EXPECT_EQ(gvk_free_ranges[1].offset, 384);
    EXPECT_EQ(gvk_free_ranges[1].size, 716);
    // Rows in order: the head row is too small. An aligned start empties the row, and the
    // tail takes the emptied row; alignments 0 and 1 mean none.
    gvk_free_ranges[1] = {0, 1001, 300};
    // The free row covers 1001 to 1301. With no alignment the start stays at the odd offset 1001,
    // so 100 bytes leave 1101 and 200, and no head row is needed.
    int32_t c = gvk_alloc(req(100, 0), kImage, 1);
    EXPECT_EQ(gvk_alloc_offset(c), 1001);
    EXPECT_EQ(gvk_free_ranges[1].offset, 1101);
    EXPECT_EQ(gvk_free_ranges[1].size, 200);
    EXPECT_EQ(gvk_free_ranges.size(), 2u);
}

TEST_F(VkMem, FreeingMergesAndGivesBlocksBack) {
    // Alignment 256 puts the three at 0, 1024 and 2048, with 24 free bytes after each of the first
    // two. Those gaps have to merge too, or the block could never become one whole range.
    int32_t a = gvk_alloc(req(1000), kImage, 1);
    int32_t b = gvk_alloc(req(1000), kImage, 1);
    int32_t c = gvk_alloc(req(1000), kImage, 1);
    EXPECT_EQ(gvk_live_allocs, 1);
    // The middle one goes first, so that the later frees must join ranges lying after them and
    // before them, whatever the order of freeing.
    gvk_free(b);
    gvk_free(a);
    EXPECT_EQ(gvk_live_allocs, 1);
    gvk_free(c);
    // The merged range covers the block: its memory goes back and its row stays dead.
    EXPECT_EQ(gvk_live_allocs, 0);
    EXPECT_EQ(s->frees, 1);
    EXPECT_EQ(gvk_blocks[0].key, -1);
    EXPECT_EQ(gvk_blocks[0].size, 0);
    // The dead row is not used again, so the new block gets index 1. Block indices held elsewhere
    // therefore keep their meaning.
    int32_t d = gvk_alloc(req(1000), kImage, 1);
    EXPECT_EQ(gvk_allocs[(size_t)d].block, 1);
    EXPECT_EQ(gvk_alloc_offset(d), 0);
}

TEST_F(VkMem, IdsAreReusedLastInFirstOut) {
    int32_t ids[5];
    for (int i = 0; i < 5; i++) ids[i] = gvk_alloc(req(64), kImage, 1);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[4], 5);
    // Freed as 3, then 5, the ids come back as 5, then 3; only with the stack empty is the new id
    // 6 made.
    gvk_free(3);
    gvk_free(5);
    EXPECT_EQ(gvk_alloc(req(64), kImage, 1), 5);
    EXPECT_EQ(gvk_alloc(req(64), kImage, 1), 3);
    EXPECT_EQ(gvk_alloc(req(64), kImage, 1), 6);
    // Bad ids change nothing.
    int live = gvk_live_allocs;
    size_t stack = gvk_free_ids.size();
    // Zero, a negative id and one past the table must all be ignored.
    for (int32_t bad : {0, -1, 999}) gvk_free(bad);
    gvk_free(2);
    // The second free of the same id must not push it again, or two later allocations would share
    // one id. Hence the stack grows by one, not two.
    gvk_free(2);
    EXPECT_EQ(gvk_free_ids.size(), stack + 1);
    EXPECT_EQ(gvk_live_allocs, live);
}

TEST_F(VkMem, MemoryTypesAndFailures) {
    struct Case {
        const char* what;
        std::vector<uint32_t> types;
        uint32_t bits, wanted;
        int kind;
        VkResult fail;
        int type;  // -1: no allocation
        std::string line;
    } cases[] = {
        {"a buffer without host-visible coherent memory", {kImage, kImage}, 3, kBuffer, 0, VK_SUCCESS, -1,
         "r3d: vulkan: no memory type for properties 6\n"},
        {"an image without device-local memory takes the first allowed", {kBuffer, kBuffer}, 2, kImage, 1, VK_SUCCESS,
         1, ""},
        {"the bits decide", {kImage, kImage | kBuffer, kBuffer}, 4, kBuffer, 0, VK_SUCCESS, 2, ""},
        {"no memory at all", {kImage}, 1, kImage, 1, VK_ERROR_OUT_OF_DEVICE_MEMORY, -1,
         "r3d: vulkan: vkAllocateMemory of 67108864 bytes failed (VkResult -2, 0 allocations live)\n"
         "r3d: vulkan: vkAllocateMemory of 4096 bytes failed (VkResult -2, 0 allocations live)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty heap forces a new driver allocation in each case, and makes the "0 allocations
        // live" of the expected text true.
        gvk_heap_clear();
        gvk_mem_props = {};
        gvk_mem_props.memoryTypeCount = (uint32_t)c.types.size();
        for (size_t i = 0; i < c.types.size(); i++) gvk_mem_props.memoryTypes[i].propertyFlags = c.types[i];
        s->allocate = c.fail;
        s->alloc_types.clear();
        testing::internal::CaptureStdout();
        // When memory runs out, the 64 MB block is tried first and then a separate allocation of
        // just the 4096 bytes, hence two failure lines for one request.
        int32_t id = gvk_alloc(req(4096, 256, c.bits), c.wanted, c.kind);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(id > 0, c.type >= 0);
        if (c.type >= 0) {
            EXPECT_EQ(s->alloc_types.back(), (uint32_t)c.type);
        }
    }
    // Staging memory is outside the tables and reports on standard output only.
    gvk_heap_clear();
    s->allocate = VK_SUCCESS;
    EXPECT_NE(gvk_mem_alloc(req(100), kImage), nullptr);
    // It has no id, yet it still counts as a live driver allocation.
    EXPECT_EQ(gvk_live_allocs, 1);
    EXPECT_TRUE(gvk_allocs.empty());
    s->allocate = VK_ERROR_OUT_OF_HOST_MEMORY;
    testing::internal::CaptureStdout();
    EXPECT_EQ(gvk_mem_alloc(req(100), kImage), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "r3d: vulkan: vkAllocateMemory failed (VkResult -1)\n");
}

// A freed range gives back only the whole pages inside it: the live bytes that share its first and
// last pages with a neighbour keep their values.
TEST(VkMemPages, OnlyWholePagesInsideTheRangeAreGivenBack) {
    const int64_t page = (int64_t)sysconf(_SC_PAGESIZE);
    const int pages = 8;
    struct Case {
        const char* name;
        int64_t offset, size;
        int first, count;  // the pages expected to be given back
    } cases[] = {
        {"exact pages", page, 3 * page, 1, 3},
        {"unaligned at both ends", page + 1, 3 * page, 2, 2},
        {"ends one byte short of a page", 2 * page, 2 * page - 1, 2, 1},
        {"inside one page", page + 10, page - 20, 0, 0},
        {"empty", 2 * page, 0, 0, 0},
    };
    for (const Case& c : cases) {
        void* m = mmap(nullptr, (size_t)(pages * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(m, MAP_FAILED);
        uint8_t* p = static_cast<uint8_t*>(m);
        // Writing to each page makes it resident; an untouched anonymous page could not be told
        // from one given back.
        memset(p, 0xAB, (size_t)(pages * page));
        gvk_pages_release(p, c.offset, c.size);
        std::vector<unsigned char> in(pages);
        // Residency is read before the bytes are, because reading a released page faults it in
        // again.
        ASSERT_EQ(mincore(m, (size_t)(pages * page), in.data()), 0);
        for (int i = 0; i < pages; i++) {
            // For "unaligned at both ends" the range runs from page + 1 to 4 * page + 1, so only
            // pages 2 and 3 lie wholly inside it.
            const bool given = i >= c.first && i < c.first + c.count;
            EXPECT_EQ((in[(size_t)i] & 1) == 0, given) << c.name << ": page " << i;
            // A page given back reads as zeros; every other byte is untouched.
            EXPECT_EQ(p[(size_t)(i * page)], given ? 0 : 0xAB) << c.name << ": page " << i;
            EXPECT_EQ(p[(size_t)((i + 1) * page - 1)], given ? 0 : 0xAB) << c.name << ": page " << i;
        }
        munmap(m, (size_t)(pages * page));
    }
}

// A fake GPU is no software device: its blocks keep no mapping of their own.
TEST_F(VkMem, HardwareBlocksKeepNoPageMapping) {
    const int maps = s->maps;
    int32_t a = gvk_alloc(req(1 << 20), kImage, 1);
    int32_t b = gvk_alloc(req(1 << 20), kImage, 1);
    EXPECT_EQ(gvk_cpu_device, 0);
    EXPECT_EQ(gvk_blocks[0].pages, nullptr);
    EXPECT_EQ(s->maps, maps);
    gvk_free(a);
    gvk_free(b);
}
