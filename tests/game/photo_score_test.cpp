// Photo scoring and the viewfinder: the parts of a score, what counts as in view, the caption's
// subjects, and the raised camera's zoom, step, focus, aperture and shutter, before a real camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/items/viewfinder.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "ui/bindings.h"
#include "ui/settings.h"
#include "tests/support/ground.h"
#include "tests/support/tmpdir.h"

namespace {

const float DEG = 3.14159265358979f / 180.0f;

// A camera 1.5 m above flat ground at the origin looking along -z with a 50 degree lens, 1600 x 900.
struct PhotoScene : ::testing::Test {
    tvtest::TmpDir dir{"tv-photo-score"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    float* saved_field = nullptr;
    float sun[3] = {0.0f, 1.0f, 0.0f};
    // Puts the process-wide state that scoring and the viewfinder read back to known values, so no
    // test depends on what ran before it.
    void SetUp() override {
        // The guard was built without a value, so the folder is set here, before photos_init runs.
        setenv("APPDATA", dir.path.c_str(), 1);
        saved_field = height_field;
        // With no height field the ground is flat at 0, which the heights and distances below
        // count on.
        height_field = nullptr;
        gl_window.width = 1600;
        gl_window.height = 900;
        camera_init(16.0f / 9.0f);
        look(0.0f, 0.0f);
        hiker_state = HikerState{};
        map_current = nullptr;
        animal_list.clear();
        thing_list.clear();
        weather_state = WeatherState{};
        clock_hour = 10.0f;
        sky_moon_illum = 0.5f;
        // The global points into the fixture's own array, so a test moves the sun by writing to
        // sun[]. TearDown clears the pointer because the array dies with the fixture.
        sun_state.dir = sun;
        gear_tiers[1] = 1;
        gear_tiers[10] = 0;
        side_job_state = SideJobState{};
        photos_init();
        photos_reset();
        toast_clear();
        keys_default();
        // Both key sets are emptied, so no key starts a test as held or as just pressed.
        std::memset(input_state.keys_now, 0, sizeof input_state.keys_now);
        std::memset(input_state.keys_before, 0, sizeof input_state.keys_before);
        input_state.wheel = 0;
        input_state.mouse_buttons = 0;
        settings_look_always = 0;
        viewfinder_state = ViewfinderState{};
        aperture = 2;
    }
    void TearDown() override {
        animal_list.clear();
        thing_list.clear();
        height_field = saved_field;
        sun_state.dir = nullptr;
    }
    // Sets the whole pose and then calls camera_update; changing the fields alone would leave
    // whatever it derives from them out of date.
    static void look(float yaw, float pitch, Vec3 at = Vec3{0.0f, 1.5f, 0.0f}) {
        camera_state.position = at;
        camera_state.yaw = yaw;
        camera_state.pitch = pitch;
        camera_state.fov = 50.0f * DEG;
        camera_update();
    }
    static Animal* spawn(int sp, float x, float z, int legend = 0) {
        Animal* a = animal_spawn(sp, x, z, legend);
        // One fixed scale keeps the fill of the frame, and so the exact points expected,
        // independent of the size the spawn gave.
        a->scale = 1.0f;
        return a;
    }
    // One frame of held keys: a key held now and not before is pressed.
    static void frame(std::initializer_list<int> keys) {
        // The old state has to be copied before it is cleared. The same key in two calls running
        // is held, not pressed again, so a second press needs an empty frame between.
        std::memcpy(input_state.keys_before, input_state.keys_now, sizeof input_state.keys_now);
        std::memset(input_state.keys_now, 0, sizeof input_state.keys_now);
        // One bit per key, 32 to a word: 'w' is 119, so it goes to word 3, bit 23.
        for (int k : keys) input_state.keys_now[k / 32] |= 1u << (k % 32);
    }
};

// Size earns its full 40 points from a fill of 0.25 up to 0.7. Just under 0.25 it drops to 33, and
// past 0.7 it falls again, to 12 for an animal that fills the whole frame.
TEST_F(PhotoScene, SizeAndPlacementPoints) {
    struct F {
        float fill;
        int points;
    } fills[] = {{0.25f, 40},        {0.2499f, 33},       {fx16(0.04), 6}, {0.0f, 0},  {0.02f, 3},
                 {fx16(0.7), 40},    {fx16(0.85), 34},    {1.0f, 12},      {0.5f, 40}, {0.775f, 36}};
    for (const F& f : fills) EXPECT_EQ(photo_size_points(f.fill), f.points) << f.fill;

    // A subject on a thirds point earns 20 and one at the centre 3. At a fill of 0.7 even a thirds
    // point is worth only 6, and a centre off the screen earns nothing.
    struct P {
        float sx, sy, fill;
        int points;
    } places[] = {
        {0.5f, 0.5f, 0.05f, 3},
        {fx16(1.0 / 3.0), fx16(1.0 / 3.0), 0.05f, 20},
        {fx16(2.0 / 3.0), fx16(2.0 / 3.0), 0.3f, 20},
        {fx16(1.0 / 3.0), fx16(2.0 / 3.0), 0.7f, 6},
        {-0.01f, 0.5f, 0.05f, 0},
        {0.5f, 1.01f, 0.05f, 0},
    };
    for (const P& p : places) EXPECT_EQ(photo_placement_points(p.sx, p.sy, p.fill), p.points) << p.sx << " " << p.fill;
}

TEST_F(PhotoScene, AnAnimalInTheMiddleOfTheFrame) {
    // A mule deer 29 m ahead fills just over 0.04 of the frame: 6 size points weigh the rest by 0.21.
    Animal* deer = spawn(0, 0.0f, -29.0f);
    deer->y = 1.5f - 0.55f;  // its middle at the camera's height, at the centre of the screen
    const int s = photo_score(*deer);
    EXPECT_EQ(photo_parts.size, 6.0f);
    // The nearest thirds point is 1/6 of the frame away on each axis, and the hypotenuse of 1/6
    // and 1/6 is 0.2357.
    EXPECT_EQ(photo_parts.frame, 3.0f) << "the screen centre is 0.2357 from every thirds point";
    // With placement, light and behaviour at 20 each, 0.21 of 60 is 12.6; the 6 size points make
    // that 18.6, so a distant animal cannot pass 18 whole points.
    EXPECT_LE(s, 18);

    // Nearer, it fills the frame and every part counts in full.
    deer->z = -4.0f;
    // Called for what it leaves in photo_parts; the total is not needed here.
    photo_score(*deer);
    EXPECT_EQ(photo_parts.size, 40.0f);

    // Behind the camera the projection refuses it and it is placed at the centre.
    deer->z = 6.0f;
    photo_score(*deer);
    EXPECT_EQ(photo_parts.frame, 3.0f);
}

// The animal is a plain local, not a spawned one: both functions take what they need from its
// fields and from the globals for the hour, weather, moon and sun.
TEST_F(PhotoScene, LightAndBehaviour) {
    Animal a{};
    a.sp = 0;
    a.scale = 1.0f;
    a.z = -10.0f;
    sky_moon_illum = 1.0f;
    clock_hour = 21.0f;
    EXPECT_EQ(photo_light_points(a), 9) << "a full moon at 21:00";
    sky_moon_illum = 0.0f;
    // The night alone is worth 3, so the full moon above added 6.
    EXPECT_EQ(photo_light_points(a), 3);
    // 20:00 is still day: the base 10 and the sun behind the photographer.
    clock_hour = 20.0f;
    // The camera looks along -z, so a sun towards +z is behind the photographer and adds 2 to the
    // base 10.
    sun[0] = 0.0f, sun[1] = 0.1f, sun[2] = 0.99f;
    EXPECT_EQ(photo_light_points(a), 12);
    // The sun is now ahead of the lens, which takes 7 from the base: 10 - 7 = 3.
    sun[2] = -0.99f;
    EXPECT_EQ(photo_light_points(a), 3) << "into the sun";
    clock_hour = 7.0f;
    weather_state.state = 3;
    weather_state.fresh_air = 0.5f;
    // The hour gives 20, the two weather fields together add 2, and the sun still ahead of the
    // lens from the check before takes 7, which makes 15.
    EXPECT_EQ(photo_light_points(a), 20 - 4 + 6 - 7);
    weather_state.state = 0;
    weather_state.fresh_air = 0.0f;
    clock_hour = 12.0f;
    // With no horizontal part left, the sun is neither ahead nor behind, and noon comes to 9.
    sun[2] = 0.0f;
    EXPECT_EQ(photo_light_points(a), 9);

    // State 12 depends on alertness too: 20 points below 45, and 12 from 45 on. A state with no
    // entry of its own, such as 99, scores the same 6 as state 0.
    struct B {
        int state;
        float alert;
        int points;
    } rows[] = {{0, 0, 6}, {2, 0, 14}, {6, 0, 18}, {11, 0, 17}, {12, 44.0f, 20}, {12, 45.0f, 12}, {13, 0, 12}, {99, 0, 6}};
    for (const B& b : rows) {
        a.state = b.state;
        a.alert = b.alert;
        EXPECT_EQ(photo_behaviour_points(a), b.points) << b.state;
    }
}

TEST_F(PhotoScene, CritiqueNamesTheWeakestPart) {
    EXPECT_EQ(photo_critique(), photo_parts.valid ? photo_critique() : "");
    // Parts are compared by their share of the maximum, 40 for size and 20 for the others. In the
    // first row size and placement are both at one half, and size is named; in the second,
    // placement and light tie, and placement is named. Shares of 0.8 still draw a fault, while
    // 0.85 all round does not.
    struct C {
        PhotoParts p;
        const char* text;
    } cases[] = {
        {{20, 10, 20, 20, 1}, "too far off - get closer, or buy more lens"},
        {{40, 10, 10, 20, 1}, "badly placed in the frame"},
        {{40, 20, 5, 20, 1}, "the light was wrong"},
        {{40, 20, 20, 2, 1}, "it was not doing anything"},
        {{40, 17, 17, 17, 1}, "nothing to fault"},
        {{32, 16, 20, 20, 1}, "too far off - get closer, or buy more lens"},
    };
    for (const C& c : cases) {
        // The critique reads the global parts, so each row is written there without scoring an
        // animal.
        photo_parts = c.p;
        EXPECT_EQ(photo_critique(), c.text);
    }
    // The pairs 90 and 89, and 30 and 29, sit on either side of a grade boundary, so moving either
    // limit by one point fails here.
    struct G {
        int score, pal;
        const char* word;
    } grades[] = {{90, 12, "one for the wall"}, {89, 6, "fine"}, {74, 8, "good"}, {30, 4, "fair"}, {29, 5, "a record shot"}};
    for (const G& g : grades) {
        EXPECT_STREQ(photo_grade_word(g.score), g.word);
        EXPECT_EQ(photo_grade_colour(g.score), g.pal);
    }
}

TEST_F(PhotoScene, WhatCountsAsInView) {
    // Both ends of the range count as in view: 0.5 m and the given 80 m pass, and the points just
    // outside them fail.
    EXPECT_TRUE(photo_in_view(0.0f, 1.5f, -0.5f, 80.0f));
    EXPECT_FALSE(photo_in_view(0.0f, 1.5f, -0.49f, 80.0f));
    EXPECT_TRUE(photo_in_view(0.0f, 1.5f, -80.0f, 80.0f));
    EXPECT_FALSE(photo_in_view(0.0f, 1.5f, -80.1f, 80.0f));
    // The cosine of the angle off the view axis is 20 / hypot(30, 20) = 0.555, under the 0.72
    // needed.
    EXPECT_FALSE(photo_in_view(30.0f, 1.5f, -20.0f, 80.0f)) << "outside the 0.72 cone";
    // Under the ground it is hidden, unless the point above it shows.
    EXPECT_FALSE(photo_line_of_sight(0.0f, -3.0f, -40.0f));
    // At 0.3 m under the surface the raised second point clears the ground.
    EXPECT_TRUE(photo_sight_or_above(0.0f, -0.3f, -40.0f));
}

TEST_F(PhotoScene, EvaluationAndTheCaption) {
    // With nothing in view the score is 0 and the critique empty, but the caption still has words
    // to show.
    photo_evaluate(-1);
    EXPECT_EQ(photo_eval.score, 0);
    EXPECT_EQ(photo_eval.mask, 0);
    EXPECT_EQ(photo_eval.critique, "");
    EXPECT_EQ(photo_eval.caption, "the valley");
    photo_evaluate(3);
    EXPECT_EQ(photo_eval.caption, "Summit sign");

    // Three elk are in view but the caption names two; the plain one, last both in distance and in
    // spawn order, is left out. Species and legend are both 1 here, so both masks hold bit 1
    // alone.
    spawn(1, -1.0f, -15.0f, 1);
    spawn(1, 1.0f, -16.0f, 1);
    spawn(1, 0.0f, -17.0f, 0);
    Animal* hidden = spawn(3, 0.0f, -10.0f);
    // An animal whose actor is not drawn must not count. Being counted would show as bit 3 in the
    // mask, as bit 4 would for the dead one and bit 0 for the one behind the camera.
    hidden->actor->visible = 0;
    Animal* dead = spawn(4, 0.0f, -12.0f);
    dead->alive = 0;
    spawn(0, 0.0f, 20.0f);  // behind the camera
    photo_evaluate(-1);
    EXPECT_EQ(photo_eval.caption, "the Ghost Elk, the Ghost Elk");
    EXPECT_EQ(photo_eval.mask, 1 << 1);
    EXPECT_EQ(photo_eval.legends, 1 << 1);
    EXPECT_GT(photo_eval.score, 0);
    EXPECT_FALSE(photo_eval.critique.empty());
}

TEST_F(PhotoScene, TheNightSkyFromTheOverlook) {
    Thing sign{};
    sign.kind = 6;
    sign.id = 1;
    sign.active = 1;
    sign.x = 10.0f;
    thing_list.push_back(&sign);
    sky_moon_illum = 0.3f;
    look(0.0f, 40.0f * DEG);
    // Each failing row breaks a single condition. The hour must be past 22:00 and before 4:00,
    // with both ends excluded, the weather state 0, and the lens tilted up well beyond 25 degrees.
    // The sign is at x = 10, so a hiker at 0 is near enough at 10 m and one at -6, 16 m away, is
    // not.
    struct N {
        float hour, hiker_x, pitch;
        int weather;
        bool sky;
    } cases[] = {
        {22.5f, 0.0f, 40.0f, 0, true},  {22.0f, 0.0f, 40.0f, 0, false}, {3.9f, 0.0f, 40.0f, 0, true},
        {4.0f, 0.0f, 40.0f, 0, false},  {23.0f, 0.0f, 40.0f, 1, false}, {23.0f, 0.0f, 25.0f, 0, false},
        {23.0f, -6.0f, 40.0f, 0, false},
    };
    for (const N& n : cases) {
        clock_hour = n.hour;
        weather_state.state = n.weather;
        hiker_state.x = n.hiker_x;
        look(0.0f, n.pitch * DEG);
        photo_evaluate(-1);
        EXPECT_EQ(photo_eval.night_sky != 0, n.sky) << n.hour << " " << n.hiker_x;
        // Checked both ways: the caption appears with the flag and never without it.
        EXPECT_EQ(photo_eval.caption == "the stars over the Bells", n.sky) << photo_eval.caption;
    }
    // The list holds a pointer to the local sign, so it is emptied before the sign goes out of
    // scope.
    thing_list.clear();
}

TEST_F(PhotoScene, LensAndFocus) {
    camera_raise();
    ASSERT_TRUE(camera_is_up());
    EXPECT_EQ(screen_id, 11);
    EXPECT_EQ(camera_ready, 1) << "the camera held to the eye";
    EXPECT_EQ(hiker_state.control, 0);
    EXPECT_EQ(viewfinder_focal_mm(), 46);
    // A turn far larger than the lens allows, so the field of view stops at the limit for gear
    // tier 1, 38 degrees.
    input_state.wheel = 40;
    viewfinder_update(0.016f);
    EXPECT_NEAR(viewfinder_state.fov, 38.0f * DEG, 1e-5);
    // The wheel value is not set again; the better lens only moves the stop, from 38 down to 10
    // degrees.
    gear_tiers[1] = 3;
    viewfinder_update(0.016f);
    EXPECT_NEAR(viewfinder_state.fov, 10.0f * DEG, 1e-5);
    EXPECT_EQ(viewfinder_focal_mm(), 246);
    // Turned the other way, the zoom ends at its wide limit of 72 degrees.
    input_state.wheel = -100;
    viewfinder_update(0.016f);
    EXPECT_NEAR(viewfinder_state.fov, 72.0f * DEG, 1e-5);
    // Left turned, the wheel would go on acting in each update that follows.
    input_state.wheel = 0;

    viewfinder_state.pitch = 0.0f;
    viewfinder_update(0.016f);
    EXPECT_EQ(viewfinder_autofocus(), 300.0f) << "level over flat ground nothing is hit";
    viewfinder_state.pitch = -30.0f * DEG;
    viewfinder_update(0.016f);
    // The eye is 1.55 m up and the view drops at 30 degrees, so it meets the ground at 1.55 / sin
    // 30 = 3.1 m.
    EXPECT_NEAR(viewfinder_autofocus(), 1.55f / 0.5f, 0.26f);
    // From a focus of 0 a single 16 ms tick lands on the autofocus distance, with no gradual pull.
    viewfinder_state.focus = 0.0f;
    viewfinder_focus_tick(0.016f);
    EXPECT_NEAR(viewfinder_state.focus, viewfinder_autofocus(), 1e-5);
    EXPECT_NEAR(post_aperture, 1.1f, 1e-3);
    // Lowering undoes what raising did: the screen returns to 1, the lens blur goes off and the
    // hiker can be controlled again.
    camera_lower();
    EXPECT_FALSE(camera_is_up());
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(post_aperture, 0.0f);
    EXPECT_EQ(camera_ready, 0);
    EXPECT_EQ(hiker_state.control, 1);
    // Lowering a camera that is already down changes nothing.
    camera_lower();
    EXPECT_EQ(screen_id, 1);

    // A swimming hiker is refused the camera and told why; the message is the last toast line,
    // hence count - 1.
    hiker_state.swimming = 1;
    camera_raise();
    EXPECT_FALSE(camera_is_up());
    EXPECT_EQ(toast_lines.text[toast_lines.count - 1], "Not from the water.");
}

TEST_F(PhotoScene, SteppingAroundTheHead) {
    camera_raise();
    // Five seconds of held key, far more than the step needs, so the test sees the limit and not
    // the speed.
    for (int i = 0; i < 100; ++i) {
        frame({'w'});
        viewfinder_update(0.05f);
    }
    const float r = std::hypot(viewfinder_state.off_x, viewfinder_state.off_z);
    EXPECT_NEAR(r, 0.9f, 1e-4);
    // The hiker stands at the origin, so the camera's position is the offset itself, with the eye
    // at 1.55 m.
    EXPECT_NEAR(camera_state.position.z, -0.9f, 1e-3) << "forward along -z";
    EXPECT_NEAR(camera_state.position.y, 1.55f, 1e-3);
    // The free camera has a longer reach, 2.5 m in place of 0.9 m.
    viewfinder_state.free = 1;
    for (int i = 0; i < 100; ++i) {
        frame({'w'});
        viewfinder_update(0.05f);
    }
    EXPECT_NEAR(std::hypot(viewfinder_state.off_x, viewfinder_state.off_z), 2.5f, 1e-4);

    // Down a slope the camera stays 0.3 m above the ground under it.
    tvtest::Ground slope(512, 0.0f, 0.0f, [](float, float z) { return -z; });
    for (int i = 0; i < 100; ++i) {
        frame({KEY_CTRL});
        viewfinder_update(0.05f);
    }
    // The offset itself still runs to its limit; only the camera's final height is raised over the
    // ground.
    EXPECT_NEAR(viewfinder_state.off_y, -1.1f, 1e-4);
    EXPECT_NEAR(camera_state.position.y, terrain_height(camera_state.position.x, camera_state.position.z) + 0.3f,
                1e-3);
    camera_lower();
}

TEST_F(PhotoScene, ShutterApertureAndFlash) {
    camera_raise();
    frame({'o'});
    viewfinder_input(0.016f);
    EXPECT_EQ(aperture, 3);
    EXPECT_STREQ(aperture_name(aperture), "f/1.8");
    EXPECT_EQ(photo_save_request, -1) << "the aperture key takes no photo";
    // An empty frame releases the key; without it the next 'o' would count as held and the
    // aperture would stay where it is.
    frame({});
    viewfinder_input(0.016f);
    frame({'o'});
    viewfinder_input(0.016f);
    // The stops wrap around: after 3 comes 0.
    EXPECT_EQ(aperture, 0);

    // The flash lasts a number of frames, not a time: 6 whether a frame takes 1 ms or 200 ms.
    for (float dt : {0.001f, 0.2f}) {
        frame({});
        viewfinder_input(dt);
        frame({'f'});
        viewfinder_input(dt);
        EXPECT_GE(photo_save_request, 100);
        // Back to no request by hand, so the second pass proves its own shutter press.
        photo_save_request = -1;
        // The frame of the press is the first of the six, so it is counted before the idle frames.
        int frames = viewfinder_state.flash > 0 ? 1 : 0;
        for (int i = 0; i < 20; ++i) {
            frame({});
            // The comma runs the input step first, so the flash is read as that frame left it.
            if (viewfinder_input(dt), viewfinder_state.flash > 0) ++frames;
        }
        EXPECT_EQ(frames, 6) << dt;
    }
    camera_lower();
}


// The raised camera over the real terrain of "tavrin" at the map's start point.
struct PhotoTavrin : PhotoScene {
    void SetUp() override {
        // The base set-up comes first because it clears the height field and the hiker, which the
        // map and its start point then fill.
        PhotoScene::SetUp();
        maps_register();
        model_kit_dir = "assets/kit";
        // The table outlives a test, so it is filled once per process.
        if (ply_table.empty()) ply_init();
        // Keeps the map's loading messages out of the test log. Each capture has to be ended
        // before another can begin, so the two calls stay paired around the switch.
        testing::internal::CaptureStdout();
        // Kept for the test body to assert, before it relies on the terrain.
        ok = map_switch("tavrin");
        testing::internal::GetCapturedStdout();
        hiker_state.x = world_start.x;
        hiker_state.z = world_start.z;
        hiker_state.y = terrain_height(world_start.x, world_start.z);
    }
    int ok = 0;
};

TEST_F(PhotoTavrin, FocusAndStepOverTheValley) {
    ASSERT_EQ(ok, 1);
    // Set before the camera goes up, so that the viewfinder opens already looking down.
    hiker_state.cam_pitch = -30.0f * DEG;
    camera_raise();
    ASSERT_TRUE(camera_is_up());
    viewfinder_update(0.016f);
    // Where the view meets the ground, marched in centimetres.
    const Vec3 p = camera_state.position;
    // The unit vector of the view: at yaw 0 and pitch -30 degrees it is (0, -0.5, -0.866), ahead
    // and down.
    const float dx = -std::sin(viewfinder_state.yaw) * std::cos(viewfinder_state.pitch),
                dy = std::sin(viewfinder_state.pitch), dz = -std::cos(viewfinder_state.yaw) * std::cos(viewfinder_state.pitch);
    // Zero means no ground met yet; it also ends the march at the first point under the surface.
    float hit = 0.0f;
    for (float t = 0.01f; t < 400.0f && hit == 0.0f; t += 0.01f)
        if (p.y + dy * t < terrain_height_bilinear(p.x + dx * t, p.z + dz * t)) hit = t;
    ASSERT_GT(hit, 0.0f);
    // Ground nearer than 1 m still focuses at 1 m. The march is an independent answer, and
    // autofocus may differ from it by about a quarter of a metre.
    EXPECT_NEAR(viewfinder_autofocus(), std::fmax(hit, 1.0f), 0.26f);
    viewfinder_focus_tick(0.016f);
    EXPECT_NEAR(post_focus, viewfinder_autofocus(), 1e-4f);
    // Steep up into the sky nothing is hit.
    viewfinder_state.pitch = 80.0f * DEG;
    viewfinder_update(0.016f);
    EXPECT_EQ(viewfinder_autofocus(), 300.0f);

    // Stepping forward then down: never further than 0.9 m out, never under 0.3 m above the ground.
    viewfinder_state.pitch = 0.0f;
    // Forward for 80 frames, then forward and down for 80 more. Both limits are checked on every
    // frame, since the camera could dip into the ground on the way and still end well.
    for (int i = 0; i < 160; ++i) {
        frame(i < 80 ? std::initializer_list<int>{'w'} : std::initializer_list<int>{'w', KEY_CTRL});
        viewfinder_update(0.05f);
        const Vec3 c = camera_state.position;
        EXPECT_LE(std::hypot(c.x - hiker_state.x, c.z - hiker_state.z), 0.9f + 1e-4f) << i;
        const float ground = terrain_height(c.x, c.z);
        // The ground is taken under the camera, not under the hiker: on a slope the two differ,
        // and the higher of the lowered eye and ground + 0.3 wins.
        EXPECT_NEAR(c.y, std::fmax(hiker_state.y + 1.55f + viewfinder_state.off_y, ground + 0.3f), 1e-3f) << i;
    }
    EXPECT_NEAR(viewfinder_state.off_y, -1.1f, 1e-4f);
    // The hiker's body turns with the viewfinder.
    EXPECT_FLOAT_EQ(hiker_state.yaw, viewfinder_state.yaw);
    camera_lower();
}

}  // namespace
