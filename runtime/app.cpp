#include "runtime/app.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "game/camp/camp_layout.h"
#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/life/people.h"
#include "game/life/poses.h"
#include "game/trip/game_start.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/models/cover.h"
#include "render3d/models/foliage_tint.h"
#include "render3d/models/forest.h"
#include "render3d/models/gltf.h"
#include "render3d/models/rocks.h"
#include "render3d/models/world_setup.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/sky.h"
#include "render3d/scene/sun.h"
#include "render3d/vk/gvk.h"
#include "runtime/args.h"
#include "runtime/devcam.h"
#include "runtime/devswitch.h"
#include "runtime/json.h"
#include "runtime/kit/gfx2d.h"
#include "runtime/pack.h"
#include "runtime/splash.h"
#include "runtime/userdir.h"
#include "selftest/autoplay.h"
#include "selftest/selftest.h"
#include "services/boot_counter.h"
#include "services/launcher.h"
#include "services/restart_test.h"
#include "services/telemetry.h"
#include "ui/frame_pacing.h"
#include "ui/lang.h"
#include "ui/loading.h"
#include "ui/settings.h"

uint8_t quit_flag = 0;
int32_t frame_count = 0;
int32_t frames_drawn = 0;
// The key of the Vulkan warm-up's file: the window size and the settings the start-up drew with.
static std::string warm_config;
int32_t input_polled = 0;  // declared with the input snapshot
StartPoint start_point = {0.0f, 0.0f};
int app_no_draw = 0;
int app_draw_every = 1;
FrameHook frame_hooks[64];
int32_t frame_hook_count = 0;

static const float deg96 = 96.0f * 3.14159265358979f / 180.0f;
static const float deg150 = 150.0f * 3.14159265358979f / 180.0f;

int frame_hook_add(FrameHookFn fn, int32_t phase) {
    if (frame_hook_count >= 64) return -1;
    frame_hooks[frame_hook_count] = FrameHook{fn, phase};
    return frame_hook_count++;
}

void frame_hooks_run(int32_t phase) {
    // The count is read again after every call, so a hook added by a running hook runs in the same pass.
    for (int32_t i = 0; i < frame_hook_count; ++i)
        if (frame_hooks[i].phase == phase && frame_hooks[i].fn) frame_hooks[i].fn();
}

int frame_input_hooks() {
    frame_input();
    for (int32_t p = 0; p <= 3; ++p) frame_hooks_run(p);
    return frame_hook_count;
}

int frame_end_hooks() {
    frame_end();
    frame_hooks_run(4);
    frame_hooks_run(7);
    return frame_hook_count;
}

int app_installer_hook(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && strncmp(argv[i], "--veloapp-", 10) == 0) return 1;
    return 0;
}

int app_safe_mode_arg(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && strcmp(argv[i], "--safe-mode") == 0) return 1;
    return 0;
}

void app_window_size(int* w, int* h) {
    *w = 960;
    *h = 540;
    if (!dev_switch_set("R3D_RES")) return;
    const char* v = dev_switch_value("R3D_RES");
    const char* x = v ? strchr(v, 'x') : nullptr;
    // A value without an "x", or with a side that is not a positive number, keeps the default.
    if (!x) return;
    int rw = decimal_int(v), rh = decimal_int(x + 1);
    if (rw <= 0 || rh <= 0) return;
    *w = rw;
    *h = rh;
}

int app_loading_steps(int backend) {
    int walk = dev_switch_set("R3D_WALK") || dev_switch_set("R3D_SPIN") || dev_switch_set("R3D_CREEP");
    return (walk ? 11 : 14) + (backend == 2 ? 1 : 0);
}

float app_scene_time() { return frame_count_seconds(); }

void app_text_defaults() {
    settings_lang = "en";
    lang_code = "en";
    font_default.dir = "assets/kit/font";
    model_kit_dir = "assets/kit";
    shader_roots_set("packages/kavel.render3d", "assets/polyhaven");
}

static void app_exit_now() {
    fflush(stdout);
    exit(0);
}

