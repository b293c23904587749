// The mesh and program functions against a recording fake of the GL table: which calls reach
// the driver, with which sizes, for each upload policy.
#include "foundation/gl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One recorded GL call. What a and b hold depends on the fake: glBufferData stores size and usage,
// glDeleteBuffers the count and the first name deleted.
struct Call {
    std::string name;
    long long a = 0;  // first numeric argument of interest (size, name, count)
    long long b = 0;  // second (usage, offset)
    // Set when the data pointer was null; fakeShaderSource uses it for a null array of lengths
    // instead.
    bool nullData = false;
};
// Shared log of all fakes in call order. Tests clear it midway so that they look only at the calls
// of the next step.
std::vector<Call> calls;
// Vertex arrays, buffers and shaders all draw from this one counter, so a first upload gets vertex
// array 1 and buffer 2. It starts at 1 because GL uses 0 for no object.
GLuint nextName = 1;

void record(const char* name, long long a = 0, long long b = 0, bool nullData = false) {
    calls.push_back(Call{name, a, b, nullData});
}

void APIENTRY fakeGenVertexArrays(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) out[i] = nextName++;
    record("glGenVertexArrays", n);
}
void APIENTRY fakeGenBuffers(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) out[i] = nextName++;
    record("glGenBuffers", n);
}
void APIENTRY fakeBindVertexArray(GLuint v) { record("glBindVertexArray", v); }
void APIENTRY fakeBindBuffer(GLenum, GLuint b) { record("glBindBuffer", b); }
void APIENTRY fakeBufferData(GLenum, GLsizeiptr size, const void* data, GLenum usage) {
    record("glBufferData", size, usage, data == nullptr);
}
void APIENTRY fakeBufferSubData(GLenum, GLintptr offset, GLsizeiptr size, const void* data) {
    record("glBufferSubData", size, offset, data == nullptr);
}
void APIENTRY fakeEnableVertexAttribArray(GLuint i) { record("glEnableVertexAttribArray", i); }
void APIENTRY fakeVertexAttribPointer(GLuint i, GLint n, GLenum, GLboolean, GLsizei stride, const void* p) {
    // Packs four values into two numbers: attribute 4 with 2 components gives 402, and stride 56
    // with offset 48 gives 56048. This stays unambiguous while offsets are below 1000.
    record("glVertexAttribPointer", i * 100 + n, stride * 1000 + reinterpret_cast<intptr_t>(p));
}
void APIENTRY fakeDrawArrays(GLenum, GLint first, GLsizei count) { record("glDrawArrays", count, first); }
void APIENTRY fakeDeleteBuffers(GLsizei n, const GLuint* b) { record("glDeleteBuffers", n, b[0]); }
void APIENTRY fakeDeleteVertexArrays(GLsizei n, const GLuint* v) { record("glDeleteVertexArrays", n, v[0]); }
void APIENTRY fakeDeleteProgram(GLuint p) { record("glDeleteProgram", p); }

// A fake compiler: shaders of type failingShaderType do not compile, programs link when
// linkSucceeds is set. Shader names are 10 + type order, programs 50.
GLenum failingShaderType = 0;
bool linkSucceeds = true;
// Indexed by shader name, so one test must not use up more than 99 names, vertex arrays and
// buffers included.
GLenum lastShaderType[100] = {};
GLuint APIENTRY fakeCreateShader(GLenum type) {
    const GLuint name = nextName++;
    lastShaderType[name] = type;
    record("glCreateShader", name);
    return name;
}
void APIENTRY fakeShaderSource(GLuint, GLsizei, const GLchar* const*, const GLint* lengths) {
    // The lengths pointer is noted because a null one tells GL that each source string ends at its
    // terminator.
    record("glShaderSource", 0, 0, lengths == nullptr);
}
void APIENTRY fakeCompileShader(GLuint s) { record("glCompileShader", s); }
// Answers every query with the compile status and records nothing, so status checks do not show up
// in the expected call lists. A failingShaderType of 0 matches no real shader type.
void APIENTRY fakeGetShaderiv(GLuint s, GLenum, GLint* out) { *out = lastShaderType[s] == failingShaderType ? 0 : 1; }
void APIENTRY fakeGetShaderInfoLog(GLuint s, GLsizei size, GLsizei*, GLchar* log) {
    record("glGetShaderInfoLog", size);
    // The shader's name goes into the text, so a test can tell from the log which shader failed.
    std::snprintf(log, static_cast<size_t>(size), "shader %u failed\n", s);
}
void APIENTRY fakeDeleteShader(GLuint s) { record("glDeleteShader", s); }
GLuint APIENTRY fakeCreateProgram() { record("glCreateProgram", 50); return 50; }
void APIENTRY fakeAttachShader(GLuint, GLuint s) { record("glAttachShader", s); }
void APIENTRY fakeBindAttribLocation(GLuint, GLuint index, const GLchar* name) {
    // The attribute name becomes part of the recorded name, which lets the call list show which
    // attribute got which index.
    calls.push_back(Call{std::string("glBindAttribLocation ") + name, index});
}
void APIENTRY fakeLinkProgram(GLuint p) { record("glLinkProgram", p); }
void APIENTRY fakeGetProgramiv(GLuint, GLenum, GLint* out) { *out = linkSucceeds ? 1 : 0; }
void APIENTRY fakeGetProgramInfoLog(GLuint, GLsizei size, GLsizei*, GLchar* log) {
    std::snprintf(log, static_cast<size_t>(size), "link failed");
}

