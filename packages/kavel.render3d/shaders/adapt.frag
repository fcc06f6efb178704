// adapt.frag: one step of the exposure adaptation into a 1 x 1 target. The scene's last mip level
// is its average colour; the exposure that brings that average to the key is approached at u_rate
// per frame from the previous value, or taken at once on a reset. The ceiling counts in exposures of a
// bright reference scene (average luminance kRef): a dim scene is lifted only so far, so a night or a
// storm stays darker than the day instead of being brought up to the day's brightness.
uniform sampler2D u_scene;
uniform sampler2D u_prev;
uniform float u_lod;
uniform float u_key;
uniform float u_max;
uniform float u_rate;
uniform float u_reset;
out vec4 frag;

const float kRef = 3.0;

void main() {
    vec3 avg = textureLod(u_scene, vec2(0.5), u_lod).rgb;
    float lum = max(dot(avg, vec3(0.2126, 0.7152, 0.0722)), 1e-5);
    float target = clamp(u_key / lum, 1.0 / 64.0, max(u_max * u_key / kRef, 1.0 / 64.0));
    float prev = texelFetch(u_prev, ivec2(0), 0).r;
    // A previous value that is not a finite positive exposure starts afresh too.
    bool fresh = u_reset > 0.5 || !(prev > 0.0) || prev > 1e6;
    float e = fresh ? target : exp(mix(log(prev), log(target), u_rate));
    frag = vec4(e, 0.0, 0.0, 1.0);
}
