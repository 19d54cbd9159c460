// The one place the renderer takes OpenGL ES 3.0 from (desktop GLES through Mesa, WebGL 2, phones).
#pragma once

#include <GLES3/gl3.h>
