// Language list, current language, tr() fallback, locale codes and the cutting formatter.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/localisation.h"

namespace {

// The current language is process-wide, so a test that changes it must put English (index 0) back.
// Doing this in a destructor also covers an ASSERT that leaves the test early.
struct CurrentLanguageReset {
    ~CurrentLanguageReset() { setCurrentLanguage(0); }
};

TEST(Localisation, LanguageTableRows) {
    // The codes stand in the order of the Language values, because the loop casts the index
    // straight to Language. Index 12 is Arabic, the one row expected to read right to left.
    const char* codes[kLanguageCount] = {"en", "pl", "pt", "es", "de", "fr", "it",
                                         "ru", "uk", "tr", "zh", "ja", "ar", "hi"};
    for (int i = 0; i < kLanguageCount; ++i) {
        const LanguageInfo& info = languageInfo(static_cast<Language>(i));
        EXPECT_STREQ(info.code, codes[i]);
        EXPECT_EQ(info.rightToLeft, i == 12 ? 1 : 0) << codes[i];
        EXPECT_GT(std::strlen(info.nativeName), 0u);
    }
    EXPECT_STREQ(languageInfo(Language::arabic).nativeName, "العربية");
    EXPECT_STREQ(languageInfo(Language::portuguese).nativeName, "Português");
}

TEST(Localisation, CurrentLanguageStartsEnglishAndOutOfRangeGivesEnglish) {
    CurrentLanguageReset reset;
    // This holds only while each earlier test that changed the language has put it back.
    EXPECT_EQ(currentLanguage(), Language::english);
    setCurrentLanguage(9);
    EXPECT_EQ(currentLanguage(), Language::turkish);
    // Turkish is still set here, so the next check shows that a bad index selects English instead
    // of keeping the previous language. 14 is one past the last row, 13.
    setCurrentLanguage(14);
    EXPECT_EQ(currentLanguage(), Language::english);
    EXPECT_STREQ(tr(TextId::back), "Back");
    setCurrentLanguage(255);
    EXPECT_EQ(currentLanguage(), Language::english);
}

TEST(Localisation, TrReadsTheCurrentColumnAndFallsBackToEnglish) {
    CurrentLanguageReset reset;
    for (int language = 0; language < kLanguageCount; ++language) {
        setCurrentLanguage(static_cast<uint8_t>(language));
        // Comparing two const char pointers with EXPECT_EQ compares addresses, not letters, which
        // is what shows that no copy is made.
        EXPECT_EQ(tr(TextId::back), textTable[static_cast<size_t>(TextId::back)][language])
            << "tr returns the table's pointer, not a copy";
        EXPECT_STREQ(tr(TextId::productName), "Vellmora");
        EXPECT_STREQ(tr(TextId::twoStrings), "%s %s");
    }
    setCurrentLanguage(12);
    EXPECT_STRNE(tr(TextId::back), "Back");
    // In UTF-8 the lead byte 0xD8 covers U+0600 to U+063F, so finding it proves Arabic script
    // without fixing the wording.
    EXPECT_NE(std::string(tr(TextId::back)).find("\xD8"), std::string::npos) << "Arabic letters";
}

TEST(Localisation, LanguageFromCode) {
    struct Case {
        const char* code;
        Language expected;
    };
    // A code matches by its two letters in either case, followed by the end, '-' or '_'. So
    // "pt_BR" is Portuguese, while "ptx" and "pt.UTF-8" give English.
    const Case cases[] = {
        {"pt", Language::portuguese},     {"PT", Language::portuguese},   {"pt-BR", Language::portuguese},
        {"pt_BR", Language::portuguese},  {"zh-Hans-CN", Language::chinese}, {"zh", Language::chinese},
        {"uk-UA", Language::ukrainian},   {"UK", Language::ukrainian},    {"en_GB", Language::english},
        {"hi", Language::hindi},          {"ar_EG", Language::arabic},    {"ja-JP", Language::japanese},
        {"tr", Language::turkish},        {"de-CH", Language::german},    {"nl-NL", Language::english},
        {"", Language::english},          {"pt.UTF-8", Language::english}, {"ptx", Language::english},
        {"p", Language::english},         {"-pt", Language::english},
    };
    for (const Case& c : cases) EXPECT_EQ(languageFromCode(c.code), c.expected) << '"' << c.code << '"';
    EXPECT_EQ(languageFromCode(nullptr), Language::english);
}

// On this platform SDL builds the preferred-locale list from LANG, then the entries of LANGUAGE.
class SystemLanguage : public ::testing::Test {
protected:
    // An unset variable is saved as "\x01", which keeps it apart from one that is set but empty.
    // TearDown relies on the saved values having the order of kNames.
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved.push_back(value ? std::string(value) : std::string("\x01"));
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i] == "\x01") unsetenv(kNames[i]);
            else setenv(kNames[i], saved[i].c_str(), 1);
        }
    }
    static constexpr const char* kNames[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::string> saved;
};

TEST_F(SystemLanguage, FollowsTheFirstPreferredLocaleOnly) {
    EXPECT_EQ(systemLanguage(), Language::english) << "no locale list";
    setenv("LANGUAGE", "nl:de", 1);
    EXPECT_EQ(systemLanguage(), Language::english) << "later entries are not consulted";
    setenv("LANGUAGE", "pt_BR:en", 1);
    EXPECT_EQ(systemLanguage(), Language::portuguese);
    // LANGUAGE still holds "pt_BR:en", so a German result shows that LANG comes first in the list.
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(systemLanguage(), Language::german);
    setenv("LANG", "nl_NL.UTF-8", 1);
    setenv("LANGUAGE", "de", 1);
    EXPECT_EQ(systemLanguage(), Language::english);
}

TEST(Localisation, FormatTextCutsOnlyBetweenCharacters) {
    char buffer[8];
    // "Día 12": D, two-byte í, a, space, 1, 2 = 7 bytes fits exactly.
    EXPECT_EQ(formatText(buffer, sizeof buffer, "D\xC3\xAD" "a %d", 12), 7u);
    // The literal is split after \xAD because a hex escape swallows every hex digit that follows,
    // and 'a' is one.
    EXPECT_STREQ(buffer, "D\xC3\xAD" "a 12");
    // Three-byte characters: only two whole ones fit into 7 bytes.
    EXPECT_EQ(formatText(buffer, sizeof buffer, "%s", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"), 6u);
    EXPECT_STREQ(buffer, "\xE4\xB8\xAD\xE6\x96\x87");
    char four[5];
    // Four bytes are usable beside the terminator: "ab" and one two-byte character fill them. With
    // "abc" below, only half a character would fit, so the result stops at 3.
    EXPECT_EQ(formatText(four, sizeof four, "ab%s", "\xC3\xA9\xC3\xA9"), 4u);
    EXPECT_STREQ(four, "ab\xC3\xA9");
    EXPECT_EQ(formatText(four, sizeof four, "abc%s", "\xC3\xA9"), 3u);
    EXPECT_STREQ(four, "abc");
    char one[1] = {'x'};
    // A one-byte buffer has room for the terminator alone. It starts as 'x' so that the write can
    // be seen.
    EXPECT_EQ(formatText(one, sizeof one, "%d", 5), 0u);
    EXPECT_EQ(one[0], '\0');
}

}  // namespace
