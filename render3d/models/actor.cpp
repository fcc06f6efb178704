// Actors and the six actor programs.
#include "render3d/models/actor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "render3d/gpu/texture.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/gltf.h"
#include "render3d/models/outline.h"
#include "render3d/models/scatter.h"
#include "render3d/models/skin.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"

std::vector<Actor*>* actor_list = nullptr;
int actor_last_id = 0;
int actor_pass_count = 0;
AcProg acprog_plain, acprog_alpha, acprog_shadow, acprog_shadow_alpha, acprog_outline, acprog_outline_alpha;
int actor_refl_on = 0;
float actor_refl_level = 0.0f;

// Mat4 copy of the light matrix for the sphere test.
static Mat4* light_frustum_scratch = nullptr;

static void actor_tex_bind(int unit, int texture) {
    gpu_active_unit(unit);
    gpu_bind_texture(1, texture);
}

AcProg acprog_new(const char* vs, const char* fs, const char* defines) {
    AcProg p;
    memset(&p, 0, sizeof p);
    p.prog = (int)program_build(vs, fs, defines);
    uint32_t id = (uint32_t)p.prog;
    int* locs[] = {&p.l_model, &p.l_bones, &p.l_skin, &p.l_lvp, &p.l_tint, &p.l_rough, &p.l_emis,
                   &p.l_view, &p.l_proj, &p.l_out, &p.l_ocol, &p.l_mh};
    const char* names[] = {"u_model", "u_bones[0]", "u_skinned", "u_light_vp", "u_tint", "u_rough_scale", "u_emissive",
                           "u_view", "u_proj", "u_outline", "u_outline_col", "u_model_h"};
    for (int i = 0; i < 12; i++) *locs[i] = -1;
    p.scene_frame = -1;
    if (id) {
        for (int i = 0; i < 12; i++) *locs[i] = gpu_uniform_location(id, names[i]);
        if (p.l_bones < 0) p.l_bones = gpu_uniform_location(id, "u_bones");
        gpu_use_program(id);
        gpu_uniform1i(gpu_uniform_location(id, "u_diff"), 0);
        gpu_uniform1i(gpu_uniform_location(id, "u_nrm"), 1);
        gpu_uniform1i(gpu_uniform_location(id, "u_arm"), 2);
    }
    return p;
}

void actor_programs_init() {
    // A second start-up replaces the six programs; the actor list stays.
    for (AcProg* p : {&acprog_plain, &acprog_alpha, &acprog_shadow, &acprog_shadow_alpha, &acprog_outline,
                      &acprog_outline_alpha})
        if (p->prog > 0) gpu_program_free((uint32_t)p->prog);
    acprog_plain = acprog_new("skin.vert", "model.frag", "");
    acprog_alpha = acprog_new("skin.vert", "model.frag", "#define ALPHA_TEST\n");
    acprog_shadow = acprog_new("skin.vert", "shadow.frag", "#define SHADOW_PASS\n");
    acprog_shadow_alpha = acprog_new("skin.vert", "shadow.frag", "#define SHADOW_PASS\n#define ALPHA_TEST\n");
    acprog_outline = acprog_new("skin.vert", "outline.frag", "#define OUTLINE\n");
    acprog_outline_alpha = acprog_new("skin.vert", "outline.frag", "#define OUTLINE\n#define ALPHA_TEST\n");
    if (!actor_list) actor_list = new std::vector<Actor*>();
}

static int actor_prim_count(const Actor* a) { return a->model ? (int)a->model->prims.size() : 0; }

Actor* actor_new(Model* model) {
    Actor* a = new Actor();
    a->model = model;
    a->scale = 1.0f;
    a->tint = new float[3]{1.0f, 1.0f, 1.0f};
    a->rough = 1.0f;
    a->mat = new float[16]();
    for (int i = 0; i < 4; i++) a->mat[5 * i] = 1.0f;
    a->visible = 1;
    a->casts = 1;
    a->id = ++actor_last_id;
    if (model) a->radius = (model->radius > model->height ? model->radius : model->height) + 1.0f;
    a->cull = 450.0f;
    if (!actor_list) actor_list = new std::vector<Actor*>();
    actor_list->push_back(a);
    return a;
}

