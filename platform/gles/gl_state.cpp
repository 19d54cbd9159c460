// The renderer's record of GL state: each setter calls GL only when the value differs from the last one.
#include "platform/gles/gl_state.h"

#include <cstddef>

namespace gles {

namespace {

// Setters hand their argument to Changes, which compares and stores it in one step, so the record
// stays true only while GL state is changed through this class. Fields start at -1, which makes a
// first set go out even for 0 or false. The capability names are indexed by Cap and must keep its
// order.
constexpr GLenum kCapNames[GlState::kCaps] = {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_SCISSOR_TEST};

// True (and `known` updated) when `value` is not the one last set.
template <typename T>
bool Changes(T& known, T value) {
  if (known == value) return false;
  known = value;
  return true;
}

}  // namespace

void GlState::ForgetTextures() {
  textures_.fill(kUnknown);
  // The active unit goes too: if it had moved unnoticed, BindTexture could skip glActiveTexture
  // and bind to the wrong unit.
  activeUnit_ = kUnknown;
}

void GlState::UseProgram(GLuint program) {
  if (Changes(program_, static_cast<GLint>(program))) glUseProgram(program);
}

void GlState::BindVertexArray(GLuint vao) {
  if (Changes(vao_, static_cast<GLint>(vao))) glBindVertexArray(vao);
}

void GlState::BindArrayBuffer(GLuint buffer) {
  if (Changes(arrayBuffer_, static_cast<GLint>(buffer))) glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void GlState::BindTexture(int unit, GLuint texture) {
  GLint& bound = textures_[static_cast<size_t>(unit)];
  // Tested before the unit is switched, so a repeat costs no call: with unit 1 active, binding
  // unit 0's current texture again leaves unit 1 active.
  if (bound == static_cast<GLint>(texture)) return;
  if (Changes(activeUnit_, unit)) glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, texture);
  bound = static_cast<GLint>(texture);
}

void GlState::Set(Cap cap, bool on) {
  if (!Changes(caps_[static_cast<size_t>(cap)], on ? 1 : 0)) return;
  if (on)
    glEnable(kCapNames[cap]);
  else
    glDisable(kCapNames[cap]);
}

void GlState::DepthFunc(GLenum func) {
  if (Changes(depthFunc_, static_cast<GLint>(func))) glDepthFunc(func);
}

void GlState::DepthMask(bool on) {
  if (Changes(depthMask_, on ? 1 : 0)) glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlState::FrontFace(GLenum mode) {
  if (Changes(frontFace_, static_cast<GLint>(mode))) glFrontFace(mode);
}

void GlState::CullBack() {
  // With a single mode to choose, the field is just a flag: 1 once sent, until Forget resets it.
  if (Changes(cullBack_, 1)) glCullFace(GL_BACK);
}

void GlState::BlendAlpha() {
  // Alpha has its own source factor of one: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, where
  // GL_SRC_ALPHA would give 0.5.
  if (Changes(blendAlpha_, 1))
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlState::Viewport(int x, int y, int width, int height) {
  if (Changes(viewport_, std::array<int, 4>{x, y, width, height})) glViewport(x, y, width, height);
}

void GlState::Scissor(int x, int y, int width, int height) {
  if (Changes(scissor_, std::array<int, 4>{x, y, width, height})) glScissor(x, y, width, height);
}

}  // namespace gles
