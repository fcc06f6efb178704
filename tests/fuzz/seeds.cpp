// Writes the fuzz targets' seed corpora: small valid files of each format, made by the project's own
// writers, beside the regression files of tests/fixtures. Usage: fuzz_seeds <fixtures folder> <out folder>.
#include <zlib.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound_wav.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/kit/png_build.h"
#include "runtime/kit/ttf_build.h"
#include "runtime/packwrite.h"
#include "services/update_pkg.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/contracts.h"
#include "game/quests/quest_table.h"
#include "game/quests/quests.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/profile.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/guest_save.h"
#include "party/net_role.h"
#include "render3d/vk/gvk.h"
#include "runtime/userdir.h"
#include "ui/settings.h"

namespace {

// Builds every seed in memory and files it through put as <out root>/<target>/<name>, so the first
// argument of a put picks the fuzz target that gets the bytes. main sets this root before anything
// else and then goes format by format: fixture folders are copied, binary formats are assembled by
// the helpers below, and hostile or odd variants are spelled out by hand. Many inputs carry one
// leading byte that selects a mode or loader in their target, and that byte is part of the seed.
// save_seeds comes last because it changes the environment and the game's global state.
std::string out_root;

// Uses out_root, so main must have set it. The target's folder is made on demand, and a name used
// twice within one target leaves only the later bytes.
void put(const std::string& target, const std::string& name, const std::string& bytes) {
    std::string dir = out_root + "/" + target;
    mkdir_p(dir);
    file_write_atomic(dir + "/" + name, bytes);
}

// Every file of fixtures/sub becomes a seed of the target.
void copy_dir(const std::string& fixtures, const std::string& sub, const std::string& target, size_t max_files = 400) {
    size_t k = 0;
    for (const std::string& name : dir_list(fixtures + "/" + sub)) {
        std::string bytes;
        // The counter comes first in the condition, so it advances for each listed name, readable
        // or not, and past the limit no file is opened. With max_files 60, only the first 60 names
        // in dir_list order are considered.
        if (k++ < max_files && file_read_all(fixtures + "/" + sub + "/" + name, &bytes)) put(target, name, bytes);
    }
}

// Bytes from hexadecimal digits.
std::string unhex(const std::string& hex) {
    std::string out;
    // Two digits make one byte: "544C" gives 0x54, 0x4C. The test on i + 1 drops an odd last
    // digit. std::stoi throws when a pair does not start with a hexadecimal digit, so the strings
    // passed in must hold no separators; the gaps in the calls below are only between adjacent
    // literals.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
    return out;
}

// Returns a whole zlib stream, with its 2-byte header and 4-byte checksum. The raw deflate and
// gzip seeds in main rely on exactly that framing when they cut it off.
std::string zlib_of(const std::string& raw) {
    // compressBound gives the worst-case size, so the buffer cannot be too small. compress2 then
    // overwrites n with the real length, and the resize below drops the unused tail, which would
    // otherwise follow the stream as zero bytes.
    uLongf n = compressBound(raw.size());
    std::string z(n, '\0');
    compress2((Bytef*)z.data(), &n, (const Bytef*)raw.data(), raw.size(), 9);
    z.resize(n);
    return z;
}

// A tiny font that still takes both glyph paths: one outline drawn from points and one composite
// that refers to another glyph.
std::string small_font() {
    using ttfbuild::Pt;
    ttfbuild::Font f;
    std::string square = ttfbuild::simple_glyph({{Pt{0, 0, true}, Pt{0, 700, false}, Pt{600, 700, true}, Pt{600, 0, true}}});
    f.glyphs = {square, ttfbuild::composite_glyph(ttfbuild::component(0, 50, 0, false))};
    // One advance per entry of f.glyphs, in the same order.
    f.advances = {650, 650};
    // Platform 3, encoding 1 is the Windows Unicode character map, here in format 4 with just the
    // letters A and B.
    f.cmap = ttfbuild::cmap_table({{3, 1, ttfbuild::cmap_format4({{'A', 1}, {'B', 2}})}});
    return ttfbuild::build(f);
}

// The five save files as the game writes them, each behind the byte that picks its loader.
void save_seeds() {
    const std::string home = out_root + "/.saves-home";
    mkdir_p(home);
    // Set before any save call below, and with overwrite on, so a value from the caller's
    // environment does not survive.
    setenv("APPDATA", home.c_str(), 1);
    map_current_id = "tavrin";
    items_init();
    species_init();
    quests_init();
    contracts_init();
    // The sample values follow the reset, which would otherwise be free to wipe them. They are
    // non-default so that the written files hold real content, including a title with quotes that
    // the writer has to escape.
    trip_state_reset();
    clock_day = 4;
    money = 321;
    pack_counts[3] = 2;
    home_state.purse = 500;
    home_state.trophies.push_back(HomeTrophy{"survey:1", "A \"quoted\" title", 2, 1, 2, 3, 1, 400, {1, 2, 3}});
    home_state.runs = {"ledger", "survey:1"};
    std::string text;
    // The loader byte 0 needs the counted constructor, because a literal "\0" would convert to an
    // empty string and the byte would vanish. The other loader bytes, 1 to 4, can be plain
    // literals. Each && chain makes a seed only from a save that was written and read back.
    if (trip_save() && file_read_all(trip_path(), &text)) put("fuzz_saves", "trip.json", std::string(1, '\0') + text);
    if (home_save() && file_read_all(home_path(), &text)) put("fuzz_saves", "home.json", "\x01" + text);
    if (profile_write() && file_read_all(user_data_dir() + "/profile.json", &text))
        put("fuzz_saves", "profile.json", "\x02" + text);
    // Taken straight from the serialiser, so no settings file is needed.
    put("fuzz_saves", "settings.json", "\x03" + settings_json_text());
    // The guest save is written while the party mode is 2 and a key is set. The mode goes back to
    // 0 afterwards.
    party_mode = 2;
    party_key = "ABCDE-FGHIJ";
    if (guest_save_write() && file_read_all(guest_save_path(), &text)) put("fuzz_saves", "guest.json", "\x04" + text);
    party_mode = 0;
    // The last three are hand-written with only a few keys each, so the loaders meet documents in
    // which most fields are absent. They reuse loader bytes 0 and 1.
    put("fuzz_saves", "old_trip.json", std::string(1, '\0') + "{\"day\":5,\"money\":77,\"inv\":[1,2,3]}");
    put("fuzz_saves", "pending.json", std::string(1, '\0') + "{\"version\":6,\"day\":3,\"run_pending\":\"survey:2\"}");
    // The escape ends at the brace, which is no hexadecimal digit, so the first byte is 1 and the
    // JSON starts right after it.
    put("fuzz_saves", "old_home.json", "\x01{\"home_version\":1,\"lg_offered\":5,\"ledger_signed\":1}");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: fuzz_seeds <fixtures> <out>\n");
        return 2;
    }
    std::string fx = argv[1];
    out_root = argv[2];