// Replaces the global GL table for the length of a test, so the functions under test run without a
// context or driver. Log, name counter and failure switches are reset too, which keeps the tests
// independent of their order.
class GlResources : public testing::Test {
protected:
    void SetUp() override {
        saved = gl;
        calls.clear();
        nextName = 1;
        // Emptied before the fakes go in, so that a GL function without a fake is a null pointer
        // and not a leftover from an earlier load.
        gl = GlFunctionTable{};
        gl.glGenVertexArrays = &fakeGenVertexArrays;
        gl.glGenBuffers = &fakeGenBuffers;
        gl.glBindVertexArray = &fakeBindVertexArray;
        gl.glBindBuffer = &fakeBindBuffer;
        gl.glBufferData = &fakeBufferData;
        gl.glBufferSubData = &fakeBufferSubData;
        gl.glEnableVertexAttribArray = &fakeEnableVertexAttribArray;
        gl.glVertexAttribPointer = &fakeVertexAttribPointer;
        gl.glDrawArrays = &fakeDrawArrays;
        gl.glDeleteBuffers = &fakeDeleteBuffers;
        gl.glDeleteVertexArrays = &fakeDeleteVertexArrays;
        gl.glDeleteProgram = &fakeDeleteProgram;
        gl.glCreateShader = &fakeCreateShader;
        gl.glShaderSource = &fakeShaderSource;
        gl.glCompileShader = &fakeCompileShader;
        gl.glGetShaderiv = &fakeGetShaderiv;
        gl.glGetShaderInfoLog = &fakeGetShaderInfoLog;
        gl.glDeleteShader = &fakeDeleteShader;
        gl.glCreateProgram = &fakeCreateProgram;
        gl.glAttachShader = &fakeAttachShader;
        gl.glBindAttribLocation = &fakeBindAttribLocation;
        gl.glLinkProgram = &fakeLinkProgram;
        gl.glGetProgramiv = &fakeGetProgramiv;
        gl.glGetProgramInfoLog = &fakeGetProgramInfoLog;
        failingShaderType = 0;
        linkSucceeds = true;
    }
    void TearDown() override { gl = saved; }

