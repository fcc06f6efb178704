/*
 * Runs the horses and rowboats from the slot they are brought to, through hire and riding, to
 * getting off. vehicle_bring makes or moves a vehicle, vehicle_use takes the money and
 * vehicle_mount ties it to the hiker; vehicle_drive then moves both until the hiker leaves.
 * ride_mode, vehicle_current and the vehicle's rider must agree, so mounting and leaving set all
 * three together. A ridden horse passes its pose to its Animal, while an idle one copies the
 * Animal's. Slots keep no record of their own: one is taken when an unridden vehicle of its kind
 * stands close enough.
 */
#include "game/life/vehicles.h"

#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/life/fishing.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/weather.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "ui/bindings.h"

std::vector<Vehicle*> vehicle_list;
int ride_mode = 0;
Vehicle* vehicle_current = nullptr;
float vehicle_swell_timer = 0.0f;

// Used as both ends of a collider's height range, so posts and horse checks count at any height
// the terrain reaches.
static const float COLUMN = 16777216.0f;
static const int KIND_HORSE = 1, KIND_BOAT = 3, ITEM_HAY = 20;

static float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
static std::string use_key() { return std::string("[") + binding_text(ACT_USE) + "] "; }

void vehicles_init() {
    vehicle_list.clear();
    ride_mode = 0;
    // Cleared along with the list, since it would otherwise still point at a vehicle of the
    // previous set.
    vehicle_current = nullptr;
    vehicle_swell_timer = 0.0f;
}

// The boat's resting height: the water there + 0.02.
static float boat_rest_y(float x, float z) { return water_level_at(x, z) + q16(0.02); }

static void boat_actor_place(Vehicle* v) {
    if (v->actor) actor_place(v->actor, v->x, v->y, v->z, v->yaw);
}

Vehicle* vehicle_new(int kind, float x, float z, float yaw) {
    if (kind == 2) return nullptr;
    Vehicle* v = new Vehicle{};
    v->kind = kind;
    v->rider = -1;
    v->owner = 0;
    v->nid = net_nid_next();
    v->x = x;
    v->z = z;
    v->yaw = yaw;
    v->y = terrain_height(x, z);
    if (kind == KIND_HORSE) {
        // The horse borrows its Animal's actor and has none of its own. If no Animal was spawned
        // both pointers stay null, which is why later code tests them.
        if (Animal* a = animal_spawn(9, x, z, 0)) {
            a->state = 0;
            a->home_x = x;
            a->home_z = z;
            v->animal = a;
            v->actor = a->actor;
        }
        v->seat_h = q16(1.35);
        v->fuel = 100.0f;
        v->food = 40.0f;
    } else {
        // Replaces the terrain height set above, which under a boat is the bed and not the
        // surface.
        v->y = boat_rest_y(x, z);
        if (Model* m = town_model("boat")) v->actor = actor_new(m);
        boat_actor_place(v);
        v->seat_h = q16(0.3);
    }
    vehicle_list.push_back(v);
    return v;
}

// ---- slots ----

float dock_berth_offset(int i) { return q16(-3.3) + q16(2.2) * (float)i; }
// Slots are centred on their anchor: bays 0 to 3 lie at -3.9, -1.3, 1.3 and 3.9, and the berths
// above at -3.3, -1.1, 1.1 and 3.3.
float rail_bay_offset(int i) { return q16(-3.9) + q16(2.6) * (float)i; }

// A point out along the facing yaw by d with a sideways offset o.
static float slot_px(float px, float yaw, float d, float o) { return px - d * std::sin(yaw) + o * std::cos(yaw); }
// Forward is (-sin yaw, -cos yaw) and sideways is (cos yaw, -sin yaw). At yaw 0, d = 7.25 and o =
// -3.3 give a point 3.3 lower in x and 7.25 lower in z.
static float slot_pz(float pz, float yaw, float d, float o) { return pz - d * std::cos(yaw) - o * std::sin(yaw); }

