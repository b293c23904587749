// OpenGL 3.3 core entry points, fetched by name at run time into one process-wide table, and
// the small set of GL resource functions everything else builds on (shaders, programs, meshes).
// No GL library is linked: the system headers give only the types, constants and signatures.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <SDL_opengl.h>

#include <cstdint>
#include <string>
#include <vector>

struct GlFunctionTable {
#define VELLMORA_GL_FN(name) decltype(&::name) name;
#include "foundation/gl_functions.inc"
#undef VELLMORA_GL_FN
};

constexpr int kGlFunctionCount = 61;

// The table every GL call of the programs goes through: gl.glClear(...), never ::glClear.
extern GlFunctionTable gl;

// Looks up one entry point by name; null when the driver lacks it.
using GlAddressResolver = void* (*)(const char* name);

// Fills the table through SDL_GL_GetProcAddress. Needs a current context.
bool loadGlFunctions();
// The same with another resolver (tests use one that fails on purpose).
bool loadGlFunctionsWith(GlAddressResolver resolve);

// Attribute locations bound for every program that buildProgram links.
enum VertexAttribute : GLuint { attribPos = 0, attribNormal = 1, attribColor = 2, attribData = 3, attribUV = 4 };

// The vertex of every 3D mesh: 14 tightly packed floats, 56 bytes.
struct MeshVertex {
    float position[3];
    float normal[3];
    float color[3];
    float data[3];  // x: material id, y: emissive strength 0..1, z: 0
    float uv[2];
};
static_assert(sizeof(MeshVertex) == 56, "MeshVertex must be 14 packed floats");

// An uploaded mesh; all zero means empty (also the state after freeMesh).
struct GpuMesh {
    uint32_t vao = 0;
    uint32_t vbo = 0;
    int32_t vertexCount = 0;
    uint64_t capacityBytes = 0;
};

// Returns the shader name, or 0 with the compile log appended to *error (when given).
uint32_t compileShader(GLenum type, const char* source, std::string* error);
// Deletes any program in `program` first; on success it holds the linked program.
bool buildProgram(uint32_t& program, const char* vertexSource, const char* fragmentSource, std::string* error);
void deleteProgram(uint32_t& program);
int32_t uploadMesh(GpuMesh& mesh, const std::vector<MeshVertex>& vertices, bool dynamic);
void drawMesh(const GpuMesh& mesh);
void freeMesh(GpuMesh& mesh);
