// The shadow map's upkeep against a fake GL table that records which objects exist, so the
// create, resize, retry and release paths are checked without a display.
#include <gtest/gtest.h>

#include <set>

#include "foundation/gl.h"
#include "render/scene_renderer.h"

namespace {

// Runs setShadowMapSize and destroySceneRenderer against a GL function table filled with fakes.
// The gen fakes hand out names and enter them in sets, the delete fakes strike them out, and
// whatever remains in a set is still alive. GL entry points are plain functions without an object,
// so they reach this state through the global fake pointer, which the fixture sets before each
// test and clears afterwards. A test chooses the framebuffer status, calls the renderer, then
// checks the renderer's fields against the sets.
struct FakeGl {
    // Starts at 1 because GL uses 0 for no object. One counter serves all kinds, so a texture name
    // passed to the framebuffer delete is caught.
    GLuint next = 1;
    std::set<GLuint> textures, framebuffers, programs, arrays;
    GLenum status = GL_FRAMEBUFFER_COMPLETE;
    int texImages = 0;
    GLsizei lastSize = 0;
};
FakeGl* fake = nullptr;

void APIENTRY genTextures(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) fake->textures.insert(out[i] = fake->next++);
}
void APIENTRY deleteTextures(GLsizei n, const GLuint* names) {
    // Stricter than real GL, which ignores 0 and unknown names: here a second delete, a foreign
    // name or 0 fails the test.
    for (GLsizei i = 0; i < n; ++i) EXPECT_EQ(fake->textures.erase(names[i]), 1u) << "texture " << names[i];
}
void APIENTRY genFramebuffers(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) fake->framebuffers.insert(out[i] = fake->next++);
}
void APIENTRY deleteFramebuffers(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) EXPECT_EQ(fake->framebuffers.erase(names[i]), 1u) << "framebuffer " << names[i];
}
void APIENTRY genVertexArrays(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) fake->arrays.insert(out[i] = fake->next++);
}
void APIENTRY deleteVertexArrays(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) EXPECT_EQ(fake->arrays.erase(names[i]), 1u);
}
// No fake creates programs, so a test must insert a name in the set before it is deleted.
void APIENTRY deleteProgram(GLuint p) { EXPECT_EQ(fake->programs.erase(p), 1u); }
void APIENTRY texImage2D(GLenum, GLint, GLint, GLsizei w, GLsizei, GLint, GLenum, GLenum, const void*) {
    // Counts allocations, which is how the tests tell a re-created map from one left alone.
    ++fake->texImages;
    fake->lastSize = w;
}
GLenum APIENTRY checkFramebufferStatus(GLenum) { return fake->status; }
void APIENTRY ignoreBindTexture(GLenum, GLuint) {}
void APIENTRY ignoreTexParameteri(GLenum, GLenum, GLint) {}
void APIENTRY ignoreBindFramebuffer(GLenum, GLuint) {}
void APIENTRY ignoreFramebufferTexture2D(GLenum, GLenum, GLenum, GLuint, GLint) {}
void APIENTRY ignoreBuffer(GLenum) {}

class ShadowMapUpkeep : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is global, so TearDown puts this copy back. A renderer path that calls a GL
        // function not replaced below needs a fake here as well.
        saved = gl;
        fake = &state;
        gl.glGenTextures = &genTextures;
        gl.glDeleteTextures = &deleteTextures;
        gl.glGenFramebuffers = &genFramebuffers;
        gl.glDeleteFramebuffers = &deleteFramebuffers;
        gl.glGenVertexArrays = &genVertexArrays;
        gl.glDeleteVertexArrays = &deleteVertexArrays;
        gl.glDeleteProgram = &deleteProgram;
        gl.glTexImage2D = &texImage2D;
        gl.glCheckFramebufferStatus = &checkFramebufferStatus;
        gl.glBindTexture = &ignoreBindTexture;
        gl.glTexParameteri = &ignoreTexParameteri;
        gl.glBindFramebuffer = &ignoreBindFramebuffer;
        gl.glFramebufferTexture2D = &ignoreFramebufferTexture2D;
        gl.glDrawBuffer = &ignoreBuffer;
        gl.glReadBuffer = &ignoreBuffer;
    }
    void TearDown() override {
        gl = saved;
        fake = nullptr;
    }
    bool nothingAlive() const { return state.textures.empty() && state.framebuffers.empty(); }
    GlFunctionTable saved;
    FakeGl state;
    SceneRenderer renderer;
};