    put("fuzz_json", "doc.json", "{\"version\":6,\"name\":\"Tavrin \\\"Vero\\\"\",\"pos\":[1.5,-2e3,true,null],\"o\":{\"a\":[{}]}}");
    // Integers at and beyond the 32-bit range: 2147483647 is the largest signed value, and
    // 4294967296123 does not fit in 32 bits at all.
    put("fuzz_json", "num.json", "[0,-1,2147483647,4294967296123,1e-9,0.125]");
    put("fuzz_legends", "homes.json",
        "[{\"x\":412500,\"z\":-230125,\"d\":2,\"k\":0},{\"x\":-150000,\"z\":98000,\"d\":3,\"k\":1},"
        "{\"x\":0,\"z\":0,\"d\":0,\"k\":0}]");
    // Array entries of the wrong shape: a bare number, a string where a number is usual, missing
    // keys and an empty object.
    put("fuzz_legends", "odd.json", "[{\"x\":2147483647,\"d\":-5},7,{\"k\":\"a\"},{\"x\":1},{}]");
    // One complete photo, one whose file name climbs out of its folder, and one empty entry.
    put("fuzz_photos", "roll.json",
        "{\"photos\":[{\"day\":3,\"hour\":6083,\"mask\":3,\"legend\":2,\"sold\":0,\"tags\":\"mule deer, elk\","
        "\"file\":\"day3_0605_mule-deer-elk.png\",\"grade\":92,\"why\":\"\"},{\"mask\":4096,\"file\":\"../../x\"},{}],"
        "\"cover\":1}");
    put("fuzz_task_keys", "trip.json",
        "{\"quests\":[1,1,2,5,0,0,1,3,1,3,0,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,1,0,0,0,9,99],\"party_quests\":[0,0,0,0,0,0,0,0,"
        "0,0,0,0,0,0,0,0,0,0,0,0,1,4,2,3,0,0],\"contracts\":[4,2,3,0,20,3,0,1,1,12,1,0,40,5,0,1,5,3,1,0,26,4,1,9],"
        "\"ct_total\":3}");
    put("fuzz_update_feed", "latest.json", "{\"version\":\"0.6.0\",\"notes\":{\"en\":[\"Faster start\",\"Fixes\"],\"de\":[]}}");
    put("fuzz_update_feed", "releases.json",
        "{\"Assets\":[{\"PackageId\":\"TavrinZoza\",\"Version\":\"0.7.0\",\"Type\":\"Full\",\"FileName\":"
        "\"TavrinZoza-0.7.0-full.nupkg\",\"SHA256\":\"ab\",\"Size\":100},{\"PackageId\":\"TavrinZoza\",\"Version\":"
        "\"0.6.0\",\"Type\":\"Delta\",\"FileName\":\"d.nupkg\",\"SHA256\":\"CD\",\"Size\":10}]}");

