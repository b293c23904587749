// The per-frame dispatcher without a window: the few GL calls of a frame go to fakes.
#include "foundation/gl.h"
#include "game/app.h"
#include "game/game_main.h"
#include "tests/game/null_gl.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int viewportW = 0, viewportH = 0, clears = 0;
void APIENTRY fakeViewport(GLint, GLint, GLsizei w, GLsizei h) {
    viewportW = w;
    viewportH = h;
}
void APIENTRY fakeClearColor(GLfloat, GLfloat, GLfloat, GLfloat) {}
void APIENTRY fakeClear(GLbitfield) { ++clears; }
// Every draw call of a frame: the scene's, then the 2D flush's (only when it queued something).
int uiDraws = 0;
void APIENTRY fakeCap(GLenum) {}
void APIENTRY fakeBlendFunc(GLenum, GLenum) {}
void APIENTRY fakeBindVertexArray(GLuint) {}
void APIENTRY fakeBindBuffer(GLenum, GLuint) {}
void APIENTRY fakeBufferData(GLenum, GLsizeiptr, const void*, GLenum) {}
void APIENTRY fakeUseProgram(GLuint) {}
GLint APIENTRY fakeGetUniformLocation(GLuint, const GLchar*) { return 0; }
void APIENTRY fakeUniform2f(GLint, GLfloat, GLfloat) {}
void APIENTRY fakeUniform1i(GLint, GLint) {}
void APIENTRY fakeActiveTexture(GLenum) {}
void APIENTRY fakeBindTexture(GLenum, GLuint) {}
void APIENTRY fakeDrawArrays(GLenum, GLint, GLsizei) { ++uiDraws; }

class Frame : public testing::Test {
protected:
    void SetUp() override {
        gl.glViewport = &fakeViewport;
        gl.glClearColor = &fakeClearColor;
        gl.glClear = &fakeClear;
        gl.glEnable = &fakeCap;
        gl.glDisable = &fakeCap;
        gl.glBlendFunc = &fakeBlendFunc;
        gl.glBindVertexArray = &fakeBindVertexArray;
        gl.glBindBuffer = &fakeBindBuffer;
        gl.glBufferData = &fakeBufferData;
        gl.glUseProgram = &fakeUseProgram;
        gl.glGetUniformLocation = &fakeGetUniformLocation;
        gl.glUniform2f = &fakeUniform2f;
        gl.glUniform1i = &fakeUniform1i;
        gl.glActiveTexture = &fakeActiveTexture;
        gl.glBindTexture = &fakeBindTexture;
        gl.glDrawArrays = &fakeDrawArrays;
        viewportW = viewportH = clears = uiDraws = 0;
        app.settingsPath = dir.file("settings.ini");
        app.ready = 1;
    }
    testing_support::NullGl nullGl;
    testing_support::TempDir dir;
    App app;
    InputState input;

    // A press at the pointer in one frame and its release in the next.
    void clickFrames() {
        input.leftDown = 1;
        input.leftPressed = 1;
        updateFrame(app, input, 0.016f, 0.0f);
        input.leftDown = 0;
        input.leftPressed = 0;
        input.leftReleased = 1;
        updateFrame(app, input, 0.016f, 0.0f);
        input.leftReleased = 0;
    }
};

// The counter shows the real frame rate, also below ten frames a second; the menu orbit (like
// every update of the game) still advances by at most a tenth of a second per frame.
TEST_F(Frame, CounterCountsRealFrameTimeAndUpdatesTakeATenthAtMost) {
    const struct {
        float frameTime;
        int frames;  // frames until the counter's half-second window first closes
        float fps;
    } cases[] = {{0.05f, 10, 20.0f}, {0.3f, 2, 1.0f / 0.3f}, {1.2f, 1, 1.0f / 1.2f}};
    for (const auto& k : cases) {
        app.fps = app.fpsTime = 0;
        app.fpsFrames = 0;
        app.screen = Screen::title;
        app.menuOrbitYaw = 0;
        for (int i = 0; i < k.frames; ++i) EXPECT_TRUE(updateFrame(app, input, k.frameTime, 0.0f));
        EXPECT_NEAR(app.fps, k.fps, 1e-3f) << k.frameTime;
        EXPECT_EQ(app.fpsFrames, 0) << k.frameTime;
        EXPECT_NEAR(app.menuOrbitYaw, k.frames * std::min(k.frameTime, 0.1f) * 0.04f, 1e-6f) << k.frameTime;
    }
}

TEST_F(Frame, BeforeInitOnlyTheCounterRuns) {
    app.ready = 0;
    input.pointerX = 33;
    input.keyPressed[static_cast<int>(KeySlot::f11)] = 1;
    EXPECT_TRUE(updateFrame(app, input, 0.016f, 0.0f));
    EXPECT_EQ(app.fpsFrames, 1);
    EXPECT_EQ(app.settings.fullscreen, 0);
    EXPECT_EQ(app.previousInput.pointerX, 0.0f);
    EXPECT_EQ(app.musicMode, MusicMode::off);
    EXPECT_EQ(clears, 0);
}

