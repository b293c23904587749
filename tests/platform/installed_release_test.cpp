// The record of the installed release beside the game: written whole, read back only when it
// is exactly one digest in a regular file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/installed_release.h"
#include "tests/support/test_support.h"

namespace {

const std::string kDigest = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef";
const std::string kLower = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::vector<unsigned char> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(InstalledRelease, WrittenInLowercaseAndReadBack) {
    testing_support::TempDir dir;
    ASSERT_TRUE(writeInstalledRelease(dir.path(), kDigest));
    EXPECT_EQ(testing_support::readFileBytes(dir.file(kInstalledReleaseFileName)), bytes(kLower + "\n"));
    std::string read;
    ASSERT_TRUE(readInstalledRelease(dir.path() + "/", read));
    EXPECT_EQ(read, kLower);
    // A later install replaces the record; removing it leaves none.
    const std::string other(64, 'e');
    ASSERT_TRUE(writeInstalledRelease(dir.path(), other));
    ASSERT_TRUE(readInstalledRelease(dir.path(), read));
    EXPECT_EQ(read, other);
    removeInstalledRelease(dir.path());
    read = "untouched";
    EXPECT_FALSE(readInstalledRelease(dir.path(), read));
    EXPECT_EQ(read, "untouched");
}

TEST(InstalledRelease, RefusesWhatIsNotOneDigest) {
    testing_support::TempDir dir;
    EXPECT_FALSE(writeInstalledRelease(dir.path(), kLower.substr(1)));
    EXPECT_FALSE(writeInstalledRelease(dir.path(), kLower.substr(1) + "g"));
    EXPECT_FALSE(writeInstalledRelease(dir.file("no such folder"), kLower));
    const std::string record = dir.file(kInstalledReleaseFileName);
    const std::vector<std::string> contents = {"", kLower.substr(1) + "\n", kLower + "0", kLower + "\n\n",
                                               " " + kLower, kLower.substr(1) + "z", std::string(200, 'a')};
    for (const std::string& text : contents) {
        ASSERT_TRUE(testing_support::writeFileBytes(record, bytes(text)));
        std::string read = "untouched";
        EXPECT_FALSE(readInstalledRelease(dir.path(), read)) << text;
        EXPECT_EQ(read, "untouched");
    }
    // A line end written by a Windows editor is still one digest.
    ASSERT_TRUE(testing_support::writeFileBytes(record, bytes(kLower + "\r\n")));
    std::string read;
    EXPECT_TRUE(readInstalledRelease(dir.path(), read));
    // A folder or a named pipe at the record's name is never opened.
    removeInstalledRelease(dir.path());
    ASSERT_EQ(mkfifo(record.c_str(), 0600), 0);
    EXPECT_FALSE(readInstalledRelease(dir.path(), read));
    unlink(record.c_str());
    ASSERT_EQ(mkdir(record.c_str(), 0700), 0);
    EXPECT_FALSE(readInstalledRelease(dir.path(), read));
}

}  // namespace