float dock_berth_x(int i) { return slot_px(town_dock.x, town_dock.heading, q16(7.25), dock_berth_offset(i)); }
float dock_berth_z(int i) { return slot_pz(town_dock.z, town_dock.heading, q16(7.25), dock_berth_offset(i)); }
// The post shares its berth's sideways offset but stands 1.1 m nearer the dock point, 6.15 against
// 7.25 out.
float berth_post_x(int i) { return slot_px(town_dock.x, town_dock.heading, q16(6.15), dock_berth_offset(i)); }
float berth_post_z(int i) { return slot_pz(town_dock.z, town_dock.heading, q16(6.15), dock_berth_offset(i)); }
float rail_bay_x(int i) { return slot_px(town_rail.x, town_rail.yaw, 2.0f, rail_bay_offset(i)); }
float rail_bay_z(int i) { return slot_pz(town_rail.z, town_rail.yaw, 2.0f, rail_bay_offset(i)); }
float slot_x(int kind, int i) { return kind == KIND_HORSE ? rail_bay_x(i) : dock_berth_x(i); }
float slot_z(int kind, int i) { return kind == KIND_HORSE ? rail_bay_z(i) : dock_berth_z(i); }

void berth_posts_make() {
    if (!town_dock.present) return;
    const float top = dock_deck.ref + q16(0.58);
    for (int i = 0; i < VEHICLE_SLOTS; ++i) {
        const float x = berth_post_x(i), z = berth_post_z(i);
        Thing* t = thing_new(36, "berthpost", x, z, town_dock.heading, 0.0f, q16(1.6), i);
        // The Thing gets the post's top as its height, so its actor has to be placed again to
        // match.
        t->y = top;
        if (t->actor) actor_place(t->actor, x, top, z, t->yaw);
        collider_add(x, z, q16(0.1), -COLUMN, COLUMN);
    }
}

// Where a vehicle stands for the slot rule: a horse by its Animal's home.
static void vehicle_spot(const Vehicle* v, float* x, float* z) {
    *x = v->x;
    *z = v->z;
    if (v->kind == KIND_HORSE && v->animal) {
        *x = v->animal->home_x;
        *z = v->animal->home_z;
    }
}

// The limit is a squared distance, a radius of about 1.095 m. Berths are 2.2 m apart, so two of
// these circles never meet and a boat cannot count for two berths. A ridden vehicle frees its slot
// at once.
static bool vehicle_in_slot(const Vehicle* v, int i) {
    if (!v || v->rider != -1) return false;
    float x, z;
    vehicle_spot(v, &x, &z);
    const float dx = x - slot_x(v->kind, i), dz = z - slot_z(v->kind, i);
    return dx * dx + dz * dz < q16(1.2);
}

Vehicle* vehicle_at_slot(int kind, int i) {
    if (i < 0 || i >= VEHICLE_SLOTS) return nullptr;
    for (Vehicle* v : vehicle_list)
        if (v && v->kind == kind && vehicle_in_slot(v, i)) return v;
    return nullptr;
}

int slot_free(int kind) {
    for (int i = 0; i < VEHICLE_SLOTS; ++i)
        if (!vehicle_at_slot(kind, i)) return i;
    return -1;
}

Vehicle* vehicle_of(int owner, int kind) {
    for (Vehicle* v : vehicle_list)
        if (v && v->kind == kind && v->owner == owner) return v;
    return nullptr;
}

Vehicle* vehicle_mine(int kind) { return vehicle_of(0, kind); }

bool vehicle_mine_docked(int kind) {
    const Vehicle* v = vehicle_mine(kind);
    for (int i = 0; v && i < VEHICLE_SLOTS; ++i)
        if (vehicle_in_slot(v, i)) return true;
    return false;
}

// An owner has at most one vehicle of a kind through this path: the first call makes it, not yet
// hired, and later calls move the same one. Both kinds need the dock to be present, the horse
// included.
bool vehicle_bring(int owner, int kind, int i) {
    if (i < 0 || i >= VEHICLE_SLOTS || !town_dock.present) return false;
    Vehicle* own = vehicle_of(owner, kind);
    // An occupied slot succeeds only when the owner's own vehicle is the one found there, and then
    // nothing is moved.
    if (const Vehicle* there = vehicle_at_slot(kind, i)) return own && there->nid == own->nid;
    const bool horse = kind == KIND_HORSE;
    const float x = slot_x(kind, i), z = slot_z(kind, i);
    const float yaw = horse ? town_rail.yaw + q16(1.4) : town_dock.heading;
    if (!own) {
        Vehicle* v = vehicle_new(kind, x, z, yaw);
        if (!v) return false;
        v->owner = owner;
        return true;
    }
    // A vehicle being ridden cannot be called away from under its rider.
    if (own->rider != -1) return false;
    own->x = x;
    own->z = z;
    own->yaw = yaw;
    own->speed = 0.0f;
    if (!horse) {
        own->y = boat_rest_y(x, z);
        boat_actor_place(own);
    } else if (Animal* a = own->animal) {
        // The home moves with the horse because vehicle_spot measures a horse by it; without this
        // the new bay would still look free.
        a->x = a->home_x = x;
        a->z = a->home_z = z;
        a->y = terrain_height(x, z);
        a->yaw = yaw;
        a->state = 0;
        a->timer = 4.0f;
        own->y = a->y;
    }
    return true;
}

