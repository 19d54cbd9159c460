// The 3D view's GLSL ES 3.0 sources.
#include "platform/gles/scene_shaders.h"

namespace gles {

// The mesh shaders, built twice (see MeshProgramSource): the light that changes slowly over a surface
// (sky and ground light, the sun, the rim) and the fog are worked out per vertex (the fog changes over
// metres, the models' triangles span centimetres, the track's one stripe); the polished highlight,
// which is small and sharp on a curved skin or a blade, per pixel in the "highlight" build, and per
// vertex in the other one, for the wide matt surfaces (track, boards) where it is too faint to see.
const char* const kMeshVsBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;   // rgb, shininess
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uLightDir;  // towards the light
uniform vec3 uFog;       // start, end, on
out vec3 vLit;  // the colour lit by everything but the highlight (all of it without HIGHLIGHT)
out float vFog;
#ifdef HIGHLIGHT
out vec3 vNormal;
out vec3 vHalf;
out float vShine;
#endif
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // The inverse transpose of a rotation times a scale: the same axes, each divided by its scale squared.
  vec3 scale2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
  vec3 n = normalize(mat3(model) * (aNormal / scale2));
  vec3 toEye = uEye - world.xyz;
  vec3 v = normalize(toEye);
  float shine = aColor.a;
  // Sky and ground light, the sun, a soft rim that lifts shapes off the backdrop.
  vec3 ambient = mix(vec3(0.42, 0.40, 0.42), vec3(0.62, 0.64, 0.70), n.y * 0.5 + 0.5);
  float diffuse = max(dot(n, uLightDir), 0.0);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.18;
  vLit = aColor.rgb * iColor.rgb * (ambient + diffuse * vec3(0.62, 0.6, 0.56)) + vec3(rim);
  vec3 h = normalize(uLightDir + v);
#ifdef HIGHLIGHT
  vNormal = n;
  vHalf = h;
  vShine = shine;
#else
  vLit += vec3(pow(max(dot(n, h), 0.0), mix(10.0, 80.0, shine)) * shine * 0.7);
#endif
  vFog = uFog.z * clamp((length(toEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  gl_Position = uViewProj * world;
}
)";

const char* const kMeshFsBody = R"(
precision highp float;
in vec3 vLit;
in float vFog;
#ifdef HIGHLIGHT
in vec3 vNormal;
in vec3 vHalf;
in float vShine;
#endif
uniform vec4 uFogColor;
out vec4 fragColor;
void main() {
  vec3 c = vLit;
#ifdef HIGHLIGHT
  c += vec3(pow(max(dot(normalize(vNormal), normalize(vHalf)), 0.0), mix(10.0, 80.0, vShine)) * vShine * 0.7);
#endif
  fragColor = vec4(mix(c, uFogColor.rgb, vFog), 1.0);
}
)";

std::string MeshProgramSource(const char* body, bool highlight) {
  return std::string("#version 300 es\n") + (highlight ? "#define HIGHLIGHT 1\n" : "") + body;
}

// Camera-facing or ground-lying quads: shape 0 a soft blob (shadows), 1 a droplet, 2 a streak (particles).
// Built twice (see QuadProgramSource), for shadows and for particles: the software rasteriser runs every
// branch for every pixel, and a shadow needs none of a particle's. The fog changes over metres, a quad
// spans centimetres: worked out per corner.
const char* const kQuadVsBody = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentre;  // xyz, shape
layout(location = 2) in vec4 iAxisU;
layout(location = 3) in vec4 iAxisV;
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uFog;
out vec2 vUV;
out vec4 vColor;
out float vFog;
out float vShape;
void main() {
  vec3 p = iCentre.xyz + aCorner.x * iAxisU.xyz + aCorner.y * iAxisV.xyz;
  vUV = aCorner;
  vColor = iColor;
  vFog = uFog.z * clamp((length(p - uEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  vShape = iCentre.w;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const kQuadFsBody = R"(
precision highp float;
in vec2 vUV;
in vec4 vColor;
in float vFog;
in float vShape;
uniform vec4 uFogColor;
out vec4 fragColor;
void main() {
  float r = length(vUV);
  float f = vFog;
#ifdef BLOB
  if (r > 1.0) discard;
  float a = pow(1.0 - smoothstep(0.0, 1.0, r), 1.6);
  fragColor = vec4(vColor.rgb, vColor.a * a * (1.0 - f));
#else
  if (vShape > 1.5) {
    // A streak: a bright core with a faint dark rim, so it reads over the light track and the backdrop.
    float across = abs(vUV.y);
    float fade = 1.0 - smoothstep(0.5, 1.0, abs(vUV.x));
    float core = 1.0 - smoothstep(0.35, 0.55, across);
    float rim = (1.0 - smoothstep(0.6, 1.0, across)) * 0.22;
    float a = max(core, rim) * fade;
    fragColor = vec4(vColor.rgb * (core / max(a, 0.001)) * fade, vColor.a * a);
  } else {
    if (r > 1.0) discard;
    float a = 1.0 - smoothstep(0.8, 1.0, r);
    float shine = 1.0 - smoothstep(0.0, 0.35, length(vUV - vec2(-0.3, 0.35)));
    vec3 c = mix(vColor.rgb * (1.0 - 0.25 * r), vec3(1.0), shine * 0.5);
    fragColor = vec4(mix(c, uFogColor.rgb, f), vColor.a * a);
  }
#endif
}
)";

std::string QuadProgramSource(const char* body, bool blob) {
  return std::string("#version 300 es\n") + (blob ? "#define BLOB 1\n" : "") + body;
}

// The backdrop: a grid over the screen at the far plane, its colour worked out per corner on the CPU
// (SceneRenderer::BuildBackdrop) and blended between them; only the cells left to show are sent.
const char* const kSkyVs = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // normalised device coordinates
layout(location = 1) in vec3 aColor;
out vec3 vColor;
void main() {
  vColor = aColor;
  gl_Position = vec4(aPosition, 1.0, 1.0);  // on the far plane
}
)";

const char* const kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

}  // namespace gles
