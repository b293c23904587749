// The uninstall script starts in its own folder, never in the caller's (which may be the folder
// the script is to remove), also when it is named by a relative path.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/test_support.h"

namespace {

std::string text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(UninstallScriptStart, RunsInTheScriptsOwnFolder) {
    testing_support::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("scripts").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("install").c_str(), 0700), 0);
    const std::string body = "pwd -P > \"$1\"\nprintf '%s' \"$0\" > \"$2\"\n";
    ASSERT_TRUE(testing_support::writeFileBytes(dir.file("scripts/remove.sh"), {body.begin(), body.end()}));
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);

    // The caller stands in the install folder and names the script relative to its parent.
    ASSERT_EQ(chdir(dir.file("install").c_str()), 0);
    int64_t pid = 0;
    const bool started = startDetachedScript("../scripts/remove.sh", {dir.file("where"), dir.file("name")}, &pid);
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_TRUE(started);
    int status = 0;
    ASSERT_EQ(waitpid(static_cast<pid_t>(pid), &status, 0), static_cast<pid_t>(pid));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    char* real = realpath(dir.file("scripts").c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string scripts = real;
    std::free(real);
    EXPECT_EQ(text(testing_support::readFileBytes(dir.file("where"))), scripts + "\n");
    // The script knows itself by a name that still holds in its own folder.
    const std::string name = text(testing_support::readFileBytes(dir.file("name")));
    EXPECT_EQ(name.front(), '/');
    char* resolved = realpath(name.c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(std::string(resolved), scripts + "/remove.sh");
    std::free(resolved);
}

}  // namespace
