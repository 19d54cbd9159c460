// CPU geometry helpers: flat faces wound from an outward hint, boxes, copies, mirroring.
#include "platform/gles/mesh_data.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace gles {

namespace {
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

// Each channel covers `amount` of its way to 1: 0.6 lightened by 0.25 gives 0.6 + 0.4 * 0.25 =
// 0.7.
glm::vec4 Lighten(glm::vec4 c, float amount) {
  return {c.x + (1.0f - c.x) * amount, c.y + (1.0f - c.y) * amount, c.z + (1.0f - c.z) * amount, c.w};
}

glm::vec4 Darken(glm::vec4 c, float amount) {
  const float k = 1.0f - amount;
  return {c.x * k, c.y * k, c.z * k, c.w};
}

uint32_t MeshData::AddVertex(glm::vec3 p, glm::vec3 n, glm::vec4 color) {
  Vertex v;
  v.position = p;
  v.normal = n;
  v.color[0] = ToByte(color.x);
  v.color[1] = ToByte(color.y);
  v.color[2] = ToByte(color.z);
  v.color[3] = ToByte(color.w);
  vertices.push_back(v);
  return static_cast<uint32_t>(vertices.size() - 1);
}

void MeshData::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

void MeshData::AddFlatTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, glm::vec4 color) {
  glm::vec3 n = glm::cross(b - a, c - a);
  // The cross product's length is twice the triangle's area. Slivers leave before the division
  // below, which would otherwise give them a normal of NaNs.
  const float len = glm::length(n);
  if (len < 1e-12f) return;  // degenerate: nothing to see
  n /= len;
  // A normal against the hint means the corners run clockwise seen from outside. Swapping two of
  // them reverses the winding, and the normal has to turn with it.
  if (glm::dot(n, outward) < 0) {
    std::swap(b, c);
    n = -n;
  }
  // The face gets three vertices of its own: sharing them with a neighbour would share the normal
  // too and lose the hard edge.
  const uint32_t i = AddVertex(a, n, color);
  AddVertex(b, n, color);
  AddVertex(c, n, color);
  AddTriangle(i, i + 1, i + 2);
}

void MeshData::AddFlatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward,
                           glm::vec4 color) {
  // The normal of the whole quad (robust when one corner pair coincides, as at a tip).
  glm::vec3 n = glm::cross(c - a, d - b);
  const float len = glm::length(n);
  if (len < 1e-12f) return;
  n /= len;
  if (glm::dot(n, outward) < 0) {
    // Turns a, b, c, d into a, d, c, b: the same outline walked the other way, still split along
    // the diagonal a-c. Corners must therefore be given in order round the outline.
    std::swap(b, d);
    n = -n;
  }
  const uint32_t i = AddVertex(a, n, color);
  AddVertex(b, n, color);
  AddVertex(c, n, color);
  AddVertex(d, n, color);
  AddTriangle(i, i + 1, i + 2);
  AddTriangle(i, i + 2, i + 3);
}

void MeshData::AddBox(glm::vec3 mn, glm::vec3 mx, glm::vec4 color) {
  const glm::vec4 c[6] = {color, color, color, color, color, color};
  AddBox(mn, mx, c);
}

void MeshData::AddBox(glm::vec3 mn, glm::vec3 mx, const glm::vec4 (&fc)[6]) {
  // Corners 0-3 go round the low z side and 4-7 repeat them at high z, so i and i + 4 differ in z
  // alone. `mn` must not exceed `mx`, or the outward hints below would point into the box.
  const glm::vec3 p[8] = {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mx.y, mn.z}, {mn.x, mx.y, mn.z},
                          {mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}};
  AddFlatQuad(p[0], p[3], p[7], p[4], {-1, 0, 0}, fc[0]);
  AddFlatQuad(p[1], p[2], p[6], p[5], {1, 0, 0}, fc[1]);
  AddFlatQuad(p[0], p[1], p[5], p[4], {0, -1, 0}, fc[2]);
  AddFlatQuad(p[3], p[2], p[6], p[7], {0, 1, 0}, fc[3]);
  AddFlatQuad(p[0], p[1], p[2], p[3], {0, 0, -1}, fc[4]);
  AddFlatQuad(p[4], p[5], p[6], p[7], {0, 0, 1}, fc[5]);
}

void MeshData::Append(const MeshData& other, const glm::mat4& transform) {
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  // The inverse transpose keeps normals perpendicular to their faces under uneven scaling; it
  // needs a transform that does not flatten the mesh.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  // A negative determinant means the transform mirrors, which reverses every triangle's winding;
  // the index loop swaps two corners to restore it.
  const bool flips = glm::determinant(glm::mat3(transform)) < 0;
  for (Vertex v : other.vertices) {
    v.position = glm::vec3(transform * glm::vec4(v.position, 1.0f));
    v.normal = glm::normalize(normalMatrix * v.normal);
    vertices.push_back(v);
  }
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    const uint32_t a = base + other.indices[i], b = base + other.indices[i + 1],
                   c = base + other.indices[i + 2];
    if (flips)
      AddTriangle(a, c, b);
    else
      AddTriangle(a, b, c);
  }
}

void MeshData::MirrorX() {
  for (Vertex& v : vertices) {
    v.position.x = -v.position.x;
    v.normal.x = -v.normal.x;
  }
  for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
}

glm::vec3 MeshData::BoundsMin() const {
  // Starts at the largest float so that the first vertex replaces it; an empty mesh answers zero
  // instead of this sentinel.
  glm::vec3 m(std::numeric_limits<float>::max());
  for (const Vertex& v : vertices) m = glm::min(m, v.position);
  return vertices.empty() ? glm::vec3(0.0f) : m;
}

glm::vec3 MeshData::BoundsMax() const {
  // lowest() is the most negative float; min() would be the smallest positive one and spoil bounds
  // that lie below zero.
  glm::vec3 m(std::numeric_limits<float>::lowest());
  for (const Vertex& v : vertices) m = glm::max(m, v.position);
  return vertices.empty() ? glm::vec3(0.0f) : m;
}

}  // namespace gles
