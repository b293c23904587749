// Audit of the text table: the properties every caller of tr() relies on, checked for every
// language. Failures name the language code and the row, so a translator can find the line.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/complex_script.h"
#include "foundation/localisation.h"

namespace {

const char* code(int language) { return languageTable[language].code; }

std::string where(int language, int row) {
    return std::string(code(language)) + " row " + std::to_string(row) + ": \"" +
           (textTable[row][language] ? textTable[row][language] : "(null)") + "\"";
}

std::vector<int> allLanguages() {
    std::vector<int> out;
    for (int language = 0; language < kLanguageCount; ++language) out.push_back(language);
    return out;
}

// The printf conversions of a text in order ("%d", "%.1f", "%%", ...). Anything after a '%' that
// is not a complete conversion is kept as it stands, so it differs from every real one. A
// positional argument ("%1$d") comes out with its "$" and is therefore caught as well.
std::vector<std::string> conversions(const char* text) {
    std::vector<std::string> out;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        const char* start = p++;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p && ((*p >= '0' && *p <= '9') || *p == '$' || *p == '*')) ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        while (*p && std::strchr("hlLqjzt", *p)) ++p;
        if (*p) {
            out.emplace_back(start, p + 1);
        } else {
            out.emplace_back(start);
            break;
        }
    }
    return out;
}

// A format filled like printf, with each conversion replaced by the next argument ("%%" -> "%").
std::string fill(const char* format, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        while (*p && !std::strchr("dsf", *p)) ++p;
        if (!*p) break;
        out += next < args.size() ? args[next] : std::string();
        ++next;
    }
    return out;
}

constexpr int kMetropolisGoal = 56;  // "5000 citizens and 60% happiness": plain text, never a format
const std::set<int> kProductNameRows = {0, 57, 194, 195, 196, 208, 220, 255, 260, 279};

TEST(TextTable, EveryEntryIsPresentAndNonEmpty) {
    for (int language : allLanguages()) {
        for (int row = 0; row < kTextCount; ++row) {
            const char* text = textTable[row][language];
            EXPECT_TRUE(text && text[0] != '\0') << where(language, row);
        }
    }
}

TEST(TextTable, ProductNameAndJoinerAreTheSameEverywhere) {
    for (int language : allLanguages()) {
        EXPECT_STREQ(textTable[0][language], "Vellmora") << code(language);
        EXPECT_STREQ(textTable[274][language], "%s %s") << code(language);
    }
}

TEST(TextTable, ProductNameAppearsInLatinLettersInExactlyItsRows) {
    for (int language : allLanguages()) {
        for (int row = 0; row < kTextCount; ++row) {
            const bool has = std::strstr(textTable[row][language], "Vellmora") != nullptr;
            EXPECT_EQ(has, kProductNameRows.count(row) == 1) << where(language, row);
        }
    }
}

TEST(TextTable, EnglishHasTheThirtyEightFormatRows) {
    int formats = 0;
    for (int row = 0; row < kTextCount; ++row) {
        if (row != kMetropolisGoal && !conversions(textTable[row][0]).empty()) ++formats;
    }
    EXPECT_EQ(formats, 38);
    // The parser itself: these are what the format rows use.
    EXPECT_EQ(conversions("Day %d   Happiness %d%%"), (std::vector<std::string>{"%d", "%d", "%%"}));
    EXPECT_EQ(conversions("about %.1f MB: %s"), (std::vector<std::string>{"%.1f", "%s"}));
    EXPECT_EQ(conversions("%2$s %1$s"), (std::vector<std::string>{"%2$s", "%1$s"}));
}

TEST(TextTable, TranslationsCarryTheEnglishConversionsInOrder) {
    for (int language : allLanguages()) {
        for (int row = 0; row < kTextCount; ++row) {
            if (row == kMetropolisGoal) continue;
            const std::vector<std::string> english = conversions(textTable[row][0]);
            const std::vector<std::string> own = conversions(textTable[row][language]);
            EXPECT_EQ(own, english) << where(language, row);
            for (const std::string& c : own) EXPECT_EQ(c.find('$'), std::string::npos) << where(language, row);
        }
    }
}

