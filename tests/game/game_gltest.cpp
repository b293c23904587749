// The game's window, context, display settings and screenshot on a real X display, and the
// game program itself run end to end.
#include "foundation/gl.h"
#include "game/game_main.h"
#include "game/settings.h"
#include "tests/support/gl_context.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testing_support::TempDir;

namespace {

// Each test here runs against its own real window and GL context, made from default Settings.
// Because gl is a global table, the fixture keeps a copy and puts it back, so tests that run later
// do not inherit these pointers.
class GameWindowTest : public testing::Test {
protected:
    // The table is copied before anything can fail, because a failed ASSERT here skips the test
    // body but still runs TearDown.
    void SetUp() override {
        saved = gl;
        std::string error;
        ASSERT_TRUE(testing_support::initSdlVideo(error)) << error;
        ASSERT_EQ(createGameWindow(Settings{}, window), WindowFailure::none) << SDL_GetError();
        ASSERT_TRUE(loadGlFunctions());
    }
    // Undoes SetUp in reverse: the context goes before the window it draws to, and SDL_Quit comes
    // last. The null checks cover a SetUp that stopped before either was created.
    void TearDown() override {
        gl = saved;
        if (window.context) SDL_GL_DeleteContext(window.context);
        if (window.window) SDL_DestroyWindow(window.window);
        SDL_Quit();
    }
    // Asks SDL for the entry point on each call, so it needs a current context but not the gl
    // table. A name GL rejects leaves value at -1, which cannot match an expected 1 or 4.
    GLint integer(GLenum name) {
        auto getIntegerv = reinterpret_cast<void(APIENTRY*)(GLenum, GLint*)>(SDL_GL_GetProcAddress("glGetIntegerv"));
        GLint value = -1;
        getIntegerv(name, &value);
        return value;
    }
    GlFunctionTable saved;
    GameWindow window;
};

TEST_F(GameWindowTest, ContextIsThreeThreeCoreDoubleBufferedWithFourSamples) {
    auto getString = reinterpret_cast<const GLubyte*(APIENTRY*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
    const std::string renderer = reinterpret_cast<const char*>(getString(GL_RENDERER));
    const std::string version = reinterpret_cast<const char*>(getString(GL_VERSION));
    RecordProperty("renderer", renderer);
    std::printf("GL renderer: %s, version %s\n", renderer.c_str(), version.c_str());
    // Folds the version into one number: 3.3 gives 33 and passes, 4.6 gives 46 and passes, 3.2
    // gives 32 and fails.
    EXPECT_GE(integer(GL_MAJOR_VERSION) * 10 + integer(GL_MINOR_VERSION), 33);
    EXPECT_NE(integer(GL_CONTEXT_PROFILE_MASK) & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    EXPECT_EQ(integer(GL_SAMPLE_BUFFERS), 1);
    EXPECT_EQ(integer(GL_SAMPLES), 4);
    int doubleBuffer = 0, depth = 0;
    // With a context current, SDL reports what was actually obtained, not what was requested.
    // Depth is therefore a lower bound, as a driver may give more bits.
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    EXPECT_EQ(doubleBuffer, 1);
    EXPECT_GE(depth, 24);
    int w = 0, h = 0;
    SDL_GetWindowSize(window.window, &w, &h);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 900);
    EXPECT_STREQ(SDL_GetWindowTitle(window.window), "Vellmora");
}

TEST_F(GameWindowTest, DisplaySettingsResizeTheWindow) {
    Settings small;
    // Index 0 selects 1280 x 720, which differs from the 1600 x 900 SetUp opened with, so the size
    // check proves that a resize took place.
    small.resolution = 0;
    small.vsync = 0;
    applyDisplaySettings(window.window, small);
    int w = 0, h = 0;
    SDL_GetWindowSize(window.window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // SDL's desktop fullscreen flag contains this bit as well, so the mask rules out both kinds of
    // fullscreen.
    EXPECT_EQ(SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(GameWindowTest, ScreenshotKeepsTheTopRowOnTop) {
    int w = 0, h = 0;
    // Viewport and screenshot work in pixels, which can differ from the window size on a
    // high-density display.
    SDL_GL_GetDrawableSize(window.window, &w, &h);
    gl.glViewport(0, 0, w, h);
    gl.glClearColor(0, 0, 1, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    // glClear ignores the viewport but obeys the scissor box, so the second clear paints only the
    // upper half red and leaves the lower half blue.
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(0, h / 2, w, h - h / 2);  // GL's y runs upwards: this is the upper half
    gl.glClearColor(1, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glDisable(GL_SCISSOR_TEST);

    TempDir dir;
    std::string error;
    ASSERT_TRUE(writeScreenshot(dir.file("shot.bmp"), w, h, error)) << error;
    const testing_support::BmpImage img = testing_support::readBmp(dir.file("shot.bmp"));
    ASSERT_TRUE(img.ok());
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    // Row 0 of the image is its top and channel 0 is red. An upside-down file would swap the two
    // samples, giving blue here and red near the bottom.
    const unsigned char* top = img.at(w / 2, 2);
    const unsigned char* bottom = img.at(w / 2, h - 3);
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[2], 255);

    // Emptied so that the last check can only see a message from this second call, whose target
    // folder does not exist.
    error.clear();
    EXPECT_FALSE(writeScreenshot(dir.file("missing/shot.bmp"), w, h, error));
    EXPECT_FALSE(error.empty());
}

#ifdef VELLMORA_GAME_EXE

// A private home for one run of the game: settings and saves go below it.
struct GameHome {
    TempDir dir;
    // Ends in a slash so that a file name can be appended directly.
    std::string prefDir() const { return dir.file("data/Vellmora/Vellmora/"); }
    // Points HOME and the XDG folders into the temporary directory, keeping the run away from the
    // user's own files. The dummy audio driver removes the need for a sound device.
    std::vector<std::string> env(const std::string& shot) const {
        return {"HOME=" + dir.path(), "XDG_DATA_HOME=" + dir.file("data"), "XDG_CONFIG_HOME=" + dir.file("config"),
                "SDL_AUDIODRIVER=dummy", "ZR_SHOT=" + shot};
    }
};

// The first screen is the launcher over the orbiting city: the 3D scene fills the frame (the
// top is sky, not the plain clear colour of a frame without a scene; most of the lower left is
// green terrain), and the launcher's backdrop darkens it more towards the bottom.
void expectSceneUnderLauncher(const testing_support::BmpImage& img) {
    const unsigned char* top = img.at(0, 0);
    const unsigned char darkenedClear[3] = {17, 25, 33};
    // Sums the channel differences: a corner of (20, 30, 40) would be 3 + 5 + 7 = 15 away, too
    // close to the clear colour to count as sky.
    int off = 0;
    for (int c = 0; c < 3; ++c) off += std::abs(top[c] - darkenedClear[c]);
    EXPECT_GT(off, 30) << int(top[0]) << "," << int(top[1]) << "," << int(top[2]);
    EXPECT_GT(top[0], top[2]);  // the evening sky of the menus is warm
    size_t green = 0, samples = 0;
    // Samples every ninth pixel of the lower half, in the leftmost eighth of the width. At 1600 x
    // 900 that is 50 rows of 23, or 1150 samples, of which at least 576 must have green as the
    // strictly largest channel.
    for (int y = img.height / 2; y < img.height; y += 9) {
        for (int x = 0; x < img.width / 8; x += 9) {
            const unsigned char* p = img.at(x, y);
            green += p[1] > p[0] && p[1] > p[2] ? 1 : 0;
            ++samples;
        }
    }
    EXPECT_GT(green * 2, samples) << green << " of " << samples;
    const unsigned char* bottom = img.at(0, img.height - 1);
    EXPECT_LT(bottom[0] + bottom[1] + bottom[2], top[0] + top[1] + top[2]);
}

TEST(GameProgram, DefaultRunWritesThe1600x900ScreenshotAtFrame40) {
    GameHome home;
    const std::string shot = home.dir.file("shot.bmp");
    // The last list names variables to remove from the child's environment, so values set in the
    // calling shell cannot replace the defaults under test.
    const testing_support::RunResult r =
        testing_support::runProgram({VELLMORA_GAME_EXE}, home.env(shot), {"ZR_FRAMES", "ZR_DEMO", "ZR_STATE"}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const testing_support::BmpImage img = testing_support::readBmp(shot);
    ASSERT_TRUE(img.ok());
    EXPECT_EQ(img.width, 1600);
    EXPECT_EQ(img.height, 900);
    expectSceneUnderLauncher(img);
    // The preference folder was made where SDL keeps it; the run wrote no settings of its own.
    EXPECT_TRUE(std::filesystem::is_directory(home.prefDir()));
    EXPECT_FALSE(std::filesystem::exists(home.prefDir() + "settings.ini"));
}

TEST(GameProgram, SmallResolutionFromTheSettingsFile) {
    GameHome home;
    // The folder must exist before the file can be written, since the game has not run yet in this
    // fresh home.
    std::filesystem::create_directories(home.prefDir());
    const std::string text = "resolution=0\n";
    ASSERT_TRUE(testing_support::writeFileBytes(home.prefDir() + "settings.ini",
                                                std::vector<unsigned char>(text.begin(), text.end())));
    const std::string shot = home.dir.file("shot.bmp");
    std::vector<std::string> env = home.env(shot);
    // A few frames are enough here, as only the picture's size and content matter.
    env.push_back("ZR_FRAMES=3");
    const testing_support::RunResult r = testing_support::runProgram({VELLMORA_GAME_EXE}, env, {}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const testing_support::BmpImage img = testing_support::readBmp(shot);
    ASSERT_TRUE(img.ok());
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    expectSceneUnderLauncher(img);
}

TEST(GameProgram, UnwritableScreenshotFailsTheRun) {
    GameHome home;
    const std::string shot = home.dir.file("no-such-folder/shot.bmp");
    std::vector<std::string> env = home.env(shot);
    env.push_back("ZR_FRAMES=2");
    const testing_support::RunResult r = testing_support::runProgram({VELLMORA_GAME_EXE}, env, {}, 120);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Searches the whole error output, so other lines may come before this message.
    EXPECT_NE(r.err.find("Could not write the screenshot " + shot + ": "), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST(GameProgram, StartUpFailuresWithoutADisplay) {
    // No DISPLAY: the error message box cannot open either, so nothing waits for a click.
    const struct {
        const char* driver;
        const char* text;
    } cases[] = {
        {"dummy", "Could not create a window: "},
        {"no-such-driver", "SDL could not start: "},
    };
    // The two drivers fail at different stages: SDL knows "dummy", so start-up gets as far as
    // creating the window, while an unknown name already fails when SDL initialises.
    for (const auto& c : cases) {
        GameHome home;
        std::vector<std::string> env = home.env(home.dir.file("shot.bmp"));
        env.push_back(std::string("SDL_VIDEODRIVER=") + c.driver);
        const testing_support::RunResult r =
            testing_support::runProgram({VELLMORA_GAME_EXE}, env, {"DISPLAY", "WAYLAND_DISPLAY"}, 60);
        EXPECT_EQ(r.exitCode, 1) << c.driver << ": " << r.err;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // starts-with test.
        EXPECT_EQ(r.err.rfind(c.text, 0), 0u) << c.driver << ": " << r.err;
        // The extra 1 keeps a lone line break from passing as a reason: "SDL could not start: "
        // has 21 characters, so at least 23 are required.
        EXPECT_GT(r.err.size(), std::string(c.text).size() + 1) << "SDL's reason follows the text";
        EXPECT_FALSE(std::filesystem::exists(home.dir.file("shot.bmp")));
    }
}

#endif

}  // namespace
