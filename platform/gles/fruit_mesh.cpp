// Fruit shapes as fields (negative inside), sampled into slabs: the side of a slab is a tube of
// cross-sections found by bisection on the field, its cut faces are fans over the same outline.
#include "platform/gles/fruit_mesh.h"

#include "engine/render/scene_view.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace gles {

namespace {

constexpr int kMaxSegments = 24;  // points around each cross-section, at most

// Per level of detail: points around each cross-section, and cross-sections along the whole fruit (each
// piece takes its share, never fewer than minRings). The outline seen from the run camera is mostly the
// cross-section's, so it keeps more points around than along. Segments are a multiple of 4, so the top,
// the bottom (a strawberry's point) and the sides are on the outline.
struct Detail {
  int segments;
  int rings;
  int minRings;
};
constexpr Detail kDetails[kFruitDetailLevels] = {{20, 10, 3}, {16, 8, 3}, {12, 8, 2}, {8, 4, 2}};

float SmoothMin(float a, float b, float k) {
  const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
  return std::min(a, b) - h * h * k * 0.25f;
}

// Outside the slab [0, height] in y, distance grows with how far out the point is.
float ClampHeight(float f, float y, float height) {
  return std::max({f, -y, y - height});
}

struct Shape {
  engine::FruitBody kind;
  glm::vec3 size;

  float Field(glm::vec3 p) const {
    const glm::vec3 half = size * 0.5f;
    switch (kind) {
      case engine::FruitBody::Sphere:
      case engine::FruitBody::Ellipsoid: {
        const glm::vec3 q = (p - glm::vec3(0, half.y, 0)) / half;
        return (glm::length(q) - 1.0f) * std::min({half.x, half.y, half.z});
      }
      case engine::FruitBody::Pear: {
        const float r = std::min(half.x, half.z);
        const float bulb = glm::length(p - glm::vec3(0, r, 0)) - r;
        const float top = glm::length(p - glm::vec3(0, size.y - 0.58f * r, 0)) - 0.58f * r;
        return SmoothMin(bulb, top, 0.35f * r);
      }
      case engine::FruitBody::Cone: {  // a strawberry: pointed at the bottom, round at the top
        const float t = std::clamp(p.y / size.y, 0.0f, 1.0f);
        const float rmax = std::min(half.x, half.z);
        const float r = t < 0.72f
                            ? rmax * std::pow(t / 0.72f, 0.65f)
                            : rmax * std::sqrt(std::max(0.0f, 1.0f - std::pow((t - 0.72f) / 0.28f, 2.0f)));
        return ClampHeight(std::sqrt(p.x * p.x + p.z * p.z) - r, p.y, size.y);
      }
      case engine::FruitBody::Cylinder: {  // a barrel with rounded rims
        const float rho = std::sqrt(p.x * p.x + p.z * p.z) / std::min(half.x, half.z);
        const float dy = std::fabs(p.y - half.y) / half.y;
        return (std::pow(std::pow(rho, 4.0f) + std::pow(dy, 4.0f), 0.25f) - 1.0f) * std::min(half.x, half.y);
      }
      case engine::FruitBody::Banana: {  // a tapered tube along z whose ends curve up
        const float u = p.z / half.z;
        if (std::fabs(u) >= 1.0f) return std::fabs(p.z) - half.z + 0.001f;
        const float r0 = std::min(half.x, half.y) * 0.8f;
        const float bend = std::max(0.0f, size.y - 2.0f * r0);
        const float yc = r0 + bend * u * u;
        const float r = r0 * std::pow(1.0f - u * u, 0.3f);
        return std::sqrt(p.x * p.x + (p.y - yc) * (p.y - yc)) - r;
      }
    }
    return 1.0f;
  }