void actor_place(Actor* a, float x, float y, float z, float yaw) {
    a->x = x;
    a->y = y;
    a->z = z;
    a->yaw = yaw;
    Mat4 m;
    mat4_model(&m, x, y, z, yaw, a->scale);
    memcpy(a->mat, m.m, sizeof m.m);
}

static bool actor_prim_named(const Prim* p, const char* material) {
    return p->name && material && strcmp(p->name, material) == 0;
}

void actor_tint_mesh(Actor* a, const char* material, float r, float g, float b) {
    if (!a->model) return;
    int n = actor_prim_count(a);
    if (!a->ptint) a->ptint = new ActorTint[n + 1]();
    for (int i = 0; i < n; i++)
        if (actor_prim_named(a->model->prims[i], material)) a->ptint[i] = {1, r, g, b};
}

void actor_hide_mesh(Actor* a, const char* material, int hidden) {
    if (!a->model) return;
    int n = actor_prim_count(a);
    if (!a->hide) a->hide = new int[n + 1]();
    for (int i = 0; i < n; i++)
        if (actor_prim_named(a->model->prims[i], material)) a->hide[i] = hidden != 0;
}

void actor_free(Actor* a) {
    if (!a) return;
    delete[] a->tint;
    delete[] a->mat;
    delete[] a->ptint;
    delete[] a->hide;
    delete[] a->ocol;
    skin_clone_free(a->skin);
    delete a;
}

void actor_remove(Actor* a) {
    std::vector<Actor*>* next = new std::vector<Actor*>();
    Actor* gone = nullptr;
    if (actor_list)
        for (Actor* b : *actor_list) {
            if (b->id != a->id) next->push_back(b);
            else gone = b;
        }
    delete actor_list;
    actor_list = next;
    // Only a listed actor belongs to the list; it goes with its arrays and own pose.
    if (gone) actor_free(gone);
}

void actors_reset(Actor* const* keep, int n_keep) {
    std::vector<Actor*>* next = new std::vector<Actor*>();
    for (int i = 0; i < n_keep; i++)
        if (keep[i] && std::find(next->begin(), next->end(), keep[i]) == next->end()) next->push_back(keep[i]);
    if (actor_list)
        for (Actor* b : *actor_list)
            if (std::find(next->begin(), next->end(), b) == next->end()) actor_free(b);
    delete actor_list;
    actor_list = next;
    outlines_clear();
}

void acprog_use(AcProg* p) {
    if (p->scene_frame == actor_pass_count) return;
    p->scene_frame = actor_pass_count;
    uint32_t id = (uint32_t)p->prog;
    gpu_use_program(id);
    gpu_uniform_mat4(p->l_view, camera_matrices.view.m);
    gpu_uniform_mat4(p->l_proj, camera_matrices.proj.m);
    gpu_uniform1f(p->l_mh, 0.0f);
    light_uniforms_apply(id);
    shadow_uniforms_apply(id);
    scene_uniforms_apply(id);
}

bool actor_visible(const Actor* a, int shadow) {
    if (!a->model) return false;
    if (!a->visible && (!shadow || !a->cast_hidden)) return false;
    if (shadow && !a->casts) return false;
    if (a->cull != 0.0f) {
        float dx = a->x - camera_state.position.x, dz = a->z - camera_state.position.z;
        float d2 = dx * dx + dz * dz;
        float limit = a->cull;
        if (shadow && limit > 300.0f) limit = 300.0f;
        if (limit * limit < d2) return false;
    }
    if (shadow) return true;
    if (a->radius == 0.0f) return true;
    float r = a->radius * a->scale;
    float cy = a->y + r;
    if (actor_refl_on) {
        // The reflection clips away all below its clip height.
        if (cy + 1.5f * r < reflection_clip_y) return false;
        cy = 2.0f * actor_refl_level - cy;
    }
    return camera_sphere_visible(a->x, cy, a->z, 1.5f * r);
}

Skin* actor_skin(const Actor* a) {
    if (a->skin) return a->skin;
    return a->model ? a->model->skin : nullptr;
}

int actor_drawn_prims(const Actor* a) {
    int n = actor_prim_count(a), u = 0;
    for (int i = 0; i < n; i++) u += !(a->hide && a->hide[i]);
    return u;
}