TEST(TextTable, MetropolisGoalKeepsItsFiguresAndOnePlainPercentSign) {
    for (int language : allLanguages()) {
        const std::string text = textTable[kMetropolisGoal][language];
        size_t percents = 0;
        for (char c : text) percents += c == '%';
        EXPECT_EQ(percents, 1u) << where(language, kMetropolisGoal);
        EXPECT_NE(text.find("5000"), std::string::npos) << where(language, kMetropolisGoal);
        EXPECT_NE(text.find("60"), std::string::npos) << where(language, kMetropolisGoal);
    }
}

TEST(TextTable, EveryTextIsValidUtf8) {
    for (int language : allLanguages()) {
        for (int row = 0; row < kTextCount; ++row) {
            const char* text = textTable[row][language];
            for (uint32_t c : utf8ToUtf32(text)) {
                EXPECT_NE(c, 0xFFFDu) << where(language, row);
                EXPECT_GE(c, 0x20u) << "control character in " << where(language, row);
            }
            // The decoder is lenient about continuation bytes; re-encoding must give the bytes back.
            EXPECT_EQ(utf32ToUtf8(utf8ToUtf32(text)), std::string(text)) << where(language, row);
        }
    }
}

bool isArabicPunctuation(uint32_t c) { return c == 0x060C || c == 0x061B || c == 0x061F; }

TEST(TextTable, ArabicUsesOnlyShapedLettersAsciiDigitsAndNoMarks) {
    constexpr int arabic = static_cast<int>(Language::arabic);
    for (int row = 0; row < kTextCount; ++row) {
        bool hasArabicLetter = false;
        for (uint32_t c : utf8ToUtf32(textTable[row][arabic])) {
            if (c < 0x80) continue;
            hasArabicLetter = hasArabicLetter || isShapedArabicLetter(c);
            EXPECT_FALSE(c >= 0x0660 && c <= 0x0669) << "Arabic-Indic digit in " << where(arabic, row);
            EXPECT_FALSE(c >= 0x06F0 && c <= 0x06F9) << "Persian digit in " << where(arabic, row);
            EXPECT_FALSE((c >= 0x064B && c <= 0x065F) || c == 0x0670) << "vowel mark in " << where(arabic, row);
            EXPECT_NE(c, 0x0640u) << "tatweel in " << where(arabic, row);
            EXPECT_TRUE(isShapedArabicLetter(c) || isArabicPunctuation(c))
                << "U+" << std::hex << c << " is not a letter the shaper knows, in " << where(arabic, row);
        }
        if (row != 0 && row != 274) {
            EXPECT_TRUE(hasArabicLetter) << where(arabic, row);
        }
    }
}

TEST(TextTable, HindiIsWrittenInDevanagari) {
    constexpr int hindi = static_cast<int>(Language::hindi);
    for (int row = 0; row < kTextCount; ++row) {
        bool hasDevanagari = false;
        for (uint32_t c : utf8ToUtf32(textTable[row][hindi])) {
            if (c < 0x80) continue;
            const bool devanagari = c >= 0x0900 && c <= 0x097F;
            hasDevanagari = hasDevanagari || devanagari;
            // Besides Devanagari only general punctuation (dashes, quotes, ellipsis).
            EXPECT_TRUE(devanagari || (c >= 0x2010 && c <= 0x2026)) << "U+" << std::hex << c << " in "
                                                                      << where(hindi, row);
        }
        if (row != 0 && row != 274) {
            EXPECT_TRUE(hasDevanagari) << where(hindi, row);
        }
    }
}

// Rows that callers format into fixed buffers, with the buffer size and the longest arguments
// they pass. A text that does not fit would be cut on screen.
struct FormatCase {
    int row;
    size_t buffer;
    // Each argument: a literal, or "@kind" for the longest building-kind name, "@yesno" for the
    // longer of Yes and No, "@season" for the longest season name, "@row:N" for the text of
    // row N, of the same language.
    std::vector<std::string> args;
};

const std::string kIntMin = std::to_string(INT_MIN);

