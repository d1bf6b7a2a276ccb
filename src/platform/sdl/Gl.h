// OpenGL declarations for the windowed backend (core 3.3 entry points, used within the GLES 3.0
// subset so the same code runs on phones).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
