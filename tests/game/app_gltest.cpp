// App::init and the App's release with a real GL context.
#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "game/app.h"
#include "tests/support/gl_context.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives each test a real GL context and puts the process-wide state back afterwards. Each App here
// is a local of its test body, so its destructor, which releases GL objects, runs before TearDown
// while the context still exists.
class AppInit : public testing::Test {
protected:
    void SetUp() override {
        // Copied before the context is created, so that TearDown can hand later tests the table as
        // it was.
        saved = gl;
        ASSERT_TRUE(context.create(64, 64)) << context.error;
    }
    void TearDown() override {
        context.destroy();
        gl = saved;
        // The current language is global and outlives the App whose init set it. Without this
        // reset the last case of the language test, 12, would carry over into later tests.
        setCurrentLanguage(0);
    }
    GlFunctionTable saved;
    testing_support::GlTestContext context;
};

TEST_F(AppInit, InitPreparesPathsSettingsCityAndTheLauncher) {
    testing_support::TempDir dir;
    // The expected paths are plain joins of this string and a file name, so it has to end in a
    // slash.
    const std::string pref = dir.path() + "/";
    // Resolution 0 differs from the default of 1, so finding it after init shows that the file was
    // really read.
    const std::string text = "language=-1\nresolution=0\nmusicVolume=20\n";
    ASSERT_TRUE(testing_support::writeFileBytes(pref + "settings.ini", std::vector<unsigned char>(text.begin(), text.end())));

    App app;
    std::string log;
    ASSERT_TRUE(app.init(log, pref));
    EXPECT_EQ(app.prefDir, pref);
    EXPECT_EQ(app.savePath, pref + "savegame.zrw");
    EXPECT_EQ(app.settingsPath, pref + "settings.ini");
    EXPECT_EQ(app.settings.resolution, 0);
    EXPECT_EQ(app.settings.musicVolume, 20);
    EXPECT_EQ(app.settings.language, -1);  // followed, not replaced by the system's
    EXPECT_EQ(app.saveExists, 0);
    EXPECT_EQ(app.ready, 1);
    EXPECT_EQ(app.screen, Screen::launcher);
    // A fresh App aims at 0; 384 is the middle of the 768-unit map, so init has placed the camera.
    EXPECT_EQ(app.camera.targetX, 384.0f);
    EXPECT_EQ(app.camera.targetZ, 384.0f);
    EXPECT_FLOAT_EQ(app.camera.yaw, 0.8f);
    EXPECT_FLOAT_EQ(app.camera.pitch, 0.95f);
    EXPECT_EQ(app.camera.distance, 190.0f);
    EXPECT_EQ(app.city.seed, 2026u);
    ASSERT_FALSE(app.exeDir.empty());
    EXPECT_EQ(app.exeDir.back(), '/');
    EXPECT_EQ(app.exePath, app.exeDir + "Vellmora");
    // The volumes come from the settings as fractions.
    EXPECT_FLOAT_EQ(app.audio.musicVolume, 0.2f);
    // The file gives no sfxVolume, so the default of 70 applies: 70 / 100 = 0.7.
    EXPECT_FLOAT_EQ(app.audio.effectsVolume, 0.7f);
    EXPECT_NE(app.sceneRenderer.worldProgram, 0u);
    EXPECT_NE(app.sceneRenderer.skyProgram, 0u);
    // With the fonts of this machine installed, only the missing music is worth a line (the
    // test program's folder holds no music files).
    EXPECT_EQ(log, "No music files found; playing without music\n");
}

TEST_F(AppInit, InitSeesAnExistingSaveAndMissingSettings) {
    testing_support::TempDir dir;
    const std::string pref = dir.path() + "/";
    // Three bytes are enough here: saveExists reflects that the file is there, and init succeeds
    // without a loadable city in it.
    ASSERT_TRUE(testing_support::writeFileBytes(pref + "savegame.zrw", {1, 2, 3}));
    App app;
    std::string log;
    ASSERT_TRUE(app.init(log, pref));
    EXPECT_EQ(app.saveExists, 1);
    // No settings.ini was written; init treats that as normal and keeps the defaults.
    EXPECT_EQ(app.settings.resolution, 1);
    EXPECT_EQ(app.settings.sfxVolume, 70);
}

