// Every static mesh in one vertex buffer and one index buffer, drawn by index ranges. The CPU copies are
// kept so that a lost GL context is rebuilt by uploading them again.
#pragma once

#include "platform/gles/gl.h"
#include "platform/gles/mesh_data.h"

#include <cstdint>
#include <vector>

namespace gles {

using MeshId = int;
inline constexpr MeshId kNoMesh = -1;

class MeshLibrary {
 public:
  struct Range {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    glm::vec3 min{0.0f}, max{0.0f};  // bounds in the mesh's own frame
  };

  MeshLibrary() = default;
  MeshLibrary(const MeshLibrary&) = delete;
  MeshLibrary& operator=(const MeshLibrary&) = delete;

  MeshId Add(const MeshData& data);  // the next Upload sends it
  // Creates or refreshes the GL buffers in the current context; false when GL refused.
  bool Upload();
  void ContextLost();  // the names died with their context: forget them without deleting
  void Release();      // deletes the GL buffers (context current)

  GLuint vertexBuffer() const { return vbo_; }
  GLuint indexBuffer() const { return ibo_; }
  const Range& range(MeshId id) const { return ranges_[static_cast<size_t>(id)]; }
  int size() const { return static_cast<int>(ranges_.size()); }
  bool dirty() const { return dirty_; }

 private:
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Range> ranges_;
  bool dirty_ = true;
  GLuint vbo_ = 0, ibo_ = 0;
};

}  // namespace gles
