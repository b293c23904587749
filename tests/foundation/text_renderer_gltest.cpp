// Every language draws its own name with the font installed for it, into a real GL texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "tests/support/gl_context.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The numbers are rows of languageTable: 10 is Chinese, 11 Japanese and 13 Hindi. Arabic, 12,
// shares DejaVu with the rest.
std::string expectedFont(int language) {
    switch (language) {
        case 10: return "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
        case 11: return "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf";
        case 13: return "/usr/share/fonts/truetype/freefont/FreeSans.ttf";
        default: return kDejaVu;
    }
}

// The texture's pixels, read back through a framebuffer: how many have any coverage.
int coveredPixels(const TextTexture& t) {
    GLuint fbo = 0;
    gl.glGenFramebuffers(1, &fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    // Stays -1 if the framebuffer is incomplete, so a texture that cannot be read back fails the
    // callers' "greater than" checks instead of looking merely empty.
    int covered = -1;
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        std::vector<unsigned char> pixels(static_cast<size_t>(t.width) * t.height * 4);
        gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
        // The buffer is sized for rows without padding, so the pack alignment is set to match.
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        covered = 0;
        // Only alpha is counted, every fourth byte from index 3, so the text's color does not
        // matter.
        for (size_t i = 3; i < pixels.size(); i += 4) covered += pixels[i] > 0;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &fbo);
    return covered;
}

class TextRendererGl : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(context.create(320, 200)) << context.error; }
    // The renderer goes first because deleting its textures needs the GL context, which is
    // destroyed last. GoogleTest calls this even when SetUp failed.
    void TearDown() override {
        shutdownTextRenderer(renderer);
        setCurrentLanguage(0);
        context.destroy();
    }
    testing_support::GlTestContext context;
    TextRenderer renderer;
};

TEST_F(TextRendererGl, EveryLanguageRendersItsOwnNameWithItsFont) {
    std::string log;
    ASSERT_TRUE(initTextRenderer(renderer, &log)) << log;
    EXPECT_EQ(log, "");
    for (int language = 0; language < kLanguageCount; ++language) {
        const char* name = languageTable[language].nativeName;
        // Both calls are needed: the first chooses the column that tr() reads for the tagline, the
        // second the fonts and script mode of the renderer.
        setCurrentLanguage(static_cast<uint8_t>(language));
        setTextLanguage(renderer, static_cast<uint8_t>(language));
        EXPECT_EQ(renderer.regularFontPath, expectedFont(language)) << languageTable[language].code;
        for (bool bold : {false, true}) {
            const TextTexture t = getTextTexture(renderer, name, 24, 0xFFFFFFFFu, bold);
            ASSERT_NE(t.texture, 0u) << name;
            EXPECT_GT(t.height, 10) << name;
            EXPECT_EQ(t.width, textWidth(renderer, name, 24, bold)) << name;
            // More covered pixels than the texture is wide means more than one full row's worth, a
            // rough sign that real letters were drawn.
            EXPECT_GT(coveredPixels(t), t.width) << name << (bold ? " bold" : "");
        }
        // The tagline, a whole phrase of the language, renders too.
        EXPECT_NE(getTextTexture(renderer, tr(TextId::tagline), 18, 0xFFFFFFFFu, false).texture, 0u);
        // Each language switch retires the previous language's textures, and this frees them
        // before the next round.
        releaseRetiredTextTextures(renderer);
    }
    EXPECT_EQ(renderer.regularFontPath, expectedFont(13));
}

// Arabic reads right to left: the same letters in the other order draw another image, and the
// lam-alef pair draws as one ligature, narrower than the two letters standing apart.
TEST_F(TextRendererGl, ArabicIsShapedBeforeItIsDrawn) {
    std::string log;
    ASSERT_TRUE(initTextRenderer(renderer, &log)) << log;
    setTextLanguage(renderer, 12);
    ASSERT_EQ(renderer.scriptMode, ScriptMode::arabic);
    const int ligature = textWidth(renderer, "\xD9\x84\xD8\xA7", 24, false);       // lam alef
    const int apart = textWidth(renderer, "\xD9\x84 \xD8\xA7", 24, false);         // lam, space, alef
    // The space is measured alone so that it can be taken off the spaced pair. What remains is the
    // width of the two unjoined letters.
    const int space = textWidth(renderer, " ", 24, false);
    EXPECT_GT(ligature, 0);
    EXPECT_LT(ligature, apart - space);
}

TEST_F(TextRendererGl, ALanguageWithoutItsFontLogsTheFallbackAndStillDraws) {
    std::string log;
    ASSERT_TRUE(initTextRenderer(renderer, &log)) << log;
    // This system "lacks" the Devanagari faces.
    renderer.fontProbe = [](const char* path) {
        const std::string p = path;
        if (p.find("NotoSansDevanagari") != std::string::npos) return false;
        if (p.find("freefont") != std::string::npos) return false;
        // Other paths are really opened, so the fallback has to find a font that exists on this
        // system.
        TTF_Font* font = TTF_OpenFont(path, 16);
        if (font) TTF_CloseFont(font);
        return font != nullptr;
    };
    clearTextCache(renderer);
    // Open fonts are kept by size and weight, not by path, so old ones would be used again after
    // the new selection. They are closed before the map is cleared, as it holds the only list of
    // them.
    for (auto& entry : renderer.fonts) TTF_CloseFont(entry.second);
    renderer.fonts.clear();
    // Called directly because setTextLanguage passes no log, and the message is what this test
    // checks.
    selectFontsForLanguage(renderer, 13, &log);
    EXPECT_EQ(log, "No font for this language, using " + kDejaVu + "\n");
    EXPECT_EQ(renderer.scriptMode, ScriptMode::devanagari);
    // DejaVu Sans has no Devanagari letters, so the Hindi name may show as placeholder boxes. The
    // check asks only that something is drawn.
    for (const char* text : {languageTable[13].nativeName, "Vellmora"}) {
        const TextTexture t = getTextTexture(renderer, text, 24, 0xFFFFFFFFu, false);
        EXPECT_NE(t.texture, 0u) << text;
        EXPECT_GT(coveredPixels(t), t.width) << text;
    }
}

}  // namespace