// A stop asked for by SIGTERM ends the loop at its next turn, as a closed window does. A frame that
// holds the main thread past the grace (a software renderer's long raster) does not keep the game
// running: the watch thread then saves the trip as the loop's end would and ends the process. The
// window's close during such a frame waits unread in the window system's queue: the watch takes it
// there once the main thread has not pumped for a while, and, the main thread still held after the
// grace, saves and ends the same way. When that save fails the game goes on, the close standing
// for the loop's own try (which keeps the window open with the reason) when the frame ends.
static std::atomic<int> term_asked{0};
static std::atomic<int> closing_save{0};  // 1 once a thread has begun the closing save, 2 when it is done
static sem_t term_sem;
constexpr int kTermGraceMs = 1000;
constexpr uint64_t kHeldUs = 250000;  // no pump for this long: the main thread is held
constexpr int kCloseGraceMs = 700;    // a close's wait for the held main thread: the whole stays within 2 s

static void term_signal(int) {
    term_asked.store(1);
    sem_post(&term_sem);
}

static bool closing_save_claim() {
    int free_slot = 0;
    return closing_save.compare_exchange_strong(free_slot, 1);
}

// Waits for SIGTERM up to 50 ms: true when it came.
static bool term_wait_a_while() {
    timespec ts = {};
    clock_gettime(CLOCK_REALTIME, &ts);
    ts.tv_nsec += 50000000;
    if (ts.tv_nsec >= 1000000000) ts.tv_sec += 1, ts.tv_nsec -= 1000000000;
    return sem_timedwait(&term_sem, &ts) == 0;
}

static void watch_exit() {
    fflush(stdout);
    _exit(0);
}

