// Parts of the game interface whose layout depends on real text widths, with the machine's
// fonts on a GL context: the top bar's font size and the figures it leaves out, the bottom
// bar's message, and the FPS counter.
#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/bottom_bar.h"
#include "game/hud.h"
#include "game/pause_menu.h"
#include "game/settings_screen.h"
#include "game/title_screen.h"
#include "game/top_bar.h"
#include "tests/foundation/ui_test_support.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct TextQuad {
    float x, y, w, h;
};

std::vector<TextQuad> textQuads(const UiContext& ui) {
    std::vector<TextQuad> out;
    for (const UiDrawCommand& c : ui.commands) {
        if (c.texture == 0) continue;
        for (int32_t v = c.firstVertex; v + 6 <= c.firstVertex + c.vertexCount; v += 6) {
            const UiVertex& a = ui.vertices[static_cast<size_t>(v)];
            const UiVertex& b = ui.vertices[static_cast<size_t>(v) + 2];
            out.push_back({a.x, a.y, b.x - a.x, b.y - a.y});
        }
    }
    return out;
}

class HudGl : public testing::Test {
protected:
    void SetUp() override {
        saved = gl;
        setCurrentLanguage(0);
        ASSERT_TRUE(context.create(64, 64)) << context.error;
        ASSERT_TRUE(initTextRenderer(app.textRenderer, nullptr)) << "the machine's fonts are needed";
        std::string error;
        ASSERT_TRUE(initUiContext(app.uiContext, &app.textRenderer, &error)) << error;
    }
    void TearDown() override {
        app.releaseResources();
        context.destroy();
        gl = saved;
        setCurrentLanguage(0);
    }
    std::vector<TextQuad> draw(void (*fn)(App&, const InputState&), int32_t w, int32_t h) {
        input.width = w;
        input.height = h;
        input.pointerX = -50;
        input.pointerY = -50;
        beginUiFrame(app.uiContext, w, h, uiInputOf(input));
        fn(app, input);
        return textQuads(app.uiContext);
    }
    GlFunctionTable saved;
    testing_support::GlTestContext context;
    App app;
    InputState input;
};

TEST_F(HudGl, FpsCounterRoundsAndSitsInTheBottomRightCorner) {
    app.fps = 59.6f;
    EXPECT_TRUE(draw(drawFpsCounter, 1280, 720).empty()) << "off by default";
    app.settings.showFps = 1;
    const std::vector<TextQuad> quads = draw(drawFpsCounter, 1280, 720);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].x + quads[0].w, 1268);
    EXPECT_FLOAT_EQ(quads[0].y, 694);
    EXPECT_FLOAT_EQ(quads[0].w, static_cast<float>(measureText(app.uiContext, "FPS 60", 16, false)));
    const std::vector<TextQuad> big = draw(drawFpsCounter, 2560, 1440);
    ASSERT_EQ(big.size(), 1u);
    EXPECT_FLOAT_EQ(big[0].x + big[0].w, 2536);
    EXPECT_FLOAT_EQ(big[0].w, static_cast<float>(measureText(app.uiContext, "FPS 60", 32, false)));
}

TEST_F(HudGl, BottomBarMessageOnlyWhileItsTimeRuns) {
    app.notification.code = MessageCode::roadBuilt;
    app.notification.timeLeft = 3;
    auto inMessageBox = [](const std::vector<TextQuad>& quads) {
        int n = 0;
        for (const TextQuad& q : quads) n += q.x == 390 && q.y == 644 ? 1 : 0;
        return n;
    };
    std::vector<TextQuad> quads = draw(drawBottomBar, 1280, 720);
    ASSERT_EQ(inMessageBox(quads), 1);
    for (const TextQuad& q : quads) {
        if (q.x == 390) {
            EXPECT_FLOAT_EQ(q.w, static_cast<float>(measureText(app.uiContext, "Road built.", 17, false)));
        }
    }
    app.notification.timeLeft = 0;
    EXPECT_EQ(inMessageBox(draw(drawBottomBar, 1280, 720)), 0);
    app.notification.timeLeft = 3;
    app.notification.code = MessageCode::none;
    EXPECT_EQ(inMessageBox(draw(drawBottomBar, 1280, 720)), 0);
    // Mission 1 of 6 and its progress line are drawn; with every mission done only one line.
    app.city.missionIndex = 6;
    quads = draw(drawBottomBar, 1280, 720);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].x, 12);
    EXPECT_FLOAT_EQ(quads[0].y, 650);
}

