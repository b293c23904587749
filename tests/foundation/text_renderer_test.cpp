// Font selection through a fake "can this file be opened" check, and the text cache against a
// recording fake GL table (SDL2_ttf renders into memory; no window is needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "tests/support/test_support.h"

namespace {

// fakeProbe compares whole strings, so these paths must match the renderer's candidate lists
// letter for letter.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char* const kLiberationBold = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
const char* const kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
const char* const kJapaneseGothic = "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf";
const char* const kNoto = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
const char* const kNotoBold = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf";
const char* const kFreeSans = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";
const char* const kFreeSansBold = "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf";

// The fake file system of the font probe: which paths "open", and every path asked.
std::set<std::string> gOpenable;
std::vector<std::string> gProbed;

// The path is recorded before the answer is given, so refused candidates show up in gProbed as
// well.
bool fakeProbe(const char* path) {
    gProbed.emplace_back(path);
    return gOpenable.count(path) == 1;
}

// Replaces the openable set and empties the record, both of which are global. A second call
// therefore changes the answers for a renderer made earlier, so finish with one before making the
// next. No font file is opened by selection through this probe.
TextRenderer rendererWithFakeFonts(std::set<std::string> openable) {
    gOpenable = std::move(openable);
    gProbed.clear();
    TextRenderer renderer;
    renderer.fontProbe = &fakeProbe;
    return renderer;
}

TEST(FontSelection, LanguagesPickTheFirstPairWhoseRegularFileOpens) {
    // One selection: the language index, the files that "open", and the pair and script mode that
    // must result. The set has no order, so the choice can only come from the order of the
    // candidate list.
    struct Case {
        uint8_t language;
        std::set<std::string> openable;
        std::string regular;
        std::string bold;
        ScriptMode mode;
    };
    const Case cases[] = {
        {0, {kDejaVu, kDejaVuBold, kLiberation, kLiberationBold}, kDejaVu, kDejaVuBold, ScriptMode::plain},
        {7, {kLiberation, kLiberationBold}, kLiberation, kLiberationBold, ScriptMode::plain},
        // Japanese prefers its gothic face over the Chinese one; the pair has no bold of its own.
        {11, {kJapaneseGothic, kZenHei, kDejaVu}, kJapaneseGothic, kJapaneseGothic, ScriptMode::plain},
        {11, {kZenHei, kDejaVu}, kZenHei, kZenHei, ScriptMode::plain},
        {10, {kZenHei, kDejaVu}, kZenHei, kZenHei, ScriptMode::plain},
        // A bold file that does not open: the regular file serves as bold.
        {12, {kDejaVu}, kDejaVu, kDejaVu, ScriptMode::arabic},
        // Hindi prefers the Debian face that also has Latin letters, then Noto.
        {13, {kFreeSans, kFreeSansBold, kNoto, kNotoBold}, kFreeSans, kFreeSansBold, ScriptMode::devanagari},
        {13, {kNoto, kNotoBold}, kNoto, kNotoBold, ScriptMode::devanagari},
        // Pairs are never mixed: DejaVu's bold without its regular does not join Liberation.
        {3, {kDejaVuBold, kLiberation}, kLiberation, kLiberation, ScriptMode::plain},
    };
    for (const Case& c : cases) {
        TextRenderer renderer = rendererWithFakeFonts(c.openable);
        std::string log;
        selectFontsForLanguage(renderer, c.language, &log);
        EXPECT_EQ(renderer.regularFontPath, c.regular) << int(c.language);
        EXPECT_EQ(renderer.boldFontPath, c.bold) << int(c.language);
        EXPECT_EQ(renderer.scriptMode, c.mode) << int(c.language);
        EXPECT_EQ(renderer.language, c.language);
        // An empty log means that a pair from the language's own list was found, without the
        // fallback.
        EXPECT_EQ(log, "") << int(c.language);
    }
}

TEST(FontSelection, WindowsPathsAreNeverOpenedRelativeToTheWorkingFolder) {
#ifndef _WIN32
    // Even when a "C:/Windows/Fonts/..." path would open (a folder named "C:" in the working
    // folder), it is not a candidate here.
    TextRenderer renderer = rendererWithFakeFonts({"C:/Windows/Fonts/segoeui.ttf", "C:/Windows/Fonts/segoeuib.ttf", kDejaVu});
    selectFontsForLanguage(renderer, 0, nullptr);
    EXPECT_EQ(renderer.regularFontPath, kDejaVu);
    // Looks at every path that was asked for, not only the one chosen, so a Windows path that was
    // probed and passed over would fail too.
    for (const std::string& path : gProbed) EXPECT_EQ(path[0], '/') << path;
#endif
    // The second argument says whether Windows paths are allowed. With false only a path from the
    // root passes, so both the drive path and the relative one are refused; empty and null are
    // refused as well.
    EXPECT_TRUE(fontPathAllowed("C:/Windows/Fonts/msgothic.ttc", true));
    EXPECT_FALSE(fontPathAllowed("C:/Windows/Fonts/msgothic.ttc", false));
    EXPECT_FALSE(fontPathAllowed("fonts/DejaVuSans.ttf", false));
    EXPECT_TRUE(fontPathAllowed(kDejaVu, false));
    EXPECT_FALSE(fontPathAllowed("", true));
    EXPECT_FALSE(fontPathAllowed(nullptr, false));
}

TEST(FontSelection, CandidateListsFollowTheScripts) {
    EXPECT_EQ(fontCandidatesForLanguage(10).size(), 3u);
    EXPECT_EQ(fontCandidatesForLanguage(11).size(), 5u);
    // A face without a separate bold file names the same file twice, so bold text still has a
    // font.
    EXPECT_STREQ(fontCandidatesForLanguage(11)[2].regular, "C:/Windows/Fonts/msgothic.ttc");
    EXPECT_STREQ(fontCandidatesForLanguage(11)[2].bold, "C:/Windows/Fonts/msgothic.ttc");
    EXPECT_STREQ(fontCandidatesForLanguage(12)[2].bold, "C:/Windows/Fonts/tahomabd.ttf");
    EXPECT_STREQ(fontCandidatesForLanguage(13)[0].bold, "C:/Windows/Fonts/NirmalaB.ttc");
    // Comparing addresses shows that the shared default list itself is returned, not an equal
    // copy. 200 is outside the language table and gets the same list.
    EXPECT_EQ(&fontCandidatesForLanguage(9), &defaultFontCandidates());
    EXPECT_EQ(&fontCandidatesForLanguage(200), &defaultFontCandidates());
    EXPECT_STREQ(defaultFontCandidates()[3].regular, kLiberation);
    EXPECT_EQ(scriptModeForLanguage(12), ScriptMode::arabic);
    EXPECT_EQ(scriptModeForLanguage(13), ScriptMode::devanagari);
    EXPECT_EQ(scriptModeForLanguage(10), ScriptMode::plain);
}

TEST(FontSelection, ALanguageWithoutItsOwnFontFallsBackToTheDefaultList) {
    TextRenderer renderer = rendererWithFakeFonts({kDejaVu, kDejaVuBold});
    std::string log;
    // None of the Chinese candidates open, so the default list is tried next. The message names
    // the regular file that was chosen there.
    selectFontsForLanguage(renderer, 10, &log);
    EXPECT_EQ(renderer.regularFontPath, kDejaVu);
    EXPECT_EQ(renderer.boldFontPath, kDejaVuBold);
    EXPECT_EQ(log, std::string("No font for this language, using ") + kDejaVu + "\n");

    // The language switch selects without a log: the fallback is silent there.
    TextRenderer other = rendererWithFakeFonts({kDejaVu});
    setTextLanguage(other, 13);
    EXPECT_EQ(other.regularFontPath, kDejaVu);
    // The script mode follows the language and not the font, so Hindi text is still prepared for
    // Devanagari when drawn with DejaVu.
    EXPECT_EQ(other.scriptMode, ScriptMode::devanagari);
    EXPECT_EQ(other.language, 13);
}

TEST(FontSelection, NoFontAnywhereLeavesTextUndrawn) {
    TextRenderer renderer = rendererWithFakeFonts({});
    std::string log;
    // False means that no font was found, not that SDL2_ttf failed to start: ttfReady is true
    // below, and shutdown still has a reference to give back.
    EXPECT_FALSE(initTextRenderer(renderer, &log));
    EXPECT_EQ(log, "No usable font found. Text will not be drawn.\n");
    EXPECT_TRUE(renderer.ttfReady);
    EXPECT_TRUE(renderer.regularFontPath.empty());
    EXPECT_TRUE(renderer.boldFontPath.empty());
    // Without a font, measuring still gives usable numbers: width 0, and a line height equal to
    // the requested size, here 18.
    EXPECT_EQ(textWidth(renderer, "Hello", 18, false), 0);
    EXPECT_EQ(fontLineSkip(renderer, 18, false), 18);
    const TextTexture t = getTextTexture(renderer, "Hello", 18, 0xFFFFFFFFu, false);
    EXPECT_EQ(t.texture, 0u);
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.height, 0);
    // The failed text is not cached, so it can be drawn once a font is there.
    EXPECT_TRUE(renderer.textures.empty());
    // A language switch without fonts tries again (nothing is loaded, so it is not "the same").
    setTextLanguage(renderer, 0);
    EXPECT_TRUE(renderer.regularFontPath.empty());
    EXPECT_FALSE(initTextRenderer(renderer, nullptr));  // again: still one SDL2_ttf reference
    shutdownTextRenderer(renderer);
    EXPECT_FALSE(renderer.ttfReady);
    // TTF_WasInit returns the number of open references. Two init calls and one shutdown leave 0,
    // so the second init took none. The repeated shutdown below must leave the count at 0 as well.
    EXPECT_EQ(TTF_WasInit(), 0);
    shutdownTextRenderer(renderer);
    EXPECT_EQ(TTF_WasInit(), 0);
}