void actor_draw(const Actor* a, const AcProg* p, int shadow) {
    gpu_use_program((uint32_t)p->prog);
    gpu_uniform_mat4(p->l_model, a->mat);
    const Skin* s = actor_skin(a);
    if (s) {
        gpu_uniform_mat4v(p->l_bones, s->n_joints, s->bones[0].m);
        gpu_uniform1f(p->l_skin, 1.0f);
    } else {
        gpu_uniform1f(p->l_skin, 0.0f);
    }
    if (!shadow) {
        gpu_uniform1f(p->l_emis, a->emissive);
        gpu_uniform1f(p->l_rough, a->rough);
    }
    gpu_cull(0);
    int n = actor_prim_count(a);
    for (int i = 0; i < n; i++) {
        if (a->hide && a->hide[i]) continue;
        const Prim* pr = a->model->prims[i];
        if (shadow) {
            actor_tex_bind(0, pr->diff);
        } else {
            if (a->ptint && a->ptint[i].on) gpu_uniform3f(p->l_tint, a->ptint[i].r, a->ptint[i].g, a->ptint[i].b);
            else gpu_uniform3fv(p->l_tint, a->tint);
            actor_tex_bind(0, pr->diff);
            actor_tex_bind(1, pr->nrm);
            actor_tex_bind(2, pr->arm);
        }
        gpu_draw(pr->mesh);
    }
}

void actors_draw() {
    if (!actor_list) return;
    actor_pass_count++;
    actor_census_check();
    for (Actor* a : *actor_list) {
        if (!actor_visible(a, 0)) continue;
        AcProg* p = a->cutout ? &acprog_alpha : &acprog_plain;
        acprog_use(p);
        actor_draw(a, p, 0);
    }
    outlines_draw();
    gpu_cull(1);
}

bool sphere_in_light_frustum(const float* light_vp, float x, float y, float z, float r) {
    if (!light_frustum_scratch) light_frustum_scratch = new Mat4[1];
    memcpy(light_frustum_scratch->m, light_vp, 64);
    Vec3 c, p1, p2, p3;
    mat4_transform_point(&c, light_frustum_scratch, x, y, z);
    mat4_transform_point(&p1, light_frustum_scratch, x + r, y, z);
    mat4_transform_point(&p2, light_frustum_scratch, x, y + r, z);
    mat4_transform_point(&p3, light_frustum_scratch, x, y, z + r);
    float ex = fabsf(p1.x - c.x) + fabsf(p2.x - c.x) + fabsf(p3.x - c.x);
    if (fabsf(c.x) - ex > 1.0f) return false;
    float ey = fabsf(p1.y - c.y) + fabsf(p2.y - c.y) + fabsf(p3.y - c.y);
    if (fabsf(c.y) - ey > 1.0f) return false;
    return true;
}

void actors_shadow_draw(const float* light_vp) {
    if (!actor_list) return;
    int cascade = cascade_cur;
    for (AcProg* p : {&acprog_shadow, &acprog_shadow_alpha}) {
        gpu_use_program((uint32_t)p->prog);
        gpu_uniform_mat4(p->l_lvp, light_vp);
    }
    bool census = actor_census_due();
    caster_view_set();
    for (Actor* a : *actor_list) {
        if (!actor_visible(a, 1)) continue;
        float height = a->model->height;
        if (a->radius != 0.0f) {
            float h = height * 0.5f * a->scale;
            float r = a->radius * a->scale;
            if (h > r) r = h;
            if (!sphere_in_light_frustum(light_vp, a->x, a->y + h, a->z, 1.5f * r)) continue;
            // The box about the same sphere: a shadow that cannot fall where this cascade is read.
            const float c[3] = {a->x, a->y + h, a->z}, e[3] = {1.5f * r, 1.5f * r, 1.5f * r};
            if (!caster_reaches_view(c, e)) continue;
        }
        float dx = a->x - camera_state.position.x, dz = a->z - camera_state.position.z;
        float d = sqrtf(dx * dx + dz * dz);
        float rr = a->radius * a->scale;
        float inner = d - rr > 0.0f ? d - rr : 0.0f;
        if (!shadow_caster_test(inner, d + rr, height * a->scale)) continue;
        AcProg* p = a->cutout ? &acprog_shadow_alpha : &acprog_shadow;
        if (census) actor_shadow_census_count(a);
        actor_draw(a, p, 1);
    }
    if (census) actor_shadow_census_print(cascade);
    prof_phase("shadow actors");
}
