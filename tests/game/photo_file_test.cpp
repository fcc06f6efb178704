// Photo files: the PNG writer byte for byte and read back, file names and slugs, the roll's
// registration and trip keys, and the album's prices, paging, sorting and deletion.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "game/hiker/screen_router.h"
#include "game/items/album.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/items/png_write.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/png.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "ui/settings.h"
#include "tests/support/tmpdir.h"

namespace {

// PNG stores its chunk lengths with the high byte first. Each char goes through uint8_t because
// plain char may be signed, and a byte such as 0xAE would otherwise widen to a negative number and
// spoil the upper bits.
uint32_t be32(const std::string& b, size_t at) {
    return (uint32_t)(uint8_t)b[at] << 24 | (uint32_t)(uint8_t)b[at + 1] << 16 | (uint32_t)(uint8_t)b[at + 2] << 8 |
           (uint8_t)b[at + 3];
}

// Repeatable test pixels with no padding between rows. The i / 7 term keeps the bytes from simply
// repeating every 256, so a shifted or swapped row shows up in a comparison; at i = 9 the sum is
// 279 + 1 = 280, stored as 24.
std::vector<uint8_t> pattern(int w, int h) {
    std::vector<uint8_t> px((size_t)w * h * 3);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (uint8_t)(i * 31 + i / 7);
    return px;
}

// Number of stored blocks in the IDAT of a file written with an empty description, and whether
// only the last one carries the final bit.
int stored_blocks(const std::string& f, bool* final_only_last) {
    // With an empty description the signature and IHDR take 33 bytes and the tEXt chunk 24, so
    // IDAT's length is at 57, its type at 61 and its data at 65.
    size_t at = 65 + 2;  // after the zlib header
    // The data runs to 65 + length and its last four bytes are the Adler checksum, so the blocks
    // stop at 61 + length.
    const size_t end = 61 + be32(f, 57) + 4 - 4;
    int n = 0;
    *final_only_last = true;
    while (at < end) {
        const int fin = (uint8_t)f[at];
        // Deflate writes a stored block's length with the low byte first, unlike the PNG fields
        // around it, and follows it with the complement.
        const int len = (uint8_t)f[at + 1] | (uint8_t)f[at + 2] << 8;
        const int nlen = (uint8_t)f[at + 3] | (uint8_t)f[at + 4] << 8;
        EXPECT_EQ(len ^ 0xFFFF, nlen);
        at += 5 + len;
        ++n;
        // The position has already moved past this block, so reaching the end means it was the
        // last. The whole header byte is compared, which also requires the block type bits to be
        // zero, meaning stored.
        if (fin != (at >= end ? 1 : 0)) *final_only_last = false;
    }
    return n;
}

TEST(PngWriter, CrcAdlerAndTheFixedLayout) {
    const char* check = "123456789";
    // The function works on the raw CRC state: the caller supplies the initial all-ones value and
    // does the final inversion. That lets a checksum be carried across several calls, and an empty
    // range must return the state untouched.
    EXPECT_EQ(crc32_update((const uint8_t*)check, 0, 9, 0xFFFFFFFFu) ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(crc32_update((const uint8_t*)check, 0, 0, 1234u), 1234u);
    EXPECT_EQ(adler32_of((const uint8_t*)"Wikipedia", 9), 0x11E60398u);

    // d = 65535 (1456 x 15) is one final block; d = 65536 (85 x 256) a full block and a final one.
    struct Case {
        int w, h, blocks;
    } cases[] = {{1456, 15, 1}, {85, 256, 2}, {1, 1, 1}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> px = pattern(c.w, c.h);
        const std::string f = png_file_bytes(px.data(), c.w, c.h, "");
        // Each row costs one filter byte plus three bytes per pixel, and n is d divided by 65535,
        // rounded up. The other 87 bytes are 33 for signature and IHDR, 24 for tEXt, 18 for IDAT's
        // framing, zlib header and checksum, and 12 for IEND. A 1 x 1 picture has d = 4 and n = 1,
        // giving 96 bytes.
        const int64_t d = (int64_t)c.h * (3 * c.w + 1), n = (d + 65534) / 65535;
        ASSERT_EQ((int64_t)f.size(), 87 + d + 5 * n) << c.w;
        EXPECT_EQ(be32(f, 33), 12u) << "an empty description still has its tEXt chunk";
        // The explicit length of 12 keeps the zero byte that ends the keyword; without it the
        // string would stop at 11 characters.
        EXPECT_EQ(f.substr(41, 12), std::string("Description\0", 12));
        EXPECT_EQ(f.substr(65, 2), std::string("\x78\x01", 2));
        bool last = false;
        EXPECT_EQ(stored_blocks(f, &last), c.blocks) << c.w;
        EXPECT_TRUE(last) << c.w;
        EXPECT_EQ(f.substr(f.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
    }
}

// Gives each test an empty roll and known values in the globals that the photo code reads. Tests
// change those globals directly, so anything a new test depends on has to be set here or in the
// test itself.
struct PhotoFiles : ::testing::Test {
    tvtest::TmpDir dir{"tv-photo"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    void SetUp() override {
        // This has to come before photos_init, so that the photo folder lies inside the temporary
        // directory and not in the real user data.
        setenv("APPDATA", dir.path.c_str(), 1);
        photos_init();
        photos_reset();
        // The -1 means that no sign is in the picture; a value of 0 or more is a sign's bit
        // number, as the registration test shows with 3.
        photo_eval = PhotoEval{"the valley", 0, 0, 0, "", -1, 0};
        clock_day = 3;
        // Five past six, which appears as 0605 in file names and as 6083 thousandths of an hour in
        // the saved trip.
        clock_hour = 6.0f + 5.0f / 60.0f;
        toast_clear();
        wildlife_masks = WildlifeMasks{};
        stat_photos = 0;
        trip_signs = 0;
        settings_auto_pin = 0;
        gear_tiers[1] = 1;
    }
    static std::string toasts() {
        std::string s;
        // Every line is closed with a bar, so comparing the whole string also proves that no
        // further toast was queued.
        for (int i = 0; i < toast_lines.count; ++i) s += toast_lines.text[i] + "|";
        return s;
    }
    // A roll entry as registration makes it.
    static void add(int mask, int legend, int grade, const std::string& file = "") {
        // Only these four fields change. The critique and the sign keep the values from SetUp, and
        // an empty file name registers a photo that has no picture on disk.
        photo_eval.mask = mask;
        photo_eval.legends = legend;
        photo_eval.score = grade;
        photo_eval.caption = mask ? "elk" : "the valley";
        photo_register(file);
    }
};

TEST_F(PhotoFiles, APhotoIsWrittenReadBackAndChecked) {
    const std::vector<uint8_t> px = pattern(PHOTO_W, PHOTO_H);
    const std::string desc = "mule deer - good (61/100)";
    const std::string path = photos_dir() + "/day3_0605_mule-deer.png";
    ASSERT_TRUE(png_write(path, px.data(), PHOTO_W, PHOTO_H, desc));
    std::string f;
    ASSERT_TRUE(file_read_all(path, &f));
    // The picture has 900 rows of 4801 bytes, so d = 4320900, which needs 66 stored blocks: 87 +
    // 4320900 + 330 = 4321317. The description adds its own length and pushes IDAT back by the
    // same amount.
    EXPECT_EQ(f.size(), 4321317u + desc.size());
    EXPECT_EQ(be32(f, 57 + desc.size()), 4320900u + 5 * 66 + 6);
    EXPECT_EQ(f.substr(53, desc.size()), desc);
    EXPECT_EQ(f.substr(f.size() - 8), std::string("IEND\xAE\x42\x60\x82", 8));
    // Needs the pngcheck program on the path; if the shell cannot find it, the exit status is not
    // zero and the test fails.
    EXPECT_EQ(std::system(("pngcheck -q '" + path + "' >/dev/null").c_str()), 0);

    // The project's own reader returns a buffer that the caller must free, and leaves the
    // picture's size in img_w and img_h.
    uint8_t* ours = png_read(path.c_str());
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(img_w, PHOTO_W);
    EXPECT_EQ(img_h, PHOTO_H);
    EXPECT_EQ(std::memcmp(ours, px.data(), px.size()), 0);
    free(ours);

    // libpng reads the same file as an independent judge, since a writer and reader that share a
    // mistake would agree with each other. Its simplified interface wants a cleared struct with
    // the version set before reading begins, and the format chosen before PNG_IMAGE_SIZE is used.
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> lib(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, lib.data(), 0, nullptr));
    EXPECT_EQ(lib, px);
}

TEST_F(PhotoFiles, AFailedWriteSaysSoAndKeepsTheOldFile) {
    const std::vector<uint8_t> px = pattern(4, 4);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(png_write(dir / "missing/x.png", px.data(), 4, 4, ""));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("png: cannot write " + (dir / "missing/x.png")),
              std::string::npos);

    // A write that cannot finish leaves the earlier file as it was.
    const std::string keep = photos_dir() + "/keep.png";
    ASSERT_TRUE(png_write(keep, px.data(), 4, 4, "first"));
    // A directory sitting on the temporary name blocks the write before the finished file would be
    // replaced.
    mkdir((keep + ".tmp").c_str(), 0755);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(png_write(keep, px.data(), 4, 4, "second"));
    testing::internal::GetCapturedStdout();
    std::string f;
    ASSERT_TRUE(file_read_all(keep, &f));
    // The tEXt chunk is not compressed, so the description can be searched for directly in the
    // file's bytes.
    EXPECT_NE(f.find("first"), std::string::npos);

    // With no usable photos folder the photo is still registered, without a file.
    std::filesystem::remove_all(photos_dir());
    // A plain file now occupies the folder's name, so the folder cannot simply be created again.
    ASSERT_TRUE(file_write_atomic(user_data_dir() + "/photos", "not a folder"));
    photo_grab_buffer.assign(16 * 9 * 3, 90);
    testing::internal::CaptureStdout();
    photo_save_request = 100;
    photo_save_pending(16, 9);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("png: cannot write " + user_data_dir() + "/photos/day3_0605_the-valley.png"), std::string::npos)
        << out;
    EXPECT_EQ(photo_roll.count, 1);
    EXPECT_EQ(photo_roll.file[0], "");
    file_delete(user_data_dir() + "/photos");
}

TEST_F(PhotoFiles, SlugsAndFileNames) {
    struct Slug {
        const char* caption;
        const char* slug;
    } slugs[] = {
        {"the valley", "the-valley"},
        {"", "valley"},
        {"!!!", "valley"},
        {"Mule deer, the Ghost Elk", "mule-deer-the-ghost-elk"},
        {"Steller's jay,  raven", "stellers-jay-raven"},
        {"golden eagle, golden eagle, x", "golden-eagle-golden-eagl"},
        {"abcdefghijklmnopqrstuvw, z", "abcdefghijklmnopqrstuvw"},
    };
    // Punctuation and spaces collapse into one dash, while an apostrophe vanishes without one.
    // Slugs stop at 24 characters, which cuts the second eagle to "eagl". In the last case the
    // 24th character would be a dash, and it is trimmed to leave 23 letters. Captions with nothing
    // usable become "valley".
    for (const Slug& s : slugs) EXPECT_EQ(photo_subject_slug(s.caption), s.slug) << s.caption;

    photo_eval.caption = "mule deer";
    EXPECT_EQ(photo_file_name(), photos_dir() + "/day3_0605_mule-deer.png");
    // In floating point, 59/60 of an hour may land slightly under the minute, so plain truncation
    // could give 58. The name must show 59, and must not round over into the next hour either.
    clock_hour = 9.0f + 59.0f / 60.0f;
    EXPECT_NE(photo_file_name().find("_0959_"), std::string::npos);
    clock_hour = 10.0f;
    EXPECT_NE(photo_file_name().find("_1000_"), std::string::npos);
    EXPECT_EQ(hour_text(6.0f + 5.0f / 60.0f), "6:05");
    EXPECT_EQ(hour_text(17.5f), "17:30");

    // Two frames in one minute keep both files.
    photo_grab_buffer.assign(16 * 9 * 3, 200);
    // The clock stands still and the caption is unchanged, so all three saves want the same name.
    // The initialisers run from left to right, which fixes who gets the plain name and who gets -2
    // and -3.
    const std::string a = photo_save(16, 9), b = photo_save(16, 9), c = photo_save(16, 9);
    EXPECT_EQ(a, photos_dir() + "/day3_1000_mule-deer.png");
    EXPECT_EQ(b, photos_dir() + "/day3_1000_mule-deer-2.png");
    EXPECT_EQ(c, photos_dir() + "/day3_1000_mule-deer-3.png");
}

TEST_F(PhotoFiles, DownscaleTurnsUprightAndAverages) {
    // 3200 x 1800 bottom-up: each output pixel is the mean of a 2 x 2 box.
    const int w = 3200, h = 1800;
    photo_grab_buffer.assign((size_t)w * h * 3, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &photo_grab_buffer[((size_t)y * w + x) * 3];
            // Row h - 1 is the top of the picture because the buffer starts at the bottom. The
            // first output pixel therefore averages 200 and 100 to 150 in red, and 30 and 10 to 20
            // in green.
            p[0] = (uint8_t)(y == h - 1 ? 200 : y == h - 2 ? 100 : 0);  // the top two rows of the picture
            p[1] = (uint8_t)(x % 2 ? 10 : 30);
            p[2] = 7;
        }
    photo_downscale(w, h);
    EXPECT_EQ(photo_buffer[0], 150);
    EXPECT_EQ(photo_buffer[1], 20);
    EXPECT_EQ(photo_buffer[2], 7);
    EXPECT_EQ(photo_buffer[(size_t)PHOTO_W * 3], 0) << "the second row holds the next two source rows";

    // A smaller frame is enlarged by repeating pixels, still upright.
    photo_grab_buffer.assign(2 * 2 * 3, 0);
    photo_grab_buffer[0] = 10;   // bottom left
    photo_grab_buffer[6] = 250;  // top left
    photo_downscale(2, 2);
    EXPECT_EQ(photo_buffer[0], 250);
    // The first pixel of the last output row comes from the bottom left source pixel. Both corners
    // keep their exact values, so no blending with the black neighbours takes place there.
    EXPECT_EQ(photo_buffer[((size_t)(PHOTO_H - 1) * PHOTO_W) * 3], 10);
}

TEST_F(PhotoFiles, RegistrationAndTheRollsTripKeys) {
    photo_eval = PhotoEval{"elk, Tavrin Lake", 1 << 1, 1 << 1, 92, "nothing to fault", -1, 0};
    photo_register(photos_dir() + "/a.png");
    EXPECT_EQ(photo_roll.count, 1);
    EXPECT_EQ(photo_best[1], 92);
    EXPECT_EQ(wildlife_masks.shot, 2);
    EXPECT_EQ(wildlife_masks.legend_shot, 2);
    // Only the elk's bit is tested, as SetUp does not itself clear this mask.
    EXPECT_EQ(daily_photo_mask & 2, 2);
    EXPECT_EQ(stat_photos, 1);
    EXPECT_NE(toasts().find("Photo: elk, Tavrin Lake - one for the wall (92)|"), std::string::npos);
    EXPECT_EQ(toasts().find("nothing to fault"), std::string::npos) << "no critique at 90 and above";

    toast_clear();
    photo_eval = PhotoEval{"the valley, Summit sign", 0, 0, 0, "", 3, 0};
    photo_register("");
    EXPECT_EQ(toasts(), "Photo: the valley, Summit sign|");
    // Sign 3 sets bit 3, hence 8. With no animal in the frame the toast carries the caption alone,
    // without a grade.
    EXPECT_EQ(trip_signs, 8);

    Val trip = json_object();
    album_state.cover = 1;
    photos_to_json(trip);
    const std::string text = json_write(trip);
    EXPECT_NE(text.find("\"day\":3,\"hour\":6083,\"mask\":2,\"legend\":2,\"sold\":0,\"tags\":\"elk, Tavrin Lake\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"grade\":92,\"why\":\"nothing to fault\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"cover\":1"), std::string::npos);

    // Defaults, the 40 limit, bits beyond the ten species and files outside the folder.
    std::string many = "{\"cover\":45,\"photos\":[{\"mask\":4097,\"file\":\"" + photos_dir() +
                       "/../../x\"},{\"file\":\"" + photos_dir() + "/b.png\",\"grade\":70,\"mask\":8}";
    // Together with the two entries above this makes 47 photos, of which 40 are kept. That also
    // puts the cover, 45, outside the roll.
    for (int i = 0; i < 45; ++i) many += ",{}";
    many += "]}";
    // Set beforehand to show that loading adds the roll's species to the mask and does not replace
    // it: 64, 1 and 8 are all present afterwards. Of the mask 4097, which is 4096 + 1, only the 1
    // survives.
    wildlife_masks.shot = 64;
    photos_from_json(json_parse(many));
    EXPECT_EQ(photo_roll.count, 40);
    EXPECT_EQ(photo_roll.day[0], 1);
    EXPECT_EQ(photo_roll.grade[0], 40);
    EXPECT_EQ(photo_roll.mask[0], 1);
    EXPECT_EQ(photo_roll.file[0], "");
    EXPECT_EQ(photo_roll.file[1], photos_dir() + "/b.png");
    EXPECT_EQ(photo_best[3], 70);
    EXPECT_EQ(wildlife_masks.shot, 64 | 1 | 8);
    EXPECT_EQ(album_state.cover, -1) << "a cover past the roll names no photo";

    photos_from_json(json_parse("{}"));
    EXPECT_EQ(photo_roll.count, 0);
}

TEST_F(PhotoFiles, AFullCardRefusesTheShutter) {
    for (int i = 0; i < 39; ++i) add(0, 0, 0);
    // The value -1 means that no save is waiting. The shutter only files a request, here 100 plus
    // the 39 photos on the roll, and photo_save_pending later registers the photo and puts -1
    // back.
    photo_save_request = -1;
    EXPECT_TRUE(photo_shutter(-1));
    EXPECT_EQ(photo_save_request, 139);
    photo_save_pending(0, 0);
    EXPECT_EQ(photo_save_request, -1);
    EXPECT_EQ(photo_roll.count, 40);
    toast_clear();
    EXPECT_FALSE(photo_shutter(-1));
    EXPECT_EQ(toasts(), "The camera's card is full.|");
    // Registration enforces the limit itself, so a caller that bypasses the shutter cannot push
    // the roll past 40.
    photo_register("");
    EXPECT_EQ(photo_roll.count, 40);
}

TEST_F(PhotoFiles, SaleValues) {
    add(1 << 1, 1 << 1, 92);  // a legend elk, grade 92
    EXPECT_EQ(photo_sale_value(0), 576);
    add(1 << 1, 0, 92);
    EXPECT_EQ(photo_sale_value(1), 96) << "an unsold frame does not count as bought";
    photo_roll.sold[1] = 1;
    // Grade 92 multiplies by 4, so the legend elk is worth 144 x 4 = 576 until an elk frame has
    // been sold and 120 x 4 = 480 afterwards. A frame that is itself sold is worth nothing.
    EXPECT_EQ(photo_sale_value(0), 480);
    EXPECT_EQ(photo_sale_value(1), 0);
    gear_tiers[1] = 3;
    // The camera's tier 3 factor is a hair under 1.8, and the result is truncated: this gives 863,
    // where an exact 1.8 would give 864.
    EXPECT_EQ(photo_sale_value(0), (int)(120.0f * (117965.0f / 65536.0f) * 4.0f));
    gear_tiers[1] = 1;

    photos_reset();
    add(1 << 0, 0, 60);  // two mule deer frames, (12 + 6) x 1.5 each
    add(1 << 0, 0, 60);
    add(0, 0, 0);
    EXPECT_EQ(photo_sale_value(0), 27);
    EXPECT_EQ(photo_sale_value(1), 27);
    EXPECT_EQ(photo_sale_value(2), 0);
    money = 0;
    rep = party_rep = 99;
    // Each deer frame is priced at 27 beforehand, yet the sale brings 27 in total and leaves the
    // second unsold. Prices shown in advance therefore cannot be added up to predict the sum.
    EXPECT_EQ(photos_sell_all(), 27);
    EXPECT_EQ(money, 27);
    EXPECT_EQ(photo_roll.sold[0], 1);
    EXPECT_EQ(photo_roll.sold[1], 0);
    EXPECT_EQ(rep, 100);

    struct G {
        int grade;
        float f;
    } factors[] = {{90, 4.0f}, {89, 2.4f}, {75, 2.4f}, {74, 1.5f}, {55, 1.5f}, {54, 1.0f}, {30, 1.0f}, {29, 0.35f}};
    // The grades sit on both sides of each step, at 90, 75, 55 and 30, so a comparison that is off
    // by one is caught. The tolerance allows for factors that are not exact decimals.
    for (const G& g : factors) EXPECT_NEAR(photo_grade_factor(g.grade), g.f, 1e-4) << g.grade;
}

TEST_F(PhotoFiles, SortingDeletingAndTheCover) {
    const int grades[4] = {50, 80, 80, 20};
    const int masks[4] = {4, 0, 2, 2};
    for (int i = 0; i < 4; ++i) {
        const std::string f = photos_dir() + "/p" + std::to_string(i) + ".png";
        ASSERT_TRUE(file_write_atomic(f, "x"));
        add(masks[i], 0, grades[i], f);
    }
    struct S {
        int sort;
        int order[4];
    } sorts[] = {{0, {3, 2, 1, 0}}, {1, {1, 2, 0, 3}}, {2, {1, 2, 3, 0}}};
    // Sort 0 puts the newest first. Sort 1 goes by falling grade, and the two 80s keep their roll
    // order. Sort 2 puts the photo without an animal first, then mask 2 before mask 4, again with
    // ties in roll order.
    for (const S& s : sorts) {
        album_state.sort = s.sort;
        album_sort();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(album_state.order[k], s.order[k]) << s.sort << " " << k;
    }

    album_state.cover = 2;
    photo_view_open(3);
    // Later entries move down by one, so the cover's index must drop from 2 to 1 to keep naming
    // p2.png. The deleted photo's file goes too.
    photo_delete(1);
    EXPECT_EQ(photo_roll.count, 3);
    EXPECT_EQ(album_state.cover, 1);
    EXPECT_EQ(photo_roll.file[album_state.cover], photos_dir() + "/p2.png");
    EXPECT_FALSE(file_exists(photos_dir() + "/p1.png"));
    EXPECT_EQ(album_state.open, 2);
    // Entry 1 is now the cover itself, so the album is left without one; the cover does not pass
    // to the photo that slides into its place.
    photo_delete(1);
    EXPECT_EQ(album_state.cover, -1);
    photo_view_step(1);
    EXPECT_EQ(album_state.open, 0) << "stepping past the end wraps";
    photo_view_step(-1);
    EXPECT_EQ(album_state.open, 1);

    // A path from a trip that leaves the folder is never deleted.
    const std::string outside = dir / "x";
    ASSERT_TRUE(file_write_atomic(outside, "keep"));
    // Two steps up from the photos folder is the temporary directory, so this path really does
    // reach the file written above. Deleting the entry removes it from the roll only.
    photo_roll.file[0] = photos_dir() + "/../../x";
    photo_delete(0);
    EXPECT_TRUE(file_exists(outside));
    // This removes the last photo, and an empty roll has nothing to show, so the open view closes
    // as well.
    photo_delete(0);
    EXPECT_EQ(photo_roll.count, 0);
    EXPECT_EQ(album_state.open, -1);
    EXPECT_FALSE(photo_view_is_open());
}

}  // namespace
