/*
 * Checks the values a newly constructed App holds, and that an App can be built, released and
 * destroyed while no GL function is loaded. GL calls go through the global table gl, so the second
 * test empties that table, later installs one counting fake, and puts the saved table back at the
 * end. Both tests work on the App directly and open no window.
 */
#include "foundation/gl.h"
#include "game/app.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(App, DefaultsBeforeInit) {
    App app;
    EXPECT_EQ(app.settings.resolution, 1);
    EXPECT_EQ(app.settings.language, -1);
    EXPECT_TRUE(app.prefDir.empty() && app.savePath.empty() && app.settingsPath.empty());
    EXPECT_TRUE(app.exeDir.empty() && app.exePath.empty());
    EXPECT_EQ(app.launcherPage, LauncherPage::mainPage);
    EXPECT_EQ(app.updateState, UpdateState::none);
    EXPECT_EQ(app.tutorialStep, -1);
    EXPECT_EQ(app.logoTexture, 0u);
    EXPECT_EQ(app.screen, Screen::title);
    EXPECT_EQ(app.previousScreen, Screen::title);
    EXPECT_EQ(app.musicMode, MusicMode::off);
    // One sum covers four flags: with flags of 0 or 1 it is zero only when all four are clear.
    EXPECT_EQ(app.pauseMenuOpen + app.displaySettingsChanged + app.ready + app.saveExists, 0);
    EXPECT_EQ(app.camera.targetX, 0.0f);
    EXPECT_EQ(app.camera.targetZ, 0.0f);
    EXPECT_FLOAT_EQ(app.camera.yaw, 0.8f);
    EXPECT_FLOAT_EQ(app.camera.pitch, 0.95f);
    EXPECT_EQ(app.camera.distance, 190.0f);
    EXPECT_EQ(app.previousInput.width, 1280);
    EXPECT_EQ(app.previousInput.height, 720);
    EXPECT_EQ(app.tool, Tool::select);
    EXPECT_EQ(app.category, ToolCategory::select);
    EXPECT_EQ(app.overlay, OverlayMode::normal);
    EXPECT_EQ(app.openPanel, PanelKind::none);
    EXPECT_EQ(app.districtBrush, 1);
    EXPECT_EQ(app.gameSpeed, 1);
    EXPECT_EQ(app.stepAccumulator + app.fpsTime + app.fps, 0.0f);
    EXPECT_EQ(app.fpsFrames, 0);
    EXPECT_EQ(app.hoverValid + app.dragging, 0);
    for (int32_t v : {app.dragStartX, app.dragStartY, app.dragLastX, app.dragLastY, app.selectedBuilding,
                      app.selectedCellX, app.selectedCellY})
        EXPECT_EQ(v, -1);
    EXPECT_EQ(app.lastEventCount, 0u);
    EXPECT_EQ(app.menuOrbitYaw, 0.0f);
    EXPECT_FLOAT_EQ(app.menuHour, 17.6f);
    EXPECT_EQ(app.quitRequested, 0);
    EXPECT_EQ(app.seed, 2026u);
}

int deletedTextures = 0;
// Adds n, the number of textures named in the call, so one call for two textures would count as
// two.
void APIENTRY countDeleteTextures(GLsizei n, const GLuint*) { deletedTextures += n; }

TEST(App, BuiltAndDestroyedWithoutAnyGlContext) {
    // The table is shared by the whole process, so it must be restored. The checks below are
    // EXPECTs, which don't return early, so the restore is reached even when one fails.
    const GlFunctionTable saved = gl;
    gl = GlFunctionTable{};  // every entry null: any GL call would crash
    {
        App app;
        app.releaseResources();
    }
    // A live texture is deleted once, by the first release; the destructor's release skips 0.
    gl.glDeleteTextures = &countDeleteTextures;
    deletedTextures = 0;
    {
        App app;
        app.logoTexture = 9;
        app.releaseResources();
        EXPECT_EQ(app.logoTexture, 0u);
        EXPECT_EQ(deletedTextures, 1);
    }
    // Checked again after the scope closes, when the destructor has run too: a count of 2 here
    // would mean a double delete.
    EXPECT_EQ(deletedTextures, 1);
    gl = saved;
}

}  // namespace
