// What the renderer last set of GL's bound objects and fixed-function state, so that a frame sends only
// what changes: in a browser every GL call crosses into JavaScript and is checked there.
//
// Everything the renderer draws with goes through one GlState. It trusts only what it set itself: Forget
// at the start of a frame (and after anything else may have touched GL: a new context, another caller
// drawing in between) makes the next set of each state go out whatever it was.
#pragma once

#include "platform/gles/gl.h"

#include <array>

namespace gles {

class GlState {
 public:
  enum Cap : int { kDepthTest, kCullFace, kBlend, kScissorTest, kCaps };
  static constexpr int kTextureUnits = 2;

  void Forget() { *this = GlState(); }
  // The textures bound on each unit (an atlas's upload binds its own and then none).
  void ForgetTextures();

  void UseProgram(GLuint program);
  void BindVertexArray(GLuint vao);
  void BindArrayBuffer(GLuint buffer);
  void BindTexture(int unit, GLuint texture);  // GL_TEXTURE_2D; leaves `unit` the active one
  void Set(Cap cap, bool on);
  void DepthFunc(GLenum func);
  void DepthMask(bool on);
  void FrontFace(GLenum mode);
  void CullBack();    // glCullFace(GL_BACK)
  void BlendAlpha();  // straight alpha over, the destination's alpha accumulating as coverage
  void Viewport(int x, int y, int width, int height);
  void Scissor(int x, int y, int width, int height);

 private:
  // -1: unknown, so the next set goes out.
  static constexpr int kUnknown = -1;
  GLint program_ = kUnknown, vao_ = kUnknown, arrayBuffer_ = kUnknown, activeUnit_ = kUnknown;
  std::array<GLint, kTextureUnits> textures_ = {kUnknown, kUnknown};
  std::array<int, kCaps> caps_ = {kUnknown, kUnknown, kUnknown, kUnknown};
  GLint depthFunc_ = kUnknown, depthMask_ = kUnknown, frontFace_ = kUnknown, cullBack_ = kUnknown,
        blendAlpha_ = kUnknown;
  std::array<int, 4> viewport_ = {kUnknown, kUnknown, kUnknown, kUnknown};
  std::array<int, 4> scissor_ = {kUnknown, kUnknown, kUnknown, kUnknown};
};

}  // namespace gles
