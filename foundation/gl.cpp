/*
 * Fetches the OpenGL entry points into the table gl and builds shaders, programs and meshes
 * through it. One of the two load functions must have succeeded first, because the others call the
 * table's pointers without testing them. buildProgram ties attribute names to the same locations
 * that uploadMesh feeds from MeshVertex, which is what lets a mesh be drawn with such a program. A
 * name of 0 stands for no object throughout.
 */
#include "foundation/gl.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

GlFunctionTable gl{};

namespace {

struct Entry {
    const char* name;
    size_t offset;
};

// The list that declares the members of GlFunctionTable also fills this array, so each name is
// paired with the offset of its own member. A name added to the list needs kGlFunctionCount raised
// too.
const Entry kEntries[] = {
#define VELLMORA_GL_FN(name) {#name, offsetof(GlFunctionTable, name)},
#include "foundation/gl_functions.inc"
#undef VELLMORA_GL_FN
};
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == kGlFunctionCount, "61 GL entry points");

void* sdlResolver(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

bool loadGlFunctionsWith(GlAddressResolver resolve) {
    bool success = true;
    // The loop goes on after a failure, so one run reports each missing name. The member of a
    // missing function is left null.
    for (const Entry& e : kEntries) {
        void* address = resolve(e.name);
        // Every entry is a plain function pointer of the same size; copy the address in bytes so
        // the table keeps each member's own signature.
        std::memcpy(reinterpret_cast<char*>(&gl) + e.offset, &address, sizeof(address));
        if (!address) {
            std::fprintf(stderr, "missing GL function %s\n", e.name);
            success = false;
        }
    }
    return success;
}

bool loadGlFunctions() { return loadGlFunctionsWith(sdlResolver); }

uint32_t compileShader(GLenum type, const char* source, std::string* error) {
    GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0) return shader;
    char log[1024] = {};
    gl.glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    if (error) error->append(log);
    gl.glDeleteShader(shader);
    return 0;
}

// The old program is deleted before anything is compiled, so a failed build leaves program at 0
// rather than at the previous one.
bool buildProgram(uint32_t& program, const char* vertexSource, const char* fragmentSource, std::string* error) {
    if (program != 0) gl.glDeleteProgram(program);
    program = 0;
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource, error);
    if (vs == 0) return false;
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fs == 0) {
        gl.glDeleteShader(vs);
        return false;
    }
    GLuint p = gl.glCreateProgram();
    gl.glAttachShader(p, vs);
    gl.glAttachShader(p, fs);
    // Attribute locations take effect at link time, so they must be bound before glLinkProgram.
    gl.glBindAttribLocation(p, attribPos, "aPos");
    gl.glBindAttribLocation(p, attribNormal, "aNrm");
    gl.glBindAttribLocation(p, attribColor, "aCol");
    gl.glBindAttribLocation(p, attribData, "aData");
    gl.glBindAttribLocation(p, attribUV, "aUV");
    gl.glLinkProgram(p);
    // GL only marks an attached shader for deletion and frees it once the program is deleted, so
    // this holds for a failed link as well.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint status = 0;
    gl.glGetProgramiv(p, GL_LINK_STATUS, &status);
    if (status != 0) {
        program = p;
        return true;
    }
    char log[1024] = {};
    gl.glGetProgramInfoLog(p, sizeof(log), nullptr, log);
    if (error) error->append(log);
    gl.glDeleteProgram(p);
    return false;
}

void deleteProgram(uint32_t& program) {
    if (program != 0) gl.glDeleteProgram(program);
    program = 0;
}

int32_t uploadMesh(GpuMesh& mesh, const std::vector<MeshVertex>& vertices, bool dynamic) {
    const uint64_t size = static_cast<uint64_t>(vertices.size()) * sizeof(MeshVertex);
    const void* data = vertices.empty() ? nullptr : vertices.data();
    if (mesh.vao == 0) {
        gl.glGenVertexArrays(1, &mesh.vao);
        gl.glGenBuffers(1, &mesh.vbo);
    }
    gl.glBindVertexArray(mesh.vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    // Storage is reused only when it is large enough: after 100 vertices (5600 bytes), 60 vertices
    // overwrite the first 3360 bytes and the capacity stays 5600, while 120 vertices (6720 bytes)
    // allocate anew.
    if (dynamic && mesh.capacityBytes != 0 && mesh.capacityBytes >= size) {
        if (size != 0) gl.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(size), data);
    } else {
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), data, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        mesh.capacityBytes = size;
    }
    struct Layout {
        GLuint location;
        GLint components;
        size_t offset;
    };
    static const Layout kLayout[] = {
        {attribPos, 3, offsetof(MeshVertex, position)}, {attribNormal, 3, offsetof(MeshVertex, normal)},
        {attribColor, 3, offsetof(MeshVertex, color)},  {attribData, 3, offsetof(MeshVertex, data)},
        {attribUV, 2, offsetof(MeshVertex, uv)},
    };
    for (const Layout& a : kLayout) {
        gl.glEnableVertexAttribArray(a.location);
        // The vertex array records the buffer bound to GL_ARRAY_BUFFER at this call, so mesh.vbo
        // must still be bound here.
        gl.glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                 reinterpret_cast<const void*>(a.offset));
    }
    gl.glBindVertexArray(0);
    mesh.vertexCount = static_cast<int32_t>(size / sizeof(MeshVertex));
    return mesh.vertexCount;
}

void drawMesh(const GpuMesh& mesh) {
    if (mesh.vao == 0 || mesh.vertexCount == 0) return;
    gl.glBindVertexArray(mesh.vao);
    gl.glDrawArrays(GL_TRIANGLES, 0, mesh.vertexCount);
}

void freeMesh(GpuMesh& mesh) {
    if (mesh.vbo != 0) gl.glDeleteBuffers(1, &mesh.vbo);
    if (mesh.vao != 0) gl.glDeleteVertexArrays(1, &mesh.vao);
    // Zeroing the names makes a second call harmless and lets uploadMesh create fresh objects.
    mesh = GpuMesh{};
}
