// The setup's two copy sources, each with its own rules for the end of a file and for a read
// that fails: pieces as the copy loop asks for them, until the end or the failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/copy_source.h"
#include "tests/support/test_support.h"

namespace {

struct Outcome {
    std::vector<size_t> counts;  // bytes of every read, in order
    bool end = false;
    bool failed = false;
    std::string bytes;
};

// Reads in pieces of `want` bytes until the source ends or fails (at most 64 reads).
Outcome drain(CopySource& source, size_t want) {
    Outcome out;
    std::vector<char> buffer(want);
    for (int k = 0; k < 64; ++k) {
        const CopyPiece piece = source.read(buffer.data(), want);
        out.counts.push_back(piece.count);
        out.bytes.append(buffer.data(), piece.count);
        if (piece.end || piece.failed) {
            out.end = piece.end;
            out.failed = piece.failed;
            break;
        }
    }
    return out;
}

std::vector<unsigned char> numbered(size_t size) {
    std::vector<unsigned char> bytes(size);
    for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<unsigned char>('a' + k % 26);
    return bytes;
}

TEST(CopySource, EachKindEndsWhereItsFileEndsAndFailsWhenItStopsShort) {
    testing_support::TempDir dir;
    const std::string file = dir.file("file");
    ASSERT_TRUE(testing_support::writeFileBytes(file, numbered(10)));
    const std::string all = "abcdefghij";
    struct Case {
        const char* name;
        CopySourceKind kind;
        std::string path;
        uint64_t offset, size;
        size_t want;
        std::vector<size_t> counts;
        bool end, failed;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        // A loose file whose size is a multiple of the read ends on a read that gives nothing; one
        // that is not ends on the read that reaches its end.
        {"loose, exact end", CopySourceKind::looseFile, file, 0, 0, 5, {5, 5, 0}, true, false, all},
        {"loose, end inside a read", CopySourceKind::looseFile, file, 0, 0, 4, {4, 4, 2}, true, false, all},
        // A folder opens but gives no bytes: a read failure, never an empty file.
        {"loose, read failure", CopySourceKind::looseFile, dir.path(), 0, 0, 4, {0}, false, true, ""},
        // A carried file ends after its size, on the read after its last byte, whatever follows.
        {"carried, exact end", CopySourceKind::carriedFile, file, 2, 6, 3, {3, 3, 0}, true, false, "cdefgh"},
        {"carried, end inside a read", CopySourceKind::carriedFile, file, 2, 6, 4, {4, 2, 0}, true, false, "cdefgh"},
        {"carried, empty", CopySourceKind::carriedFile, file, 10, 0, 4, {0}, true, false, ""},
        // A program file cut short after the check gives fewer bytes than its index promised.
        {"carried, short read", CopySourceKind::carriedFile, file, 6, 8, 3, {3, 1}, false, true, "ghij"},
        {"carried, read past the end", CopySourceKind::carriedFile, file, 40, 4, 4, {0}, false, true, ""},
    };
    for (const Case& c : cases) {
        CopySource source;
        const bool opened = c.kind == CopySourceKind::looseFile ? source.openLoose(c.path)
                                                                : source.openCarried(c.path, c.offset, c.size);
        ASSERT_TRUE(opened) << c.name;
        const Outcome out = drain(source, c.want);
        EXPECT_EQ(out.counts, c.counts) << c.name;
        EXPECT_EQ(out.end, c.end) << c.name;
        EXPECT_EQ(out.failed, c.failed) << c.name;
        EXPECT_EQ(out.bytes, c.bytes) << c.name;
        source.close();
        EXPECT_FALSE(source.is_open()) << c.name;
    }
}

TEST(CopySource, AMissingFileDoesNotOpen) {
    testing_support::TempDir dir;
    CopySource source;
    EXPECT_FALSE(source.openLoose(dir.file("missing")));
    EXPECT_FALSE(source.openCarried(dir.file("missing"), 0, 4));
}

}  // namespace
