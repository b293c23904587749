// The one bounded printf: a long text is cut before a UTF-8 character, never inside one, in the
// fixed buffer and in the 1024-byte string form alike.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_format.h"

namespace {

TEST(TextFormat, TheStringFormIsCutBeforeACharacterToo) {
    // 1022 ASCII bytes and a two-byte letter: the letter would end at byte 1024, past the room.
    const std::string head(1022, 'x');
    EXPECT_EQ(formatString("%s\xC3\xA9", head.c_str()), head);
    // 1021 bytes and the letter fit whole.
    EXPECT_EQ(formatString("%s\xC3\xA9", head.substr(1).c_str()), head.substr(1) + "\xC3\xA9");
    // A four-byte character that would reach byte 1024 goes whole, too.
    EXPECT_EQ(formatString("%s\xF0\x9F\x8F\x99", std::string(1020, 'y').c_str()), std::string(1020, 'y'));
}

}  // namespace
