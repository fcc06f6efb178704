// The deterministic asset generator: writes the asset tree under the folder it is given.
//   assetgen <folder>          everything
//   assetgen <folder> plants   only the tree, rock, grass and flower models with their textures
//   assetgen <folder> ui       only the interface images and the application's pictures
//   assetgen <folder> hikers   only the hiker models
//   assetgen <folder> kits     only the camp kit and the town kit
//   assetgen <folder> animals  only the wildlife models
//   assetgen <folder> maps     only the maps' elevation, aerial and cover images
//   assetgen <folder> ground   only the ground textures
//   assetgen <folder> sky      only the sky
//   assetgen <folder> audio    only the sound clips
#include <cstdio>
#include <string>

int gen_maps(const std::string& out);
int gen_models(const std::string& out);
int gen_hikers(const std::string& out);
int gen_kits(const std::string& out);
int gen_animals(const std::string& out);
int gen_birds(const std::string& out);
int gen_plants(const std::string& out);
int gen_vegetation(const std::string& out);
int gen_ground(const std::string& out);
int gen_font(const std::string& out);
int gen_sky(const std::string& out);
int gen_ui(const std::string& out);
int gen_audio(const std::string& out);

int main(int argc, char** argv) {
    std::string part = argc > 2 ? argv[2] : "";
    if (argc < 2 || (argc > 2 && part != "plants" && part != "ui" && part != "hikers" &&
                          part != "kits" && part != "animals" && part != "maps" && part != "ground" && part != "sky" &&
                          part != "audio")) {
        printf("usage: assetgen <folder> [plants|ui|hikers|kits|animals|maps|ground|sky|audio]\n");
        return 2;
    }
    std::string out = argv[1];
    int ok = 1;
    if (part == "ui") return gen_ui(out) ? 0 : 1;
    if (part == "hikers") return gen_hikers(out) ? 0 : 1;
    if (part == "kits") return gen_kits(out) ? 0 : 1;
    if (part == "animals") return gen_animals(out) && gen_birds(out) ? 0 : 1;
    if (part == "maps") return gen_maps(out) ? 0 : 1;
    if (part == "ground") return gen_ground(out) ? 0 : 1;
    if (part == "sky") return gen_sky(out) ? 0 : 1;
    if (part == "audio") return gen_audio(out) ? 0 : 1;
    if (argc > 2) {
        ok &= gen_plants(out);
        ok &= gen_vegetation(out);
        return ok ? 0 : 1;
    }
    ok &= gen_maps(out);
    ok &= gen_models(out);
    ok &= gen_hikers(out);
    ok &= gen_kits(out);
    ok &= gen_animals(out);
    ok &= gen_birds(out);
    ok &= gen_plants(out);
    ok &= gen_vegetation(out);
    ok &= gen_ground(out);
    ok &= gen_font(out);
    ok &= gen_sky(out);
    ok &= gen_ui(out);
    ok &= gen_audio(out);
    return ok ? 0 : 1;
}