// Player 0 is the local hiker, whose vehicles are kept. The survivors go into a second list that
// is swapped in at the end, so nothing is erased while the loop walks the old one.
void vehicles_drop_owner(int pid) {
    if (pid == 0) return;
    std::vector<Vehicle*> keep;
    for (Vehicle* v : vehicle_list) {
        if (v && v->owner == pid) {
            if (v->actor) v->actor->visible = 0;
            if (v->animal) v->animal->alive = 0;
            // Clears the riding state before the vehicle leaves the list, so vehicle_drive does
            // not go on moving a removed vehicle.
            if (vehicle_current == v) vehicle_leave();
            continue;
        }
        keep.push_back(v);
    }
    vehicle_list.swap(keep);
}

// ---- berths and the rail ----

std::string berth_prompt(int i) {
    if (const Vehicle* v = vehicle_at_slot(KIND_BOAT, i)) {
        if (v->owner == 0) return vehicle_prompt(v);
        return std::string(hiker_name_by_pid(v->owner)) + "'s boat is in this berth";
    }
    if (const Vehicle* mine = vehicle_mine(KIND_BOAT))
        return mine->rider != -1 ? "A free berth" : use_key() + "Call your boat to this berth";
    return use_key() + "Ask June for a boat at this berth";
}

void berth_use(int i) {
    if (Vehicle* v = vehicle_at_slot(KIND_BOAT, i)) {
        if (v->owner != 0)
            toast("That berth is taken. Try another post.");
        else
            vehicle_use(v);
        return;
    }
    // Read before vehicle_bring, which may create the boat; afterwards the answer would be yes
    // either way and the first-time message would never show.
    const bool had = vehicle_mine(KIND_BOAT) != nullptr;
    if (!vehicle_bring(0, KIND_BOAT, i)) return;
    toast(had ? "June rows your boat round to the berth." : "June brings a rowboat round to the berth. It is yours to rent.");
    sound_click();
}

std::string rail_prompt() {
    const Vehicle* mine = vehicle_mine(KIND_HORSE);
    if (vehicle_mine_docked(KIND_HORSE)) return "Your horse is tied at the rail";
    if (mine && mine->rider != -1) return "The hitching rail";
    if (slot_free(KIND_HORSE) < 0) return "Every bay at the rail is taken";
    return use_key() + (mine ? "Call your horse to the rail" : "Ask for a horse at the rail");
}

// Unlike a berth, where the hiker picks the post, the rail gives the first free bay. A horse
// already tied there ends the call quietly, and one being ridden makes vehicle_bring refuse.
void rail_use() {
    if (vehicle_mine_docked(KIND_HORSE)) return;
    const int bay = slot_free(KIND_HORSE);
    if (bay < 0) {
        toast("Every bay at the rail is taken.");
        return;
    }
    const bool had = vehicle_mine(KIND_HORSE) != nullptr;
    if (!vehicle_bring(0, KIND_HORSE, bay)) return;
    toast(had ? "Your horse is walked back to the rail." : "A horse is led out to the rail. It is yours to hire.");
    sound_click();
}

// ---- using a vehicle ----

Vehicle* vehicle_nearest() {
    if (ride_mode != 0 || vehicle_current) return nullptr;
    const HikerState& h = hiker_state;
    Vehicle* best = nullptr;
    float best_d = 3.2f * 3.2f;
    // Keeps the smallest squared distance so far, starting from the 3.2 m reach. Vehicles of other
    // owners count too; vehicle_prompt and vehicle_use tell them apart.
    for (Vehicle* v : vehicle_list) {
        if (!v || v->rider != -1) continue;
        const float dx = v->x - h.x, dz = v->z - h.z, d = dx * dx + dz * dz;
        if (d < best_d) {
            best_d = d;
            best = v;
        }
    }
    return best;
}

const char* vehicle_noun(const Vehicle* v) { return v && v->kind == KIND_HORSE ? "the horse" : "the rowboat"; }