// --- Text cache against a recording GL table --------------------------------------------------

struct GlRecord {
    GLuint nextTexture = 1;
    std::vector<GLuint> generated;
    std::vector<GLuint> deleted;
    std::vector<std::pair<int, int>> uploads;
    int unpackAlignment = 4;
};
GlRecord gRecord;

// Names count up and are never reused, even after a delete, so a test can predict them: the first
// texture is 1 and the 902nd is 902.
void APIENTRY fakeGenTextures(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) {
        out[i] = gRecord.nextTexture++;
        gRecord.generated.push_back(out[i]);
    }
}
void APIENTRY fakeDeleteTextures(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) gRecord.deleted.push_back(names[i]);
}
void APIENTRY fakeBindTexture(GLenum, GLuint) {}
void APIENTRY fakePixelStorei(GLenum name, GLint value) {
    if (name == GL_UNPACK_ALIGNMENT) gRecord.unpackAlignment = value;
}
void APIENTRY fakeTexImage2D(GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum, GLenum, const void*) {
    gRecord.uploads.emplace_back(w, h);
}
void APIENTRY fakeTexParameteri(GLenum, GLenum, GLint) {}

// Runs the real font code against the fake GL table. The global gl table is swapped for the length
// of each test and put back afterwards.
class TextCache : public ::testing::Test {
protected:
    void SetUp() override {
        // These tests open and measure real fonts, so they are skipped on a system without both
        // DejaVu files.
        if (!fileExists(kDejaVu) || !fileExists(kDejaVuBold)) GTEST_SKIP() << "DejaVu Sans is not installed";
        saved = gl;
        // Starting from an empty table leaves no entry of the previous one in place; only the
        // functions set below are there for the cache to call.
        gl = GlFunctionTable{};
        // A fresh record makes texture names start at 1 in each test, and the exact names checked
        // below depend on that.
        gRecord = GlRecord{};
        gl.glGenTextures = &fakeGenTextures;
        gl.glDeleteTextures = &fakeDeleteTextures;
        gl.glBindTexture = &fakeBindTexture;
        gl.glPixelStorei = &fakePixelStorei;
        gl.glTexImage2D = &fakeTexImage2D;
        gl.glTexParameteri = &fakeTexParameteri;
        std::string log;
        ASSERT_TRUE(initTextRenderer(renderer, &log)) << log;
        ASSERT_EQ(renderer.regularFontPath, kDejaVu);
    }
    void TearDown() override {
        // Shutdown deletes textures through gl, so it must run while the fake table is still in
        // place.
        shutdownTextRenderer(renderer);
        gl = saved;
    }
    static bool fileExists(const char* path) { return std::ifstream(path).good(); }

