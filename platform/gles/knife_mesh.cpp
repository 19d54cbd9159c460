// Knife blades as profiles (spine and edge heights along the blade) extruded with a bevel; handles as
// rounded tubes.
#include "platform/gles/knife_mesh.h"

#include "engine/render/scene_view.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace gles {

namespace {

constexpr float kHeelX = 0.25f;        // where the blade meets the bolster
constexpr float kHandleStart = 0.29f;  // the bolster's far side
constexpr float kHandleEnd = 0.62f;
constexpr float kSpineHalf = 0.012f;  // half the blade's thickness at the spine
constexpr float kEdgeHalf = 0.0015f;
constexpr float kBevelAt = 0.62f;  // share of the height, from the spine, where the bevel starts
constexpr float kFaceTiltDegrees = 20.0f;
// How far (model units, about a third of a pixel on the run camera's knife) a straight run of the blade
// may stray from its finely sampled outline: the blade's faces are flat, so only its outline needs the
// stations, and only where it bends.
constexpr float kOutlineTolerance = 0.0015f;

float Ease(float u, float from, float power) {
  if (from >= 1.0f || u <= from) return 0.0f;
  return std::pow((u - from) / (1.0f - from), power);
}
float SpineY(const engine::BladeProfile& p, float u) {
  const float base = p.spine + p.spineSlope * u;
  return base + (p.tipY - base) * Ease(u, p.tipFrom, p.spineEase);
}
float EdgeY(const engine::BladeProfile& p, float u) {
  float base = p.edge + p.edgeSlope * u - p.edgeBelly * std::sin(glm::pi<float>() * u);
  if (p.serration > 0) {
    const float w = u * 38.0f;
    base += p.serration * std::fabs(w - std::floor(w) - 0.5f) * 2.0f;
  }
  return base + (p.tipY - base) * Ease(u, p.tipFrom, p.edgeEase);
}

struct Station {
  glm::vec3 spine[2];  // +z, -z
  glm::vec3 bevel[2];
  glm::vec3 edge[2];
};

Station MakeStation(const engine::BladeProfile& p, float uSpine, float uEdge) {
  const float xs = kHeelX - p.length * uSpine, xe = kHeelX - p.length * uEdge;
  const float ys = SpineY(p, uSpine), ye = EdgeY(p, uEdge);
  const float yb = ys + (ye - ys) * kBevelAt;
  const float xb = xs + (xe - xs) * kBevelAt;
  // The blade thins towards the tip.
  const float thin = 1.0f - 0.45f * uSpine;
  Station s;
  for (int side = 0; side < 2; ++side) {
    const float z = side == 0 ? 1.0f : -1.0f;
    s.spine[side] = {xs, ys, z * kSpineHalf * thin};
    s.bevel[side] = {xb, yb, z * kSpineHalf * 0.85f * thin};
    s.edge[side] = {xe, ye, z * kEdgeHalf};
  }
  return s;
}

// The stations of `fine` (evenly spaced) without those that lie on a straight run between their
// neighbours: a run from a kept station is extended while every station it skips stays within
// kOutlineTolerance of the straight line.
std::vector<Station> KeepBends(const std::vector<Station>& fine) {
  auto lerp = [](const Station& a, const Station& b, float t) {
    Station s;
    for (int side = 0; side < 2; ++side) {
      s.spine[side] = a.spine[side] + (b.spine[side] - a.spine[side]) * t;
      s.bevel[side] = a.bevel[side] + (b.bevel[side] - a.bevel[side]) * t;
      s.edge[side] = a.edge[side] + (b.edge[side] - a.edge[side]) * t;
    }
    return s;
  };
  auto strays = [](const Station& a, const Station& b) {
    for (int side = 0; side < 2; ++side)
      if (glm::length(a.spine[side] - b.spine[side]) > kOutlineTolerance ||
          glm::length(a.bevel[side] - b.bevel[side]) > kOutlineTolerance ||
          glm::length(a.edge[side] - b.edge[side]) > kOutlineTolerance)
        return true;
    return false;
  };
  std::vector<Station> kept{fine.front()};
  size_t from = 0;
  while (from + 1 < fine.size()) {
    size_t to = from + 1;
    for (size_t next = to + 1; next < fine.size(); ++next) {
      bool straight = true;
      for (size_t k = from + 1; k < next && straight; ++k)
        straight = !strays(fine[k], lerp(fine[from], fine[next],
                                         static_cast<float>(k - from) / static_cast<float>(next - from)));
      if (!straight) break;
      to = next;
    }
    kept.push_back(fine[to]);
    from = to;
  }
  return kept;
}

void AddBlade(MeshData& m, const engine::BladeProfile& p, bool broken, glm::vec4 color) {
  const glm::vec4 flat = Shiny(color, 0.85f);
  const glm::vec4 bevel = Shiny(Lighten(color, 0.3f), 1.0f);
  const glm::vec4 spine = Shiny(Darken(color, 0.15f), 0.6f);
  // A broken blade ends at a slant: the spine reaches further than the edge.
  const float endSpine = broken ? 0.5f : 1.0f, endEdge = broken ? 0.36f : 1.0f;
  const int n = std::max(2, static_cast<int>(static_cast<float>(p.stations) * (broken ? 0.5f : 1.0f)));
  std::vector<Station> fine;
  fine.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    fine.push_back(MakeStation(p, endSpine * t, endEdge * t));
  }
  const std::vector<Station> st = KeepBends(fine);
  const int kept = static_cast<int>(st.size()) - 1;
  const glm::vec3 zOut[2] = {{0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < kept; ++i) {
    const Station& a = st[static_cast<size_t>(i)];
    const Station& b = st[static_cast<size_t>(i) + 1];
    for (int side = 0; side < 2; ++side) {
      m.AddFlatQuad(a.spine[side], a.bevel[side], b.bevel[side], b.spine[side], zOut[side], flat);
      m.AddFlatQuad(a.bevel[side], a.edge[side], b.edge[side], b.bevel[side],
                    zOut[side] + glm::vec3(0, -0.3f, 0), bevel);
    }
    m.AddFlatQuad(a.spine[0], a.spine[1], b.spine[1], b.spine[0], {0, 1, 0}, spine);
    m.AddFlatQuad(a.edge[0], a.edge[1], b.edge[1], b.edge[0], {0, -1, 0}, bevel);
  }
  // End caps: the heel (under the bolster) and, for a square or broken end, the tip.
  auto cap = [&](const Station& s, glm::vec3 outward, glm::vec4 c) {
    m.AddFlatQuad(s.spine[0], s.bevel[0], s.bevel[1], s.spine[1], outward, c);
    m.AddFlatQuad(s.bevel[0], s.edge[0], s.edge[1], s.bevel[1], outward, c);
  };
  cap(st.front(), {1, 0, 0}, spine);
  if (broken || p.tipFrom >= 1.0f)
    cap(st.back(), {-1, 0, 0}, broken ? Shiny(Lighten(color, 0.45f), 0.3f) : spine);
}

// A tube along x with a rounded-rectangle section (a superellipse), closed at both ends. Its sections
// sit where its outline bends: along the swell, and at the rounded butt.
void AddHandle(MeshData& m, float x0, float x1, float halfY, float halfZ, float centreY, glm::vec4 color) {
  constexpr int kAround = 16;
  constexpr float kAlongAt[] = {0.0f, 0.18f, 0.36f, 0.54f, 0.72f, 0.9f, 1.0f};
  constexpr int kAlong = static_cast<int>(std::size(kAlongAt)) - 1;
  const glm::vec4 c = Shiny(color, 0.3f);
  std::vector<uint32_t> ids;
  auto section = [&](float t) {
    // Slight swell towards the end and a rounded butt.
    const float swell = 1.0f + 0.12f * std::sin(glm::pi<float>() * std::min(1.0f, t * 1.2f));
    const float butt =
        t > 0.92f ? std::sqrt(std::max(0.0f, 1.0f - std::pow((t - 0.92f) / 0.08f, 2.0f))) : 1.0f;
    return swell * std::max(butt, 0.0f);
  };
  for (int i = 0; i <= kAlong; ++i) {
    const float t = kAlongAt[i];
    const float x = x0 + (x1 - x0) * t;
    const float k = section(t);
    for (int j = 0; j < kAround; ++j) {
      const float a = glm::two_pi<float>() * static_cast<float>(j) / kAround;
      const float ca = std::cos(a), sa = std::sin(a);
      // Superellipse of power 4: |y|^4 + |z|^4 = 1.
      const float sy = std::copysign(std::sqrt(std::fabs(ca)), ca),
                  sz = std::copysign(std::sqrt(std::fabs(sa)), sa);
      const glm::vec3 p(x, centreY + halfY * k * sy, halfZ * k * sz);
      const glm::vec3 n =
          glm::normalize(glm::vec3(0.0f, std::pow(std::fabs(sy), 3.0f) * std::copysign(1.0f, sy) / halfY,
                                   std::pow(std::fabs(sz), 3.0f) * std::copysign(1.0f, sz) / halfZ) +
                         glm::vec3(t > 0.92f ? 0.8f * (t - 0.92f) / 0.08f : 0.0f, 0, 0));
      ids.push_back(m.AddVertex(p, n, c));
    }
  }
  // Rings go round x: y then z; seen from +x that is counter-clockwise, so a quad (i,j)->(i,j+1)->(i+1,j+1)
  // faces out when x grows with i. Let the hint decide to stay safe for any order.
  for (int i = 0; i < kAlong; ++i)
    for (int j = 0; j < kAround; ++j) {
      const int jn = (j + 1) % kAround;
      const uint32_t a = ids[static_cast<size_t>(i * kAround + j)],
                     b = ids[static_cast<size_t>(i * kAround + jn)];
      const uint32_t cc = ids[static_cast<size_t>((i + 1) * kAround + jn)],
                     d = ids[static_cast<size_t>((i + 1) * kAround + j)];
      const glm::vec3 nrm = glm::cross(m.vertices[b].position - m.vertices[a].position,
                                       m.vertices[cc].position - m.vertices[a].position);
      const glm::vec3 mid = 0.25f * (m.vertices[a].position + m.vertices[b].position +
                                     m.vertices[cc].position + m.vertices[d].position);
      const glm::vec3 out = mid - glm::vec3(mid.x, centreY, 0.0f);
      if (glm::dot(nrm, out) >= 0) {
        m.AddTriangle(a, b, cc);
        m.AddTriangle(a, cc, d);
      } else {
        m.AddTriangle(a, cc, b);
        m.AddTriangle(a, d, cc);
      }
    }
  // The start of the tube sits against the bolster: a flat cap.
  std::vector<glm::vec3> ring;
  ring.reserve(kAround);
  for (int j = 0; j < kAround; ++j) ring.push_back(m.vertices[ids[static_cast<size_t>(j)]].position);
  const glm::vec3 centre(x0, centreY, 0.0f);
  for (int j = 0; j < kAround; ++j)
    m.AddFlatTriangle(centre, ring[static_cast<size_t>(j)], ring[static_cast<size_t>((j + 1) % kAround)],
                      {-1, 0, 0}, c);
}

void AddDisc(MeshData& m, glm::vec3 centre, float radius, float facingZ, glm::vec4 color) {
  constexpr int kSides = 6;  // a rivet is a few pixels across
  const glm::vec3 out(0, 0, facingZ);
  for (int j = 0; j < kSides; ++j) {
    const float a0 = glm::two_pi<float>() * static_cast<float>(j) / kSides;
    const float a1 = glm::two_pi<float>() * static_cast<float>(j + 1) / kSides;
    m.AddFlatTriangle(centre, centre + radius * glm::vec3(std::cos(a0), std::sin(a0), 0),
                      centre + radius * glm::vec3(std::cos(a1), std::sin(a1), 0), out, color);
  }
}

}  // namespace