    std::string raw;
    // A 12-character phrase repeated, with every character value raised by one after each 500
    // bytes. At i = 500 the shift becomes 1, and at the end it is 5. The text compresses well, yet
    // is not one single repeat.
    for (int i = 0; i < 3000; ++i) raw += (char)("tavrin vero "[i % 12] + (i / 500));
    std::string z = zlib_of(raw);
    put("fuzz_deflate", "zlib.bin", z);
    // Bake cache files: a 4 x 4 BC3 chain of three levels and a 2 x 2 RGBA8 level 0 (both atlases each),
    // one 2 x 2 texture each RGBA8 and float (no second atlas, no second stream), and the sky's light over
    // a 1 x 1 prefiltered layer (irradiance, layer and BRDF table in one stream). The words: width,
    // height, views, format, levels, then each atlas's bytes.
    for (const auto& [name, dims] : {std::pair<const char*, std::vector<uint32_t>>{"bc3.bin", {4, 4, 1, 1, 3, 48, 48}},
                                     {"rgba.bin", {2, 2, 1, 0, 1, 16, 16}},
                                     {"texture.bin", {2, 2, 1, 2, 1, 16, 0}},
                                     {"float.bin", {2, 2, 1, 3, 1, 16, 0}},
                                     {"sky.bin", {1, 1, 1, 5, 1, 128 * 64 * 6 + 6 + 256 * 256 * 4, 0}}}) {
        // dims[5] and dims[6] are the unpacked sizes. For bc3.bin, levels of 4, 2 and 1 pixels
        // each take one 16-byte block, hence 48. For sky.bin the sum is 49152 + 6 + 262144 =
        // 311302. A size of 0 must give an empty string, since compressing nothing would still
        // yield a few bytes of stream.
        const std::string zs[2] = {zlib_of(std::string(dims[5], '\x11')),
                                   dims[6] ? zlib_of(std::string(dims[6], '\x22')) : std::string()};
        std::string f = "TVIMP002";
        // Nine words follow the 8-byte tag: the five descriptive ones, then unpacked and packed
        // size for each atlas. They are written low byte first, so 311302 (0x4C006) becomes 06 C0
        // 04 00. The header is 44 bytes, and both streams follow it directly.
        for (uint32_t v : {dims[0], dims[1], dims[2], dims[3], dims[4], dims[5], (uint32_t)zs[0].size(), dims[6],
                           (uint32_t)zs[1].size()})
            for (int i = 0; i < 4; i++) f += (char)((v >> (8 * i)) & 255);
        put("fuzz_impostor_cache", name, f + zs[0] + zs[1]);
    }
    {
        // A kept warm-up line: two vertex buffers, two colour targets with depth, two textures.
        GvkWarmEntry e;
        // The values stay within what fuzz_vk_warm checks after a parse: rank at most 4095, a
        // variant that is not empty, at most two colour targets and at most 32 textures.
        e.rank = 1;
        e.variant = "42";
        e.layout = "0:0:3:5126:32:0:0:0;5:1:4:5121:4:0:1:1;";
        e.ncol = 2;
        e.color_gl = 0x881A;
        e.depth_gl = 0x8CAC;
        e.tex = {{1, 0x8CAC, 1, 1, 0, 1, "9729/9729/33071/33071/515/0/0"},
                 {0, 0x8C43, 0, 1, 1, 1, "9987/9729/10497/10497/0/1082130432/0"}};
        put("fuzz_vk_warm", "entry.txt", gvk_warm_line(e));
    }
    // Raw deflate is the zlib stream without its 2 leading and 4 trailing bytes, hence size minus
    // 6.
    put("fuzz_deflate", "raw.bin", z.substr(2, z.size() - 6));
    // The gzip header is 10 fixed bytes, with the flag for a stored name, plus "n.txt" and its
    // NUL. The length 16 is explicit because the header contains NULs. Eight zero bytes fill the
    // place of the checksum and length.
    put("fuzz_deflate", "gzip.bin", std::string("\x1f\x8b\x08\x08\0\0\0\0\0\x03n.txt\0", 16) + z.substr(2, z.size() - 6) + std::string(8, '\0'));