TEST_F(Frame, DrawsAtTheDrawableSizeAndKeepsThePreviousInput) {
    input.width = 800;
    input.height = 0;  // a minimised window still gets a 1-pixel viewport
    input.pointerX = 12;
    EXPECT_TRUE(updateFrame(app, input, 0.016f, 1.0f));
    EXPECT_EQ(viewportW, 800);
    EXPECT_EQ(viewportH, 1);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(app.previousInput.pointerX, 12.0f);
    EXPECT_EQ(app.previousInput.width, 800);
}

TEST_F(Frame, F11TogglesFullscreenSavesAndFlagsTheDisplay) {
    input.keyPressed[static_cast<int>(KeySlot::f11)] = 1;
    updateFrame(app, input, 0.016f, 0.0f);
    EXPECT_EQ(app.settings.fullscreen, 1);
    Settings onDisk;
    ASSERT_TRUE(loadSettings(onDisk, app.settingsPath));
    EXPECT_EQ(onDisk.fullscreen, 1);
    EXPECT_TRUE(app.takeDisplaySettingsChanged());
    EXPECT_FALSE(app.takeDisplaySettingsChanged());
    updateFrame(app, input, 0.016f, 0.0f);
    EXPECT_EQ(app.settings.fullscreen, 0);
    EXPECT_TRUE(app.takeDisplaySettingsChanged());
}

TEST_F(Frame, MusicModeFollowsTheScreen) {
    const struct {
        Screen screen, previous;
        MusicMode mode;
    } cases[] = {
        {Screen::launcher, Screen::title, MusicMode::menu}, {Screen::title, Screen::title, MusicMode::menu},
        {Screen::game, Screen::title, MusicMode::game},     {Screen::settings, Screen::game, MusicMode::game},
        {Screen::settings, Screen::title, MusicMode::menu}, {Screen::gameOver, Screen::game, MusicMode::menu},
    };
    for (const auto& c : cases) {
        app.screen = c.screen;
        app.previousScreen = c.previous;
        updateMusicMode(app);
        EXPECT_EQ(app.musicMode, c.mode) << static_cast<int>(c.screen);
    }
}

TEST_F(Frame, MenuScreensOrbitTheMapCentreAndTheGameDoesNot) {
    app.screen = Screen::title;
    app.menuOrbitYaw = 1.0f;
    updateFrame(app, input, 0.05f, 0.0f);
    EXPECT_FLOAT_EQ(app.menuOrbitYaw, 1.002f);
    EXPECT_FLOAT_EQ(app.camera.yaw, 1.002f);
    EXPECT_EQ(app.camera.targetX, 384.0f);
    EXPECT_EQ(app.camera.targetZ, 384.0f);
    EXPECT_FLOAT_EQ(app.camera.pitch, 0.55f);
    EXPECT_EQ(app.camera.distance, 330.0f);

    for (Screen still : {Screen::game, Screen::gameOver}) {
        app.screen = still;
        app.camera = Camera{};
        updateFrame(app, input, 0.05f, 0.0f);
        EXPECT_EQ(app.camera.distance, 190.0f);
    }
    app.screen = Screen::settings;
    app.previousScreen = Screen::game;
    updateFrame(app, input, 0.05f, 0.0f);
    EXPECT_EQ(app.camera.distance, 190.0f);
    app.previousScreen = Screen::title;
    updateFrame(app, input, 0.05f, 0.0f);
    EXPECT_EQ(app.camera.distance, 330.0f);
}

// Index of the first quad of six vertices that all carry (0, 0, 0, alpha) and together span
// the whole drawable; -1 when there is none.
long fullScreenLayer(const UiContext& ui, float alpha, float w, float h) {
    for (size_t i = 0; i + 6 <= ui.vertices.size(); i += 6) {
        bool match = true;
        float maxX = 0, maxY = 0, minX = w, minY = h;
        for (size_t k = i; k < i + 6; ++k) {
            const UiVertex& v = ui.vertices[k];
            match = match && v.a == alpha && v.r + v.g + v.b == 0.0f;
            maxX = std::max(maxX, v.x);
            maxY = std::max(maxY, v.y);
            minX = std::min(minX, v.x);
            minY = std::min(minY, v.y);
        }
        if (match && minX == 0 && minY == 0 && maxX == w && maxY == h) return static_cast<long>(i);
    }
    return -1;
}

