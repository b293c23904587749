#include "platform/sha256.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

// FIPS 180-4 example messages, and runs of 'a' across the padding boundaries (55 bytes fit one
// block with their length; 56 to 63 need a second padding block).
const std::vector<Vector>& standardVectors() {
    static const std::vector<Vector> vectors = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"bits448", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"bits896",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a55", std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"a56", std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"a63", std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"a64", std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"a65", std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {"a119", std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {"a120", std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {"millionA", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    return vectors;
}

class Sha256Vectors : public ::testing::TestWithParam<size_t> {};

TEST_P(Sha256Vectors, WholeStringGivesTheStandardDigest) {
    const Vector& v = standardVectors()[GetParam()];
    const std::string hex = sha256OfString(v.message);
    EXPECT_EQ(hex, v.digest);
    ASSERT_EQ(hex.size(), 64u);
    for (char ch : hex) EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << hex;
}

// The same message fed in pieces split at awkward places (single bytes, pieces that straddle
// block ends, a piece that completes a block exactly, empty pieces) gives the same digest.
TEST_P(Sha256Vectors, PiecewiseFeedingGivesTheSameDigest) {
    const Vector& v = standardVectors()[GetParam()];
    const std::vector<std::vector<size_t>> splits = {
        {1}, {63, 1}, {64}, {65, 0, 7}, {55, 2, 6}, {3, 61, 64, 127}, {4096, 1}};
    for (const std::vector<size_t>& pattern : splits) {
        Sha256Context context;
        size_t at = 0, k = 0;
        while (at < v.message.size()) {
            size_t take = pattern[k++ % pattern.size()];
            if (take > v.message.size() - at) take = v.message.size() - at;
            sha256Update(context, v.message.data() + at, take);
            at += take;
        }
        EXPECT_EQ(context.totalBytes, v.message.size());
        EXPECT_EQ(sha256FinishHex(context), v.digest) << "pattern starting " << pattern[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Standard, Sha256Vectors, ::testing::Range<size_t>(0, 12),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(standardVectors()[info.param].name);
                         });

TEST(Sha256, TransformOfOnePaddedBlockMatchesTheDigest) {
    // "abc" padded by hand: 0x80 after the message, the bit length 24 in the last byte.
    uint8_t block[64] = {'a', 'b', 'c', 0x80};
    block[63] = 24;
    Sha256Context context;
    sha256Transform(context.state, block);
    EXPECT_EQ(context.state[0], 0xba7816bfu);
    EXPECT_EQ(context.state[7], 0xf20015adu);
}

TEST(Sha256, FileDigestsMatchTheStringDigest) {
    testing_support::TempDir dir;
    // Empty file.
    ASSERT_TRUE(testing_support::writeFileBytes(dir.file("empty"), {}));
    std::string digest = "untouched";
    ASSERT_TRUE(sha256OfFile(dir.file("empty"), digest));
    EXPECT_EQ(digest, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    // Larger than the 64 KiB read size and not a multiple of it or of the block size.
    std::vector<unsigned char> bytes(200000);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<unsigned char>((k * 7 + 3) & 255);
    ASSERT_TRUE(testing_support::writeFileBytes(dir.file("big.bin"), bytes));
    ASSERT_TRUE(sha256OfFile(dir.file("big.bin"), digest));
    EXPECT_EQ(digest, "ec0ebf98b6f2954bf0f7b839402b1ba245996c39d18e155414e91a2b4353c157");
    EXPECT_EQ(digest, sha256OfString(std::string(bytes.begin(), bytes.end())));

    // Exactly two reads' worth: the loop must stop on the third, empty read.
    bytes.resize(131072);
    ASSERT_TRUE(testing_support::writeFileBytes(dir.file("two.bin"), bytes));
    ASSERT_TRUE(sha256OfFile(dir.file("two.bin"), digest));
    EXPECT_EQ(digest, sha256OfString(std::string(bytes.begin(), bytes.end())));
}

TEST(Sha256, UnreadableFileLeavesTheDigestUntouched) {
    testing_support::TempDir dir;
    std::string digest = "before";
    EXPECT_FALSE(sha256OfFile(dir.file("missing"), digest));
    EXPECT_EQ(digest, "before");
    // A folder opens on POSIX but every read fails.
    EXPECT_FALSE(sha256OfFile(dir.path(), digest));
    EXPECT_EQ(digest, "before");
}

}  // namespace
