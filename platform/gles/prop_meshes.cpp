// Boards, metal blocks, the finish line and track segments.
#include "platform/gles/prop_meshes.h"

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gles {

MeshData BuildBoardMesh(glm::vec3 s) {
  MeshData m;
  const glm::vec4 gap = Shiny({0.36f, 0.22f, 0.11f, 1}, 0.0f);
  // The dark core shows in the gaps between three planks.
  m.AddBox({-s.x * 0.49f, 0.0f, -s.z * 0.45f}, {s.x * 0.49f, s.y * 0.99f, s.z * 0.45f}, gap);
  const glm::vec4 woods[3] = {{0.71f, 0.47f, 0.25f, 1}, {0.78f, 0.53f, 0.29f, 1}, {0.68f, 0.44f, 0.23f, 1}};
  const float g = s.y * 0.02f;
  for (int i = 0; i < 3; ++i) {
    const float y0 = s.y * static_cast<float>(i) / 3.0f + (i > 0 ? g : 0.0f);
    const float y1 = s.y * static_cast<float>(i + 1) / 3.0f - (i < 2 ? g : 0.0f);
    const glm::vec4 w = Shiny(woods[i], 0.12f);
    const glm::vec4 faces[6] = {Darken(w, 0.12f), Darken(w, 0.12f), Darken(w, 0.3f), Lighten(w, 0.12f), w, w};
    m.AddBox({-s.x * 0.5f, y0, -s.z * 0.5f}, {s.x * 0.5f, y1, s.z * 0.5f}, faces);
  }
  // Nail heads on the face towards the knives.
  const glm::vec4 nail = Shiny({0.55f, 0.55f, 0.55f, 1}, 0.8f);
  for (int i = 0; i < 3; ++i)
    for (float x : {-0.4f, 0.4f}) {
      const float y = s.y * (static_cast<float>(i) + 0.5f) / 3.0f;
      m.AddBox({x * s.x - 0.025f, y - 0.025f, -s.z * 0.5f - 0.01f},
               {x * s.x + 0.025f, y + 0.025f, -s.z * 0.5f}, nail);
    }
  return m;
}

namespace {

// A hazard band on one face of the block: yellow with black stripes slanting at 45 degrees, clipped to
// the band's rectangle. `at` maps a point of the band (x, a) on the plane at `plane` into the block.
struct HazardBand {
  float x0, x1;  // across the block
  float a0, a1;  // along the face's other axis: y on a front face, z on the top
  float stripe;  // width of one stripe, measured along x
};

// Clips the polygon `in` (x, a) to x in [x0, x1] and fans it into triangles through `emit`.
template <typename Emit>
void ClipAndFan(std::vector<glm::vec2> in, float x0, float x1, Emit emit) {
  for (int side = 0; side < 2; ++side) {
    std::vector<glm::vec2> out;
    const auto inside = [&](glm::vec2 p) { return side == 0 ? p.x >= x0 : p.x <= x1; };
    const float edge = side == 0 ? x0 : x1;
    for (size_t i = 0; i < in.size(); ++i) {
      const glm::vec2 a = in[i], b = in[(i + 1) % in.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(glm::mix(a, b, (edge - a.x) / (b.x - a.x)));
    }
    in = std::move(out);
  }
  for (size_t i = 1; i + 1 < in.size(); ++i) emit(in[0], in[i], in[i + 1]);
}

void AddHazardBand(MeshData& m, const HazardBand& b, glm::vec4 yellow, glm::vec4 black,
                   glm::vec3 (*at)(glm::vec2, float), float plane, glm::vec3 outward) {
  const auto tri = [&](glm::vec4 c) {
    return [&m, at, plane, outward, c](glm::vec2 p, glm::vec2 q, glm::vec2 r) {
      m.AddFlatTriangle(at(p, plane), at(q, plane), at(r, plane), outward, c);
    };
  };
  ClipAndFan({{b.x0, b.a0}, {b.x1, b.a0}, {b.x1, b.a1}, {b.x0, b.a1}}, b.x0, b.x1, tri(yellow));
  // The black stripes sit a hair in front of the yellow, so neither fights the other in the depth test.
  const float h = b.a1 - b.a0;
  const auto lift = [&](glm::vec4 c) {
    return [&m, at, plane, outward, c](glm::vec2 p, glm::vec2 q, glm::vec2 r) {
      const glm::vec3 up = outward * 0.002f;
      m.AddFlatTriangle(at(p, plane) + up, at(q, plane) + up, at(r, plane) + up, outward, c);
    };
  };
  for (float x = b.x0 - h; x < b.x1; x += 2.0f * b.stripe)
    ClipAndFan({{x, b.a0}, {x + b.stripe, b.a0}, {x + b.stripe + h, b.a1}, {x + h, b.a1}}, b.x0, b.x1,
               lift(black));
}

}  // namespace

// Metal must never pass for wood: dark polished steel with a bright sheen, yellow and black hazard bands
// on the faces the knives see, and red caps on its top corners. The band's contrast survives the fog at
// the far end of the lane, where a board is a plain brown patch.
MeshData BuildMetalMesh(glm::vec3 s) {
  MeshData m;
  const glm::vec4 steel = Shiny({0.46f, 0.5f, 0.56f, 1}, 1.0f);
  const glm::vec4 faces[6] = {
      Darken(steel, 0.2f), Darken(steel, 0.2f), Darken(steel, 0.4f), Lighten(steel, 0.25f), steel, steel};
  m.AddBox({-s.x * 0.5f, 0.0f, -s.z * 0.5f}, {s.x * 0.5f, s.y, s.z * 0.5f}, faces);
  const glm::vec4 yellow = Shiny({1.0f, 0.8f, 0.05f, 1}, 0.5f);
  const glm::vec4 black = Shiny({0.08f, 0.08f, 0.09f, 1}, 0.5f);
  const glm::vec4 red = Shiny({0.9f, 0.1f, 0.08f, 1}, 0.8f);
  const glm::vec4 bolt = Shiny({0.78f, 0.8f, 0.84f, 1}, 1.0f);
  const float margin = s.x * 0.06f;
  // Both upright faces: a hazard band over the middle, bolts at the corners of the steel around it.
  for (float side : {-1.0f, 1.0f}) {
    const float z = side * (s.z * 0.5f + 0.004f);
    const glm::vec3 out{0, 0, side};
    AddHazardBand(
        m, {-s.x * 0.5f + margin, s.x * 0.5f - margin, s.y * 0.22f, s.y * 0.78f, s.x * 0.07f}, yellow, black,
        [](glm::vec2 p, float plane) { return glm::vec3(p.x, p.y, plane); }, z, out);
    for (float bx : {-0.44f, 0.44f})
      for (float by : {0.1f, 0.9f}) {
        const float z2 = side * (s.z * 0.5f + 0.025f);
        m.AddBox({bx * s.x - 0.025f, by * s.y - 0.025f, std::fmin(z, z2)},
                 {bx * s.x + 0.025f, by * s.y + 0.025f, std::fmax(z, z2)}, bolt);
      }
  }
  // The top: a band too (the camera sees it from behind and above), between red caps at both ends.
  AddHazardBand(m, {-s.x * 0.5f + margin * 3, s.x * 0.5f - margin * 3, -s.z * 0.3f, s.z * 0.3f, s.x * 0.07f},
                yellow, black, [](glm::vec2 p, float plane) { return glm::vec3(p.x, plane, p.y); },
                s.y + 0.004f, {0, 1, 0});
  for (float side : {-1.0f, 1.0f}) {
    const float outer = side * (s.x * 0.5f + 0.004f), inner = side * (s.x * 0.5f - margin * 2.2f);
    m.AddBox({std::fmin(outer, inner), s.y * 0.78f, -s.z * 0.5f - 0.012f},
             {std::fmax(outer, inner), s.y + 0.02f, s.z * 0.5f + 0.012f}, red);
  }
  return m;
}

MeshData BuildFinishMesh(glm::vec3 s) {
  MeshData m;
  const glm::vec4 white = Shiny({0.97f, 0.97f, 0.97f, 1}, 0.2f);
  const glm::vec4 black = Shiny({0.1f, 0.1f, 0.12f, 1}, 0.2f);
  const float floorY = -s.y * 0.5f;
  const float bandHalfX = 1.2f, bandHalfZ = 0.3f;
  // The chequered band on the track: 12 x 2 squares just above its surface.
  constexpr int kCols = 12, kRows = 2;
  for (int c = 0; c < kCols; ++c)
    for (int r = 0; r < kRows; ++r) {
      const float x0 = -bandHalfX + 2.0f * bandHalfX * static_cast<float>(c) / kCols;
      const float x1 = -bandHalfX + 2.0f * bandHalfX * static_cast<float>(c + 1) / kCols;
      const float z0 = -bandHalfZ + 2.0f * bandHalfZ * static_cast<float>(r) / kRows;
      const float z1 = -bandHalfZ + 2.0f * bandHalfZ * static_cast<float>(r + 1) / kRows;
      m.AddBox({x0, floorY + 0.004f, z0}, {x1, floorY + 0.016f, z1}, (c + r) % 2 ? black : white);
    }
  // Posts and a chequered banner between them, up at the top of the finish volume.
  const glm::vec4 post = Shiny({0.95f, 0.3f, 0.25f, 1}, 0.5f);
  const float postX = 1.32f, top = s.y * 0.5f + 0.15f;
  for (float side : {-1.0f, 1.0f})
    m.AddBox({side * postX - 0.05f, floorY, -0.05f}, {side * postX + 0.05f, top, 0.05f}, post);
  constexpr int kBannerCols = 14;
  for (int c = 0; c < kBannerCols; ++c)
    for (int r = 0; r < 2; ++r) {
      const float x0 = -postX + 2.0f * postX * static_cast<float>(c) / kBannerCols;
      const float x1 = -postX + 2.0f * postX * static_cast<float>(c + 1) / kBannerCols;
      const float y0 = top - 0.34f + 0.15f * static_cast<float>(r), y1 = y0 + 0.15f;
      m.AddBox({x0, y0, -0.02f}, {x1, y1, 0.02f}, (c + r) % 2 ? black : white);
    }
  return m;
}

MeshData BuildTrackSegmentMesh(glm::vec3 s) {
  MeshData m;
  const float hx = s.x * 0.5f, z0 = -kTrackBehind, z1 = s.z - kTrackBehind;
  const glm::vec4 a = Shiny({1.0f, 1.0f, 1.0f, 1}, 0.15f);
  const glm::vec4 b = Shiny({0.94f, 0.94f, 0.94f, 1}, 0.15f);
  const glm::vec4 rim = Shiny({0.78f, 0.78f, 0.78f, 1}, 0.15f);
  const glm::vec4 side = Shiny({0.62f, 0.62f, 0.62f, 1}, 0.05f);
  const int stripes = std::max(1, static_cast<int>(std::lround(s.z)));
  const float rimW = 0.05f;
  // The rims and sides go in the stripes' lengths too: the renderer lights and fogs the track per
  // vertex, and a quad the segment's length would blend its fog over all of it.
  const auto count = static_cast<float>(stripes);
  for (int i = 0; i < stripes; ++i) {
    const float za = z0 + s.z * static_cast<float>(i) / count,
                zb = z0 + s.z * static_cast<float>(i + 1) / count;
    m.AddFlatQuad({-hx + rimW, 0, za}, {hx - rimW, 0, za}, {hx - rimW, 0, zb}, {-hx + rimW, 0, zb}, {0, 1, 0},
                  i % 2 ? b : a);
    for (float sx : {-1.0f, 1.0f}) {
      const float xa = sx * hx, xb = sx * (hx - rimW);
      m.AddFlatQuad({xa, 0, za}, {xb, 0, za}, {xb, 0, zb}, {xa, 0, zb}, {0, 1, 0}, rim);
      m.AddFlatQuad({xa, 0, za}, {xa, -s.y, za}, {xa, -s.y, zb}, {xa, 0, zb}, {sx, 0, 0}, side);
    }
  }
  m.AddFlatQuad({-hx, 0, z0}, {hx, 0, z0}, {hx, -s.y, z0}, {-hx, -s.y, z0}, {0, 0, -1}, side);
  m.AddFlatQuad({-hx, 0, z1}, {hx, 0, z1}, {hx, -s.y, z1}, {-hx, -s.y, z1}, {0, 0, 1}, side);
  return m;
}

}  // namespace gles
