// The bounded reader of regular files: where the bound cuts, and a buffer that follows the file
// rather than the bound. The refused kinds are tested through each caller (settings, saved
// game, music).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/regular_file.h"
#include "tests/support/test_support.h"

namespace {

TEST(RegularFile, ReadsUpToTheLimit) {
    testing_support::TempDir dir;
    // Larger than the reader's first growth step, so every cut below lies inside one read.
    std::vector<unsigned char> content(200000);
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<unsigned char>(i * 7 + i / 251);
    const std::string path = dir.file("file.bin");
    ASSERT_TRUE(testing_support::writeFileBytes(path, content));
    for (const size_t limit : {size_t(0), size_t(1), size_t(65536), content.size() - 1, content.size(),
                               content.size() + 1, size_t(1) << 30}) {
        SCOPED_TRACE(limit);
        std::vector<uint8_t> bytes = {1, 2, 3};
        ASSERT_TRUE(readRegularFile(path, limit, bytes));
        const size_t want = limit < content.size() ? limit : content.size();
        ASSERT_EQ(bytes.size(), want);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin()));
        // A generous bound is never allocated: the buffer is what the file needs.
        EXPECT_LE(bytes.capacity(), content.size() + 1);
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testing_support::writeFileBytes(dir.file("empty"), {}));
    EXPECT_TRUE(readRegularFile(dir.file("empty"), 100, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(readRegularFile(dir.file("missing"), 100, bytes));
    EXPECT_FALSE(readRegularFile(std::string("file.bin\0x", 10), 100, bytes));
}

// A regular file that reports no size (the system's own files do) is still read to its end.
TEST(RegularFile, ReadsPastTheReportedSize) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readRegularFile("/proc/self/status", size_t(1) << 20, bytes));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.compare(0, 5, "Name:"), 0) << text;
    EXPECT_NE(text.find("\nPid:"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