// The text lives in one static string, so the returned pointer holds only until the next call and
// a caller that needs it longer must copy it.
const char* vehicle_prompt(const Vehicle* v) {
    static std::string out;
    if (!v) return "";
    if (v->owner != 0) {
        out = std::string(hiker_name_by_pid(v->owner)) + (v->kind == KIND_HORSE ? "'s horse" : "'s boat");
    } else if (v->kind == KIND_HORSE) {
        if (!v->owned)
            out = use_key() + "Hire the horse ($25, needs hay)";
        else if (v->food < 10.0f)
            out = "The horse is hungry: feed it hay from the pack";
        else
            out = use_key() + "Ride the horse (stamina " + std::to_string((int)v->fuel) + "%)";
    } else if (v->owned) {
        out = use_key() + "Row the boat";
    } else if (rep >= 15) {
        out = use_key() + "Take the rowboat (free, rep 15)";
    } else {
        out = use_key() + "Rent the rowboat ($20)";
    }
    return out.c_str();
}

// Works in order: owner, payment, then the checks for setting off. Payment happens once, as owned
// stays set and later uses skip it.
void vehicle_use(Vehicle* v) {
    if (!v) return;
    if (v->owner != 0) {
        toast(("That belongs to " + std::string(hiker_name_by_pid(v->owner)) + ". Yours is further along.").c_str());
        return;
    }
    const bool horse = v->kind == KIND_HORSE;
    if (!v->owned) {
        // The horse is always 25. The boat is 20 below rep 15 and 0 from 15 up, and a price of 0
        // still passes through the same steps to set owned.
        const int price = horse ? 25 : (rep >= 15 ? 0 : 20);
        if (money < price) {
            toast(("That costs $" + std::to_string(price) + ".").c_str());
            return;
        }
        money -= price;
        v->owned = 1;
        toast((std::string(vehicle_noun(v)) + " is yours for the trip.").c_str());
        // Hiring a horse ends here, so riding it takes a second use; a boat goes straight on to
        // the weather check and mounting.
        if (horse) return;
    }
    // A new horse has 40 hay and uses 0.02 per metre, so it can cover about 1500 m before it falls
    // to 10 and below that refuses to be mounted. Hunger is checked here and not during the ride.
    if (horse && v->food < 10.0f) {
        toast("The horse won't go hungry. Hay is sold at the store.");
        return;
    }
    if (!horse && !weather_can_row()) {
        toast("June: \"Not in this. The lake goes white in a storm.\"");
        return;
    }
    vehicle_mount(v);
}

// Does no checks of owner, hire, hay or weather; vehicle_use has made them. The hiker is moved
// onto the vehicle and any sitting or fishing ends, since vehicle_drive sets the hiker's position
// from now on.
void vehicle_mount(Vehicle* v) {
    if (!v) return;
    HikerState& h = hiker_state;
    vehicle_current = v;
    ride_mode = v->kind;
    v->rider = 0;
    if (h.sitting) hiker_stand_up();
    fishing_stop();
    h.x = v->x;
    h.z = v->z;
    h.yaw = v->yaw;
    h.speed = 0.0f;
    toast(("On " + std::string(vehicle_noun(v)) + ". " + binding_text(ACT_USE) + " to get off.").c_str());
}

void vehicle_leave() {
    if (vehicle_current) vehicle_current->rider = -1;
    ride_mode = 0;
    vehicle_current = nullptr;
}

void vehicle_get_off() {
    Vehicle* v = vehicle_current;
    if (!v) return;
    const HikerState& h = hiker_state;
    float x = v->x, z = v->z;
    if (v->kind != KIND_HORSE) {
        // A boat needs a spot found within reach, or the hiker stays aboard. h refers to the
        // shared hiker state, so safe_x and safe_z are read after the search.
        if (!body_safe_spot(v->x, v->z, water_level_at(v->x, v->z), q16(1.25))) {
            toast("Row nearer a shore to get out.");
            return;
        }
        x = h.safe_x;
        z = h.safe_z;
    } else {
        // Tries 1.2 m to the side of the horse. If no safe spot is found there, x and z keep the
        // horse's own position, so getting off a horse does not fail.
        const float sx = v->x + q16(1.2) * std::cos(v->yaw), sz = v->z - q16(1.2) * std::sin(v->yaw);
        if (body_safe_spot(sx, sz, hiker_ground_height(v->x, v->z), 0.0f)) {
            x = h.safe_x;
            z = h.safe_z;
        }
    }
    // Clears vehicle_current, but the local v still points at the vehicle, so its yaw can be used
    // for placing the hiker.
    vehicle_leave();
    hiker_place(x, z, v->yaw);
}