    GlFunctionTable saved{};
    TextRenderer renderer;
};

TEST_F(TextCache, KeyIsSizeWeightColorAndText) {
    // The key is the size, a 'b' for bold, the color in decimal and the text, with '|' between the
    // parts. 0xFF0000FF is 4278190335.
    EXPECT_EQ(textCacheKey("Hi", 18, 0xFF0000FFu, true), "18b|4278190335|Hi");
    EXPECT_EQ(textCacheKey("Hi", 18, 0xFF0000FFu, false), "18|4278190335|Hi");
    // The text comes last, so a '|' inside it cannot be mistaken for a separator.
    EXPECT_EQ(textCacheKey("a|b", -3, 0u, false), "-3|0|a|b");

    // Two sizes, two weights and two colors make 2 * 2 * 2 = 8 different keys for the same word,
    // and so 8 textures.
    for (int size : {18, 19}) {
        for (bool bold : {false, true}) {
            for (uint32_t color : {0xFFFFFFFFu, 0x102030FFu}) {
                const TextTexture t = getTextTexture(renderer, "Budget", size, color, bold);
                EXPECT_NE(t.texture, 0u);
                EXPECT_GT(t.width, 0);
                EXPECT_GT(t.height, 0);
            }
        }
    }
    EXPECT_EQ(renderer.textures.size(), 8u);
    EXPECT_EQ(gRecord.generated.size(), 8u);
    // The record began at 4, so a 1 here shows that the renderer set the alignment itself.
    EXPECT_EQ(gRecord.unpackAlignment, 1);
    // 0x102030FF is 270545151 in decimal.
    EXPECT_EQ(renderer.textures.count("19b|270545151|Budget"), 1u);
    // Bold is wider than regular, a larger size taller.
    const TextTexture regular = getTextTexture(renderer, "Budget", 18, 0xFFFFFFFFu, false);
    const TextTexture bold = getTextTexture(renderer, "Budget", 18, 0xFFFFFFFFu, true);
    EXPECT_GT(bold.width, regular.width);
    EXPECT_EQ(gRecord.generated.size(), 8u) << "hits render nothing";
}

