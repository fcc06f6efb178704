// Grass: square tiles in three rings around the camera, each drawn as instances of one small blade
// mesh; the vertex (or mesh) shader places every blade from its tile and its instance number.
#pragma once
#include <cstdint>

struct Mesh;

constexpr int GRASS_MAX_TILES = 8192;
constexpr int GRASS_BATCH = 256;
constexpr int GRASS_MAX_BLADES = 65535;
// Blades one instance of a per-tile draw holds (GRASS_BUNCH of grass.vert): a tile's blades go in
// bunches, in blade order, so that the per-instance cost of a draw is paid once a bunch.
constexpr int GRASS_BUNCH = 32;

// One indexed indirect draw command, 20 bytes.
struct GrassCmd {
    uint32_t index_count, instance_count, first_index;
    int32_t vertex_offset;
    uint32_t first_instance;
};
// Tile record of u_tiles: minimum corner in world metres, blades per 16 m cell, 0.
struct GrassTile {
    float x, z, per_cell, pad;
};
// One ring of the batched path: its first tile and cells per tile edge.
struct GrassGroup {
    int first, cells;
};

extern bool grass_on;
extern uint32_t grass_prog;
extern uint32_t grass_mesh_prog;
extern Mesh* grass_blade;
extern Mesh* grass_bunch;  // GRASS_BUNCH copies of the blade, 8 vertices each, for the per-tile draws
extern float grass_wind;
extern float grass_push[3];  // x, z, radius
extern float grass_clear[3];  // trodden ground without blades: x, z, radius (0 none)
extern float grass_s0;
extern float grass_d0;
extern float grass_radius;
extern int grass_dbg;
extern bool grass_tiled;
extern bool grass_mesh_wanted;
extern GrassCmd* grass_cmds;         // GRASS_MAX_TILES, tiled only
extern GrassTile* grass_tiles;       // GRASS_MAX_TILES, tiled only
extern GrassTile* grass_tile_stage;  // GRASS_BATCH, tiled only
extern GrassGroup* grass_groups;     // 4, tiled only
extern int grass_group_count;
extern uint32_t grass_cmd_buf;
extern int grass_tile_count, grass_tile_draws;
// OpenGL with compute shaders, and Vulkan outside the mesh-shader path: a compute pass keeps the
// blades that stand and one indirect draw takes only those (grass_culled_prog reads them);
// grass_cull_wanted false draws every tile as before.
extern bool grass_cull_wanted;
extern uint32_t grass_cull_prog;
extern uint32_t grass_culled_prog;

// The blade as plain arrays: 5 floats a vertex (position, texture coordinates), 32-bit indices.
// Returns false for fewer than 2 levels or arrays too small (2 x levels vertices, 6 x (levels - 1) indices).
bool grass_blade_geometry(int levels, float* verts, int max_verts, uint32_t* idx, int max_idx);
Mesh* grass_blade_mesh(int levels);
// Copies of the blade in one mesh: vertex 2 x levels x c + v is vertex v of copy c.
Mesh* grass_blades_mesh(int levels, int copies);

void grass_init();
void grass_mesh_set(bool on);
bool grass_mesh_on();
int grass_blades_per_cell(float d);
void grass_draw();
// Runs the cull pass for the frame's view ahead of the draw, where the software renderer has little
// queued work to finish first; grass_draw runs it itself when this was not called or the view moved.
void grass_cull_prepare();
// OpenGL: the blades the last cull pass kept, drawn full (or the run of their segments that covers
// pixel centres) and drawn with one segment (those under GRASS_FAR_PX of grass.vert pixels tall: two
// triangles in place of six). False without the cull pass.
bool grass_cull_counts(uint32_t* full, uint32_t* far);
void grass_tiles_select(int tile, float inner, float outer);
void grass_tiles_upload();

// The grass quality of the settings: 0 turns the grass off; 1, 2, 3 (and above) turn it on and,
// once the world is built, set the spacing at the camera and the reach, with the distance scale
// back to its start-up value.
void grass_quality_apply(int level, bool world_built);