TEST_F(ShadowMapUpkeep, FollowsTheQualitySizes) {
    setShadowMapSize(renderer, 0);
    EXPECT_EQ(renderer.shadowSize, 0);
    EXPECT_EQ(state.texImages, 0);
    setShadowMapSize(renderer, 2048);
    EXPECT_EQ(renderer.shadowSize, 2048);
    EXPECT_EQ(state.lastSize, 2048);
    EXPECT_EQ(state.textures.size(), 1u);
    EXPECT_EQ(state.framebuffers.size(), 1u);
    setShadowMapSize(renderer, 2048);  // unchanged: nothing is recreated
    EXPECT_EQ(state.texImages, 1);
    setShadowMapSize(renderer, 1024);
    EXPECT_EQ(renderer.shadowSize, 1024);
    EXPECT_EQ(state.texImages, 2);
    // Two maps have been allocated by now, so a single live name shows that resizing freed the old
    // one.
    EXPECT_EQ(state.textures.size(), 1u);
    EXPECT_EQ(state.framebuffers.size(), 1u);
    setShadowMapSize(renderer, -5);  // negative counts as none
    EXPECT_EQ(renderer.shadowSize, 0);
    EXPECT_EQ(renderer.shadowTexture, 0u);
    EXPECT_EQ(renderer.shadowFramebuffer, 0u);
    EXPECT_TRUE(nothingAlive());
}

TEST_F(ShadowMapUpkeep, IncompleteFramebufferIsRetriedAndNeverLeaks) {
    state.status = GL_FRAMEBUFFER_UNSUPPORTED;
    setShadowMapSize(renderer, 1024);
    // The size stays 0 although 1024 was asked for, so the same request does not look unchanged
    // next time and is tried again.
    EXPECT_EQ(renderer.shadowSize, 0);
    EXPECT_NE(renderer.shadowFramebuffer, 0u);  // handles stay until the next call
    setShadowMapSize(renderer, 1024);           // retried: old handles freed, new ones made
    EXPECT_EQ(state.texImages, 2);
    EXPECT_EQ(state.textures.size(), 1u);
    EXPECT_EQ(state.framebuffers.size(), 1u);
    // Quality switched off while the map is incomplete: the leftovers go too.
    setShadowMapSize(renderer, 0);
    // The requested size and shadowSize were both 0, so comparing sizes alone would have skipped
    // this release; the leftover handles count too.
    EXPECT_TRUE(nothingAlive());
    EXPECT_EQ(renderer.shadowTexture, 0u);
    EXPECT_EQ(renderer.shadowFramebuffer, 0u);

    // And at shut-down.
    setShadowMapSize(renderer, 2048);
    // The status is still unsupported, so this map is incomplete and destroySceneRenderer must
    // free it although shadowSize is 0.
    EXPECT_FALSE(nothingAlive());
    // initSceneRenderer is not run here, so the names are planted by hand in both the renderer and
    // the sets.
    renderer.skyVertexArray = 77;
    state.arrays.insert(77);
    renderer.worldProgram = 41;
    state.programs.insert(41);
    destroySceneRenderer(renderer);
    EXPECT_TRUE(nothingAlive());
    EXPECT_TRUE(state.arrays.empty());
    EXPECT_TRUE(state.programs.empty());
    EXPECT_EQ(renderer.skyVertexArray, 0u);
    EXPECT_EQ(renderer.worldProgram, 0u);
    // The sets are empty now, so any delete call would fail; the first call must have zeroed the
    // handles.
    destroySceneRenderer(renderer);  // twice is harmless
}

TEST_F(ShadowMapUpkeep, RecoversOnceTheFramebufferCompletes) {
    state.status = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
    setShadowMapSize(renderer, 1024);
    EXPECT_EQ(renderer.shadowSize, 0);
    state.status = GL_FRAMEBUFFER_COMPLETE;
    setShadowMapSize(renderer, 1024);
    EXPECT_EQ(renderer.shadowSize, 1024);
    // One live name of each kind shows that the incomplete pair was freed before the working one
    // was made.
    EXPECT_EQ(state.textures.size(), 1u);
    EXPECT_EQ(state.framebuffers.size(), 1u);
    destroySceneRenderer(renderer);
    EXPECT_TRUE(nothingAlive());
}

}  // namespace
