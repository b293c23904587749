// The Windows setup program on its own, and the update that ends in an install, under Wine:
// the built programs' files (the DPI-aware manifest of both, the setup importing no SDL or
// runtime DLL, the package's setup carrying exactly the package's eight files, where each
// program ends); the setup as built, alone in a folder, starting and showing its failed page;
// the package's setup in the temporary folder beside an older release installing the eight
// files it carries and recording the release, and installing nothing, with the damaged-setup
// page, when one carried byte is damaged or the file is cut short; and the whole update
// hand-over, from the test game's launcher to the installed files, in a Wine prefix and on an X
// display of the test's own: after a cancelled setup and after a damaged one the update stays
// offered, and a download that finishes while a city is open waits until the player leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/installed_release.h"
#include "platform/sha256.h"
#include "setup/carried_set.h"
#include "setup/file_set.h"
#include "tests/launcher/update_handover.h"
#include "tests/support/test_support.h"
#include "tests/support/x_display.h"
#include "tests/wine/pe_file.h"
#include "tests/wine/wine_support.h"

using namespace wine_testing;
using testing_support::PeFile;

namespace {

const std::vector<std::string> kPackageFiles(std::begin(kWindowsSetupFiles), std::end(kWindowsSetupFiles));

std::vector<unsigned char> packageBytes(const std::string& name) {
    return testing_support::readFileBytes(std::string(VELLMORA_WINDOWS_PACKAGE) + "/" + name);
}

bool hasDll(const std::vector<std::string>& dlls, const std::string& wanted) {
    for (const std::string& dll : dlls) {
        std::string lower = dll;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == wanted) return true;
    }
    return false;
}

TEST(WindowsProgramFiles, BothProgramsCarryThePerMonitorDpiAwareManifest) {
    for (const char* program : {"Vellmora.exe", "Vellmora-setup.exe"}) {
        SCOPED_TRACE(program);
        const PeFile pe(packageBytes(program));
        ASSERT_TRUE(pe.ok);
        const std::string manifest = pe.resource(24, 1);  // RT_MANIFEST, the one Windows reads at start
        ASSERT_FALSE(manifest.empty());
        EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                                "PerMonitorV2, PerMonitor</dpiAwareness>"),
                  std::string::npos)
            << manifest;
        EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos) << manifest;
    }
}

TEST(WindowsProgramFiles, TheSetupNeedsNoDllBesideItAndTheGameKeepsItsTwo) {
    const std::vector<std::string> setup = PeFile(packageBytes("Vellmora-setup.exe")).importedDlls();
    ASSERT_FALSE(setup.empty());
    for (const std::string& dll : setup) {
        SCOPED_TRACE(dll);
        EXPECT_EQ(dll.rfind("SDL", 0), std::string::npos);
        EXPECT_EQ(dll.rfind("lib", 0), std::string::npos);  // libstdc++, libgcc, libwinpthread, libfreetype
    }
    const std::vector<std::string> game = PeFile(packageBytes("Vellmora.exe")).importedDlls();
    EXPECT_TRUE(hasDll(game, "sdl2.dll"));
    EXPECT_TRUE(hasDll(game, "sdl2_ttf.dll"));
}

// The package's setup program carries the very files beside it, intact.
TEST(WindowsProgramFiles, ThePackagedSetupCarriesThePackagesEightFiles) {
    const std::string setup = std::string(VELLMORA_WINDOWS_PACKAGE) + "/Vellmora-setup.exe";
    CarriedSet set;
    ASSERT_EQ(readCarriedSet(setup, set), CarriedSetRead::found);
    ASSERT_EQ(set.files.size(), kPackageFiles.size());
    EXPECT_EQ(countIntactCarriedFiles(setup, set, kWindowsSetupFiles, std::size(kWindowsSetupFiles)),
              std::size(kWindowsSetupFiles));
    const std::vector<unsigned char> bytes = testing_support::readFileBytes(setup);
    for (const CarriedFile& file : set.files) {
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(file.offset);
        EXPECT_TRUE(std::vector<unsigned char>(begin, begin + static_cast<std::ptrdiff_t>(file.size)) ==
                    packageBytes(file.name))
            << file.name;
    }
    std::printf("Vellmora-setup.exe: %llu bytes without the carried files, %zu bytes with them\n",
                static_cast<unsigned long long>(set.programSize), bytes.size());
}