TEST_F(TextCache, MoreThanNineHundredEntriesClearOnTheNextMissOnly) {
    // The limit is checked on a miss, before the new text is added. The 901st text still finds 900
    // entries, which is not over the limit, so all 901 stay.
    for (int i = 0; i < 901; ++i) getTextTexture(renderer, "t" + std::to_string(i), 12, 0xFFFFFFFFu, false);
    ASSERT_EQ(renderer.textures.size(), 901u);
    // A hit never clears.
    const TextTexture first = getTextTexture(renderer, "t0", 12, 0xFFFFFFFFu, false);
    // Texture 1 was made for "t0", the first text drawn, so this is the cached one and not a new
    // rendering.
    EXPECT_EQ(first.texture, 1u);
    EXPECT_EQ(renderer.textures.size(), 901u);
    EXPECT_TRUE(renderer.retiredTextures.empty());

    // This miss finds 901 entries, more than 900, so the cache is emptied first and then holds
    // only the new text.
    const TextTexture fresh = getTextTexture(renderer, "new", 12, 0xFFFFFFFFu, false);
    EXPECT_EQ(renderer.textures.size(), 1u);
    EXPECT_EQ(renderer.textures.count(textCacheKey("new", 12, 0xFFFFFFFFu, false)), 1u);
    // The 901 old textures wait for the frame's UI flush: a quad queued before the clear may
    // still name one, and GL must not hand its name to another text before it is drawn.
    EXPECT_TRUE(gRecord.deleted.empty());
    EXPECT_EQ(renderer.retiredTextures.size(), 901u);
    // The names 1 to 901 were handed out to the old texts.
    EXPECT_EQ(fresh.texture, 902u);

    releaseRetiredTextTextures(renderer);
    std::vector<GLuint> deleted = gRecord.deleted;
    // Sorted because the order of deletion does not matter, only that each name from 1 to 901
    // appears exactly once.
    std::sort(deleted.begin(), deleted.end());
    ASSERT_EQ(deleted.size(), 901u);
    for (GLuint i = 0; i < 901; ++i) EXPECT_EQ(deleted[i], i + 1);
    EXPECT_TRUE(renderer.retiredTextures.empty());
    releaseRetiredTextTextures(renderer);
    EXPECT_EQ(gRecord.deleted.size(), 901u) << "each texture is deleted once";
}

