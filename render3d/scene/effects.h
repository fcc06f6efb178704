// Screen effects between the lit scene and the tonemap, each one call of the frame: volumetric
// light added into post_scene, depth of field into post_dof (then the post source), ambient
// occlusion with indirect light into post_ao, and bloom into the first bloom level.
#pragma once

void volumetric_pass();
void dof_pass();
void ssao_pass();
void bloom_pass();
// The first bloom level that bloom_pass makes in one compute group with all below it, 0 when every
// level has a pass of its own.
int bloom_merged_first();
