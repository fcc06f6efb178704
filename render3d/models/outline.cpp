// Outlines and the actor census.
#include "render3d/models/outline.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/skin.h"
#include "runtime/devswitch.h"


// Records stay allocated for reuse, and only the first outline_count of them are live; later ones
// still hold values from earlier requests.
std::vector<OutlineReq*> outline_list;
int outline_count = 0;
// 1 means the requests counted so far have been drawn or dropped, so the next request starts the
// list over.
int outline_drawn = 1;
int census_frame = -2;
int shadow_census[4] = {0, 0, 0, 0};

// Copies the matrix, so the caller may reuse its array at once. The model is kept by pointer and
// must stay loaded until it is drawn or the requests are cleared.
void outline_request(Model* model, const float* mat, float width, float r, float g, float b) {
    if (width == 0.0f || !mat || !model) return;
    if (outline_drawn) {
        outline_count = 0;
        outline_drawn = 0;
    }
    if (outline_count >= (int)outline_list.size()) {
        OutlineReq* q = new OutlineReq();
        q->mat = new float[16]();
        // Elements 0, 5, 10 and 15 are the diagonal, so a fresh record starts as the identity.
        for (int i = 0; i < 4; i++) q->mat[5 * i] = 1.0f;
        outline_list.push_back(q);
    }
    OutlineReq* q = outline_list[outline_count];
    q->model = model;
    q->width = width;
    q->r = r;
    q->g = g;
    q->b = b;
    memcpy(q->mat, mat, 16 * sizeof(float));
    outline_count++;
}

void outlines_clear() {
    outline_count = 0;
    outline_drawn = 1;
}

// Requests made since the last draw survive the frame start; only those already drawn are dropped.
void outlines_frame_begin() {
    if (outline_drawn) outline_count = 0;
}

// The caller must have bound p and set its camera, width and colour, since only the model matrix
// is set here.
void actor_outline_draw(Actor* a, const AcProg* p) {
    gpu_uniform_mat4(p->l_model, a->mat);
    if (actor_runs_update(a)) {
        actor_runs_draw(a, p, a->cutout ? 1 : 0, false);
        return;
    }
    int n = (int)a->model->prims.size();
    for (int i = 0; i < n; i++) {
        if (a->hide && a->hide[i]) continue;
        const Prim* pr = a->model->prims[i];
        if (a->cutout) {
            gpu_active_unit(0);
            gpu_bind_texture(1, pr->diff);
        }
        gltf_prim_draw(a->model, pr);
    }
}

// Uniform values belong to a program, so the camera is set again after each switch between the
// plain and the alpha outline program.
static void outline_camera(const AcProg* p) {
    gpu_use_program((uint32_t)p->prog);
    gpu_uniform_mat4(p->l_view, camera_matrices.view.m);
    gpu_uniform_mat4(p->l_proj, camera_matrices.proj.m);
}

void outlines_draw() {
    // Searches for one visible outlined actor before any GL state changes, so a frame without
    // outlines returns with the culling untouched.
    bool any = outline_count > 0;
    if (!any && actor_list)
        for (const Actor* a : *actor_list)
            if (a->outline != 0.0f && actor_visible(a, 0)) {
                any = true;
                break;
            }
    if (!any) return;
    gpu_cull(1);
    // With front faces culled, only the far side of the widened shape is drawn, which shows as a
    // rim around the model.
    gpu_cull_face(GL_FRONT);
    if (actor_list) {
        for (Actor* a : *actor_list) {
            if (a->outline == 0.0f || !actor_visible(a, 0)) continue;
            const AcProg* p = a->cutout ? &acprog_outline_alpha : &acprog_outline;
            outline_camera(p);
            // The width follows the actor's scale: 0.02 on an actor of scale 2 becomes 0.04.
            // Requests below pass their width unscaled.
            gpu_uniform1f(p->l_out, a->outline * a->scale);
            if (a->ocol) gpu_uniform3f(p->l_ocol, a->ocol[0], a->ocol[1], a->ocol[2]);
            else gpu_uniform3f(p->l_ocol, 1.0f, 1.0f, 1.0f);
            actor_outline_draw(a, p);
        }
    }
    for (int i = 0; i < outline_count; i++) {
        const OutlineReq* q = outline_list[i];
        const AcProg* p = &acprog_outline;
        outline_camera(p);
        gpu_uniform1f(p->l_out, q->width);
        gpu_uniform3f(p->l_ocol, q->r, q->g, q->b);
        gpu_uniform_mat4(p->l_model, q->mat);
        for (const Prim* pr : q->model->prims) gltf_prim_draw(q->model, pr);
    }
    // The count is kept, so another outlines_draw before the next request or frame start draws the
    // same requests again.
    outline_drawn = 1;
    gpu_cull_face(GL_BACK);
}

void actor_census_check() {
    // Leaving -2 before the lookup makes this a single read, even when the switch is unset.
    if (census_frame == -2) {
        census_frame = -1;
        const char* v = r3d_dev_has("R3D_ACTOR_CENSUS") ? r3d_dev_getenv("R3D_ACTOR_CENSUS") : nullptr;
        if (v) {
            long n = strtol(v, nullptr, 10);
            // long can be wider than int, so the value is clamped before the cast. Text without a
            // number parses as 0, which the test below treats as off.
            census_frame = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int)n;
        }
    }
    if (census_frame > 0 && census_frame == actor_pass_count) actor_census();
}

// Groups the visible actors by model. A group starts as rigid when its model has no skin, and one
// actor with a skin turns the whole group to skinned.
void actor_census() {
    struct Group {
        const Model* model;
        int actors, draws, rigid;
    };
    std::vector<Group> groups;
    if (actor_list) {
        for (const Actor* a : *actor_list) {
            if (!actor_visible(a, 0)) continue;
            Group* g = nullptr;
            for (Group& e : groups)
                if (e.model == a->model) g = &e;
            if (!g) {
                // The pointer is taken after the push because growing the vector may move the
                // groups.
                groups.push_back({a->model, 0, 0, a->model->skin == nullptr});
                g = &groups.back();
            }
            g->actors++;
            g->draws += actor_drawn_prims(a);
            if (a->skin) g->rigid = 0;
        }
    }
    int total = 0;
    for (size_t k = 0; k < groups.size(); k++) {
        const Group& g = groups[k];
        printf("actor census: model %d (%s, %d prims, %d tris): %d actors, %d draws\n", (int)k,
               g.rigid ? "rigid" : "skinned", (int)g.model->prims.size(), g.model->tris, g.actors, g.draws);
        total += g.draws;
    }
    printf("actor census: %d models, %d lit draws\n", (int)groups.size(), total);
}

bool actor_census_due() { return census_frame > 0 && census_frame == actor_pass_count; }

// The last two tallies overlap: a skinned cutout actor with 3 draws adds 3 to the total, to the
// skinned and to the cutout count.
void actor_shadow_census_count(const Actor* a) {
    int u = actor_drawn_prims(a);
    shadow_census[0]++;
    shadow_census[1] += u;
    if (actor_skin(a)) shadow_census[2] += u;
    if (a->cutout) shadow_census[3] += u;
}

void actor_shadow_census_print(int cascade) {
    printf("actor census, cascade %d: %d actors cast %d draws (%d of them skinned, %d cutout)\n", cascade,
           shadow_census[0], shadow_census[1], shadow_census[2], shadow_census[3]);
    // Cleared after printing, so that the next cascade counts from zero.
    for (int& c : shadow_census) c = 0;
}
