#pragma once
// The GL the engine draws with: the desktop's through epoxy, the browser's WebGL 2 as GLES 3.0.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