// The share of the travel direction that points away from the isle centre: straight out gives 1,
// 45 degrees off about 0.71, sideways or inward 0.
float vehicle_outward(const Vehicle* v) {
    if (!v) return 0.0f;
    const MapDef* m = map_current;
    const float cx = m ? m->isle_cx : 0.0f, cz = m ? m->isle_cz : 0.0f;
    const float ox = v->x - cx, oz = v->z - cz, d = std::sqrt(ox * ox + oz * oz);
    // Too near the centre there is no steady outward direction, and at the centre itself the
    // division below would be by zero.
    if (d < 1.0f) return 0.0f;
    float hx = -std::sin(v->yaw), hz = -std::cos(v->yaw);
    // Backing up travels opposite to the heading, so reversing out to sea counts as outward too.
    if (v->speed < 0.0f) {
        hx = -hx;
        hz = -hz;
    }
    return clampf((hx * ox + hz * oz) / d, 0.0f, 1.0f);
}

// The first active "Summit" trail sign.
static const Thing* summit_sign() {
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 3 && t->active) return t;
    return nullptr;
}

// One step of riding: speed, swell, steering, a trial position that is either taken whole or
// refused, then upkeep, and last the hiker's pose copied from the vehicle.
void vehicle_drive(float turn, float forward, int run, float dt) {
    Vehicle* v = vehicle_current;
    if (!v) {
        ride_mode = 0;
        return;
    }
    const bool boat = v->kind == KIND_BOAT, horse = v->kind == KIND_HORSE;
    float top = 7.5f, accel = 4.0f, turn_rate = q16(1.6);
    if (boat) {
        top = q16(3.2);
        accel = q16(1.2);
        turn_rate = q16(1.1);
    } else if (horse) {
        // Galloping needs more than 5 stamina. From 100, draining 6 a second, that is just under
        // 16 seconds before the top speed drops from 11 to 4.5.
        top = run && v->fuel > 5.0f ? 11.0f : 4.5f;
    }
    // Speed moves towards the wanted value by at most this much, and fmin and fmax stop it
    // overshooting. A horse reaches 4.5 from rest in about 1.1 seconds.
    const float want = forward * top, most = accel * dt;
    if (v->speed < want)
        v->speed = std::fmin(v->speed + most, want);
    else
        v->speed = std::fmax(v->speed - most, want);

    if (boat) {
        vehicle_swell_timer -= dt;
        const float R = mapdef_boat_limit();
        // Rises from 0 at 45 m inside the boat limit to 1 at the limit. Speed is cut only by the
        // outward share: at C = 1 a boat heading straight out stops, while one heading back in is
        // not slowed.
        const float C = clampf((shore_distance(v->x, v->z) - (R - 45.0f)) / 45.0f, 0.0f, 1.0f);
        if (C > 0.0f) v->speed *= 1.0f - C * vehicle_outward(v);
        // The timer starts at 0 and has just been lowered, so the first warning comes at once and
        // later ones at least 14 seconds apart.
        if (C > q16(0.55) && vehicle_swell_timer < 0.0f) {
            vehicle_swell_timer = 14.0f;
            toast("The swell out here is beyond a rowboat. Put her about.");
        }
    }
    const float speed_abs = std::fabs(v->speed);
    if (speed_abs > q16(0.3)) {
        // Steering grows with speed between 0.4 and 1: 1.5 m/s gives 0.5 and 3 m/s or more the
        // full rate. The sign flips in reverse, and nothing turns at or below 0.3 m/s.
        float f = clampf(speed_abs / 3.0f, q16(0.4), 1.0f);
        if (v->speed < 0.0f) f = -f;
        v->yaw -= turn * turn_rate * dt * f;
    }
    const float step = v->speed * dt, step_abs = std::fabs(step);
    const float nx = v->x - std::sin(v->yaw) * step, nz = v->z - std::cos(v->yaw) * step;
    const float G = terrain_height(nx, nz);
    bool moved = false;
    if (boat) {
        // The boat needs at least 0.35 m of water over the bed; otherwise it stops where it is.
        if (G > water_level_at(nx, nz) - q16(0.35)) {
            v->speed = 0.0f;
        } else {
            v->x = nx;
            v->z = nz;
            trip_dist += step_abs;
            moved = true;
        }
    } else if (horse) {
        const bool wet = G < water_level_at(nx, nz) + q16(0.4);
        // Compares the climb with the ground covered, so slopes steeper than 0.9 up, about 42
        // degrees, stop the horse. Going down gives a negative value and is not limited.
        const bool steep = G - v->y > q16(0.9) * step_abs;
        collider_overlap(nx, nz, q16(0.8), -COLUMN, COLUMN);
        // collider_out holds the position after the overlap has been pushed apart, so a shift over
        // 1 cm on either axis means the way is blocked.
        const bool pushed = std::fabs(collider_out[0] - nx) > q16(0.01) || std::fabs(collider_out[1] - nz) > q16(0.01);
        if (wet || steep || pushed) {
            v->speed = 0.0f;
        } else {
            v->x = nx;
            v->z = nz;
            v->y = G;
            trip_dist += step_abs;
            moved = true;
        }
    }
    if (horse) {
        // The 6 m/s line lies between the walk at 4.5 and the gallop at 11, so walking or standing
        // restores 3 a second and galloping costs 6.
        if (std::fabs(v->speed) > 6.0f)
            v->fuel = std::fmax(v->fuel - 6.0f * dt, 0.0f);
        else
            v->fuel = std::fmin(v->fuel + 3.0f * dt, 100.0f);
        v->food = std::fmax(v->food - q16(0.02) * step_abs, 0.0f);
        // While ridden, the vehicle leads and the Animal follows; vehicles_idle_tick copies the
        // other way.
        if (Animal* a = v->animal) {
            a->x = v->x;
            a->y = v->y;
            a->z = v->z;
            a->yaw = v->yaw;
            a->speed = std::fabs(v->speed);
            a->state = 1;
            a->calm = 999.0f;
        }
        if (const Thing* s = summit_sign()) {
            const float dx = s->x - v->x, dz = s->z - v->z;
            if (dx * dx + dz * dz < 15.0f * 15.0f) story_flags |= 1 << 7;
        }
    }
    if (boat) {
        const float wind = weather_state.wind;
        v->bob += dt;
        // Wind deepens the bob: the swing is 0.05 m in still air and 0.17 m at wind 1.
        v->y = water_level_at(v->x, v->z) + q16(0.02) + (q16(0.05) + q16(0.12) * wind) * std::sin(q16(1.4) * v->bob);
        if (moved && step_abs > q16(0.01)) story_flags |= 1 << 3;
        const float d = wind * q16(0.6) * dt;
        // Wind pushes the boat opposite to the way the town faces. The same 0.35 m depth test
        // keeps the drift from grounding it, and the drift adds nothing to trip_dist.
        const float dx = v->x - std::sin(town_pos.yaw) * d, dz = v->z - std::cos(town_pos.yaw) * d;
        if (terrain_height(dx, dz) < water_level_at(dx, dz) - q16(0.35)) {
            v->x = dx;
            v->z = dz;
        }
    }
    HikerState& h = hiker_state;
    h.x = v->x;
    h.z = v->z;
    h.yaw = v->yaw;
    h.y = v->y + v->seat_h;
    h.speed = std::fabs(v->speed);
    // Placed last, so the boat's figure shows this step's bob and drift.
    if (!horse) boat_actor_place(v);
}