  glm::vec3 Normal(glm::vec3 p) const {
    const float e = 1e-3f * std::max({size.x, size.y, size.z});
    glm::vec3 g(Field(p + glm::vec3(e, 0, 0)) - Field(p - glm::vec3(e, 0, 0)),
                Field(p + glm::vec3(0, e, 0)) - Field(p - glm::vec3(0, e, 0)),
                Field(p + glm::vec3(0, 0, e)) - Field(p - glm::vec3(0, 0, e)));
    const float len = glm::length(g);
    return len > 1e-9f ? g / len : glm::vec3(0, 1, 0);
  }
};

// The outline of the cross-section at depth z: a centre inside it and kSegments boundary points.
struct Section {
  glm::vec3 centre{0.0f};
  glm::vec3 points[kMaxSegments];
  bool empty = false;  // the plane misses the fruit (at a pointed end): a point, placed by its neighbour
};

Section CrossSection(const Shape& shape, float z, int kSegments) {
  Section s;
  // The centre: the middle of the inside run along the vertical through x = 0.
  constexpr int kScan = 96;
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i <= kScan; ++i) {
    const float y = shape.size.y * (-0.05f + 1.1f * static_cast<float>(i) / kScan);
    if (shape.Field({0, y, z}) < 0) {
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
  }
  const bool empty = lo > hi;
  s.empty = empty;
  s.centre = {0.0f, empty ? shape.size.y * 0.5f : 0.5f * (lo + hi), z};
  const float reach = std::max(shape.size.x, shape.size.y);
  for (int j = 0; j < kSegments; ++j) {
    const float a = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(kSegments);
    const glm::vec3 dir(std::cos(a), std::sin(a), 0.0f);
    float in = 0.0f, out = reach;
    if (empty) {
      out = 0.0f;
    } else {
      // March out to the first point outside, then bisect.
      constexpr int kMarch = 24;
      for (int k = 1; k <= kMarch; ++k) {
        const float r = reach * static_cast<float>(k) / kMarch;
        if (shape.Field(s.centre + dir * r) >= 0) {
          out = r;
          break;
        }
        in = r;
      }
      for (int k = 0; k < 14; ++k) {
        const float mid = 0.5f * (in + out);
        (shape.Field(s.centre + dir * mid) < 0 ? in : out) = mid;
      }
    }
    s.points[j] = s.centre + dir * (0.5f * (in + out));
  }
  return s;
}

// Depth of the fruit at parameter s in [0, 1], spaced closer at the ends where the outline shrinks fast.
float DepthAt(float s, float halfDepth) {
  return -halfDepth * std::cos(glm::pi<float>() * s);
}
float ParamAt(float z, float halfDepth) {
  return std::acos(std::clamp(-z / halfDepth, -1.0f, 1.0f)) / glm::pi<float>();
}

glm::vec4 Mix(glm::vec4 a, glm::vec4 b, float t) {
  return a + (b - a) * t;
}

// A cut face at depth `z` looking along `facing` (+1 or -1): peel, pith, then flesh towards the middle.
void AddCutFace(MeshData& m, const Section& s, int kSegments, float facing, glm::vec4 peel, glm::vec4 pith,
                glm::vec4 flesh, glm::vec4 core) {
  const glm::vec3 n(0, 0, facing);
  struct Ring {
    float at;
    glm::vec4 color;
  };
  // Each band is its own ring pair so the colours change with a crisp edge.
  const Ring bands[][2] = {{{1.0f, peel}, {0.94f, peel}},
                           {{0.94f, pith}, {0.88f, pith}},
                           {{0.88f, flesh}, {0.35f, Mix(flesh, core, 0.5f)}}};
  for (const auto& band : bands) {
    uint32_t outer[kMaxSegments], inner[kMaxSegments];
    for (int j = 0; j < kSegments; ++j) {
      outer[j] = m.AddVertex(s.centre + (s.points[j] - s.centre) * band[0].at, n, band[0].color);
      inner[j] = m.AddVertex(s.centre + (s.points[j] - s.centre) * band[1].at, n, band[1].color);
    }
    for (int j = 0; j < kSegments; ++j) {
      const int k = (j + 1) % kSegments;
      if (facing > 0) {
        m.AddTriangle(outer[j], outer[k], inner[k]);
        m.AddTriangle(outer[j], inner[k], inner[j]);
      } else {
        m.AddTriangle(outer[j], inner[k], outer[k]);
        m.AddTriangle(outer[j], inner[j], inner[k]);
      }
    }
  }
  const uint32_t c = m.AddVertex(s.centre, n, core);
  uint32_t ring[kMaxSegments];
  for (int j = 0; j < kSegments; ++j)
    ring[j] = m.AddVertex(s.centre + (s.points[j] - s.centre) * 0.35f, n, Mix(flesh, core, 0.5f));
  for (int j = 0; j < kSegments; ++j) {
    const int k = (j + 1) % kSegments;
    if (facing > 0)
      m.AddTriangle(c, ring[j], ring[k]);
    else
      m.AddTriangle(c, ring[k], ring[j]);
  }
}

// Leaves fanned out from a point, pointing up and out (a pineapple's or a strawberry's top).
void AddCrown(MeshData& m, glm::vec3 base, float radius, float height, int leaves, glm::vec4 color) {
  const auto count = static_cast<float>(leaves);
  for (int i = 0; i < leaves; ++i) {
    const float a = glm::two_pi<float>() * (static_cast<float>(i) + 0.5f * static_cast<float>(i % 2)) / count;
    const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
    const glm::vec3 side(-out.z, 0.0f, out.x);
    const float h = height * (i % 2 ? 0.75f : 1.0f);
    const glm::vec3 tip = base + out * radius + glm::vec3(0, h, 0);
    const glm::vec3 l = base + side * (radius * 0.35f) - out * (radius * 0.1f);
    const glm::vec3 r = base - side * (radius * 0.35f) - out * (radius * 0.1f);
    const glm::vec3 up = glm::normalize(glm::vec3(0, 1, 0) + out * 0.3f);
    m.AddFlatTriangle(l, r, tip, out + up, Shiny(color, 0.15f));
    m.AddFlatTriangle(l, r, tip, -out + up * 0.2f, Shiny(Darken(color, 0.2f), 0.1f));
  }
}

// A little stem: a thin tapered box leaning a bit.
void AddStem(MeshData& m, glm::vec3 base, float length, float width, glm::vec4 color) {
  MeshData stem;
  stem.AddBox({-width, 0, -width}, {width, length, width}, Shiny(color, 0.1f));
  glm::mat4 t(1.0f);
  t[3] = glm::vec4(base, 1.0f);
  // Lean 15 degrees about z.
  const float c = std::cos(0.26f), s = std::sin(0.26f);
  glm::mat4 r(1.0f);
  r[0] = {c, s, 0, 0};
  r[1] = {-s, c, 0, 0};
  m.Append(stem, t * r);
}

}  // namespace

