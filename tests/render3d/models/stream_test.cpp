// Ground-cover streams: chunk keys and the hash, cells and bands, the ring walk, the frame budget
// with its coarser fall-backs, eviction, the capacity switch and the end-of-run report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>
#include <string>

#include "cover_fixture.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/reports.h"
#include "render3d/models/scatter.h"
#include "runtime/devswitch.h"

namespace {

// The stream settings and counters are globals, so each test starts by putting them back to known
// values. The helpers build streams, plant chunks by hand and look them up.
struct StreamTest : testing::Test {
    void SetUp() override {
        scatter_reset();
        stream_stamp = 0;
        stream_evictions = 0;
        stream_cap = STREAM_CAP_DEFAULT;
        // Marks the capacity as already read, so a value that a test assigns to stream_cap stands.
        // The capacity test sets this to 0 to have the environment read.
        stream_cap_read = 1;
        stream_noevict = false;
        // A deadline that never comes. Tests of the frame budget set it to 0, which has already
        // passed.
        stream_deadline = INT64_MAX;
    }
    void TearDown() override {
        scatter_reset();
        // Put back so that a small capacity or a disabled eviction does not leak into later tests.
        stream_cap = STREAM_CAP_DEFAULT;
        stream_noevict = false;
    }
    // Kind 0 grows nothing: every chunk is empty, which is all the cache logic needs.
    static Stream* make(float reach, float b0, float b1, float b2, float b3, int kind = 0, int layer_cap = 1000) {
        Layer* l = layer_new(nullptr, layer_cap, true, 0, 0, 0);
        // The cell size of 32 is also built into centre_dist and the camera positions below: cell
        // 0 has its centre at 16.
        Stream* s = stream_new(l, 32, reach, b0, b1, b2, b3);
        s->kind = kind;
        return s;
    }
    // Asks for this exact band. A coarser chunk standing in for the cell does not count.
    static bool cached(Stream* s, int cx, int cz, int b) { return stream_find(s, chunk_key(cx, cz, b)) != nullptr; }
    // Plants a chunk without generating it. The chunk list, the key list and the hash must agree
    // on its index, so n rises last. Nothing here checks the capacity, so the caller must leave a
    // hash slot free.
    static void put(Stream* s, int key, int used, int count = 0) {
        // Eight floats an instance, set to zero by the trailing parentheses. A count of 0 gets a
        // null pointer.
        s->chunks.push_back(Chunk{key, used, count ? new float[(size_t)count * 8]() : nullptr, count, 0, 0});
        s->keys[s->n] = key;
        stream_hash_insert(s, key, s->n);
        s->n++;
    }
    // Distance on the ground from the camera to a cell's centre. For cell 3 and a camera at x =
    // 63.9 in the same row it is 3.5 * 32 - 63.9 = 48.1.
    static float centre_dist(int cx, int cz, float px, float pz) {
        const float dx = ((float)cx + 0.5f) * 32 - px, dz = ((float)cz + 0.5f) * 32 - pz;
        return sqrtf(dx * dx + dz * dz);
    }
};

TEST_F(StreamTest, KeysHoldCellAndBandAndStayDistinct) {
    struct Case {
        int cx, cz, b;
        int64_t key;
    };
    // Both cell coordinates are shifted by 4096 to make them non-negative, then packed above two
    // bits of band. Cell (0, 0) gives 4096 << 15 plus 4096 << 2, which is 0x8004000. The range
    // -4096 to 4095 takes 13 bits a coordinate, so a key has 28 bits and fits an int.
    for (Case c : {Case{0, 0, 0, 0x8004000}, Case{-4096, -4096, 0, 0}, Case{-1, 2, 1, (4095LL << 15) + (4098LL << 2) + 1},
                   Case{4095, 4095, 3, (8191LL << 15) + (8191LL << 2) + 3}})
        EXPECT_EQ(chunk_key(c.cx, c.cz, c.b), c.key) << c.cx << "," << c.cz << " band " << c.b;
    std::set<int> keys;
    // Both ends of the range and the step across zero, where a wrong shift or sign would make two
    // keys meet.
    const int edge[] = {-4096, -4095, -1, 0, 1, 4094, 4095};
    for (int cx : edge)
        for (int cz : edge)
            for (int b = 0; b < 4; b++) {
                EXPECT_EQ(chunk_key(cx, cz, b), chunk_key(cx, cz, 0) + b);
                keys.insert(chunk_key(cx, cz, b));
                const int slot = chunk_hash(chunk_key(cx, cz, b));
                EXPECT_TRUE(slot >= 0 && slot < STREAM_HASH_SLOTS);
            }
    EXPECT_EQ(keys.size(), 7u * 7u * 4u);
}

TEST_F(StreamTest, CellsAndBands) {
    struct Cell {
        float v;
        int cell;
    };
    // The division rounds down, not toward zero: -0.5 lies in cell -1. Rounding toward zero would
    // put it in cell 0 and make that cell twice as wide.
    for (Cell c : {Cell{64, 2}, Cell{-0.5f, -1}, Cell{63.99f, 1}, Cell{0, 0}, Cell{-32, -1}, Cell{-32.01f, -2}})
        EXPECT_EQ(stream_cell(c.v, 32), c.cell) << c.v;
    Stream* s = make(470, 60, 160, 400, 470);
    struct Band {
        float d;
        int band;
    };
    // A limit belongs to the band it opens, so 60 is already band 1. Band 4 lies past the last
    // limit and means the cell is not wanted.
    for (Band b : {Band{0, 0}, Band{59.99f, 0}, Band{60, 1}, Band{159.99f, 1}, Band{160, 2}, Band{400, 3}, Band{469.99f, 3},
                   Band{470, 4}, Band{1e6f, 4}})
        EXPECT_EQ(stream_band(s, b.d), b.band) << b.d;

    // A cell whose centre lies exactly b0 away is wanted at band 1.
    stream_update(s, 16 + 60, 16);
    // The centre of cell (0, 0) is at (16, 16), so the camera at x = 76 is exactly 60 m from it.
    EXPECT_TRUE(cached(s, 0, 0, 1));
    EXPECT_FALSE(cached(s, 0, 0, 0));
}

TEST_F(StreamTest, ProbingFindsEveryKeyOfAFullTable) {
    stream_cap = STREAM_HASH_SLOTS - 1;
    Stream* s = make(130, 130, 130, 130, 130);
    // The remainder and the quotient by 91 give a different cell for each i, and i & 3 mixes the
    // bands. For i = 100 that is cell (-36, -44) in band 0.
    for (int i = 0; i < stream_cap; i++) put(s, chunk_key(i % 91 - 45, i / 91 - 45, i & 3), 1);
    for (int i = 0; i < stream_cap; i++) {
        Chunk* c = stream_find(s, chunk_key(i % 91 - 45, i / 91 - 45, i & 3));
        ASSERT_NE(c, nullptr) << i;
        // Comparing the key shows that the probe went past other chunks on its way and did not
        // stop at the first one it met.
        EXPECT_EQ(c->key, chunk_key(i % 91 - 45, i / 91 - 45, i & 3));
    }
    // One slot stays free, so a missing key ends its probe.
    EXPECT_EQ(stream_find(s, chunk_key(2000, 2000, 0)), nullptr);
}

TEST_F(StreamTest, FirstUpdateGeneratesEveryWantedCellInItsBand) {
    struct Case {
        float reach, b0, b1, b2, b3, px, pz;
    };
    // The second camera sits near a cell corner, so wanted cells reach the ring past reach / size.
    for (Case c : {Case{130, 130, 130, 130, 130, 16, 16}, Case{470, 60, 160, 400, 470, 31.9f, 31.9f}}) {
        scatter_reset();
        stream_deadline = 0;  // the first update has no budget
        Stream* s = make(c.reach, c.b0, c.b1, c.b2, c.b3);
        stream_update(s, c.px, c.pz);
        int want = 0;
        // The longest reach is 470 / 32, under 15 cells, so a span of 20 to each side takes in
        // more than the stream can want.
        for (int cz = -20; cz <= 20; cz++)
            for (int cx = -20; cx <= 20; cx++) {
                const float d = centre_dist(cx, cz, c.px, c.pz);
                const int b = stream_band(s, d);
                if (b == 4 || d >= c.reach + 32) continue;
                want++;
                EXPECT_TRUE(cached(s, cx, cz, b)) << cx << "," << cz << " band " << b;
            }
        // The loop proved that each wanted cell is there, and the equal count proves that nothing
        // else was generated.
        EXPECT_EQ(s->n, want);
        EXPECT_FALSE(s->pending);
    }
}

TEST_F(StreamTest, OutOfTimeOnlyTheNineNearCellsGenerate) {
    Stream* s = make(470, 60, 160, 400, 470);
    stream_update(s, 16, 16);
    const int first = s->n;
    stream_deadline = 0;
    // Forty cells away, more than twice the reach, so nothing from the first update can serve here
    // and each wanted cell is missing.
    const float px = 16 + 32 * 40;
    stream_update(s, px, 16);
    EXPECT_EQ(s->n, first + 9);
    // The block of 3 x 3 cells around the camera is generated whatever the time. Its corners are
    // about 45 m away, inside the 60 m of band 0.
    for (int dz = -1; dz <= 1; dz++)
        for (int dx = -1; dx <= 1; dx++) EXPECT_TRUE(cached(s, 40 + dx, dz, 0));
    EXPECT_TRUE(s->pending);

    // Pending keeps updating the still camera until every wanted cell has its own chunk.
    const int stamp = stream_stamp;
    stream_deadline = INT64_MAX;
    stream_update(s, px, 16);
    // The camera has not moved, so the new stamp shows that the pending flag alone caused another
    // walk.
    EXPECT_EQ(stream_stamp, stamp + 1);
    EXPECT_FALSE(s->pending);
    // Fourteen cells are 448 m, which falls between 400 and 470 and so in band 3.
    EXPECT_TRUE(cached(s, 40 + 14, 0, 3));
}

TEST_F(StreamTest, OutOfTimeACellShowsItsCoarserChunk) {
    Stream* s = make(470, 60, 160, 400, 470);
    stream_update(s, 16, 16);
    ASSERT_TRUE(cached(s, 3, 0, 1));  // 96 m away
    stream_deadline = 0;
    stream_update(s, 63.9f, 16);  // cell 3 now lies 48.1 m away, in ring 2
    EXPECT_FALSE(cached(s, 3, 0, 0));
    // Showing the coarser chunk stamps it as used in this update, so eviction counts it among the
    // newest. The update stays pending because the finer chunk is still owed.
    EXPECT_EQ(stream_find(s, chunk_key(3, 0, 1))->used, stream_stamp);
    EXPECT_TRUE(s->pending);
}

TEST_F(StreamTest, StillCameraKeepsTheListUntilTheViewChanges) {
    Stream* s = make(130, 130, 130, 130, 130);
    stream_update(s, 16, 16);
    const int stamp = stream_stamp, walks = stream_totals.walks;
    EXPECT_EQ(s->layer->view_gen, -1);
    // A marker value. An update that gathers again sets view_gen to -1, so a 5 that survives shows
    // that the list was left alone.
    s->layer->view_gen = 5;
    stream_update(s, 30, 2);  // same cell, same view
    EXPECT_EQ(stream_stamp, stamp);
    EXPECT_EQ(s->layer->view_gen, 5);
    // The camera stays in its cell, so the changed view generation is the one reason for the walk
    // that follows.
    scatter_view_gen++;
    stream_update(s, 30, 2);
    EXPECT_EQ(stream_stamp, stamp + 1);
    EXPECT_EQ(stream_totals.walks, walks + 1);
    EXPECT_EQ(s->layer->view_gen, -1);
}

TEST_F(StreamTest, EvictionKeepsTheNewerHalf) {
    struct Case {
        std::vector<int> used;
        int stamp;
        std::vector<int> kept;
    };
    // The expected lists hold the chunks whose stamp is no older than the one at index n / 2 in
    // sorted order. For 4, 1, 3, 2 that is index 2 of 1, 2, 3, 4, so the cut is 3 and the chunks
    // stamped 4 and 3 stay. Chunks that tie with the cut stay too, so an eviction may free
    // nothing.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, {6, 7, 8, 9, 10}},
        {{5, 5, 5, 5}, 5, {5, 5, 5, 5}},  // one shared stamp: everything stays
        {{1, 1, 1, 1, 9, 9}, 9, {1, 1, 1, 1, 9, 9}},
        {{4, 1, 3, 2}, 7, {4, 3}},  // order is kept
        {{0, 0}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        scatter_reset();
        Stream* s = make(130, 130, 130, 130, 130);
        for (size_t i = 0; i < c.used.size(); i++) put(s, chunk_key((int)i, 0, 0), c.used[i], 2);
        stream_stamp = c.stamp;
        const int ev = stream_evictions;
        stream_evict(s);
        // The eviction is counted even in the cases where no chunk goes.
        EXPECT_EQ(stream_evictions, ev + 1);
        ASSERT_EQ(s->n, (int)c.kept.size()) << "stamp " << c.stamp;
        for (int i = 0; i < s->n; i++) {
            EXPECT_EQ(s->chunks[(size_t)i].used, c.kept[(size_t)i]);
            // Survivors move down to close the gaps, so the hash has to lead to their new places.
            // Comparing addresses catches an index left from before the move.
            EXPECT_EQ(stream_find(s, s->chunks[(size_t)i].key), &s->chunks[(size_t)i]);
        }
        // A key may be gone by now, but if it is found it must lead to its own chunk and not to
        // one that took over its place.
        for (size_t i = 0; i < c.used.size(); i++) {
            const Chunk* f = stream_find(s, chunk_key((int)i, 0, 0));
            if (f) {
                EXPECT_EQ(f->used, c.used[i]);
            }
        }
    }
}

TEST_F(StreamTest, AFullCacheEvictsOrKeepsWithNoEvict) {
    for (bool noevict : {false, true}) {
        scatter_reset();
        stream_evictions = 0;
        stream_noevict = noevict;
        stream_cap = 64;
        Stream* s = make(40, 40, 40, 40, 40);  // five cells a camera
        for (int k = 0; k < 60; k++) {
            // Moving one cell brings three new ones after the first five, so 64 places are full at
            // about step 20 of 60.
            stream_update(s, 16 + 32.0f * (float)k, 16);
            ASSERT_LE(s->n, 64);
            // With eviction off, a full cache takes no new chunks, so later cameras may miss cells
            // they want.
            if (noevict) continue;
            for (auto [dx, dz] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                EXPECT_TRUE(cached(s, k + dx, dz, 0)) << "step " << k;
        }
        if (noevict) {
            EXPECT_EQ(stream_evictions, 0);
            // The cache stays full with the chunks it took first: cell 0 is still held and the
            // last camera's cell never got in.
            EXPECT_EQ(s->n, 64);
            EXPECT_TRUE(cached(s, 0, 0, 0));
            EXPECT_FALSE(cached(s, 59, 0, 0));
        } else {
            EXPECT_GT(stream_evictions, 0);
            EXPECT_FALSE(cached(s, 0, 0, 0));
        }
    }
}

TEST_F(StreamTest, CapacitySwitchIsClampedBelowTheHashSize) {
    struct Case {
        const char* value;
        int cap;
        bool logged;
    };
    setenv("R3D_DEV", "1", 1);
    // A value in range is taken silently. One outside it is moved to the nearest limit, 1 or one
    // less than the hash size, and a line naming the variable is printed.
    for (Case c : {Case{"100", 100, false}, Case{"9000", STREAM_HASH_SLOTS - 1, true},
                   Case{"8192", STREAM_HASH_SLOTS - 1, true}, Case{"0", 1, true}}) {
        setenv("R3D_STREAM_CAP", c.value, 1);
        // Eviction is expected to be off even though the value is "0": setting the variable is
        // what counts.
        setenv("R3D_NOEVICT", "0", 1);
        // Both remembered states are cleared so that the environment set above is read afresh when
        // the stream is made.
        r3d_dev_state = -1;
        stream_cap_read = 0;
        testing::internal::CaptureStdout();
        Stream* s = make(130, 130, 130, 130, 130);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(stream_cap, c.cap) << c.value;
        EXPECT_TRUE(stream_noevict);
        EXPECT_EQ(log.find("R3D_STREAM_CAP") != std::string::npos, c.logged) << log;
        // The capacity bounds the cache, so the walk ends with a free hash slot.
        stream_update(s, 16, 16);
        EXPECT_LE(s->n, c.cap);
        // A camera 200 cells away wants an entirely new set while eviction is off. The walk must
        // still end when the cache has no room.
        stream_update(s, 16 + 32 * 200, 16);
    }
    unsetenv("R3D_STREAM_CAP");
    unsetenv("R3D_NOEVICT");
    unsetenv("R3D_DEV");
    r3d_dev_state = -1;
}

TEST_F(StreamTest, Report) {
    testing::internal::CaptureStdout();
    stream_report();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    Stream* s = make(130, 130, 130, 130, 130, 4);
    // The two chunks hold 30 + 10 = 40 instances of 32 bytes, 1280 bytes in all, which the report
    // rounds down to 1 KB.
    put(s, chunk_key(0, 0, 0), 1, 30);
    put(s, chunk_key(1, 0, 0), 1, 10);
    // A stream without chunks still gets its line in the report.
    make(130, 130, 130, 130, 130, 20);
    stream_evictions = 3;
    testing::internal::CaptureStdout();
    stream_report();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nground-cover chunk caches (cap 4096 each, 3 evictions over the run):\n"
              "  stream kind 4: 2 chunks, 40 instances\n"
              "  stream kind 20: 0 chunks, 0 instances\n"
              "  40 instances held, 1 KB\n");
}

TEST_F(StreamTest, GatheringFillsTheLayerWithWholeChunks) {
    CoverGround ground([](float, float) { return 100.0f; });
    Stream* s = make(130, 130, 130, 130, 130, 4, 1000000);
    stream_update(s, 16, 16);
    int total = 0, largest = 0;
    for (int i = 0; i < s->n; i++) {
        total += s->chunks[(size_t)i].count;
        largest = std::max(largest, s->chunks[(size_t)i].count);
    }
    // Makes sure at least two chunks hold instances. Otherwise the small layer below would have
    // nothing to leave out.
    ASSERT_GT(total, largest);
    EXPECT_EQ(s->layer->count, total);

    // A layer with room for the largest chunk only takes whole chunks, in walk order, while they fit.
    scatter_reset();
    s = make(130, 130, 130, 130, 130, 4, largest);
    stream_update(s, 16, 16);
    int at = 0;
    for (int i = 0; i < s->n; i++) {
        const Chunk& c = s->chunks[(size_t)i];
        // Follows the gathering's rule: a chunk that does not fit is passed over whole, and a
        // smaller one after it may still go in.
        if (c.count == 0 || at + c.count > largest) continue;
        ASSERT_EQ(memcmp(&s->layer->inst[(size_t)at * 8], c.data, (size_t)c.count * 32), 0) << "chunk " << i;
        at += c.count;
    }
    EXPECT_EQ(s->layer->count, at);
}

TEST_F(StreamTest, FirstFramesFillOnThreadsAsOneCellAtATime) {
    // The frame's update fills the first walks' cells on threads; a walk of its own fills them one by
    // one. Both keep the same chunks in the same order and gather the same instances.
    CoverGround ground([](float x, float z) { return 100.0f + 6.0f * sinf(x * 0.05f) * cosf(z * 0.07f); });
    // Holds copies, not pointers, because the reset at the start of the second run discards the
    // first run's streams.
    struct Made {
        std::vector<int> keys;
        std::vector<std::vector<float>> chunks;
        std::vector<float> ymin, ymax;
        std::vector<std::vector<float>> lists;
    };
    const float px = 40.0f, pz = -25.0f;
    auto run = [&](bool frame) {
        scatter_reset();
        Stream* tufts = make(470, 60, 160, 400, 470, 4, 1000000);
        Stream* flowers = make(130, 130, 130, 130, 130, 20, 1000000);
        const Vec3 was = camera_state.position;
        // streams_update takes its position from the global camera, so that is moved for the run
        // and put back afterwards.
        camera_state.position = Vec3{px, 2.0f, pz};
        if (frame) streams_update();
        else
            for (Stream* s : {tufts, flowers}) stream_update(s, px, pz);
        camera_state.position = was;
        Made m;
        for (Stream* s : {tufts, flowers}) {
            for (int i = 0; i < s->n; i++) {
                const Chunk& c = s->chunks[(size_t)i];
                m.keys.push_back(c.key);
                m.chunks.emplace_back(c.data, c.data + (size_t)c.count * 8);
                m.ymin.push_back(c.ymin);
                m.ymax.push_back(c.ymax);
            }
            m.lists.emplace_back(s->layer->inst.begin(), s->layer->inst.begin() + (ptrdiff_t)s->layer->count * 8);
        }
        return m;
    };
    const Made one = run(false), threaded = run(true);
    ASSERT_GT(one.keys.size(), 100u);
    EXPECT_EQ(threaded.keys, one.keys);
    // Heights and instances are compared for exact equality, since filling on threads must not
    // change even the last digit.
    EXPECT_EQ(threaded.ymin, one.ymin);
    EXPECT_EQ(threaded.ymax, one.ymax);
    ASSERT_EQ(threaded.chunks.size(), one.chunks.size());
    for (size_t i = 0; i < one.chunks.size(); i++) ASSERT_EQ(threaded.chunks[i], one.chunks[i]) << "chunk " << i;
    EXPECT_EQ(threaded.lists, one.lists);
    // Two empty lists would also be equal, so this makes sure there was something to compare.
    size_t listed = 0;
    for (const std::vector<float>& l : one.lists) listed += l.size();
    EXPECT_GT(listed, 0u);
}

}  // namespace