TEST_F(TextCache, EmptyTextTouchesNothing) {
    // Empty text returns before the cache or GL is used, so it costs no entry and no texture name.
    const TextTexture t = getTextTexture(renderer, "", 18, 0xFFFFFFFFu, false);
    EXPECT_EQ(t.texture, 0u);
    EXPECT_EQ(t.width, 0);
    EXPECT_TRUE(renderer.textures.empty());
    EXPECT_TRUE(gRecord.generated.empty());
    EXPECT_EQ(textWidth(renderer, "", 18, false), 0);
}

TEST_F(TextCache, LanguageSwitchDropsFontsAndRetiresTextures) {
    getTextTexture(renderer, "Back", 18, 0xFFFFFFFFu, false);
    TTF_Font* font = getFont(renderer, 18, false);
    ASSERT_NE(font, nullptr);

    setTextLanguage(renderer, 0);  // already loaded: fonts and cache stay
    EXPECT_EQ(renderer.textures.size(), 1u);
    // The same pointer shows that the font was neither closed nor opened again.
    EXPECT_EQ(getFont(renderer, 18, false), font);

    setTextLanguage(renderer, 4);  // German shares the default fonts, but is another language
    EXPECT_EQ(renderer.language, 4);
    EXPECT_TRUE(renderer.textures.empty());
    EXPECT_TRUE(renderer.fonts.empty());
    // The texture of "Back" has moved to the retired list but is not deleted yet, since something
    // already queued may still use it.
    EXPECT_EQ(renderer.retiredTextures, std::vector<uint32_t>{1});
    EXPECT_TRUE(gRecord.deleted.empty());

    // The second switch finds an empty cache and adds nothing to the retired list, so the release
    // below deletes texture 1 alone.
    setTextLanguage(renderer, 12);
    EXPECT_EQ(renderer.scriptMode, ScriptMode::arabic);
    releaseRetiredTextTextures(renderer);
    EXPECT_EQ(gRecord.deleted, std::vector<GLuint>{1});

    // The cache is keyed by the text as given; the texture shows it prepared for the script.
    const TextTexture arabic = getTextTexture(renderer, "\xD9\x84\xD8\xA7", 18, 0xFFFFFFFFu, false);
    EXPECT_NE(arabic.texture, 0u);
    EXPECT_EQ(renderer.textures.count(textCacheKey("\xD9\x84\xD8\xA7", 18, 0xFFFFFFFFu, false)), 1u);
    int w = 0, h = 0;
    // Measures the finished ligature character directly, without the renderer's preparation. Equal
    // widths then show that the separate lam and alef were joined before measuring and drawing.
    TTF_SizeUTF8(getFont(renderer, 18, false), "\xEF\xBB\xBB", &w, &h);  // U+FEFB
    EXPECT_EQ(textWidth(renderer, "\xD9\x84\xD8\xA7", 18, false), w);
    EXPECT_EQ(arabic.width, w);
}

TEST_F(TextCache, ClearAndShutdownReleaseEveryTextureOnce) {
    getTextTexture(renderer, "a", 18, 0xFFFFFFFFu, false);
    // Clearing only retires "a" (texture 1), while "b" becomes texture 2 and stays in the cache.
    // Shutdown must therefore delete from both the retired list and the cache.
    clearTextCache(renderer);
    getTextTexture(renderer, "b", 18, 0xFFFFFFFFu, false);
    EXPECT_TRUE(gRecord.deleted.empty());
    shutdownTextRenderer(renderer);
    std::vector<GLuint> deleted = gRecord.deleted;
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<GLuint>{1, 2}));
    EXPECT_TRUE(renderer.fonts.empty());
    EXPECT_TRUE(renderer.regularFontPath.empty());
    EXPECT_FALSE(renderer.ttfReady);
    shutdownTextRenderer(renderer);
    // The count stays at 2, so the second shutdown deleted neither texture again.
    EXPECT_EQ(gRecord.deleted.size(), 2u);
}