    copy_dir(fx, "pngsuite", "fuzz_png", 60);
    copy_dir(fx, "hostile/kitpng", "fuzz_png");
    // The pixel count must match the 9 by 5 passed to the writer.
    std::vector<uint32_t> px(9 * 5, 0xFF336699u);
    put("fuzz_png", "rgba.png", pngbuild::rgba(9, 5, px));

    copy_dir(fx, "hostile/ppm", "fuzz_hdr_ppm");
    // 2 x 2 pixels of three bytes make 12. The flat HDR image below has four bytes per pixel, so
    // 16.
    put("fuzz_hdr_ppm", "two.ppm", std::string("P6\n2 2\n255\n") + std::string(12, '\x7f'));
    put("fuzz_hdr_ppm", "flat.hdr", std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n") + std::string(16, '\x80'));
    static const char rle_head[] = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n\x02\x02\x00\x08";
    static const char rle_body[] = "\x88\x40\x88\x40\x88\x40\x88\x80";
    // The head ends with the scanline marker 2, 2 and the width 8, which is the smallest width
    // this encoding allows. In the body each of the four channels is one run: 0x88 is 128 + 8, so
    // the next byte repeats 8 times. sizeof minus 1 keeps the NUL inside the head and drops only
    // the terminator.
    put("fuzz_hdr_ppm", "rle.hdr", std::string(rle_head, sizeof rle_head - 1) + std::string(rle_body, sizeof rle_body - 1));

    put("fuzz_wav", "pcm16.wav", wavt::wav_const(64, 22050, {0.25, -0.5}));
    // Format tag 3 is IEEE float in WAV, here with 32 bits per sample.
    put("fuzz_wav", "float.wav", wavt::wav_const(16, 44100, {0.1}, 3, 32));

    copy_dir(fx, "hostile/ttf", "fuzz_ttf");
    put("fuzz_ttf", "small.ttf", small_font());

    copy_dir(fx, "hostile/fontjson", "fuzz_font_text");
    // JSON with the sample text right behind its closing brace. The last three bytes are UTF-8 for
    // code point 9000, which the codes list also holds, so a character outside ASCII has a cell to
    // find.
    put("fuzz_font_text", "grid.txt", "{\"cols\":4,\"rows\":2,\"cell\":32,\"em\":24,\"adv\":[0.5,0.6,0.7,0.25],\"codes\":[32,63,120,9000]}x x\nxx \xE2\x8C\xA8");

    // The JSON, a NUL, then the bytes of b.bin. Three positions of three 4-byte floats make the 36
    // bytes that the accessor, the view and the buffer agree on: (0,0,0), (1,0,0) and (0,1,0). The
    // count 36 is explicit, since the data is mostly NULs.
    put("fuzz_gltf", "tri.gltf",
        std::string("{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{\"name\":\"n\",\"mesh\":0,\"skin\":0,\"children\":[1]},{\"translation\":[0,1,0]}],"
                    "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"skins\":[{\"joints\":[1]}],"
                    "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}],"
                    "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],\"buffers\":[{\"uri\":\"b.bin\",\"byteLength\":36}]}") +
            std::string(1, '\0') + std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\x3f\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\x3f\0\0\0\0", 36));

    std::vector<PackEntry> e;
    e.push_back(PackEntry{"assets/a.txt", "alpha", "", 0, 0, 0});
    e.push_back(PackEntry{"assets/kit/font.png", "png", "", 0, 0, 0});
    e.push_back(PackEntry{"z.bin", std::string(40, 'z'), "", 0, 0, 0});
    put("fuzz_pack", "three.kpak", pack_bytes(e));

    // Modes 0755 and 0644 are the only two that fuzz_update_package accepts in a package it has
    // read.
    put("fuzz_update_package", "full.nupkg",
        upkg_bytes({0, "0.7.0", "", {{"tavrin-vero", "#!/bin/sh\n", 0755}, {"assets/a.txt", "alpha", 0644}}, {}}));
    // Unlike the full package, this one has a first field of 1, a 64-character string and a last
    // list that names a file without giving bytes for it.
    put("fuzz_update_package", "delta.nupkg",
        upkg_bytes({1, "0.7.0", std::string(64, 'A'), {{"assets/a.txt", "beta", 0644}}, {"assets/old.txt"}}));

    // The Content-Length of 5 matches "hello". The redirect below has no body and a header
    // continued on an indented line.
    put("fuzz_http", "ok.txt", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello");
    put("fuzz_http", "redirect.txt", "HTTP/1.0 302 Found\r\nLocation: /x\r\nX: a\r\n b\r\n\r\n");

    put("fuzz_po_settings", "fr.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n#: a\nmsgid \"Tent\"\nmsgstr \"Tente \\\"x\\\"\"\n");
    put("fuzz_po_settings", "settings.json", "{\"version\":3,\"volume\":800,\"language\":\"fr\",\"keys\":{\"jump\":\"Space\"}}");

    copy_dir(fx, "hostile/kit2d", "fuzz_kit2d");
    copy_dir(fx, "hostile/textutil", "fuzz_kit2d");

    // Party datagrams behind the fuzz targets' mode byte: a hello to a host, two messages to a known
    // peer, a header-only acknowledgement, relay slot frames, STUN answers and matchmaker answers.
    const std::string head = "544C0101" "00000000" "00000000" "00000000";
    // Numbers are low byte first. 0A00 is 10, the size of the payload behind it: 4 bytes of
    // length, the 3 bytes "abc" and 3 zeros. Changing the payload means changing this count too.
    put("fuzz_net", "hello.bin", unhex("81" + head + "01000000" "0101" "01000000" "0A00" "03000000616263" "000000" "00000000"));
    put("fuzz_net", "two.bin", unhex("8D" + head + "02000000" "0801" "01000000" "0A00" "02000000" "02000000" "6869" "12000000" "00000000"));
    put("fuzz_net", "ack.bin", unhex("8B" "544C0101" "4D000000" "02000000" "01000000" "00000000" "00000000"));
    // Id 3 ahead of a missing 2, held, behind an acknowledgement that reports holding.
    put("fuzz_net", "held.bin", unhex("8B" "544C0101" "4D000000" "02000000" "00000000" "01000000" "0801" "03000000" "0200" "4142" "01000000"));
    put("fuzz_relay", "slot.bin", unhex("08" "544C52530003" + head + "00000000"));
    put("fuzz_relay", "guest.bin", unhex("39" "544C52530000" + head + "01000000" "12000000"));
    // Claim messages: the mode byte picks kind, side and sender; each word is two bytes.
    put("fuzz_claims", "request.bin", unhex("00" "8000" "8100"));
    put("fuzz_claims", "answer.bin", unhex("11" "8000" "8100" "8000" "8000"));
    put("fuzz_claims", "station.bin", unhex("05" "8100" "8200" "0302"));
    put("fuzz_claims", "crate.bin", unhex("09" "8000" "8000" "8500"));
    put("fuzz_claims", "grant.bin", unhex("1A" "8000" "8000" "8300"));
    // A kind 35 placement at x = 1e30 and a kind 23 claim move to x = 1e30, both from the host.
    put("fuzz_claims", "far_placement.bin", unhex("1C" "0005" "0007" "C000" "0000" "0000" "0000" "0000"));
    put("fuzz_claims", "far_claim_move.bin", unhex("14" "0003" "C000" "0000"));
    put("fuzz_claims", "plant_day_overflow.bin", unhex("12" "0003" "8D00"));
    // Shared-progress messages: the mode byte picks kind, side and sender, then the payload's words.
    put("fuzz_progress", "report.bin", unhex("20" "05000000" "01000000" "01000000" "02000000"));
    // FBFFFFFF is -5 when read as a signed 32-bit word. The 2 after it is the length of the text
    // "hi".
    put("fuzz_progress", "announce.bin", unhex("08" "28000000" "FBFFFFFF" "02000000" "6869"));
    put("fuzz_progress", "legend.bin", unhex("02" "02000000" "02000000" "01000000"));
    put("fuzz_progress", "objective.bin", unhex("03" "00000000" "01000000" "00000000" "00000000" "00000000" "00000000" "00000000"));
    const std::string txn = "6B6B6B6B6B6B6B6B6B6B6B6B";
    // A STUN success answer whose length 0x000C covers one 12-byte attribute. XOR-MAPPED-ADDRESS
    // is masked with the cookie 2112A442: port 3039 becomes 0x112B, or 4395, and 5E12A443 becomes
    // 7F000001, the loopback address.
    put("fuzz_stun", "xor.bin", unhex("00" "0101000C2112A442" + txn + "002000080001" "3039" "5E12A443"));
    // Two attributes, so the length is 0x18, or 24. The first is an unmasked address with port
    // 4096. The second names family 2, IPv6, but carries only four address bytes.
    put("fuzz_stun", "two.bin", unhex("00" "010100182112A442" + txn + "000100080001" "1000" "7F000003" "002000080002" "3039" "5E12A443"));
    put("fuzz_matchmaker", "room.json", "\x01{\"code\": \"ABCDEF\", \"relay\": \"127.0.0.1:5000\"}");
    put("fuzz_matchmaker", "join.json", "\x01{\"host\": \"127.0.0.2:27415\", \"local\": \"DMC79-SAAAB\"}");
    // The second guest has a number where the first has text, and no local entry.
    put("fuzz_matchmaker", "poll.json", "\x01{\"guests\": [{\"pub\": \"10.0.0.1:1\", \"local\": \"\"}, {\"pub\": 5}]}");
    save_seeds();
    return 0;
}