// Where the Windows programs end by their headers, which is how a setup program cut short
// (an interrupted download) is told from one that carries nothing: the setup as built
// (unstripped, with its symbol table), the packaged game and library, and the package's setup
// without its set all end exactly there; the package's setup cut short reads as damaged.
TEST(WindowsProgramFiles, ProgramsEndWhereTheirHeadersSayAndACutShortSetupIsDamaged) {
    for (const std::string& program : {std::string(VELLMORA_WINDOWS_SETUP_BUILD), std::string(VELLMORA_WINDOWS_PACKAGE) + "/Vellmora.exe",
                                       std::string(VELLMORA_WINDOWS_PACKAGE) + "/SDL2.dll"}) {
        EXPECT_EQ(programImageEnd(program), fs::file_size(program)) << program;
        CarriedSet none;
        EXPECT_EQ(readCarriedSet(program, none), CarriedSetRead::none) << program;
    }
    const std::string setup = std::string(VELLMORA_WINDOWS_PACKAGE) + "/Vellmora-setup.exe";
    CarriedSet set;
    ASSERT_EQ(readCarriedSet(setup, set), CarriedSetRead::found);
    EXPECT_EQ(programImageEnd(setup), set.programSize);
    const std::vector<unsigned char> bytes = packageBytes("Vellmora-setup.exe");
    TempDir dir;
    const auto cut = [&](size_t size) {
        testing_support::writeFileBytes(dir.file("cut.exe"), std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
        CarriedSet read;
        return readCarriedSet(dir.file("cut.exe"), read);
    };
    EXPECT_EQ(cut(bytes.size() - 1), CarriedSetRead::damaged);
    EXPECT_EQ(cut(bytes.size() / 2), CarriedSetRead::damaged);
    EXPECT_EQ(cut(static_cast<size_t>(set.programSize)), CarriedSetRead::none);  // the bare program
}

struct WineSetup : WinePrograms {
    std::string local = prefixUserFolder(prefix) + "/AppData/Local";
    std::string installed = local + "/Programs/Vellmora";

    // A folder of the prefix holding only `bytes` as "Vellmora-setup.exe"; its path.
    std::string aloneIn(const std::string& folder, const std::vector<unsigned char>& bytes) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        const std::string setup = folder + "/Vellmora-setup.exe";
        testing_support::writeFileBytes(setup, bytes);
        return setup;
    }
    // The Linux setup program's failed page, alone in a folder (what the Windows one must show).
    BmpImage linuxFailedPage() {
        const std::string folder = dir.file("linux-alone");
        fs::create_directories(folder);
        fs::copy_file(VELLMORA_SETUP_EXE, folder + "/Vellmora-setup");
        return shootLinux(folder + "/Vellmora-setup", {"ZR_FRAMES=5", "ZR_LANG=en"}, "linux-failed");
    }
    // The Linux setup program's failed page for a carried set with one damaged byte.
    BmpImage linuxDamagedPage() {
        const std::string files = dir.file("linux-files");
        fs::create_directories(files);
        std::vector<std::string> names(std::begin(kPosixSetupFiles), std::end(kPosixSetupFiles));
        for (const std::string& name : names) testing_support::writeFileBytes(files + "/" + name, {'f', 'i', 'l', 'e'});
        const std::string folder = dir.file("linux-damaged");
        fs::create_directories(folder);
        const std::string setup = folder + "/Vellmora-setup";
        std::string error;
        EXPECT_TRUE(writeCarryingProgram(VELLMORA_SETUP_EXE, files, names, setup, error)) << error;
        CarriedSet set;
        EXPECT_EQ(readCarriedSet(setup, set), CarriedSetRead::found);
        std::vector<unsigned char> bytes = testing_support::readFileBytes(setup);
        bytes[static_cast<size_t>(set.files[0].offset)] ^= 0x01;
        testing_support::writeFileBytes(setup, bytes);
        return shootLinux(setup, {"ZR_FRAMES=5", "ZR_LANG=en"}, "linux-damaged");
    }
    // The whole failed page, text included, as the same page of the Linux setup.
    void expectSamePage(const BmpImage& windows, const BmpImage& linux) {
        ASSERT_EQ(windows.width, 960);
        ASSERT_EQ(windows.height, 600);
        ASSERT_TRUE(linux.ok());
        for (const Rect& r : {Rect{0, 0, 250, 600}, Rect{260, 0, 700, 100}, Rect{260, 100, 700, 500}}) {
            EXPECT_LT(differingShare(windows, linux, r), kMaxDifferingShare) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
    }
    // The failed page, but for the line that names the missing file (its name differs between
    // the systems and the cases): the sidebar, the heading and the Close button.
    void expectFailedPage(const BmpImage& windows, const BmpImage& linux) {
        ASSERT_EQ(windows.width, 960);
        ASSERT_EQ(windows.height, 600);
        ASSERT_TRUE(linux.ok());
        for (const Rect& r : {Rect{0, 0, 250, 600}, Rect{260, 0, 700, 100}, Rect{260, 150, 700, 450}}) {
            EXPECT_LT(differingShare(windows, linux, r), kMaxDifferingShare) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
    }
};

// The setup program as built, before the install step packs the file set into it: with no DLL
// beside it Windows still starts it, and it shows its own failed page.
TEST_F(WineSetup, TheSetupAloneInAFolderStartsAndShowsTheFailedPage) {
    const std::string setup = aloneIn(prefix + "/drive_c/vellmora-setup-alone",
                                      testing_support::readFileBytes(VELLMORA_WINDOWS_SETUP_BUILD));
    const BmpImage windows = shootWindows(setup, {"ZR_FRAMES=5", "ZR_LANG=en"}, "alone");
    expectFailedPage(windows, linuxFailedPage());
    fs::remove_all(fs::path(setup).parent_path());
}

// The carrying setup in the temporary folder, which also holds an older release's loose files
// (a download into a folder where an earlier release was unpacked): it installs the eight files
// it carries, not the ones beside it, and records the release it installed.
TEST_F(WineSetup, TheCarryingSetupInstallsTheEightFilesItCarriesNotAnOlderReleaseBesideIt) {
    const InstallFolderLock lock(prefix);
    std::error_code ec;
    fs::remove_all(installed, ec);
    const std::string setup = aloneIn(prefixUserFolder(prefix) + "/Temp/vellmora-carrying", packageBytes("Vellmora-setup.exe"));
    const std::string folder = fs::path(setup).parent_path().string();
    for (const std::string& name : kPackageFiles) {
        const std::string older = "older " + name;
        testing_support::writeFileBytes(folder + "/" + name, std::vector<unsigned char>(older.begin(), older.end()));
    }
    const BmpImage done =
        shootWindows(setup, {"ZR_SETUP_PAGE=3", "ZR_FRAMES=" + std::string(kDoneFrame), "ZR_LANG=en"}, "carried");
    ASSERT_EQ(done.width, 960);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(installed, ec)) entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries.size(), kPackageFiles.size() + 1) << "the eight files and the record";
    for (const std::string& name : kPackageFiles) {
        EXPECT_TRUE(testing_support::readFileBytes(installed + "/" + name) == packageBytes(name)) << name;
    }
    std::string digest, recorded;
    ASSERT_TRUE(sha256OfFile(setup, digest));
    ASSERT_TRUE(readInstalledRelease(installed, recorded));
    EXPECT_EQ(recorded, digest);
    // The done page, as the Linux setup's after its install: the sidebar with its last step
    // current, the heading and the Finish button.
    const BmpImage linuxDone = shootLinux(VELLMORA_SETUP_EXE, {"ZR_SETUP_PAGE=3", "ZR_FRAMES=12", "ZR_LANG=en"}, "done");
    ASSERT_TRUE(linuxDone.ok());
    for (const Rect& r : {Rect{0, 0, 250, 600}, Rect{260, 0, 700, 100}, Rect{260, 520, 700, 80}}) {
        EXPECT_LT(differingShare(done, linuxDone, r), kMaxDifferingShare) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
    fs::remove_all(installed, ec);
    fs::remove_all(folder, ec);
}

// A carried set with one damaged byte, and a carrying setup cut short, each beside a good
// release: the failed page with the damaged-setup text (the Linux setup's page for a damaged
// set, not the missing-files one), and nothing installed, even staged straight onto the install
// page.
TEST_F(WineSetup, ADamagedOrCutShortCarryingSetupShowsTheDamagedSetupPageAndInstallsNothing) {
    const InstallFolderLock lock(prefix);
    std::error_code ec;
    fs::remove_all(installed, ec);
    const std::string package = std::string(VELLMORA_WINDOWS_PACKAGE) + "/Vellmora-setup.exe";
    CarriedSet set;
    ASSERT_EQ(readCarriedSet(package, set), CarriedSetRead::found);
    std::vector<unsigned char> damaged = packageBytes("Vellmora-setup.exe");
    const CarriedFile& music = set.files[4];
    ASSERT_EQ(music.name, "music2.mp3");
    damaged[static_cast<size_t>(music.offset + music.size / 2)] ^= 0x01;
    std::vector<unsigned char> cut = packageBytes("Vellmora-setup.exe");
    cut.resize(static_cast<size_t>(music.offset + music.size / 2));

    const BmpImage linuxDamaged = linuxDamagedPage();
    const BmpImage linuxMissing = linuxFailedPage();
    struct Case {
        const char* name;
        const std::vector<unsigned char>& bytes;
    };
    for (const Case& c : {Case{"damaged", damaged}, Case{"cut", cut}}) {
        SCOPED_TRACE(c.name);
        const std::string setup = aloneIn(prefixUserFolder(prefix) + "/Temp/vellmora-" + c.name, c.bytes);
        for (const std::string& name : kPackageFiles) {
            fs::copy_file(std::string(VELLMORA_WINDOWS_PACKAGE) + "/" + name, fs::path(setup).parent_path() / name);
        }
        const BmpImage failed = shootWindows(setup, {"ZR_FRAMES=5", "ZR_LANG=en"}, std::string(c.name) + "-failed");
        expectSamePage(failed, linuxDamaged);
        EXPECT_GT(differingShare(failed, linuxMissing, Rect{260, 100, 700, 150}), kMaxDifferingShare);
        const BmpImage staged = shootWindows(setup, {"ZR_SETUP_PAGE=3", "ZR_FRAMES=5", "ZR_LANG=en"}, std::string(c.name) + "-staged");
        expectSamePage(staged, linuxDamaged);
        EXPECT_FALSE(fs::exists(installed));
        fs::remove_all(fs::path(setup).parent_path(), ec);
    }
}

// The whole update hand-over under Wine, in a prefix of the test's own: the setup program
// installs into its user's folder, and ending that prefix's Wine server ends the setup program
// too. The earlier release is the test game, installed with its two libraries in a folder of
// the prefix; the release served is the package with the test game as its program (so that the
// installed game checks the same server), carried by the package's setup program.
class WineUpdateHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(VELLMORA_WINDOWS_HANDOVER_GAME)) << "run scripts/build-windows.sh --tests first";
        ASSERT_TRUE(fs::exists(testing_support::kXdotool)) << "xdotool is needed (scripts/install-deps.sh)";
        prefix = scratch.file("wine");
        // Made without a display; then its start-up processes are waited for, as the test run
        // does for its own prefixes.
        const RunResult boot = testing_support::runProgram({VELLMORA_WINE, "wineboot", "-i"},
                                                           {"WINEPREFIX=" + prefix, "WINEDEBUG=-all"},
                                                           {"DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}, 240);
        ASSERT_EQ(boot.exitCode, 0) << boot.err;
        testing_support::runProgram({VELLMORA_WINESERVER, "-w"}, {"WINEPREFIX=" + prefix}, {}, 120);

        for (const std::string& name : kPackageFiles) {
            const std::string from = name == "Vellmora.exe" ? std::string(VELLMORA_WINDOWS_HANDOVER_GAME)
                                                            : std::string(VELLMORA_WINDOWS_PACKAGE) + "/" + name;
            fs::copy_file(from, release.file(name));
        }
        std::string error;
        ASSERT_TRUE(writeCarryingProgram(std::string(VELLMORA_WINDOWS_PACKAGE) + "/Vellmora-setup.exe", release.path(),
                                         kPackageFiles, release.file("Vellmora-setup.exe"), error))
            << error;
        const std::vector<unsigned char> bytes = testing_support::readFileBytes(release.file("Vellmora-setup.exe"));
        setup.assign(bytes.begin(), bytes.end());
        // The hand-over tests take turns on the port: wait for the others.
        server = testing_support::serveRelease(VELLMORA_WINDOWS_HANDOVER_PORT, setup, 200);
        ASSERT_TRUE(server) << "port " << VELLMORA_WINDOWS_HANDOVER_PORT << " stayed taken";
        ASSERT_TRUE(display.start()) << "Xvfb did not start";

        gameFolder = prefix + "/drive_c/Vellmora-0.2";
        fs::create_directories(gameFolder);
        fs::copy_file(VELLMORA_WINDOWS_HANDOVER_GAME, gameFolder + "/Vellmora.exe");
        for (const char* dll : {"SDL2.dll", "SDL2_ttf.dll"}) {
            fs::copy_file(std::string(VELLMORA_WINDOWS_PACKAGE) + "/" + dll, gameFolder + "/" + dll);
        }
        const std::string user = prefixUserFolder(prefix);
        installed = user + "/AppData/Local/Programs/Vellmora";
        downloaded = user + "/Temp/Vellmora-setup-update.exe";
    }
    void TearDown() override {
        if (!prefix.empty()) testing_support::runProgram({VELLMORA_WINESERVER, "-k"}, {"WINEPREFIX=" + prefix}, {}, 60);
    }

    std::vector<std::string> gameEnvironment(std::vector<std::string> env, std::vector<std::string>& unset) const {
        env.push_back("DISPLAY=" + display.name);
        env.push_back("ZR_LANG=en");
        wineEnvironment(env, prefix, unset);
        return env;
    }
    void startGame(testing_support::BackgroundProgram& game, testing_support::WindowGeometry& window,
                   const std::vector<std::string>& extra) {
        std::vector<std::string> unset;
        const std::vector<std::string> env = gameEnvironment(extra, unset);
        ASSERT_TRUE(game.start({VELLMORA_WINE, gameFolder + "/Vellmora.exe"}, env, unset));
        ASSERT_TRUE(testing_support::findWindow(display.name, "^Vellmora$", 120, window)) << game.err();
    }
    // The game quits by itself once it has started the verified download, and the setup
    // program's window opens; prints the time from the download's last byte to the setup's start.
    void expectHandOver(testing_support::BackgroundProgram& game, const char* what,
                        testing_support::WindowGeometry& setupWindow) {
        ASSERT_TRUE(testing_support::waitForFile(downloaded, 60)) << game.err();
        EXPECT_EQ(game.wait(60), 0) << game.err();
        ASSERT_TRUE(testing_support::findWindow(display.name, testing_support::kSetupWindowName, 60, setupWindow));
        noteSetupStart(setupWindow);
        std::printf("hand-over, Wine, %s: %.3f s from the download's last byte to the setup's start\n", what,
                    setupStartedAt - testing_support::fileWriteTime(downloaded));
    }
    void noteSetupStart(const testing_support::WindowGeometry& setupWindow) {
        setupStartedAt = testing_support::processStartTime(testing_support::windowProcess(display.name, setupWindow.id));
        EXPECT_GT(setupStartedAt, 0);
    }
    void expectInstalled(const char* what) {
        const std::vector<std::string> differing =
            testing_support::waitForInstall(installed, release.path(), kPackageFiles, 120);
        EXPECT_TRUE(differing.empty()) << differing.size() << " files differ, the first " << differing.front();
        double last = 0;
        for (const std::string& name : kPackageFiles) {
            last = std::max(last, testing_support::fileWriteTime(installed + "/" + name));
        }
        std::printf("hand-over, Wine, %s: %.3f s from the setup's start to the installed files\n", what,
                    last - setupStartedAt);
        EXPECT_TRUE(testing_support::readFileBytes(downloaded) == std::vector<unsigned char>(setup.begin(), setup.end()));
    }
    // What a game says on its launcher in a screenshot taken once its check has long ended.
    testing_support::UpdateLineColour launcherLine(const std::string& program) {
        const std::string shot = scratch.file("launcher.bmp");
        fs::remove(shot);
        std::vector<std::string> unset;
        const std::vector<std::string> env = gameEnvironment({"ZR_SHOT=" + shot, "ZR_FRAMES=150"}, unset);
        const RunResult run = testing_support::runProgram({VELLMORA_WINE, program}, env, unset, 120);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return testing_support::updateLineColour(testing_support::readBmp(shot));
    }

    TempDir scratch, release;
    std::string prefix, setup, gameFolder, installed, downloaded;
    std::unique_ptr<testing_support::TestHttpServer> server;
    testing_support::PrivateDisplay display;
    double setupStartedAt = 0;
};