// A close the watch took while the main thread was held: saved and ended from here when the
// main thread is still held after the grace.
static void close_watch(uint64_t pumped) {
    printf("app: the window was closed during a long frame\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(kCloseGraceMs));
    // A main thread that pumps again, or holds the closing save, ends the game through its loop.
    if (window_pumped_us() != pumped || !closing_save_claim()) return;
    printf("app: still in a frame %d ms after the close; ending from the watch\n", kCloseGraceMs);
    if (!hiker_exists || trip_save_on_close()) {
        telemetry_queue_save();
        closing_save.store(2);
        watch_exit();
    }
    printf("app: the closing save failed; the game stays open\n");
    closing_save.store(0);
}

// The loop's wait while the watch holds the closing save: true once the watch gave it back (its
// save failed) and the loop holds it, false when the watch's save is done.
static bool closing_save_take_back() {
    for (;;) {
        const int s = closing_save.load();
        if (s == 2) return false;
        if (s == 0 && closing_save_claim()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

static void term_watch() {
    while (!term_wait_a_while()) {
        const uint64_t pumped = window_pumped_us();
        if (pumped && clock_us() - pumped < kHeldUs) continue;
        if (window_close_take_queued()) close_watch(pumped);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kTermGraceMs));
    if (closing_save_claim()) {
        printf("app: still in a frame %d ms after the stop; ending from the watch\n", kTermGraceMs);
        if (hiker_exists) trip_save_on_close();
        telemetry_queue_save();
        closing_save.store(2);
    }
    // A save the loop began is let finish, for a bounded time.
    for (int i = 0; i < 40 && closing_save.load() != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    watch_exit();
}

static void term_watch_start() {
    static bool started = false;
    if (started) return;
    started = true;
    if (sem_init(&term_sem, 0, 0) != 0) return;
    struct sigaction sa = {};
    sa.sa_handler = term_signal;
    sigemptyset(&sa.sa_mask);
    // Installed before the window's library starts, which then keeps it in place of its own.
    if (sigaction(SIGTERM, &sa, nullptr) != 0) return;
    std::thread(term_watch).detach();
}

// R3D_STALL_AT=N holds the main thread in frame N for R3D_STALL_MS (20 s unless given): a long frame.
static void dev_stall(int frame) {
    static const int at = dev_switch_set("R3D_STALL_AT") ? dev_switch_int("R3D_STALL_AT", 0) : -1;
    if (frame != at) return;
    const int ms = dev_switch_set("R3D_STALL_MS") ? dev_switch_int("R3D_STALL_MS", 20000) : 20000;
    printf("app: frame %d stalls for %d ms\n", frame, ms);
    fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void app_startup() {
    const uint64_t startup_t0 = clock_us();
    // The model loader logs one line per kit folder unless R3D_MODELS_LOG asks for every model.
    gltf_log_each = r3d_dev_has("R3D_MODELS_LOG") ? 1 : 0;
    const int argc = (int)program_args.size();
    const char* const* argv = program_args.data();

    // 1. Installer hooks end the process before anything else.
    if (app_installer_hook(argc, argv)) app_exit_now();

    // The fixed frame time sets the scene-time step from the first frame, with or without a hiker.
    frame_dt_fixed = dev_switch_set("R3D_FIXEDDT");
    app_no_draw = dev_switch_set("R3D_NODRAW");
    overlay_no_gpu = app_no_draw != 0;
    if (dev_switch_set("R3D_DRAW_EVERY")) app_draw_every = dev_switch_int("R3D_DRAW_EVERY", 1);

    // 2. Window size.
    int width, height;
    app_window_size(&width, &height);

    // 3. The map registry and the current map's render inputs.
    maps_register();
    const MapDef* map = map_current;
    const int start_yaw = map->start_yaw;
    mapdef_apply_render(map);

    // 4. Sky rotation before the renderer starts.
    sky_rot = deg96;

    // 5. Launcher and telemetry.
    int launcher = launcher_wanted();
    telemetry_init(launcher);
    // The renderer's images decode on threads while the window and the context open (after the
    // launcher, which can change the map, when it runs).
    if (!launcher) r3d_images_prefetch();

    // 6. Renderer choice.
    const char* backend_name = "opengl";
    if (!launcher) {
        if (safe_mode_arg() || dev_switch_set("R3D_SAFE")) safe_mode = 1;
        boot_counter_start();
        if (!safe_mode) {
            Val settings = settings_read();
            if (json_tag(settings) == JSON_OBJ && json_get_int(settings, "renderer", 0) == 1) backend_name = "vulkan";
        }
    }
    gpu_backend_parse(backend_name);

    // 7. The GPU context on the existing window.
    if (!r3d_context_create(width, height, "Tavrin Vero")) quit_flag = 1;

    // 8. Window icon.
    window_icon_load("assets/app/icon.png");

    // 9. Launcher.
    if (launcher) {
        telemetry_app_start("launcher");
        if (!launcher_result_apply(launcher_run())) app_exit_now();
        r3d_images_prefetch();
    } else {
        telemetry_app_start("game");
    }

    // 10. Loading screen.
    loading_begin(app_loading_steps(gpu_backend));
    // The sky's light is asked for at several rotations and sizes before the first lit frame: it is
    // built once, for the last of them, after the ledger.
    ibl_hold_begin();

    // 11. The eight renderer steps; a failed step ends the program before its first frame.
    static const char* const titles[8] = {
        "Loading the sky and its light", "Shaping the terrain", "Shading the terrain",
        "Painting the terrain",          "Preparing the terrain", "Preparing shadows and the screen",
        "Setting up the scene",          "Growing the grass",
    };
    for (int i = 0; i < 8; ++i) {
        loading_step(titles[i]);
        if (!r3d_init_step(i)) quit_flag = 1;
    }
    r3d_images_prefetch_end();

    // 12.
    if (r3d_debug) dev_cam_probe_line();

    // 13. The start point and the start camera.
    start_point.x = map->start_x;
    start_point.z = map->start_z;
    dev_cam_start(start_point.x, start_point.z, start_yaw);

    // 14. Water bodies and the sky; the placements measure from the start point.
    world_start = WorldStart{start_point.x, start_point.z};
    world_terrain_ensure();
    mapdef_water_register(map);
    sky_rotation_set(deg96);

    // 15. Developer switches of the camera paths, captures and orbit.
    dev_cam_read_switches();

    // 16. The camp ring exists before anything is planted.
    camp_layout_choose(start_point.x, start_point.z, start_yaw);

    // 17. Planting. Under Vulkan, the pipelines the last start's warm-up drew with are made and drawn
    // once now, so that the device compiles their code while the CPU plants; the key holds what picks
    // programs and targets.
    loading_step("Planting the trees");
    const std::string render_config =
        std::to_string(width) + "x" + std::to_string(height) + "\n" + settings_json_text();
    // The rocks are picked on a worker while the forest and the cover load.
    rocks_picks_start();
    if (gpu_backend == 2) gvk_warm_early(render_config);
    warm_config = render_config;
    forest_plant();
    loading_step("Scattering flowers and cover");
    cover_plant();
    loading_step("Placing the rocks");
    boulders_place();
    stones_place();
    foliage_season_tint();

    // 18. Camp, hiker, sounds and the game module, unless a camera path runs.
    if (!dev_cam_path_active()) {
        loading_step("Building the camp");
        if (!overlay_ready) overlay_init("assets/kit/font");
        font_default.loaded = "assets/kit/font";
        lang_select(settings_lang.c_str());
        world_colliders_add();
        shore_field_build();
        hiker_exists = hiker_init(start_point.x, start_point.z, start_yaw, mapdef_reflect_level(map));
        mapdef_populate(map);
        sun_path_setup(deg96, 10.5f, deg150);
        loading_step("Loading sounds");
        sound_cues_load();
        loading_step("Opening the ledger");
        game_module_init();
        dev_cam_fly_start();
    }
    ibl_hold_end();

    // 19. Vulkan warm-up frames: not presented, no counters moved. What they and the first frame of
    // play draw with is kept for the next start's early warm-up.
    if (gpu_backend == 2) {
        loading_step("Warming up the renderer");
        const R3dFrameCounters before = r3d_frame_counters();
        gvk_warm_note_begin();
        for (int i = 0; i < 2; ++i) {
            if (settings_loaded) dynres_tick();
            animals_pose_drawn();
            people_pose_drawn();
            r3d_frame(app_scene_time());
            if (hiker_exists) screen_router();
            gpu_flush();
        }
        gvk_warm_stand_ins_end();
        r3d_frame_counters_set(before);
    }

    // 20.
    loading_end();
    gltf_log_summary();
    printf("app: ready in %.1f s\n", (double)(clock_us() - startup_t0) / 1e6);
}

void frame_input() {
    // 1. A fixed camera path takes the whole half.
    if (dev_cam_path_active()) {
        dev_cam_path_step();
        return;
    }
    // 2.
    if (!input_polled) input_poll();
    // 3. Developer keys: ` switches between the hiker and free flight, P prints the camera.
    if (dev_mode_active() && net_role == 0) {
        if (key_pressed('`') && hiker_exists) hiker_state.walk_mode = !hiker_state.walk_mode;
        if (key_pressed('p')) dev_cam_print();
    }
    // 4. Game input while the hiker walks, else the world step and free flight.
    if (hiker_exists) {
        float dt = frame_dt();
        const uint64_t t0 = prof_state.on ? clock_us() : 0;
        if (hiker_state.walk_mode) {
            game_input(dt);
            if (prof_state.on) prof_game_add((int64_t)(clock_us() - t0));
            return;
        }
        world_step_fixed(dt);
        if (prof_state.on) prof_game_add((int64_t)(clock_us() - t0));
    }
    // 5.
    dev_cam_free_fly();
}

// R3D_DRAW_EVERY=N draws one frame in N and runs the others as R3D_NODRAW runs them; a frame whose
// photograph or screenshot reads the picture is always drawn.
static bool frame_drawn_now() {
    if (app_no_draw) return false;
    if (app_draw_every <= 1 || frames_drawn % app_draw_every == 0) return true;
    return photo_save_request >= 0 || dev_cam.shot_frame == frames_drawn + 1;
}

void frame_end() {
    const bool draw = frame_drawn_now();
    overlay_no_gpu = !draw;
    // 1. Orbit demo.
    if (dev_cam.orbit_n > 0 && map_current) orbit_step(map_current->isle_cx, map_current->isle_cz, map_current->sea);
    // 2. Benchmark start time.
    dev_cam_bench_start();
    // 3.
    if (settings_loaded) dynres_tick();
    // 4. Without the scene the camera and the window's size still follow the frame (the aim and the
    // screens read them).
    if (!draw) {
        r3d_frame_undrawn();
    } else {
        animals_pose_drawn();
        people_pose_drawn();
        r3d_frame(app_scene_time());
    }
    // 5.
    if (hiker_exists) {
        const uint64_t t0 = prof_state.on ? clock_us() : 0;
        screen_router();
        if (prof_state.on) prof_game_add((int64_t)(clock_us() - t0));
    }
    // A pipeline that only the first frame of play makes is made ahead at the next start too.
    if (gvk_warm_noting && frames_drawn == 0) gvk_warm_note_end(warm_config);
    // 6.
    frames_drawn += 1;
    // 7.
    boot_counter_tick();
    telemetry_tick();
    restart_test_tick(frames_drawn);
    // 8.
    if (frames_drawn == 1) splash_close();
    // 9. Captures, then the benchmark end.
    dev_cam_captures();
    dev_cam_bench_end();
    // 10.
    if (prof_state.on) prof_swap_mark();
    if (!draw) return;
    // 11.
    gpu_present();
    // 12.
    frame_cap_wait();
}

void app_frame() {
    input_polled = 1;
    input_poll();
    frame_input();
    dev_stall(frame_count + 1);
    for (int32_t p = 0; p <= 3; ++p) frame_hooks_run(p);
    frame_end();
    frame_hooks_run(4);
    frame_hooks_run(7);
    frame_count += 1;
}

int program_main(int argc, char** argv) {
    r3d_memory_setup();
    window_threads_prepare();
    term_watch_start();
    // 1.
    program_args.assign(argv, argv + argc);
    // An installer hook ends the process before the game window opens.
    if (app_installer_hook(argc, argv)) app_exit_now();
    // A self-test run keeps every file in a folder of its own, fixed before anything reads settings,
    // and sends no telemetry from its first frame on.
    if (dev_switch_set("R3D_SELFTEST") || dev_switch_set("R3D_SELFTEST_ONLY")) {
        test_root_make();
        telemetry_dry_run = 1;
    }
    // 2. The 2D kit's stores and the game window.
    gfx2d_init();
    // 3.
    app_text_defaults();
    // 4.
    app_startup();
    // The automatic player's hooks, when its switch is on.
    autoplay_install();
    // 5.
    frame_hooks_run(5);
    // 6.
    bool saving = false;  // this thread holds the closing save
    for (;;) {
        while (!quit_flag && window_is_open() && !term_asked.load()) {
            app_frame();
            // The self-test suite runs once, on the first title frame, and the process ends after it.
            static int selftest_called = 0;
            if (!selftest_called && hiker_exists && screen_id == 0) {
                selftest_called = 1;
                selftest_run();
                if (selftest_ran) quit_flag = 1;
            }
        }
        // A benchmark's frames are shown once the device is done with them: marked before the saving below.
        if (dev_cam.bench_frames > 0 && gpu_backend == 2) gvk_wait_idle();
        dev_cam_bench_closed();
        // 7. A closed window loses no play since the last autosave: a save that fails keeps the window
        // open once, back in play with the reason, as a failed quit does.
        if (quit_flag || !hiker_exists) break;
        // The watch thread holds the save when a stop came during a long frame.
        if (!closing_save_claim() && !closing_save_take_back()) break;
        saving = true;
        // A stop asked for by SIGTERM ends the game whatever the save gave.
        if (trip_save_on_close() || term_asked.load()) break;
        saving = false;
        closing_save.store(0);
        window_close_cancel();
    }
    saving = saving || closing_save_claim();
    // A run that ends through its own loop was no failed start, however short it was.
    if (boot_timer.armed) boot_pending_clear();
    frame_hooks_run(6);
    // Events queued since the last periodic save are kept, however the loop ended.
    if (saving) {
        telemetry_queue_save();
        closing_save.store(2);
    } else {
        // The watch thread's save ends the process: it is not cut short by the exit here.
        for (int i = 0; i < 300 && closing_save.load() != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The CPU Vulkan device's threads share the shader compiler that the exit handlers take down:
    // nothing may still run on them then.
    if (gpu_backend == 2) gvk_wait_idle();
    window_close();
    return 0;
}