// A refused Continue's message under the title's buttons (0.52h + 292s), in the bad colour; no
// other message of the game shows there.
TEST_F(HudGl, TitleShowsARefusedLoadUnderItsButtons) {
    auto underButtons = [](const std::vector<TextQuad>& quads, float y) {
        std::vector<TextQuad> out;
        for (const TextQuad& q : quads) {
            if (q.y == y) out.push_back(q);
        }
        return out;
    };
    app.notification = Notification{MessageCode::loadFailed, 0, 6.0f};
    std::vector<TextQuad> shown = underButtons(draw(drawTitleScreen, 1280, 720), 0.52f * 720 + 292);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown[0].w, static_cast<float>(measureText(app.uiContext, "No saved game to load.", 17, false)));
    EXPECT_NEAR(shown[0].x + shown[0].w / 2, 640, 0.5f);
    EXPECT_LE(shown[0].y + shown[0].h, 720 - 30) << "above the hint line";
    shown = underButtons(draw(drawTitleScreen, 1920, 1080), 0.52f * 1080 + 292 * 1.5f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_LE(shown[0].y + shown[0].h, 1080 - 45);

    app.notification.timeLeft = 0;
    EXPECT_TRUE(underButtons(draw(drawTitleScreen, 1280, 720), 0.52f * 720 + 292).empty());
    app.notification = Notification{MessageCode::saved, 0, 6.0f};
    EXPECT_TRUE(underButtons(draw(drawTitleScreen, 1280, 720), 0.52f * 720 + 292).empty());
}

// The figures drawn left of the buttons: text quads that start right of the Menu button and
// end before the right-hand group.
std::vector<TextQuad> figures(const std::vector<TextQuad>& quads, float w) {
    std::vector<TextQuad> out;
    for (const TextQuad& q : quads) {
        if (q.x >= 100 && q.x + q.w < w * 0.55f) out.push_back(q);
    }
    return out;
}

TEST_F(HudGl, TopBarShrinksItsFontAndDropsFiguresFromTheLast) {
    app.city.raining = 1;
    // Wide: all six figures at size 17, the first at x 106, 18 apart.
    std::vector<TextQuad> wide = figures(draw(drawTopBar, 1920, 720), 1920);
    ASSERT_EQ(wide.size(), 6u);
    EXPECT_FLOAT_EQ(wide[0].x, 106);
    for (size_t i = 1; i < wide.size(); ++i) EXPECT_FLOAT_EQ(wide[i].x, wide[i - 1].x + wide[i - 1].w + 18);
    const float wideHeight = wide[0].h;

    // Narrow: the size comes down to 12 and the figures that would reach the buttons go, the
    // rain mark first; the right-hand buttons all stay.
    const std::vector<TextQuad> all = draw(drawTopBar, 760, 720);
    const std::vector<TextQuad> narrow = figures(all, 760);
    ASSERT_GE(narrow.size(), 1u);
    EXPECT_LT(narrow.size(), 6u);
    EXPECT_LT(narrow[0].h, wideHeight);
    EXPECT_FLOAT_EQ(narrow[0].x, 106);
    int speedLabels = 0;
    for (const TextQuad& q : all) speedLabels += q.x > 760 - 170 ? 1 : 0;
    EXPECT_EQ(speedLabels, 4) << "the four speed buttons keep their labels";
}

// Every text in a fixed-width place stays in its box, in every language at scale 1: the toolbar
// in each category, the right panel's panels and inspectors, the district panel, the pause menu,
// the end screen (won and lost) and the settings rows, with the widest figures those places
// show. The boxes are the outlined rectangles the screens draw (buttons and panels, read from
// the batch): a text that reaches into a box must lie inside it, and no two texts overlap.
struct Box {
    float x, y, w, h;
};

// Outlines drawn with strokeRect in a button's or a panel's border colour: 24 vertices, the top
// strip first (its corners 0 and 2), then the bottom strip (its far corner at 8).
std::vector<Box> outlinedBoxes(const UiContext& ui) {
    const Color borders[] = {Color{1.0f, 0.86f, 0.46f, 1.0f}, Color{0.62f, 0.52f, 0.36f, 1.0f}};
    std::vector<Box> out;
    const auto& v = ui.vertices;
    for (size_t i = 0; i + 24 <= v.size(); i += 6) {
        bool border = false;
        for (const Color& c : borders) {
            bool all = true;
            for (size_t k = i; k < i + 24 && all; ++k) all = ui_test::sameColor(v[k], c);
            border = border || all;
        }
        if (!border) continue;
        const float x = v[i].x, y = v[i].y, right = v[i + 2].x, bottom = v[i + 8].y;
        if (v[i + 6].x != x || v[i + 12].x != x || right <= x || bottom <= y) continue;
        out.push_back({x, y, right - x, bottom - y});
        i += 18;
    }
    return out;
}

float overlap(float a0, float a1, float b0, float b1) { return std::min(a1, b1) - std::max(a0, b0); }

struct Scene {
    const char* name;
    void (*stage)(App&);
    void (*draw)(App&, const InputState&);
};

void placeServiceBuilding(App& app) {
    for (int32_t y = 30; y < 70; ++y)
        for (int32_t x = 30; x < 70; ++x)
            if (app.city.placeBuilding(x, y, BuildingKind::hospital)) {
                app.selectedBuilding = app.city.cells[static_cast<size_t>(y) * 96 + x].building;
                return;
            }
}

