// Every checkbox label of the wizard, in every language and at every scale the fixed window can
// have (100 % to 200 % display scaling), drawn by the real pages with the real fonts: the label
// must end inside its box, short of the box's right margin, at a size that stays readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "foundation/ui_renderer.h"
#include "foundation/widgets.h"
#include "setup/setup_wizard.h"
#include "tests/support/gl_context.h"

namespace {

// What the checkbox drew for one label: its size and its quad's horizontal extent.
struct DrawnLabel {
    int32_t size = 0;
    float left = 0.0f;
    float right = 0.0f;
    int found = 0;  // cached renderings of the label text; exactly one is expected
};

struct CheckboxOnPage {
    SetupPage page;
    TextId label;
    float width;   // box width at scale 1; the box never exceeds the content's width
};

// The checkboxes of the pages, with the box widths the pages give them.
const CheckboxOnPage kCheckboxes[] = {
    {SetupPage::license, TextId::acceptTerms, 420.0f},
    {SetupPage::location, TextId::desktopShortcut, 380.0f},
    {SetupPage::location, TextId::startMenuShortcut, 380.0f},
    {SetupPage::done, TextId::startAfterSetup, 460.0f},
};

class CheckboxLabels : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.create(320, 200)) << context.error;
        if (!initTextRenderer(text, nullptr)) GTEST_SKIP() << "no usable font";
        std::string error;
        ASSERT_TRUE(initUiContext(ui, &text, &error)) << error;
    }
    void TearDown() override {
        setCurrentLanguage(0);
        destroyUiContext(ui);
        shutdownTextRenderer(text);
        context.destroy();
    }

    // Draws one whole wizard frame of the page, the text cache emptied first so that only this
    // frame's renderings are in it.
    void drawPage(SetupPage page, int32_t width, int32_t height) {
        clearTextCache(text);
        releaseRetiredTextTextures(text);
        InstallState state;
        state.page = page;
        state.locationChoices = {"C:/Games/Vellmora"};
        state.installDir = state.locationChoices[0];
        WizardFrame frame;
        frame.drawableWidth = width;
        frame.drawableHeight = height;
        beginUiFrame(ui, width, height, UiInput{});
        drawSetupFrame(ui, state, frame);
    }

    // The rendering of the label in this frame: the size from its cache entry, the extent from
    // the quad drawn with its texture.
    DrawnLabel find(const std::string& label) {
        DrawnLabel drawn;
        const std::string tail = "|" + label;
        uint32_t texture = 0;
        for (const auto& entry : text.textures) {
            const std::string& key = entry.first;
            // key: size "|" color "|" text
            const size_t first = key.find('|');
            const size_t second = first == std::string::npos ? first : key.find('|', first + 1);
            if (second == std::string::npos || key.compare(second, std::string::npos, tail) != 0) continue;
            ++drawn.found;
            drawn.size = std::stoi(key.substr(0, first));
            texture = entry.second.texture;
        }
        for (const UiDrawCommand& command : ui.commands) {
            if (command.texture != texture || texture == 0) continue;
            drawn.left = 1e9f;
            drawn.right = -1e9f;
            for (int32_t k = command.firstVertex; k < command.firstVertex + command.vertexCount; ++k) {
                drawn.left = std::min(drawn.left, ui.vertices[static_cast<size_t>(k)].x);
                drawn.right = std::max(drawn.right, ui.vertices[static_cast<size_t>(k)].x);
            }
        }
        return drawn;
    }

    testing_support::GlTestContext context;
    TextRenderer text;
    UiContext ui;
};

TEST_F(CheckboxLabels, EveryLabelFitsItsBoxInEveryLanguageAtEveryScale) {
    // The window is 960 x 600 points; its drawable grows with the display's scaling.
    for (const float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
        const int32_t width = static_cast<int32_t>(std::lround(960.0f * scale));
        const int32_t height = static_cast<int32_t>(std::lround(600.0f * scale));
        for (int32_t language = 0; language < kLanguageCount; ++language) {
            setCurrentLanguage(static_cast<uint8_t>(language));
            setTextLanguage(text, static_cast<uint8_t>(language));
            const WizardLayout layout = wizardLayout(ui, width, height);
            const float s = layout.scale;
            // Below three quarters of the body size a label is too small to read beside the
            // rest of the page; such a label needs a shorter translation instead.
            const int32_t readable = static_cast<int32_t>(std::ceil(0.75f * static_cast<float>(layout.bodySize)));
            for (const CheckboxOnPage& box : kCheckboxes) {
                drawPage(box.page, width, height);
                const std::string label = tr(box.label);
                const DrawnLabel drawn = find(label);
                const float boxRight = layout.content.x + std::min(box.width * s, layout.content.w);
                // The label starts 40 s into the box and keeps 14 s free at its right edge.
                const float labelLeft = layout.content.x + 40.0f * s;
                const float labelEnd = boxRight - 14.0f * s;
                char scaleText[16];
                std::snprintf(scaleText, sizeof(scaleText), "%.2f", static_cast<double>(s));
                const std::string where = std::string(languageInfo(static_cast<Language>(language)).code) +
                                          " at scale " + scaleText + ": \"" + label + "\"";
                ASSERT_EQ(drawn.found, 1) << where;
                EXPECT_FLOAT_EQ(drawn.left, labelLeft) << where;
                EXPECT_LE(drawn.right, labelEnd)
                    << where << " at size " << drawn.size << " ends at x " << drawn.right << ", the box at x "
                    << boxRight;
                EXPECT_GE(drawn.size, readable) << where;
                EXPECT_LE(drawn.size, layout.bodySize) << where;
                // Shrunk only as far as needed: one size larger would not have fitted.
                if (drawn.size < layout.bodySize) {
                    EXPECT_GT(static_cast<float>(measureText(ui, label, drawn.size + 1, false)), labelEnd - labelLeft)
                        << where;
                }
            }
        }
    }
}

}  // namespace