const std::vector<FormatCase>& formatCases() {
    static const std::vector<FormatCase> cases = {
        {34, 96, {kIntMin}},
        {35, 96, {kIntMin}},
        {36, 96, {kIntMin}},
        {37, 96, {"100"}},
        {42, 64, {"6", "6"}},
        {44, 48, {"100"}},
        {73, 256, {"@kind"}},
        {74, 256, {"@kind"}},
        {78, 256, {kIntMin}},
        {84, 256, {kIntMin}},
        {86, 256, {kIntMin}},
        {87, 256, {kIntMin}},
        {88, 256, {kIntMin}},
        {113, 32, {"8"}},
        {142, 64, {"60"}},
        {165, 64, {"99"}},
        {169, 32, {"3"}},
        // Residents, workers and jobs of one building: a few hundred at most; six digits allowed.
        {170, 64, {"999999"}},
        {171, 48, {"999999", "999999"}},
        {175, 64, {kIntMin}},
        {176, 48, {"100"}},
        {177, 48, {"95", "95"}},
        {178, 64, {"@yesno"}},
        {179, 64, {"@yesno"}},
        {180, 64, {"@kind"}},
        {181, 64, {"@yesno"}},
        {191, 160, {kIntMin, kIntMin, kIntMin, "100"}},
        {237, 256, {"0.2"}},
        {240, 256, {"123.456.789-beta"}},
        {252, 256, {"30.10.2026 14:05"}},
        {258, 96, {"123.456.789-beta"}},
        {274, 96, {"@season", "30.10.2026"}},
        // The top bar's money figure: "%s %s" of the money label and the widest grouped number.
        {274, 96, {"@row:33", "-9,223,372,036,854,775,808"}},
        // A download's progress: at most the download limit, 1024.0 MB.
        {277, 256, {"1024.0"}},
        {278, 256, {"1023.9", "1024.0"}},
        // The city overview copies the zone names through "%s" into 32 bytes.
        {106, 32, {}},
        {107, 32, {}},
        {108, 32, {}},
        {109, 32, {}},
    };
    return cases;
}

std::string longestOf(int language, int firstRow, int lastRow) {
    std::string longest;
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::string text = textTable[row][language];
        if (text.size() > longest.size()) longest = text;
    }
    return longest;
}

TEST(TextTable, FormattedTextsFitTheirCallersBuffers) {
    for (int language : allLanguages()) {
        for (const FormatCase& c : formatCases()) {
            std::vector<std::string> args;
            for (const std::string& a : c.args) {
                if (a == "@kind") args.push_back(longestOf(language, 92, 105));
                else if (a == "@yesno") args.push_back(longestOf(language, 6, 7));
                else if (a == "@season") args.push_back(longestOf(language, 270, 273));
                else if (a.rfind("@row:", 0) == 0) args.push_back(textTable[std::stoi(a.substr(5))][language]);
                else args.push_back(a);
            }
            const std::string filled = fill(textTable[c.row][language], args);
            EXPECT_LT(filled.size(), c.buffer) << where(language, c.row) << " filled is " << filled.size()
                                               << " bytes for a " << c.buffer << "-byte buffer";
        }
    }
}

TEST(TextTable, FormatRowsFormatWithTheEnglishArguments) {
    for (int language : allLanguages()) {
        setCurrentLanguage(static_cast<uint8_t>(language));
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, tr(TextId::workersNOfM), 12, 34);
        const std::string workers = buffer;
        EXPECT_NE(workers.find("12"), std::string::npos) << workers;
        EXPECT_NE(workers.find("34"), std::string::npos) << workers;
        EXPECT_LT(workers.find("12"), workers.find("34")) << workers;
        formatText(buffer, sizeof buffer, tr(TextId::happyPercent), 75);
        const std::string happy = buffer;
        EXPECT_NE(happy.find("75"), std::string::npos) << happy;
        EXPECT_EQ(happy.find("%%"), std::string::npos) << happy;
        EXPECT_NE(happy.find('%'), std::string::npos) << happy;
    }
    setCurrentLanguage(0);
}

}  // namespace