// Named pipes in the places of the settings file and the saved game: the start goes on at once,
// with the default settings and no saved game. Should a read wait for a writer, a guard opens
// the pipes for writing after ten seconds, so that the test fails instead of hanging.
TEST_F(AppInit, NamedPipesInThePreferenceFolderDoNotHoldUpTheStart) {
    testing_support::TempDir dir;
    const std::string pref = dir.path() + "/";
    const std::string pipes[] = {pref + "settings.ini", pref + "savegame.zrw"};
    for (const std::string& pipe : pipes) ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << pipe;
    std::atomic<bool> done{false};
    std::atomic<int> released{0};
    std::thread guard([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        while (!done) {
            // Opens only while a reader has the pipe open; its end of file lets the reader go on.
            for (const std::string& pipe : pipes) {
                const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    close(fd);
                    ++released;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    App app;
    std::string log;
    const bool ready = app.init(log, pref);
    done = true;
    guard.join();
    EXPECT_TRUE(ready) << log;
    EXPECT_EQ(released.load(), 0) << "the start waited for a writer";
    EXPECT_EQ(app.saveExists, 0);
    EXPECT_EQ(app.settings.resolution, 1);
    EXPECT_EQ(app.settings.quality, 1);
    EXPECT_EQ(app.settings.musicVolume, 50);
}

TEST_F(AppInit, LanguageFromTheSettingsOrTheSystem) {
    const struct {
        const char* file;
        int expected;  // -1: whatever the system reports
    } cases[] = {{"language=4\n", 4}, {"language=-1\n", -1}, {"language=12\n", 12}};
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        const std::string pref = dir.path() + "/";
        const std::string text = c.file;
        ASSERT_TRUE(testing_support::writeFileBytes(pref + "settings.ini",
                                                    std::vector<unsigned char>(text.begin(), text.end())));
        App app;
        std::string log;
        ASSERT_TRUE(app.init(log, pref)) << log;
        // The system's language differs between machines, so the expectation for -1 is asked for
        // at run time.
        const int want = c.expected >= 0 ? c.expected : static_cast<int>(systemLanguage());
        EXPECT_EQ(static_cast<int>(currentLanguage()), want) << c.file;
        EXPECT_EQ(app.textRenderer.language, want) << c.file;
        // The setting keeps -1 although a concrete language is now in use. Storing the resolved
        // one would pin it and stop the game from following the system.
        EXPECT_EQ(app.settings.language, c.expected) << c.file;
    }
}

TEST_F(AppInit, ReleaseLeavesNothingBehindAndCanRunTwice) {
    testing_support::TempDir dir;
    App app;
    std::string log;
    ASSERT_TRUE(app.init(log, dir.path() + "/"));
    EXPECT_NE(app.logoTexture, 0u);
    EXPECT_NE(app.uiContext.program, 0u);
    EXPECT_EQ(app.uiContext.textRenderer, &app.textRenderer);
    rebuildWorldMeshes(app.sceneMeshes, app.city);
    // Without a live object here, the zero checks after the release would prove nothing.
    ASSERT_NE(app.sceneMeshes.chunks[0].vao, 0u);
    app.releaseResources();
    // The world meshes go too, so the App outlives the context safely.
    EXPECT_EQ(app.sceneMeshes.chunks[0].vao + app.sceneMeshes.chunks[35].vbo + app.sceneMeshes.water.vao, 0u);
    EXPECT_EQ(app.audio.device, 0u);
    // The names are unsigned and cannot cancel by sign, so a zero sum stands for all five being
    // zero.
    EXPECT_EQ(app.sceneRenderer.worldProgram + app.sceneRenderer.shadowProgram + app.sceneRenderer.waterProgram +
                  app.sceneRenderer.skyProgram + app.sceneRenderer.skyVertexArray,
              0u);
    EXPECT_EQ(app.logoTexture, 0u);
    EXPECT_EQ(app.uiContext.program, 0u);
    EXPECT_EQ(app.uiContext.vao, 0u);
    EXPECT_TRUE(app.textRenderer.fonts.empty());
    app.releaseResources();  // the destructor runs it once more
}

}  // namespace
