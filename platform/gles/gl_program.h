// Shader programs: compiled and linked from GLSL ES 3.00 sources, with attribute locations fixed in the
// sources (layout qualifiers), so nothing is looked up per frame but uniform locations, once.
#pragma once

#include "platform/gles/gl.h"

#include <string>

namespace gles {

// 0 and a one-line `error` (naming the program and the driver's message) when it fails.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string* error);

// Counts draw calls for the frame's statistics.
struct DrawCounter {
  int calls = 0;
  int triangles = 0;
  void Add(int triangleCount) {
    ++calls;
    triangles += triangleCount;
  }
};

// Rows of the picture, at its top and its bottom, that the UI wholly covers with opaque colour: the 3D
// view under it need not draw them.
struct CoveredRows {
  int top = 0;
  int bottom = 0;
};

}  // namespace gles