void widestFigures(App& app) {
    // The end screen's summary and the panels' figures at their widest: a long game of a full
    // city, and large sums of money either way.
    app.city.step = 99999;
    app.city.population = 999999;
    app.city.jobs = 999999;
    app.city.happiness = 100;
    app.city.money = -1.0e9;
    app.city.income = 1.0e8;
    app.city.expenses = 1.0e8;
    app.city.taxRate.fill(kTaxRateMax);
    app.city.serviceBudget.fill(kBudgetMax);
}

const Scene kScenes[] = {
    {"toolbar select", [](App& a) { a.setCategory(ToolCategory::select); }, drawGameUi},
    {"toolbar roads", [](App& a) { a.setCategory(ToolCategory::roads); }, drawGameUi},
    {"toolbar zones", [](App& a) { a.setCategory(ToolCategory::zones); }, drawGameUi},
    {"toolbar services", [](App& a) { a.setCategory(ToolCategory::services); }, drawGameUi},
    {"toolbar utilities", [](App& a) { a.setCategory(ToolCategory::utilities); }, drawGameUi},
    {"district panel", [](App& a) {
         a.setCategory(ToolCategory::districts);
         a.districtBrush = 8;
     }, drawGameUi},
    {"toolbar bulldoze", [](App& a) { a.setCategory(ToolCategory::bulldoze); }, drawGameUi},
    {"budget panel", [](App& a) {
         widestFigures(a);
         a.openPanel = PanelKind::budget;
     }, drawGameUi},
    {"finances panel", [](App& a) {
         widestFigures(a);
         a.openPanel = PanelKind::finances;
     }, drawGameUi},
    {"statistics panel", [](App& a) {
         widestFigures(a);
         a.openPanel = PanelKind::statistics;
     }, drawGameUi},
    {"building inspector", placeServiceBuilding, drawGameUi},
    {"cell inspector", [](App& a) { a.selectAt(95, 95); }, drawGameUi},
    {"pause menu", [](App& a) {
         a.saveExists = 1;
         a.pauseMenuOpen = 1;
     }, drawGameUi},
    {"end screen lost", widestFigures, drawEndScreen},
    {"end screen won", [](App& a) {
         widestFigures(a);
         a.city.money = 1.0e9;
         a.city.allMissionsComplete = 1;
     }, drawEndScreen},
    {"settings", [](App& a) {
         // The widest values the rows show.
         a.settings.language = -1;
         a.settings.resolution = 2;
         a.settings.musicVolume = 100;
         a.settings.sfxVolume = 100;
     }, drawSettingsScreen},
};

TEST_F(HudGl, EveryFixedWidthTextFitsItsBoxInEveryLanguage) {
    for (int language = 0; language < kLanguageCount; ++language) {
        setCurrentLanguage(static_cast<uint8_t>(language));
        setTextLanguage(app.textRenderer, static_cast<uint8_t>(language));
        for (const Scene& scene : kScenes) {
            app.city.generate(2026);
            app.screen = Screen::game;
            app.tutorialStep = -1;
            app.openPanel = PanelKind::none;
            app.pauseMenuOpen = 0;
            app.selectedBuilding = -1;
            app.selectedCellX = app.selectedCellY = -1;
            scene.stage(app);
            const std::vector<TextQuad> texts = draw(scene.draw, 1280, 720);
            const std::vector<Box> boxes = outlinedBoxes(app.uiContext);
            ASSERT_FALSE(boxes.empty()) << scene.name;
            const std::string where = std::string(languageTable[language].code) + ", " + scene.name + ": ";
            for (size_t i = 0; i < texts.size(); ++i) {
                const TextQuad& t = texts[i];
                for (const Box& b : boxes) {
                    const bool reaches = overlap(t.x, t.x + t.w, b.x, b.x + b.w) > 0.5f &&
                                         overlap(t.y, t.y + t.h, b.y, b.y + b.h) > 0.5f * t.h;
                    const bool inside = t.x >= b.x - 0.5f && t.x + t.w <= b.x + b.w + 0.5f;
                    EXPECT_TRUE(!reaches || inside) << where << "text " << t.x << ".." << t.x + t.w << " at y " << t.y
                                                    << " crosses the box " << b.x << ".." << b.x + b.w;
                }
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const TextQuad& u = texts[j];
                    const bool overlapping = overlap(t.x, t.x + t.w, u.x, u.x + u.w) > 0.5f &&
                                             overlap(t.y, t.y + t.h, u.y, u.y + u.h) > 0.5f * std::min(t.h, u.h);
                    EXPECT_FALSE(overlapping) << where << "texts at " << t.x << "," << t.y << " and " << u.x << ","
                                              << u.y << " overlap";
                }
            }
        }
        releaseRetiredTextTextures(app.textRenderer);
    }
}

}  // namespace