std::vector<MeshData> BuildFruitPieces(const engine::FruitMeshDesc& fruit, int detail, bool cutFaces) {
  const Detail& level = kDetails[std::clamp(detail, 0, kFruitDetailLevels - 1)];
  const int kSegments = level.segments;
  const int pieces = std::max(1, static_cast<int>(fruit.pieces));
  const Shape shape{fruit.body, glm::max(fruit.size, glm::vec3(0.01f))};
  const float half = shape.size.z * 0.5f;

  const glm::vec4 body = Shiny(fruit.bodyColor, fruit.body == engine::FruitBody::Banana ? 0.25f : 0.45f);
  // The cut face in the juice's colours: vivid flesh, a paler heart, a thin pale pith under the peel.
  const glm::vec4 juice = Mix(fruit.juiceA, fruit.juiceB, 0.15f);
  const glm::vec4 peel = Shiny(Darken(fruit.bodyColor, 0.1f), 0.1f);
  const glm::vec4 pith = Shiny(Lighten(Mix(fruit.bodyColor, juice, 0.5f), 0.55f), 0.05f);
  const glm::vec4 flesh = Shiny(Lighten(juice, 0.1f), 0.6f);
  const glm::vec4 core = Shiny(Lighten(juice, 0.4f), 0.6f);
  const glm::vec4 tipBrown{0.36f, 0.25f, 0.13f, 0.1f};

  std::vector<MeshData> out(static_cast<size_t>(pieces));
  const int ringsPerPiece = std::max(level.minRings, (level.rings + pieces - 1) / pieces);
  for (int k = 0; k < pieces; ++k) {
    MeshData& m = out[static_cast<size_t>(k)];
    const float z0 = -half + shape.size.z * static_cast<float>(k) / static_cast<float>(pieces);
    const float z1 = -half + shape.size.z * static_cast<float>(k + 1) / static_cast<float>(pieces);
    const float s0 = ParamAt(z0, half), s1 = ParamAt(z1, half);
    std::vector<Section> rings;
    rings.reserve(static_cast<size_t>(ringsPerPiece) + 1);
    for (int i = 0; i <= ringsPerPiece; ++i) {
      const float s = s0 + (s1 - s0) * static_cast<float>(i) / static_cast<float>(ringsPerPiece);
      const float z = i == 0 ? z0 : i == ringsPerPiece ? z1 : DepthAt(s, half);
      rings.push_back(CrossSection(shape, z, kSegments));
    }
    // A pointed end closes on the height of the section next to it (a banana's tips curve up).
    for (size_t i = 0; i < rings.size(); ++i) {
      if (!rings[i].empty) continue;
      const size_t near = i == 0 ? 1 : i - 1;
      if (near >= rings.size() || rings[near].empty) continue;
      rings[i].centre.y = rings[near].centre.y;
      for (int j = 0; j < kSegments; ++j) rings[i].points[j] = rings[i].centre;
    }
    // The side: one vertex per outline point, smooth normals from the field.
    std::vector<uint32_t> ids(rings.size() * kSegments);
    for (size_t i = 0; i < rings.size(); ++i) {
      const float u = std::fabs(rings[i].centre.z) / half;
      const glm::vec4 c = fruit.body == engine::FruitBody::Banana && u > 0.86f ? tipBrown : body;
      for (int j = 0; j < kSegments; ++j) {
        const glm::vec3 p = rings[i].points[j];
        glm::vec3 n = shape.Normal(p);
        // At a closed end the outline is a point: face straight out along z there.
        if (glm::length(p - rings[i].centre) < 1e-5f)
          n = glm::vec3(0, 0, rings[i].centre.z < 0 ? -1.0f : 1.0f);
        ids[i * kSegments + static_cast<size_t>(j)] = m.AddVertex(p, n, c);
      }
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i)
      for (int j = 0; j < kSegments; ++j) {
        const size_t jn = static_cast<size_t>((j + 1) % kSegments);
        const uint32_t a = ids[i * kSegments + static_cast<size_t>(j)], b = ids[i * kSegments + jn];
        const uint32_t c = ids[(i + 1) * kSegments + jn],
                       d = ids[(i + 1) * kSegments + static_cast<size_t>(j)];
        m.AddTriangle(a, b, c);
        m.AddTriangle(a, c, d);
      }
    if (cutFaces && k > 0) AddCutFace(m, rings.front(), kSegments, -1.0f, peel, pith, flesh, core);
    if (cutFaces && k < pieces - 1) AddCutFace(m, rings.back(), kSegments, 1.0f, peel, pith, flesh, core);

    // The top's decoration belongs to the slab over the fruit's middle.
    if (k == pieces / 2) {
      const glm::vec4 leaf{0.22f, 0.56f, 0.24f, 1.0f};
      const float r = std::min(shape.size.x, shape.size.z) * 0.5f;
      if (fruit.body == engine::FruitBody::Cylinder)
        AddCrown(m, {0, shape.size.y * 0.97f, 0}, r * 0.55f, shape.size.y * 0.45f, 9, leaf);
      if (fruit.body == engine::FruitBody::Cone)
        AddCrown(m, {0, shape.size.y * 0.98f, 0}, r * 0.8f, shape.size.y * 0.12f, 7, leaf);
      if (fruit.body == engine::FruitBody::Pear)
        AddStem(m, {0, shape.size.y * 0.96f, 0}, shape.size.y * 0.13f, r * 0.07f, {0.4f, 0.27f, 0.14f, 1});
    }
  }
  return out;
}

}  // namespace gles