TEST_F(TextCache, FontsOpenOncePerSizeAndWeightAndFailuresAreNotRetried) {
    TTF_Font* a = getFont(renderer, 20, false);
    TTF_Font* b = getFont(renderer, 20, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(getFont(renderer, 20, false), a);
    // Fonts are stored under one number for size and weight: 41 is 20 * 2 + 1 for size 20 in bold.
    EXPECT_EQ(renderer.fonts.count(41), 1u);
    EXPECT_GT(fontLineSkip(renderer, 20, false), 20);
    EXPECT_GT(textWidth(renderer, "Budget", 20, false), 0);

    // A file that cannot be opened is remembered as null, even once the file exists.
    testing_support::TempDir dir;
    const std::string path = dir.file("late.ttf");
    // The path is set directly, past font selection, to a file that does not exist yet. Size 30
    // has not been used in bold, so the next call must really try to open it.
    renderer.boldFontPath = path;
    EXPECT_EQ(getFont(renderer, 30, true), nullptr);
    // From here on the path holds a valid font, so a null result below can only come from the
    // remembered failure.
    ASSERT_TRUE(testing_support::writeFileBytes(path, testing_support::readFileBytes(kDejaVuBold)));
    EXPECT_EQ(getFont(renderer, 30, true), nullptr);
    // A remembered failure behaves like having no font: the line height is the size, the width is
    // 0, and no texture is made or cached.
    EXPECT_EQ(fontLineSkip(renderer, 30, true), 30);
    EXPECT_EQ(textWidth(renderer, "x", 30, true), 0);
    EXPECT_EQ(getTextTexture(renderer, "x", 30, 0xFFFFFFFFu, true).texture, 0u);
    EXPECT_EQ(renderer.textures.count(textCacheKey("x", 30, 0xFFFFFFFFu, true)), 0u);
}

// Every character of every text, Latin letters inside Hindi texts too, must be in the font its
// language loads here, or it draws as a box.
TEST(TextFonts, EveryLanguageFontHasTheGlyphsOfItsTexts) {
    // The fonts are opened here without initTextRenderer, so the test takes its own SDL2_ttf
    // reference and gives it back at the end.
    ASSERT_EQ(TTF_Init(), 0);
    for (int language = 0; language < kLanguageCount; ++language) {
        TextRenderer renderer;
        selectFontsForLanguage(renderer, static_cast<uint8_t>(language), nullptr);
        // A system without any usable font for the language is passed over instead of failing the
        // test.
        if (renderer.regularFontPath.empty()) continue;
        // Both weights are checked because a bold file may cover fewer characters. Where no bold
        // file exists, both paths are the same and one file is checked twice.
        for (int bold = 0; bold < 2; ++bold) {
            const std::string& path = bold ? renderer.boldFontPath : renderer.regularFontPath;
            TTF_Font* font = TTF_OpenFont(path.c_str(), 16);
            ASSERT_NE(font, nullptr) << path;
            std::set<uint32_t> missing;
            for (int row = 0; row < kTextCount; ++row) {
                // Preparation can replace characters, such as lam and alef by U+FEFB, so the
                // glyphs are looked up for the text as it is drawn, not as it stands in the table.
                const std::string prepared = prepareComplexScript(textTable[row][language], renderer.scriptMode);
                for (uint32_t c : utf8ToUtf32(prepared)) {
                    // The set keeps each missing character once and in order, so the message stays
                    // short however often a letter occurs.
                    if (!TTF_GlyphIsProvided32(font, c)) missing.insert(c);
                }
            }
            std::string list;
            char buf[16];
            for (uint32_t c : missing) {
                // At least four hex digits are printed, so é would read U+00E9. The longest code
                // point, " U+10FFFF", takes 9 characters and fits the 16-byte buffer.
                std::snprintf(buf, sizeof buf, " U+%04X", c);
                list += buf;
            }
            EXPECT_TRUE(missing.empty()) << languageTable[language].code << " in " << path << " lacks" << list;
            // Each font must be closed before TTF_Quit below, which ends the library the font
            // belongs to.
            TTF_CloseFont(font);
        }
    }
    TTF_Quit();
}

}  // namespace
