// Geometry on the CPU as the procedural builders make it and the mesh library uploads it: vertices
// (position, normal, colour) and triangles wound counter-clockwise seen from outside (right-handed).
// Meshes are opaque, so a vertex colour's alpha carries the surface's shininess instead (0 matt .. 1
// polished).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace gles {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  uint8_t color[4] = {255, 255, 255, 0};  // RGB, shininess
};

// A colour with its shininess in alpha.
inline glm::vec4 Shiny(glm::vec4 rgb, float shininess) {
  return {rgb.x, rgb.y, rgb.z, shininess};
}
glm::vec4 Lighten(glm::vec4 c, float amount);  // towards white, alpha kept
glm::vec4 Darken(glm::vec4 c, float amount);   // towards black, alpha kept

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  uint32_t AddVertex(glm::vec3 p, glm::vec3 n, glm::vec4 color);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // Flat-shaded polygon (3 or 4 corners, or a convex fan) whose face looks towards `outward`: the winding
  // is chosen from it, so callers list corners in either order.
  void AddFlatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward, glm::vec4 color);
  void AddFlatTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, glm::vec4 color);
  // Axis-aligned box; faceColors in the order -x, +x, -y, +y, -z, +z.
  void AddBox(glm::vec3 min, glm::vec3 max, glm::vec4 color);
  void AddBox(glm::vec3 min, glm::vec3 max, const glm::vec4 (&faceColors)[6]);
  void Append(const MeshData& other, const glm::mat4& transform);
  // Mirrors the mesh in x (positions and normals) and keeps it wound outwards.
  void MirrorX();
  size_t TriangleCount() const { return indices.size() / 3; }
  glm::vec3 BoundsMin() const;
  glm::vec3 BoundsMax() const;
};

}  // namespace gles
