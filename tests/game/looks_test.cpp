// Looks without models: the hash and the random look, piece names, and the look keys written and read
// back, with the loader's fallbacks for missing and bad keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/hiker/cameras.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/trip/toast.h"
#include "runtime/json.h"
#include "services/boot_counter.h"
#include "ui/settings.h"

namespace {

// The hash by its definition, in 64-bit arithmetic folded to 32 bits.
int hash_ref(int seed, int k) {
    // Seed is widened before multiplying, so the sum is exact: even the extreme seeds give about
    // 5.7e15, far inside 64 bits. Seed 0 with k = 14 gives 14 * (13678 + 40503) = 758534.
    int64_t a = (int64_t)seed * 2654435 + (int64_t)k * (977LL * k + 40503);
    // Going through unsigned keeps the low 32 bits and reads them back as signed, which is the
    // wraparound look_hash has to match. The modulo comes before abs, so abs sees at most 100002
    // in size and never the lowest int, whose absolute value does not fit. 758534 ends as 58513.
    int32_t v = (int32_t)(uint32_t)(uint64_t)a;
    return std::abs(v % 100003);
}

// Seed 809 sits at the edge of the signed range: 809 * 2654435 = 2147437915, so the k = 1 term of
// 41480 still fits, while the k = 14 term of 758534 wraps.
TEST(LookHash, MatchesDefinitionAndWraps) {
    // With seed 0 only the k term is left, at most 758534, so plain int arithmetic can state the
    // expected value without hash_ref.
    for (int k = 1; k <= 14; ++k) EXPECT_EQ(look_hash(0, k), std::abs(k * (977 * k + 40503) % 100003)) << k;
    // Seeds whose products overflow 32 bits, negative ones included.
    for (int seed : {1, 809, 2000000, -7, 123456789, -2147483647})
        for (int k = 1; k <= 14; ++k) EXPECT_EQ(look_hash(seed, k), hash_ref(seed, k)) << seed << " " << k;
}

// The same seed must give the same look, and each body has pieces that the random draw leaves out.
TEST(LookRandom, StableAndWithinTheRules) {
    for (int seed = 0; seed < 3000; ++seed) {
        Look a = look_random(seed), b = look_random(seed);
        // The whole struct is compared as bytes, so a field added to Look is covered without a
        // change here. Being an ASSERT, it ends the test at the first seed that differs.
        ASSERT_EQ(0, memcmp(&a, &b, sizeof a)) << seed;
        EXPECT_TRUE(a.body == 0 || a.body == 1);
        EXPECT_TRUE(a.hair >= 0 && a.hair < 10);
        EXPECT_NE(a.shoes, 9) << "no random oxfords";
        EXPECT_TRUE(a.skin >= 0 && a.skin <= 3 && a.hairc >= 0 && a.hairc <= 4 && a.topc <= 7 && a.pantsc <= 7 &&
                    a.shoec <= 4);
        // The exclusions are list indices, and the same index names different pieces on the two
        // bodies, so each body needs its own set. A suit of -1 means none.
        if (a.body == 0) {
            EXPECT_TRUE(a.bottom != 4 && a.bottom != 5 && a.bottom != 6) << seed;
            EXPECT_TRUE(a.suit == -1 || a.suit == 4 || a.suit == 5 || a.suit == 6 || a.suit == 8 || a.suit == 9) << seed;
        } else {
            EXPECT_TRUE(a.suit != 3 && a.suit != 7 && a.suit != 6) << seed;
        }
    }
    // Seed 0 by hand: h1 = 41480 (body 0), h2 = 84860 (hair 0).
    Look z = look_random(0);
    // These two lines tie the body to the lowest bit of hash k = 1 and the hair to hash k = 2
    // modulo 10. Renumbering the draws in look_random would change the look that belongs to a
    // seed, and would show up here.
    EXPECT_EQ(z.body, look_hash(0, 1) & 1);
    EXPECT_EQ(z.hair, look_hash(0, 2) % 10);
}

// A mesh name is the body letter, the type and the piece, and the index is read in that body's own
// list: hair 4 is the braid on body 1 but the afro on body 0. An index beyond the list, such as
// suit 99, still yields a piece name.
TEST(LookNames, MeshNames) {
    EXPECT_EQ(look_part_name(1, LOOK_HAIR, 4), "f.hair.braid");
    EXPECT_EQ(look_part_name(0, LOOK_BOTTOM, 0), "m.bottom.cargo");
    EXPECT_EQ(look_part_name(0, LOOK_HAIR, 4), "m.hair.afro");
    EXPECT_EQ(look_part_name(0, LOOK_SUIT, 99), "m.suit.sundress");
    EXPECT_EQ(look_part_name(1, LOOK_SHOES, 9), "f.shoes.oxfords");
    // wardrobe_names gives the labels for people, not the mesh names: suit 8 of body 0 is "Ranger
    // uniform" here and "ranger" in a saved look.
    EXPECT_STREQ(wardrobe_names(1, LOOK_HAIR)[7], "Afro puffs");
    EXPECT_STREQ(wardrobe_names(0, LOOK_SUIT)[8], "Ranger uniform");
}

// The look functions work on globals, so both are reset before each test and no test depends on
// what an earlier one left.
struct LookKeys : testing::Test {
    void SetUp() override {
        hiker_state = HikerState{};
        // The fifth number is the suit, where 0 is a real piece; "no suit" has to be -1.
        current_look = CurrentLook{{0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0}, "Sam", 0, 0, 0};
    }
    // The result lands in current_look, which is where the callers check it.
    static Val read(const char* text) {
        Val v = json_parse(text);
        look_from_json(v);
        return v;
    }
};

TEST_F(LookKeys, WriteThenReadGivesTheSameLook) {
    // No field equals the value set by the fixture, so a key that is not saved or not loaded is
    // noticed. The quotes in the name have to be escaped to survive the trip through text.
    current_look = CurrentLook{{1, 4, 3, 5, 8, 7, 2, 3, 6, 1, 4}, "Ilse \"Ro\"", 6, 3, 1};
    CurrentLook before = current_look;
    Val o = json_object();
    look_to_json(&o);
    std::string text = json_write(o);
    // Pieces are saved by name, not by index: hair 4 of body 1 becomes "braid" and suit 8 becomes
    // "ranger". Reading them back therefore needs the body as well.
    EXPECT_NE(text.find("\"look_hair\":\"braid\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"look_suit\":\"ranger\""), std::string::npos) << text;
    // The key order of the saved form.
    const char* order[] = {"name", "skin", "hair", "jacket", "pants", "cap", "down", "look_body", "look_hair",
                           "look_top", "look_bottom", "look_suit", "look_shoes", "look_shoe_colour", "tent_colour"};
    // The count is an ASSERT so that the loop below never asks for a key past the end.
    ASSERT_EQ(json_len(o), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(json_key_at(o, i), order[i]);
    // The look is cleared first, so the matches below can come only from the parsed text.
    current_look = CurrentLook{};
    look_from_json(json_parse(text));
    // Only the plain Look part is compared as bytes; the name and the remaining fields are
    // compared by value.
    EXPECT_EQ(0, memcmp(&current_look.look, &before.look, sizeof(Look)));
    EXPECT_EQ(current_look.name, before.name);
    EXPECT_EQ(current_look.tent, 6);
    EXPECT_EQ(current_look.cap, 3);
    EXPECT_EQ(current_look.down, 1);
}

TEST_F(LookKeys, FallbacksForMissingAndBadKeys) {
    // The numbers after the text are the expected suit, hair, skin, tent and cap. The last row
    // shows that body 5 is read as body 0: "afro" resolves to 4, its index in the body-0 list.
    struct Case {
        const char* json;
        int suit, hair, skin, tent, cap;
    } cases[] = {
        {"{\"look_suit\":\"\"}", -1, 0, 0, 0, 0},
        {"{\"look_suit\":\"nonsense\"}", -1, 0, 0, 0, 0},
        {"{\"look_suit\":\"ranger\"}", 8, 0, 0, 0, 0},
        {"{\"look_suit\":3}", -1, 0, 0, 0, 0},
        {"{\"skin\":4,\"tent_colour\":9,\"cap\":7}", -1, 0, 0, 0, 0},
        {"{\"skin\":-1,\"tent_colour\":7,\"cap\":4}", -1, 0, 0, 7, 4},
        // "braid" is a body-1 style: a body-0 look takes the first hair.
        {"{\"look_body\":0,\"look_hair\":\"braid\"}", -1, 0, 0, 0, 0},
        {"{\"look_body\":1,\"look_hair\":\"braid\"}", -1, 4, 0, 0, 0},
        {"{\"look_body\":5,\"look_hair\":\"afro\"}", -1, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Suit and tent start from values that no row expects, so the -1 and 0 results prove that
        // the loader wrote them even when the key is absent. Cap is not preset: the row that loads
        // 4 is followed by one without the key that expects 0, so a missing cap is reset too.
        current_look.look.suit = 2;
        current_look.tent = 3;
        read(c.json);
        EXPECT_EQ(current_look.look.suit, c.suit) << c.json;
        EXPECT_EQ(current_look.look.hair, c.hair) << c.json;
        EXPECT_EQ(current_look.look.skin, c.skin) << c.json;
        EXPECT_EQ(current_look.tent, c.tent) << c.json;
        EXPECT_EQ(current_look.cap, c.cap) << c.json;
    }
    // A file from before the piece keys: the first piece of each list and no suit; the name stays.
    current_look.name = "Kit";
    // The short keys are colours, not pieces: "hair" sets hairc, "jacket" topc and "pants" pantsc.
    // The last row above left hair at 4, so hair 0 below shows that a missing look_hair is reset.
    read("{\"skin\":2,\"hair\":1,\"jacket\":5,\"pants\":3,\"down\":1}");
    const Look& l = current_look.look;
    // A missing name keeps the current one, unlike the missing piece keys; a name of the wrong
    // type, tested below, empties it.
    EXPECT_EQ(current_look.name, "Kit");
    EXPECT_TRUE(l.body == 0 && l.hair == 0 && l.top == 0 && l.bottom == 0 && l.shoes == 0 && l.suit == -1);
    EXPECT_TRUE(l.skin == 2 && l.hairc == 1 && l.topc == 5 && l.pantsc == 3 && current_look.down == 1);
    // A name that is not a string reads as empty.
    read("{\"name\":12}");
    EXPECT_EQ(current_look.name, "");
}

TEST(HikerCamera, ShoulderOffsetAndFirstPersonRefusals) {
    hiker_state = HikerState{};
    // The four points fit 0.3 * distance held between 0.6 and 1.9: 4.2 gives 1.26, 1.8 would give
    // 0.54 and is raised to 0.6, and 9.0 would give 2.7 and is cut to 1.9.
    for (auto [dist, off] : {std::pair{1.8f, 0.6f}, {9.0f, 1.9f}, {4.2f, 1.26f}, {0.5f, 0.6f}}) {
        hiker_state.cam_dist = dist;
        EXPECT_NEAR(camera_shoulder_offset(), off, 1e-5f) << dist;
    }
    // Safe mode keeps the settings file out of it.
    safe_mode = 1;
    safe_keep = 0;
    // The rows also fix the precedence: sitting is reported before riding, and a raised viewfinder
    // gives the riding message. The last row has every obstacle set and still succeeds, because
    // only entering first person is refused, not leaving it.
    struct Case {
        int sitting, ride, viewfinder, fp_before, fp_after;
        const char* line;
    } cases[] = {
        {1, 1, 0, 0, 0, "Stand up first."},
        {0, 1, 0, 0, 0, "Not while you are riding."},
        {0, 0, 1, 0, 0, "Not while you are riding."},
        {0, 0, 0, 0, 1, "First person."},
        {1, 1, 1, 1, 0, "Over the shoulder."},
    };
    for (const Case& c : cases) {
        hiker_state.sitting = c.sitting;
        ride_mode = c.ride;
        viewfinder_state.up = c.viewfinder;
        hiker_state.first_person = c.fp_before;
        // The setting starts equal to the live state, so a refusal must leave both untouched and a
        // switch must change both.
        settings_first_person = c.fp_before;
        // Clearing first makes a count of 1 mean one message from this toggle alone.
        toast_clear();
        view_toggle();
        EXPECT_EQ(hiker_state.first_person, c.fp_after) << c.line;
        EXPECT_EQ(settings_first_person, c.fp_after) << c.line;
        ASSERT_EQ(toast_lines.count, 1);
        EXPECT_EQ(toast_lines.text[0], c.line);
    }
    // The loop's last row left sitting, ride and viewfinder all at 1, which is the refused state;
    // clearing the three gives the allowed one.
    EXPECT_EQ(view_first_person_allowed(), 0);
    hiker_state.sitting = ride_mode = viewfinder_state.up = 0;
    EXPECT_EQ(view_first_person_allowed(), 1);
    // safe_mode is a global shared with the other tests in this program, so it is put back.
    safe_mode = 0;
}

}  // namespace

namespace {

// The generated hiker models and their textures pass the ecosystem's validators, where installed.
TEST(HikerAssets, ValidatorsAcceptTheModels) {
    const std::string kit = std::string(TV_RUN_DIR) + "/assets/kit/";
    bool ran = false;
    // The shell returns 0 only when the tool is found; a missing tool skips its part without
    // failing the test.
    if (system("command -v pngcheck >/dev/null 2>&1") == 0) {
        ran = true;
        for (const char* folder : {"hiker", "hiker2"})
            EXPECT_EQ(system(("pngcheck -q " + kit + folder + "/*.png >/dev/null").c_str()), 0) << folder;
    }
    // The shell fills in npm's global package folder when the command runs, so that require can
    // find a globally installed gltf-validator. The setting applies to that one node command.
    const std::string node = "NODE_PATH=\"$(npm root -g 2>/dev/null)\" node ";
    if (system((node + "-e \"require('gltf-validator')\" >/dev/null 2>&1").c_str()) == 0) {
        ran = true;
        for (const char* file : {"hiker2/hiker_m.gltf", "hiker2/hiker_f.gltf", "hiker/hiker.gltf"}) {
            const std::string cmd = node + TV_SOURCE_DIR + "/tools/gltf_validate.js " + kit + file;
            EXPECT_EQ(system(cmd.c_str()), 0) << file;
        }
    }
    // The test is skipped only if neither tool ran; one of them alone is enough for a result.
    if (!ran) GTEST_SKIP() << "neither pngcheck nor gltf-validator is installed";
}

}  // namespace

namespace {

// Every primitive of both generated bodies is a wardrobe piece of its body with one of the six
// material suffixes, and every piece of the wardrobe has one.
TEST(HikerAssets, EveryPrimitiveIsAPieceOfItsBody) {
    static const char* const suffixes[6] = {".skin", ".hair", ".top", ".pants", ".shoe", ".fixed"};
    looks_init();
    for (int body = 0; body < 2; ++body) {
        const std::string file = std::string(TV_RUN_DIR) + "/assets/kit/hiker2/" + (body ? "hiker_f.gltf" : "hiker_m.gltf");
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in.good()) << file;
        std::stringstream text;
        text << in.rdbuf();
        const Val doc = json_parse(text.str());
        const Val& materials = json_object_get(doc, "materials");
        const Val& meshes = json_object_get(doc, "meshes");
        ASSERT_GT(json_len(materials), 0) << file;
        // Counts the primitives per type and piece. A piece made of several materials is counted
        // several times, so the final check asks for more than 0, not for exactly 1.
        int piece_prims[5][WARDROBE_PIECES] = {};
        for (int m = 0; m < json_len(meshes); ++m) {
            const Val& prims = json_object_get(json_at(meshes, m), "primitives");
            for (int p = 0; p < json_len(prims); ++p) {
                // A primitive without a material yields -1 and is stopped by the range check
                // before the number is used as an index.
                const int mat = json_get_int(json_at(prims, p), "material", -1);
                ASSERT_TRUE(mat >= 0 && mat < json_len(materials)) << file << " mesh " << m;
                const std::string name = json_as_text(json_object_get(json_at(materials, mat), "name"));
                bool named = false;
                // The name must match in full, for example "f.hair.braid" + ".hair". The break
                // leaves only the suffix loop; the !named conditions end the outer two.
                for (int type = 0; type < 5 && !named; ++type)
                    for (int i = 0; i < wardrobe_count(body, type) && !named; ++i)
                        for (const char* s : suffixes)
                            if (name == look_part_name(body, type, i) + s) {
                                named = true;
                                ++piece_prims[type][i];
                                break;
                            }
                EXPECT_TRUE(named) << file << ": " << name;
            }
        }
        // The reverse direction: the loop above finds primitives that belong to no piece, this one
        // finds pieces that have no primitive.
        for (int type = 0; type < 5; ++type)
            for (int i = 0; i < wardrobe_count(body, type); ++i)
                EXPECT_GT(piece_prims[type][i], 0) << file << ": " << look_part_name(body, type, i);
    }
}

}  // namespace

namespace {

// Three floats in a row, 12 bytes, the layout of a glTF POSITION element, so body_positions can
// copy the bytes straight in.
struct P3 {
    float x, y, z;
};

// The rest-pose positions of every primitive of a generated body, by material name.
std::vector<std::pair<std::string, std::vector<P3>>> body_positions(const std::string& file) {
    std::vector<std::pair<std::string, std::vector<P3>>> out;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const Val doc = json_parse(text.str());
    // Cuts the five characters of ".gltf", so hiker_m.gltf leads to hiker_m.bin in the same
    // folder.
    const std::string bin_file = file.substr(0, file.size() - 5) + ".bin";
    std::ifstream bin_in(bin_file, std::ios::binary);
    const std::string bin((std::istreambuf_iterator<char>(bin_in)), std::istreambuf_iterator<char>());
    const Val& materials = json_object_get(doc, "materials");
    const Val& accessors = json_object_get(doc, "accessors");
    const Val& views = json_object_get(doc, "bufferViews");
    // Only the first mesh is read, so all pieces are expected as primitives of mesh 0.
    const Val& prims = json_object_get(json_at(json_object_get(doc, "meshes"), 0), "primitives");
    for (int p = 0; p < json_len(prims); ++p) {
        const Val& prim = json_at(prims, p);
        const int a = json_get_int(json_object_get(prim, "attributes"), "POSITION", -1);
        const Val& acc = json_at(accessors, a);
        const Val& view = json_at(views, json_get_int(acc, "bufferView", -1));
        // The view's offset into the file and the accessor's offset into the view add up; either
        // may be absent and then counts as 0.
        const size_t off = (size_t)json_get_int(view, "byteOffset", 0) + (size_t)json_get_int(acc, "byteOffset", 0);
        const int n = json_get_int(acc, "count", 0);
        // Without a byteStride the positions are tightly packed, which is 12 bytes for three
        // floats.
        const size_t stride = (size_t)json_get_int(view, "byteStride", 12);
        std::vector<P3> v((size_t)n);
        // The last element needs only its own 12 bytes, not a full stride. Points beyond the end
        // of the data stay at zero, and the hand test ignores them because x * side is then not
        // above 0.
        for (int i = 0; i < n && off + stride * i + 12 <= bin.size(); ++i)
            memcpy(&v[(size_t)i], bin.data() + off + stride * i, 12);
        out.emplace_back(json_as_text(json_object_get(json_at(materials, json_get_int(prim, "material", -1)), "name")),
                         std::move(v));
    }
    return out;
}

// With the arms hanging, each hand comes out of its sleeve's cuff, which closes round the wrist, and
// hangs beside the top's hem instead of inside it, for the plain jacket and the bulky tops on both
// bodies.
TEST(HikerAssets, HandsComeOutOfTheCuffsBesideTheHem) {
    for (int body = 0; body < 2; ++body) {
        const char b = body ? 'f' : 'm';
        const auto prims = body_positions(std::string(TV_RUN_DIR) + "/assets/kit/hiker2/" + (body ? "hiker_f.gltf" : "hiker_m.gltf"));
        for (const char* top : {"jacket", "hoodie", "puffer", "parka"}) {
            const std::string base = std::string(1, b) + ".top." + top;
            const std::vector<P3>* cloth = nullptr;
            const std::vector<P3>* hands = nullptr;
            // Binding by reference matters: cloth and hands point into prims and must outlive this
            // loop.
            for (const auto& [name, v] : prims) {
                if (name == base + ".top") cloth = &v;
                if (name == base + ".skin") hands = &v;
            }
            ASSERT_TRUE(cloth && hands) << base;
            // Multiplying x by side makes outward positive for both hands, so one set of
            // comparisons serves left and right.
            for (int side : {-1, 1}) {
                // The hand: the skin on this side; its top is the wrist.
                float wrist = -1.0f, cx = 0.0f, cz = 0.0f;
                int n = 0;
                for (const P3& p : *hands)
                    if (p.x * side > 0.0f) wrist = std::max(wrist, p.y);
                // Averages the skin in the top 2 cm of the hand to find the middle of the wrist,
                // from which the cuff's radius is measured.
                for (const P3& p : *hands)
                    if (p.x * side > 0.0f && p.y > wrist - 0.02f) cx += p.x, cz += p.z, ++n;
                ASSERT_GT(n, 0) << base << " side " << side;
                cx /= (float)n;
                cz /= (float)n;
                // The cuff: the sleeve's end round the wrist, read on its outer side (the hem lies on
                // the inner one), within a few centimetres of the skin.
                float cuff = 0.0f;
                // Takes the widest cloth point within 1.5 cm of the wrist's height. Points 10 cm
                // or more away are left out, and a result of 0 means that no sleeve was found.
                for (const P3& p : *cloth) {
                    const float r = std::hypot(p.x - cx, p.z - cz);
                    if (std::fabs(p.y - wrist) < 0.015f && (p.x - cx) * side > 0.0f && r < 0.1f) cuff = std::max(cuff, r);
                }
                EXPECT_GT(cuff, 0.0f) << base << " side " << side << ": no sleeve at the wrist";
                EXPECT_LT(cuff, 0.045f) << base << " side " << side;
                // Below the cuff, slice by slice: the hand lies further out than the hem.
                for (float y = wrist - 0.015f; y > wrist - 0.2f; y -= 0.01f) {
                    // The starting values let a slice pass when it holds no hand or no cloth.
                    // Slices are 1 cm apart and reach 5 mm up and down, so together they cover the
                    // stretch from about 2 cm to 20 cm below the wrist.
                    float hand_in = 1.0f, hem_out = 0.0f;
                    for (const P3& p : *hands)
                        if (p.x * side > 0.0f && std::fabs(p.y - y) < 0.005f) hand_in = std::min(hand_in, p.x * side);
                    for (const P3& p : *cloth)
                        if (p.x * side > 0.0f && std::fabs(p.y - y) < 0.005f) hem_out = std::max(hem_out, p.x * side);
                    EXPECT_GT(hand_in, hem_out) << base << " side " << side << " at " << y << " m";
                }
            }
        }
    }
}

}  // namespace
