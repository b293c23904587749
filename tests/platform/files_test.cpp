// Creating a folder tree: every missing level, an existing folder accepted, and the system's
// own reason when something is in the way.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "tests/support/test_support.h"

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    // A missing path makes stat fail, so the answer is false and info is not consulted; a symlink
    // to a folder counts as one.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(FolderTree, CreatesEveryMissingLevelAndAcceptsAnExistingFolder) {
    testing_support::TempDir dir;
    // The second spelling comes after the first has made the tree, so its doubled slash, "." and
    // ".." meet existing folders.
    for (const std::string& path : {dir.file("a/b \xC3\xBC/Vellmora/"), dir.file("a//b \xC3\xBC/./x/../Vellmora"), dir.path()}) {
        std::string error = "untouched";
        EXPECT_TRUE(createFolderTree(path, error)) << path << ": " << error;
        EXPECT_EQ(error, "untouched");
    }
    EXPECT_TRUE(isFolder(dir.file("a/b \xC3\xBC/Vellmora")));
}

TEST(FolderTree, FailuresGiveTheSystemsText) {
    testing_support::TempDir dir;
    ASSERT_TRUE(testing_support::writeFileBytes(dir.file("plain"), {'x'}));
    // Mode 0500 lets the owner list and enter the folder but not create entries in it.
    ASSERT_EQ(mkdir(dir.file("closed").c_str(), 0500), 0);
    struct Case {
        std::string path;
        int error;
    };
    // For "plain" itself the expected reason is ENOTDIR, not the EEXIST a bare mkdir would give.
    std::vector<Case> cases = {{dir.file("plain"), ENOTDIR}, {dir.file("plain/Vellmora"), ENOTDIR}};
    // Permissions do not hold back the superuser.
    if (geteuid() != 0) cases.push_back({dir.file("closed/Vellmora"), EACCES});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(createFolderTree(c.path, error)) << c.path;
        EXPECT_EQ(error, std::strerror(c.error)) << c.path;
    }
    EXPECT_EQ(testing_support::readFileBytes(dir.file("plain")), std::vector<unsigned char>{'x'});
    // The EXPECT checks above do not return on failure, so write permission is restored even then.
    chmod(dir.file("closed").c_str(), 0700);
}

}  // namespace
