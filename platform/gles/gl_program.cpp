// Compiling and linking shader programs.
#include "platform/gles/gl_program.h"

#include <vector>

namespace gles {

namespace {

// Builds a program in three steps, compiling the vertex source, then the fragment source, then
// linking, and stops at the first step that fails. Zero means failure at both levels, and the
// reason goes out through a string pointer written only then, so callers must pass a valid one.
// Whatever a failed step leaves behind is deleted before returning.
std::string FirstLine(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  const size_t nl = s.find('\n');
  return nl == std::string::npos ? s : s.substr(0, nl);
}

GLuint Compile(GLenum type, const char* source, std::string* log) {
  const GLuint s = glCreateShader(type);
  if (s == 0) {
    *log = "cannot create a shader";
    return 0;
  }
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // Holds at least one zeroed char, so text.data() is a terminated string even when the driver
    // reports a log length of 0.
    std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, text.data());
    *log = FirstLine(text.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const char* name, const char* vs, const char* fs, std::string* error) {
  std::string log;
  const GLuint v = Compile(GL_VERTEX_SHADER, vs, &log);
  if (!v) {
    *error = std::string("shader '") + name + "' (vertex): " + log;
    return 0;
  }
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, &log);
  if (!f) {
    glDeleteShader(v);
    *error = std::string("shader '") + name + "' (fragment): " + log;
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only flagged here: GL keeps them until the program is deleted, so neither
  // path below has to free them.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(p, len, nullptr, text.data());
    *error = std::string("shader '") + name + "' (link): " + FirstLine(text.data());
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace gles