MeshData BuildKnifeMesh(const engine::KnifeMeshDesc& knife, KnifeMeshOptions options) {
  MeshData m;
  const engine::BladeProfile& p = knife.blade;
  AddBlade(m, p, options.broken, knife.bladeColor);

  const glm::vec4 metal = Shiny(Darken(knife.bladeColor, 0.2f), 0.9f);
  const float handleHalfY = 0.034f, handleHalfZ = 0.026f;
  const float handleY = knife.handleY;
  if (knife.crossguard) {
    // A crossguard instead of a bolster.
    m.AddBox({kHeelX - 0.005f, handleY - 0.1f, -0.03f}, {kHandleStart, handleY + 0.1f, 0.03f}, metal);
  } else {
    m.AddBox({kHeelX, std::min(EdgeY(p, 0.0f) * 0.35f, -0.05f), -0.022f},
             {kHandleStart, SpineY(p, 0.0f) + 0.01f, 0.022f}, metal);
  }
  AddHandle(m, kHandleStart, kHandleEnd, handleHalfY, handleHalfZ, handleY, knife.handleColor);
  const glm::vec4 rivet = Shiny({0.86f, 0.84f, 0.8f, 1.0f}, 1.0f);
  for (float x : {0.36f, 0.45f, 0.54f}) {
    AddDisc(m, {x, handleY, handleHalfZ * 1.13f + 0.001f}, 0.009f, 1.0f, rivet);
    AddDisc(m, {x, handleY, -handleHalfZ * 1.13f - 0.001f}, 0.009f, -1.0f, rivet);
  }
  // The blade leans back a little so that its flat faces the camera above and behind it through the chop,
  // rather than showing only its spine when raised.
  MeshData tilted;
  const float a = glm::radians(kFaceTiltDegrees);
  glm::mat4 tilt(1.0f);
  tilt[1] = glm::vec4(0, std::cos(a), std::sin(a), 0);
  tilt[2] = glm::vec4(0, -std::sin(a), std::cos(a), 0);
  tilted.Append(m, tilt);
  if (options.handleLeft) tilted.MirrorX();
  return tilted;
}

}  // namespace gles