TEST_F(Frame, SettingsOpenedFromTheGameDimTheWholeDrawable) {
    input.width = 640;
    input.height = 360;
    app.screen = Screen::settings;
    app.previousScreen = Screen::title;
    updateFrame(app, input, 0.016f, 0.0f);
    EXPECT_EQ(fullScreenLayer(app.uiContext, 0.35f, 640, 360), -1) << "over the title's city nothing is dimmed";
    const size_t settingsOnly = app.uiContext.vertices.size();

    app.previousScreen = Screen::game;
    updateFrame(app, input, 0.016f, 0.0f);
    // The game interface first, then the dim layer, then the settings screen over both.
    const long dim = fullScreenLayer(app.uiContext, 0.35f, 640, 360);
    ASSERT_GT(dim, 0);
    EXPECT_EQ(app.uiContext.vertices.size() - static_cast<size_t>(dim) - 6, settingsOnly);
    // The widgets read this frame's pointer and left button.
    EXPECT_EQ(app.uiContext.screenWidth, 640);
}

TEST_F(Frame, EscapeOnTheLauncherReturnsToItsMainPage) {
    app.screen = Screen::launcher;
    app.launcherPage = LauncherPage::confirmDeleteSave;
    updateFrame(app, input, 0.016f, 0.0f);
    EXPECT_EQ(app.launcherPage, LauncherPage::confirmDeleteSave);
    input.keyPressed[static_cast<int>(KeySlot::escape)] = 1;
    updateFrame(app, input, 0.016f, 0.0f);
    EXPECT_EQ(app.launcherPage, LauncherPage::mainPage);
    app.screen = Screen::title;
    app.launcherPage = LauncherPage::confirmUninstall;
    updateFrame(app, input, 0.016f, 0.0f);
    EXPECT_EQ(app.launcherPage, LauncherPage::confirmUninstall);
}

TEST_F(Frame, QuitRequestEndsTheLoop) {
    EXPECT_TRUE(updateFrame(app, input, 0.016f, 0.0f));
    app.quitRequested = 1;
    EXPECT_FALSE(updateFrame(app, input, 0.016f, 0.0f));
}

}  // namespace

namespace {

// A screen switched by a click shows from the next frame on: the frame of the click draws the
// screen it began with only.
TEST_F(Frame, OpenGameOnTheLauncherDrawsTheTitleFromTheNextFrame) {
    input.width = 1280;
    input.height = 720;
    input.pointerX = 640;  // over the Open game button (second of the main page)
    input.pointerY = 420;
    app.screen = Screen::launcher;
    updateFrame(app, input, 0.016f, 0.0f);
    const size_t launcherOnly = app.uiContext.vertices.size();
    ASSERT_GT(launcherOnly, 0u);

    clickFrames();
    EXPECT_EQ(app.screen, Screen::title);
    EXPECT_EQ(app.uiContext.vertices.size(), launcherOnly) << "the title screen was drawn over the launcher";

    updateFrame(app, input, 0.016f, 0.0f);
    EXPECT_NE(app.uiContext.vertices.size(), launcherOnly) << "the next frame draws the title";
}

}  // namespace

namespace {

// Continue on the title through whole frames: the press, the release that loads, the first
// game frame. The loaded city starts with a new game's camera, not the title's orbit; a refused
// load keeps the title and its message for the message's time.
TEST_F(Frame, ContinueFromTheTitleStartsWithANewGamesCameraOrShowsTheRefusal) {
    input.width = 1280;
    input.height = 720;
    app.savePath = dir.file("savegame.zrw");
    app.city.generate(7);
    ASSERT_TRUE(app.city.save(app.savePath));
    app.saveExists = 1;
    app.screen = Screen::title;
    input.pointerX = 640;  // Continue: (480, 434.4, 320, 48)
    input.pointerY = 458;
    clickFrames();
    ASSERT_EQ(app.screen, Screen::game);
    updateFrame(app, input, 0.016f, 0.0f);
    EXPECT_EQ(app.camera.targetX, 384.0f);
    EXPECT_EQ(app.camera.targetZ, 384.0f);
    EXPECT_FLOAT_EQ(app.camera.yaw, 0.8f);
    EXPECT_FLOAT_EQ(app.camera.pitch, 0.95f);
    EXPECT_FLOAT_EQ(app.camera.distance, 190.0f);

    // A damaged file: the title stays, with the refusal, which runs out after its 6 s.
    testing_support::writeFileBytes(app.savePath, std::vector<unsigned char>{'n', 'o', 'p', 'e'});
    app.screen = Screen::title;
    app.notification = Notification{};
    clickFrames();
    EXPECT_EQ(app.screen, Screen::title);
    EXPECT_EQ(app.notification.code, MessageCode::loadFailed);
    EXPECT_FLOAT_EQ(app.camera.distance, 330.0f) << "still the title's orbit";
    for (int i = 0; i < 59; ++i) updateFrame(app, input, 0.1f, 0.0f);
    EXPECT_TRUE(notificationVisible(app.notification));
    updateFrame(app, input, 0.1f, 0.0f);
    updateFrame(app, input, 0.1f, 0.0f);
    EXPECT_FALSE(notificationVisible(app.notification));
}

}  // namespace
