// ibl_source.frag: the unturned sky at the size of the light's source, read at the level of that size
// and clipped at the sun clip level, so that the sun left to the key light never blurs into the maps.
in vec2 v_uv;
uniform sampler2D u_sky;
uniform float u_sun_clip;
uniform float u_lod;
out vec4 o_src;

void main() {
    o_src = vec4(min(textureLod(u_sky, v_uv, u_lod).rgb, vec3(u_sun_clip)), 1.0);
}
