// Boards, metal blocks, the finish line and track segments.
#include "platform/gles/prop_meshes.h"

#include <algorithm>
#include <cmath>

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
      m.AddBox({x * s.x - 0.025f, y - 0.025f, -s.z * 0.5f - 0.01f}, {x * s.x + 0.025f, y + 0.025f, -s.z * 0.5f}, nail);
    }
  return m;
}

MeshData BuildMetalMesh(glm::vec3 s) {
  MeshData m;
  const glm::vec4 steel = Shiny({0.6f, 0.64f, 0.68f, 1}, 0.9f);
  const glm::vec4 faces[6] = {Darken(steel, 0.15f), Darken(steel, 0.15f), Darken(steel, 0.4f),
                              Lighten(steel, 0.15f), steel, steel};
  m.AddBox({-s.x * 0.5f, 0.0f, -s.z * 0.5f}, {s.x * 0.5f, s.y, s.z * 0.5f}, faces);
  // A raised plate on both faces with bolts at its corners: reads as heavy, hard metal.
  const glm::vec4 plate = Shiny({0.7f, 0.74f, 0.78f, 1}, 1.0f);
  const glm::vec4 bolt = Shiny({0.42f, 0.45f, 0.48f, 1}, 1.0f);
  for (float side : {-1.0f, 1.0f}) {
    const float z0 = side * s.z * 0.5f, z1 = side * (s.z * 0.5f + 0.015f);
    m.AddBox({-s.x * 0.4f, s.y * 0.15f, std::fmin(z0, z1)}, {s.x * 0.4f, s.y * 0.85f, std::fmax(z0, z1)}, plate);
    for (float bx : {-0.33f, 0.33f})
      for (float by : {0.25f, 0.75f}) {
        const float z2 = side * (s.z * 0.5f + 0.03f);
        m.AddBox({bx * s.x - 0.03f, by * s.y - 0.03f, std::fmin(z1, z2)}, {bx * s.x + 0.03f, by * s.y + 0.03f, std::fmax(z1, z2)},
                 bolt);
      }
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
  for (int i = 0; i < stripes; ++i) {
    const float za = z0 + s.z * static_cast<float>(i) / stripes, zb = z0 + s.z * static_cast<float>(i + 1) / stripes;
    m.AddFlatQuad({-hx + rimW, 0, za}, {hx - rimW, 0, za}, {hx - rimW, 0, zb}, {-hx + rimW, 0, zb}, {0, 1, 0}, i % 2 ? b : a);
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