// The player cancels the setup that the first hand-over started; the next start of the game,
// with the verified download still in the temporary folder, offers the update again, and its
// hand-over installs the release; the installed game has the latest version.
TEST_F(WineUpdateHandOver, ACancelledSetupLeavesTheUpdateOfferedAndTheNextHandOverInstalls) {
    using namespace testing_support;
    {
        BackgroundProgram game;
        WindowGeometry window;
        startGame(game, window, {});
        ASSERT_TRUE(clickUpdateUntilDownloaded(display.name, window, *server, 120)) << game.err();
        WindowGeometry setupWindow;
        expectHandOver(game, "from the launcher", setupWindow);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // its first frames
        clickSetupCancel(display.name, setupWindow);
        EXPECT_TRUE(waitForNoWindow(display.name, kSetupWindowName, 30)) << "Cancel did not end the setup";
        EXPECT_FALSE(fs::exists(installed));
    }
    ASSERT_TRUE(fs::exists(downloaded));
    {
        BackgroundProgram game;
        WindowGeometry window;
        const size_t manifests = requestsFor(*server, "/manifest.json");
        startGame(game, window, {"ZR_SETUP_PAGE=3"});
        // Offered again: Update downloads the setup once more.
        ASSERT_TRUE(clickUpdateUntilDownloaded(display.name, window, *server, 120, manifests, 1)) << game.err();
        WindowGeometry setupWindow;
        expectHandOver(game, "again after a cancel", setupWindow);
        expectInstalled("again after a cancel");
    }
    EXPECT_EQ(setupRequests(*server), 2u);

    // The setup program recorded the release it installed (the digest of its own file, the one
    // the manifest names), and the installed game compares the manifest with that record.
    std::string recorded;
    for (int i = 0; i < 100 && !readInstalledRelease(installed, recorded); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(recorded, sha256OfString(setup));
    EXPECT_EQ(launcherLine(installed + "/Vellmora.exe"), UpdateLineColour::good)
        << "not \"You have the latest version.\"";
}

// A setup program whose carried set is damaged ends on its failed page and installs nothing;
// the game offers the update again.
TEST_F(WineUpdateHandOver, AFailedSetupLeavesTheUpdateOffered) {
    using namespace testing_support;
    CarriedSet set;
    ASSERT_EQ(readCarriedSet(release.file("Vellmora-setup.exe"), set), CarriedSetRead::found);
    const std::string damaged = damagedCarriedSet(setup, static_cast<size_t>(set.programSize));
    serveSetup(*server, damaged);
    {
        BackgroundProgram game;
        WindowGeometry window;
        startGame(game, window, {"ZR_SETUP_PAGE=3"});
        ASSERT_TRUE(clickUpdateUntilDownloaded(display.name, window, *server, 120)) << game.err();
        WindowGeometry setupWindow;
        expectHandOver(game, "a damaged release", setupWindow);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_FALSE(fs::exists(installed));
    }
    ASSERT_TRUE(readFileBytes(downloaded) == std::vector<unsigned char>(damaged.begin(), damaged.end()));
    EXPECT_EQ(launcherLine(gameFolder + "/Vellmora.exe"), UpdateLineColour::accent) << "the update is not offered";
}

// The download finishes while the player builds a new city: the game goes on until the player
// leaves the city for the title, and only then hands over.
TEST_F(WineUpdateHandOver, ADownloadFinishingInACityWaitsUntilThePlayerLeavesIt) {
    using namespace testing_support;
    auto gate = std::make_shared<std::atomic<bool>>(false);
    serveSetup(*server, setup, gate);
    BackgroundProgram game;
    WindowGeometry window;
    startGame(game, window, {"ZR_SETUP_PAGE=3"});
    ASSERT_TRUE(clickUpdateUntilDownloaded(display.name, window, *server, 120)) << game.err();
    openNewCity(display.name, window);
    EXPECT_FALSE(fs::exists(downloaded));

    gate->store(true);
    ASSERT_TRUE(waitForFile(downloaded, 60)) << game.err();
    EXPECT_EQ(game.wait(5), -1) << "the game ended with the city open: " << game.err();
    WindowGeometry early;
    EXPECT_FALSE(findWindow(display.name, kSetupWindowName, 0, early));

    const double leftAt = quitCityToTitle(display.name, window);
    EXPECT_EQ(game.wait(60), 0) << game.err();
    WindowGeometry setupWindow;
    ASSERT_TRUE(findWindow(display.name, kSetupWindowName, 60, setupWindow));
    noteSetupStart(setupWindow);
    std::printf("hand-over, Wine, leaving the city: %.3f s from the download's last byte to the setup's start, "
                "%.3f s of them after the player left\n",
                setupStartedAt - fileWriteTime(downloaded), setupStartedAt - leftAt);
    expectInstalled("after Quit to title");
}

}  // namespace