void vehicles_idle_tick(float dt) {
    for (Vehicle* v : vehicle_list) {
        if (!v || v->rider != -1) continue;
        // Boats ridden by nobody bob in place, shallower and slower than when rowed and regardless
        // of wind.
        if (v->kind != KIND_HORSE) {
            v->bob += dt;
            v->y = water_level_at(v->x, v->z) + q16(0.02) + q16(0.04) * std::sin(q16(1.1) * v->bob);
            boat_actor_place(v);
        } else if (Animal* a = v->animal) {
            a->home_x = v->x;
            a->home_z = v->z;
            v->x = a->x;
            v->y = a->y;
            v->z = a->z;
            v->yaw = a->yaw;
        }
    }
}

// Refusals come before the pack is touched, so no hay is spent when the horse is missing or more
// than 5 m away.
void horse_feed() {
    Vehicle* v = vehicle_mine(KIND_HORSE);
    if (!v) return;
    const HikerState& h = hiker_state;
    const float dx = v->x - h.x, dz = v->z - h.z;
    if (dx * dx + dz * dz > 25.0f) {
        toast("Take the hay to the horse.");
        return;
    }
    if (!pack_take(ITEM_HAY, 1)) return;
    // One portion adds 50, about 2500 m of riding, but the cap wastes the surplus: at 70 the horse
    // ends at 100, a gain of 30.
    v->food = std::fmin(v->food + 50.0f, 100.0f);
    toast("The horse eats. Happy.");
    standing_add(1);
    quest_progress(7, 9, 1);
}
