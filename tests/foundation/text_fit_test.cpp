// Shortening names to a column with an ellipsis: where the text may be cut and how far.
#include "foundation/complex_script.h"
#include "foundation/text_fit.h"
#include "foundation/text_renderer.h"
#include "foundation/widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 10 pixels per code point; every candidate it is asked about must be whole UTF-8.
int32_t tenPerCodePoint(std::string_view text) {
    const std::vector<uint32_t> cps = utf8ToUtf32(text);
    for (uint32_t c : cps) EXPECT_NE(c, 0xFFFDu) << "cut inside a UTF-8 sequence: " << std::string(text);
    return static_cast<int32_t>(cps.size()) * 10;
}

TEST(EllipsizeToWidth, KeepsWholeOrCutsAtTheLastClusterThatFits) {
    const std::string lamAlef = "\xD9\x84\xD8\xA7";
    const std::string e = "\xC3\xA9";
    struct Case {
        const char* name;
        std::string text;
        float maxWidth;
        std::string fitted;
    };
    const Case cases[] = {
        {"fits exactly", "abcde", 50, "abcde"},
        {"empty", "", 0, ""},
        {"cut with ellipsis", "abcdefgh", 50, std::string("abcd") + kEllipsis},
        {"spaces before the ellipsis dropped", "ab  cdefgh", 50, std::string("ab") + kEllipsis},
        {"only the ellipsis fits", "abc", 15, kEllipsis},
        {"not even the ellipsis fits", "abc", 9, ""},
        {"two-byte letters stay whole", e + e + e + e + e, 35, e + e + kEllipsis},
        // A naive cut would keep the lam and drop its alef (40 pixels); the ligature goes whole.
        {"lam-alef stays whole", "ab" + lamAlef + "cdef", 40, std::string("ab") + kEllipsis},
        {"a mark stays with its letter", "a\xD8\xA8\xD9\x8E" "bcd", 30, std::string("a") + kEllipsis},
        // A long name: the halving search still finds the very last start that fits.
        {"250 characters", std::string(246, 'n') + ".dat", 1000, std::string(99, 'n') + kEllipsis},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ellipsizeToWidth(c.text, c.maxWidth, tenPerCodePoint), c.fitted) << c.name;
    }
}

TEST(EllipsizeToWidth, MeasuresAFewTimesForALongName) {
    int calls = 0;
    const auto counting = [&](std::string_view text) {
        ++calls;
        return tenPerCodePoint(text);
    };
    ellipsizeToWidth(std::string(250, 'n'), 1000, counting);
    EXPECT_LE(calls, 12);  // the whole text, the bare ellipsis and about log2(250) starts
}

// With the machine's font: what comes back is never wider than the column, in every script
// mode (the Arabic text is measured after its shaping and reordering).
TEST(FitTextWithEllipsis, ResultFitsTheColumnAsDrawn) {
    TextRenderer renderer;
    if (!initTextRenderer(renderer, nullptr)) GTEST_SKIP() << "no usable font on this machine";
    UiContext ui;
    ui.textRenderer = &renderer;
    struct Case {
        uint8_t language;
        std::string name;
    };
    std::string arabic, hindi;
    for (int k = 0; k < 40; ++k) arabic += "\xD9\x85\xD9\x84\xD9\x81 (1) ";  // "meem lam feh (1) "
    for (int k = 0; k < 40; ++k) hindi += "\xE0\xA4\x95\xE0\xA4\xBF\xE0\xA4\xA4 ";  // "ka-i ta "
    const Case cases[] = {{0, std::string(246, 'W') + ".dat"}, {12, arabic}, {13, hindi}};
    for (const Case& c : cases) {
        setTextLanguage(renderer, c.language);
        const int32_t full = measureText(ui, c.name, 17, false);
        ASSERT_GT(full, 300) << int(c.language);
        const std::string fitted = fitTextWithEllipsis(ui, c.name, 17, 300, false);
        EXPECT_LE(measureText(ui, fitted, 17, false), 300) << int(c.language);
        EXPECT_GT(measureText(ui, fitted, 17, false), 250) << int(c.language);  // uses the room it has
        EXPECT_EQ(fitted.compare(fitted.size() - 3, 3, kEllipsis), 0) << int(c.language);
        EXPECT_EQ(c.name.compare(0, fitted.size() - 3, fitted, 0, fitted.size() - 3), 0) << int(c.language);
    }
    // Without a text renderer nothing is measured, so nothing is cut.
    UiContext none;
    EXPECT_EQ(fitTextWithEllipsis(none, "abc", 17, 1, false), "abc");
    shutdownTextRenderer(renderer);
}

}  // namespace
