// The static mesh store.
#include "platform/gles/mesh_library.h"

namespace gles {

MeshId MeshLibrary::Add(const MeshData& data) {
  Range r;
  r.firstIndex = static_cast<uint32_t>(indices_.size());
  r.indexCount = static_cast<uint32_t>(data.indices.size());
  r.min = data.BoundsMin();
  r.max = data.BoundsMax();
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), data.vertices.begin(), data.vertices.end());
  for (uint32_t i : data.indices) indices_.push_back(base + i);
  ranges_.push_back(r);
  dirty_ = true;
  return static_cast<MeshId>(ranges_.size() - 1);
}

bool MeshLibrary::Upload() {
  if (!dirty_ && vbo_ && ibo_) return true;
  if (!vbo_) glGenBuffers(1, &vbo_);
  if (!ibo_) glGenBuffers(1, &ibo_);
  if (!vbo_ || !ibo_) return false;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // The index binding is vertex-array state: fill it through the default array, the renderer's own
  // vertex array binds it for drawing. (WebGL keeps element buffers on that target only.)
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
               indices_.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  dirty_ = false;
  return glGetError() == GL_NO_ERROR;
}

void MeshLibrary::ContextLost() {
  vbo_ = ibo_ = 0;
  dirty_ = true;
}

void MeshLibrary::Release() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  ContextLost();
}

}  // namespace gles
