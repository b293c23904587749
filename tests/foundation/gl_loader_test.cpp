/*
 * Runs the GL loader with fake resolvers in place of a driver and checks its result, its messages
 * and the table it fills.
 */
#include "foundation/gl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Never called; only its non-null address is used.
void dummyFunction() {}

// Resolves every name except two, as a driver lacking them would.
void* resolverMissingTwo(const char* name) {
    if (std::strcmp(name, "glScissor") == 0 || std::strcmp(name, "glReadPixels") == 0) return nullptr;
    return reinterpret_cast<void*>(&dummyFunction);
}

void* resolverAll(const char*) { return reinterpret_cast<void*>(&dummyFunction); }

TEST(GlLoader, ReportsEveryMissingEntryPointInLoadOrder) {
    testing::internal::CaptureStderr();
    const bool ok = loadGlFunctionsWith(resolverMissingTwo);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "missing GL function glScissor\nmissing GL function glReadPixels\n");
    // One missing name does not end the load: the second is reported too, and other entries are
    // still filled.
    EXPECT_EQ(gl.glScissor, nullptr);
    EXPECT_NE(gl.glClear, nullptr);
    EXPECT_NE(gl.glViewport, nullptr);
}

TEST(GlLoader, SucceedsWhenAllAreFound) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loadGlFunctionsWith(resolverAll));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(gl.glReadPixels, nullptr);
    // Emptied again so no later test calls through the dummy pointers.
    gl = GlFunctionTable{};
}

}  // namespace