    static std::vector<Call> named(const char* name) {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
    GlFunctionTable saved;
};

// The contents do not matter to these tests, only the number of vertices, which at 56 bytes each
// sets the upload size.
std::vector<MeshVertex> vertices(size_t n) { return std::vector<MeshVertex>(n, MeshVertex{}); }

TEST_F(GlResources, DynamicUploadsReuseTheStoreAndGrowToExactlyTheNeed) {
    GpuMesh mesh;
    // The steps share one mesh and depend on each other: each finds the store the previous one
    // left.
    struct Step {
        size_t count;
        const char* expectedCall;  // glBufferData (new store) or glBufferSubData (copy in place)
        long long bytes;
        uint64_t capacityAfter;
    };
    const Step steps[] = {
        {1000, "glBufferData", 56000, 56000},
        {400, "glBufferSubData", 22400, 56000},
        {1000, "glBufferSubData", 56000, 56000},
        {1001, "glBufferData", 56056, 56056},
    };
    for (const Step& s : steps) {
        calls.clear();
        EXPECT_EQ(uploadMesh(mesh, vertices(s.count), true), static_cast<int32_t>(s.count));
        EXPECT_EQ(mesh.vertexCount, static_cast<int32_t>(s.count));
        // Capacity stays at 56000 bytes through the smaller upload and then grows to 1001 * 56 =
        // 56056, with no room to spare.
        EXPECT_EQ(mesh.capacityBytes, s.capacityAfter);
        const std::vector<Call> data = named("glBufferData"), sub = named("glBufferSubData");
        // Each upload must make exactly one of the two calls, which also makes picking the call
        // below valid.
        ASSERT_EQ(data.size() + sub.size(), 1u) << s.count;
        const Call& c = data.empty() ? sub[0] : data[0];
        EXPECT_EQ(c.name, s.expectedCall) << s.count;
        EXPECT_EQ(c.a, s.bytes) << s.count;
        // usage for a new store, offset 0 for a copy in place
        EXPECT_EQ(c.b, c.name == "glBufferData" ? GL_DYNAMIC_DRAW : 0) << s.count;
    }
    // The vertex array and buffer were made once, on the first upload.
    EXPECT_EQ(mesh.vao, 1u);
    EXPECT_EQ(mesh.vbo, 2u);
}

TEST_F(GlResources, StaticUploadAfterDynamicAlwaysReplacesTheStore) {
    GpuMesh mesh;
    uploadMesh(mesh, vertices(1000), true);
    // Drops the first upload's calls, so that the single glBufferData found below belongs to the
    // static upload.
    calls.clear();
    uploadMesh(mesh, vertices(10), false);
    const std::vector<Call> data = named("glBufferData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].a, 560);
    EXPECT_EQ(data[0].b, GL_STATIC_DRAW);
    EXPECT_TRUE(named("glBufferSubData").empty());
    // The store shrinks from 56000 to 10 * 56 = 560 bytes, so a later dynamic upload of more than
    // 10 vertices would need a new one.
    EXPECT_EQ(mesh.capacityBytes, 560u);
    // A dynamic upload after the static one reuses the exactly sized store when it fits.
    calls.clear();
    uploadMesh(mesh, vertices(10), true);
    EXPECT_EQ(named("glBufferSubData").size(), 1u);
    EXPECT_TRUE(named("glBufferData").empty());
}

TEST_F(GlResources, UploadSetsUpTheFiveAttributesAndUnbinds) {
    GpuMesh mesh;
    uploadMesh(mesh, vertices(3), false);
    const std::vector<Call> ptrs = named("glVertexAttribPointer");
    ASSERT_EQ(ptrs.size(), 5u);
    // Pairs of packed attribute and byte offset: 303 with 36 is attribute 3 with 3 components
    // starting at byte 36. The last one has 2 floats from byte 48 and so ends at 56, the stride.
    const long long expect[5][2] = {{3, 0}, {103, 12}, {203, 24}, {303, 36}, {402, 48}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ptrs[i].a, expect[i][0]);
        EXPECT_EQ(ptrs[i].b, 56 * 1000 + expect[i][1]);
    }
    EXPECT_EQ(named("glEnableVertexAttribArray").size(), 5u);
    ASSERT_FALSE(calls.empty());
    // Binding vertex array 0 last keeps later buffer or attribute calls from changing this mesh by
    // accident.
    EXPECT_EQ(calls.back().name, "glBindVertexArray");
    EXPECT_EQ(calls.back().a, 0);
}

TEST_F(GlResources, EmptyUploads) {
    // A first empty upload still creates the objects and a 0-byte store from a null pointer.
    GpuMesh mesh;
    EXPECT_EQ(uploadMesh(mesh, {}, true), 0);
    EXPECT_NE(mesh.vao, 0u);
    EXPECT_NE(mesh.vbo, 0u);
    std::vector<Call> data = named("glBufferData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].a, 0);
    EXPECT_TRUE(data[0].nullData);
    calls.clear();
    drawMesh(mesh);
    // With no vertices even the bind is left out.
    EXPECT_TRUE(calls.empty());

    // An empty dynamic upload into a live store sends nothing and keeps the store.
    uploadMesh(mesh, vertices(20), true);
    calls.clear();
    EXPECT_EQ(uploadMesh(mesh, {}, true), 0);
    EXPECT_TRUE(named("glBufferData").empty());
    EXPECT_TRUE(named("glBufferSubData").empty());
    // The store for 20 vertices, 1120 bytes, stays available for the next dynamic upload although
    // the mesh now draws nothing.
    EXPECT_EQ(mesh.capacityBytes, 20u * 56u);
    EXPECT_EQ(mesh.vertexCount, 0);

    // An empty static upload replaces it with a 0-byte store.
    calls.clear();
    uploadMesh(mesh, {}, false);
    data = named("glBufferData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_TRUE(data[0].nullData);
    EXPECT_EQ(mesh.capacityBytes, 0u);
}

TEST_F(GlResources, DrawBindsAndDrawsEveryVertex) {
    GpuMesh mesh;
    uploadMesh(mesh, vertices(6), true);
    calls.clear();
    drawMesh(mesh);
    // Exactly two calls: drawing does not unbind the vertex array afterwards.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "glBindVertexArray");
    EXPECT_EQ(calls[0].a, mesh.vao);
    EXPECT_EQ(calls[1].name, "glDrawArrays");
    EXPECT_EQ(calls[1].a, 6);
    EXPECT_EQ(calls[1].b, 0);
}

TEST_F(GlResources, FreeMeshDeletesOnceAndIsHarmlessAgain) {
    GpuMesh mesh;
    freeMesh(mesh);  // all-zero record: nothing to delete
    EXPECT_TRUE(calls.empty());

    uploadMesh(mesh, vertices(3), true);
    // Copied first because freeMesh sets both handles to zero, and the recorded names are compared
    // afterwards.
    const GLuint vao = mesh.vao, vbo = mesh.vbo;
    calls.clear();
    freeMesh(mesh);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "glDeleteBuffers");
    EXPECT_EQ(calls[0].b, vbo);
    EXPECT_EQ(calls[1].name, "glDeleteVertexArrays");
    EXPECT_EQ(calls[1].b, vao);
    EXPECT_EQ(mesh.vao, 0u);
    EXPECT_EQ(mesh.vbo, 0u);
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.capacityBytes, 0u);

    calls.clear();
    // The zeroed handles are what make a second call do nothing.
    freeMesh(mesh);
    EXPECT_TRUE(calls.empty());
}

TEST_F(GlResources, DeleteProgramSkipsZeroAndClearsTheHandle) {
    uint32_t program = 0;
    deleteProgram(program);
    EXPECT_TRUE(calls.empty());
    program = 42;
    deleteProgram(program);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a, 42);
    EXPECT_EQ(program, 0u);
}

