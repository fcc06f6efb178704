// Procedural animal poses: legs, neck, head, tail and wings set each step from the gait phase, speed
// and state, through one joint map per species.
#pragma once

struct Animal;
struct Skin;

constexpr int POSE_BONES = 21;
extern const char* const pose_bone_names[POSE_BONES];

void pose_bones_init();
// The species' joint map (node index per bone name, -1 missing), built on first use; it becomes the
// current map.
const int* pose_joint_map(int species, const Skin* skin);
// The node of a bone name in the current map; -1 when it is no bone name or the skin lacks it.
int pose_joint(const char* name);
// One leg's upper, lower and foot bones from its phase, swing and bend.
void pose_leg(Skin* skin, const char* leg, float p, float swing, float bend);
void animal_pose(Animal* a);
// Poses every shown animal that its driver marked since the last drawn frame, at its state then:
// frames that draw nothing pose none.
void animals_pose_drawn();
