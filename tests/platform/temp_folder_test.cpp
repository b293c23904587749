// The private temporary folder: made with mode 0700 when missing, and a fresh folder of its own
// when something else already has its name; never a folder this user did not make or that
// others can write to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/temp_folder.h"
#include "tests/launcher/scoped_env.h"
#include "tests/support/test_support.h"

namespace {

struct Entry {
    bool exists = false;
    mode_t mode = 0;  // type and permission bits, as lstat gives them
    uid_t owner = 0;
};

Entry entryAt(const std::string& path) {
    struct stat info {};
    Entry entry;
    if (lstat(path.c_str(), &info) != 0) return entry;
    entry.exists = true;
    entry.mode = info.st_mode;
    entry.owner = info.st_uid;
    return entry;
}

std::string namedFolder(const std::string& base) { return base + "/vellmora-" + std::to_string(geteuid()); }

// A fresh folder of this user's own beside the named one: vellmora-<uid>-XXXXXX, a real folder,
// mode 0700.
void expectFreshPrivateFolder(const std::string& folder, const std::string& base) {
    const std::string prefix = namedFolder(base) + "-";
    ASSERT_EQ(folder.size(), prefix.size() + 6) << folder;
    EXPECT_EQ(folder.compare(0, prefix.size(), prefix), 0) << folder;
    const Entry entry = entryAt(folder);
    ASSERT_TRUE(entry.exists) << folder;
    EXPECT_TRUE(S_ISDIR(entry.mode)) << folder;
    EXPECT_EQ(entry.mode & 07777, 0700u) << folder;
    EXPECT_EQ(entry.owner, geteuid()) << folder;
}

TEST(PrivateTemporaryFolder, MadeWithMode0700WhenMissingAndKeptForTheRun) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path() + "//");
    const std::string folder = privateTemporaryFolder();
    EXPECT_EQ(folder, namedFolder(temp.path()));
    const Entry entry = entryAt(folder);
    EXPECT_TRUE(S_ISDIR(entry.mode));
    EXPECT_EQ(entry.mode & 07777, 0700u);
    EXPECT_EQ(privateTemporaryFolder(), folder);
    // A temporary folder that is not there gives none at all.
    env.set("TMPDIR", temp.file("missing"));
    EXPECT_EQ(privateTemporaryFolder(), "");
}

// Whatever holds the name first, a file, a link (even to a private folder of this user's), a
// folder that others can read or write: the game makes its own folder beside it, leaves the
// other thing as it was, and keeps using its own folder for the rest of the run.
TEST(PrivateTemporaryFolder, ATakenNameGivesAFreshFolderOfItsOwn) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& named, const std::string& base)> plant;
    };
    const std::vector<Case> cases = {
        {"a file", [](const std::string& named, const std::string&) {
             return testing_support::writeFileBytes(named, {'x'});
         }},
        {"a link to a private folder", [](const std::string& named, const std::string& base) {
             return mkdir((base + "/elsewhere").c_str(), 0700) == 0 && symlink((base + "/elsewhere").c_str(), named.c_str()) == 0;
         }},
        {"a dangling link", [](const std::string& named, const std::string& base) {
             return symlink((base + "/nothing").c_str(), named.c_str()) == 0;
         }},
        {"a 0755 folder", [](const std::string& named, const std::string&) {
             return mkdir(named.c_str(), 0700) == 0 && chmod(named.c_str(), 0755) == 0;
         }},
        {"a 0777 folder", [](const std::string& named, const std::string&) {
             return mkdir(named.c_str(), 0700) == 0 && chmod(named.c_str(), 0777) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir temp;
        testing_support::ScopedEnv env;
        env.set("TMPDIR", temp.path());
        const std::string named = namedFolder(temp.path());
        ASSERT_TRUE(c.plant(named, temp.path()));
        const Entry planted = entryAt(named);
        const std::string folder = privateTemporaryFolder();
        expectFreshPrivateFolder(folder, temp.path());
        EXPECT_EQ(privateTemporaryFolder(), folder);  // the same folder for the rest of the run
        const Entry after = entryAt(named);
        EXPECT_EQ(after.mode, planted.mode);
        EXPECT_EQ(after.owner, planted.owner);
        if (std::string(c.name) == "a link to a private folder") {
            EXPECT_TRUE(testing_support::folderEntries(temp.file("elsewhere")).empty());
        }
    }
}

TEST(PrivateTemporaryFolder, AnotherAccountsFolderIsNeverUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another account needs root";
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    const std::string named = namedFolder(temp.path());
    ASSERT_EQ(mkdir(named.c_str(), 0700), 0);
    const uid_t other = 4242;
    ASSERT_EQ(chown(named.c_str(), other, other), 0);
    const std::string folder = privateTemporaryFolder();
    expectFreshPrivateFolder(folder, temp.path());
    EXPECT_EQ(entryAt(named).owner, other);
    EXPECT_TRUE(testing_support::folderEntries(named).empty());
}

// The folder kept for the run is used only while it stays private: once it is gone or opened to
// others, a new one is made (the opened one is left alone).
TEST(PrivateTemporaryFolder, TheKeptFolderIsCheckedAgainOnEveryUse) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    ASSERT_TRUE(testing_support::writeFileBytes(namedFolder(temp.path()), {'x'}));
    const std::string first = privateTemporaryFolder();
    expectFreshPrivateFolder(first, temp.path());
    ASSERT_EQ(chmod(first.c_str(), 0755), 0);
    const std::string second = privateTemporaryFolder();
    expectFreshPrivateFolder(second, temp.path());
    EXPECT_NE(second, first);
    ASSERT_EQ(rmdir(second.c_str()), 0);
    const std::string third = privateTemporaryFolder();
    expectFreshPrivateFolder(third, temp.path());
    // Another temporary folder is a choice of its own.
    testing_support::TempDir other;
    env.set("TMPDIR", other.path());
    EXPECT_EQ(privateTemporaryFolder(), namedFolder(other.path()));
}

}  // namespace