// Keeps just the name and the first number of each call, enough to compare a whole sequence in one
// check.
std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (const Call& c : calls) names.push_back(c.name + " " + std::to_string(c.a));
    return names;
}

TEST_F(GlResources, BuildProgramOrderAndCleanUpOnEachOutcome) {
    // Success: attach vertex then fragment, bind the five locations in order, link, then
    // delete both shaders; the old program goes first.
    uint32_t program = 7;
    // Names start at 1 in each test, so the vertex shader is 1 and the fragment shader 2; the
    // program is always 50.
    ASSERT_TRUE(buildProgram(program, "v", "f", nullptr));
    EXPECT_EQ(program, 50u);
    const std::vector<std::string> expected = {
        "glDeleteProgram 7",
        "glCreateShader 1", "glShaderSource 0", "glCompileShader 1",
        "glCreateShader 2", "glShaderSource 0", "glCompileShader 2",
        "glCreateProgram 50", "glAttachShader 1", "glAttachShader 2",
        "glBindAttribLocation aPos 0", "glBindAttribLocation aNrm 1", "glBindAttribLocation aCol 2",
        "glBindAttribLocation aData 3", "glBindAttribLocation aUV 4",
        "glLinkProgram 50", "glDeleteShader 1", "glDeleteShader 2",
    };
    EXPECT_EQ(callNames(), expected);
    EXPECT_TRUE(calls[2].nullData);  // source length left to the terminator

    // The fragment shader fails: its log is appended, both shaders are gone, the handle is 0
    // although it held a working program.
    calls.clear();
    failingShaderType = GL_FRAGMENT_SHADER;
    std::string error = "x";
    EXPECT_FALSE(buildProgram(program, "v", "f", &error));
    EXPECT_EQ(program, 0u);
    // The counter runs on from the first build, so this time the vertex shader is 3 and the
    // fragment shader 4. The leading x shows that the log is appended to what was there.
    EXPECT_EQ(error, "xshader 4 failed\n");
    // The size passed along with the log buffer, which limits how much of the driver's message is
    // kept.
    EXPECT_EQ(named("glGetShaderInfoLog")[0].a, 1024);
    const std::vector<Call> deleted = named("glDeleteShader");
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].a, 4);  // the failed fragment shader itself
    EXPECT_EQ(deleted[1].a, 3);  // then the vertex shader
    // A failed compile ends the build before any program object is created.
    EXPECT_TRUE(named("glCreateProgram").empty());

    // Link failure: shaders and program deleted, the link log appended.
    calls.clear();
    failingShaderType = 0;
    linkSucceeds = false;
    error.clear();
    EXPECT_FALSE(buildProgram(program, "v", "f", &error));
    EXPECT_EQ(program, 0u);
    EXPECT_EQ(error, "link failed");
    EXPECT_EQ(named("glDeleteShader").size(), 2u);
    // The handle was already 0 before this build, so the one deletion is that of the new program
    // which failed to link.
    ASSERT_EQ(named("glDeleteProgram").size(), 1u);
    EXPECT_EQ(named("glDeleteProgram")[0].a, 50);
}

}  // namespace
