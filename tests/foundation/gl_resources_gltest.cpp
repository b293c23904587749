// Shader compilation and program linking against the real driver.
#include "foundation/gl.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// aCol has to feed the final colour through vCol. A driver may drop an attribute that has no
// effect, and its location would then read as -1.
const char* kVertex = R"(#version 330 core
in vec3 aPos;
in vec3 aCol;
out vec3 vCol;
void main() { vCol = aCol; gl_Position = vec4(aPos, 1.0); }
)";
const char* kFragment = R"(#version 330 core
in vec3 vCol;
out vec4 outColor;
void main() { outColor = vec4(vCol, 1.0); }
)";
// The undeclared name is chosen to be easy to find in the driver's log, which the tests search for
// it.
const char* kBrokenFragment = R"(#version 330 core
out vec4 outColor;
void main() { outColor = undefinedThing; }
)";
// Compiles on its own but cannot link: a stage without a main function.
const char* kUnlinkableFragment = R"(#version 330 core
out vec4 outColor;
void shadeMissing() { outColor = vec4(1.0); }
)";

class GlShaders : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no GL call is made without a
    // context.
    void SetUp() override { ASSERT_TRUE(context.create(64, 64)) << context.error; }
    testing_support::GlTestContext context;
};

TEST_F(GlShaders, WorkingPairLinksWithTheFixedAttributeLocations) {
    uint32_t program = 0;
    std::string error;
    ASSERT_TRUE(buildProgram(program, kVertex, kFragment, &error)) << error;
    EXPECT_NE(program, 0u);
    EXPECT_EQ(error, "");
    // Every program gets aPos 0 and aCol 2 bound; check via the driver's view of the locations.
    auto getAttribLocation =
        reinterpret_cast<GLint(APIENTRY*)(GLuint, const char*)>(SDL_GL_GetProcAddress("glGetAttribLocation"));
    // This lookup can fail at run time, so the pointer is checked before the two calls through it.
    ASSERT_NE(getAttribLocation, nullptr);
    EXPECT_EQ(getAttribLocation(program, "aPos"), 0);
    EXPECT_EQ(getAttribLocation(program, "aCol"), 2);
    deleteProgram(program);
    EXPECT_EQ(program, 0u);
}

TEST_F(GlShaders, CompileFailureGivesTheLogAndZero) {
    std::string error = "before:";
    EXPECT_EQ(compileShader(GL_FRAGMENT_SHADER, kBrokenFragment, &error), 0u);
    // rfind with position 0 matches only at the very start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("before:", 0), 0u);  // appended, not replaced
    EXPECT_GT(error.size(), std::string("before:").size());
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;
    // No error text given: still 0, nothing to write into.
    EXPECT_EQ(compileShader(GL_FRAGMENT_SHADER, kBrokenFragment, nullptr), 0u);
}

TEST_F(GlShaders, FailedRebuildLeavesTheHandleAtZero) {
    uint32_t program = 0;
    // Starting from a live program makes the zero below meaningful: the failed rebuild must have
    // cleared it.
    ASSERT_TRUE(buildProgram(program, kVertex, kFragment, nullptr));
    ASSERT_NE(program, 0u);
    std::string error;
    EXPECT_FALSE(buildProgram(program, kVertex, kBrokenFragment, &error));
    EXPECT_EQ(program, 0u);
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;
}

TEST_F(GlShaders, LinkFailureGivesTheLinkLog) {
    uint32_t program = 0;
    std::string error;
    // Shows that the shader compiles by itself, so the failure that follows can only come from
    // linking.
    ASSERT_NE(compileShader(GL_FRAGMENT_SHADER, kUnlinkableFragment, nullptr), 0u);
    EXPECT_FALSE(buildProgram(program, kVertex, kUnlinkableFragment, &error));
    EXPECT_EQ(program, 0u);
    EXPECT_NE(error.find("main"), std::string::npos) << error;
}

}  // namespace
