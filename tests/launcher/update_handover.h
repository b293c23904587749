// The update hand-over driven end to end, shared by the Linux test and the one under Wine: a
// newer release served on the port the test game was built for, the launcher's Update button
// clicked on the test's own X display, and the installed files awaited.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sha256.h"
#include "tests/launcher/test_http_server.h"
#include "tests/support/test_support.h"
#include "tests/support/x_display.h"

namespace testing_support {

constexpr const char* kHandOverSetupFile = "Vellmora-setup-0.3";

// "manifest.json" of a release dated after the build, naming `setup`'s bytes.
inline HttpAnswer newerManifest(const std::string& setup) {
    HttpAnswer a;
    a.body = std::string("{\"version\": \"0.3\", \"date\": \"2026-12-24\", \"sha256\": \"") + sha256OfString(setup) +
             "\", \"file\": \"" + kHandOverSetupFile + "\"}";
    return a;
}

// The server on the fixed port, serving the manifest and the setup program. Another run of this
// test on the machine may hold the port for a while: wait for it.
inline std::unique_ptr<TestHttpServer> serveRelease(int port, const std::string& setup, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        auto server = std::make_unique<TestHttpServer>(port);
        if (server->ok()) {
            server->answer("/manifest.json", newerManifest(setup));
            HttpAnswer file;
            file.body = setup;
            server->answer(std::string("/") + kHandOverSetupFile, file);
            return server;
        }
        if (std::chrono::steady_clock::now() > deadline) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

inline size_t requestsFor(TestHttpServer& server, const std::string& path) {
    size_t count = 0;
    for (const std::string& r : server.requests()) count += r.rfind("GET " + path + " ", 0) == 0 ? 1 : 0;
    return count;
}

// Clicks the launcher's Update button (the first of the main page's buttons) once the check has
// fetched the manifest, again every two seconds until the setup program is asked for (a click
// while the check still runs meets a disabled button). True once it was asked for.
inline bool clickUpdateUntilDownloaded(const std::string& display, const WindowGeometry& game, TestHttpServer& server,
                                       int seconds) {
    const float s = std::min(std::max(static_cast<float>(game.height) / 720.0f, 0.75f), 2.0f);
    const float panelTop = static_cast<float>(game.height) / 2.0f - 310.0f * s;
    const int x = game.x + game.width / 2;
    const int y = game.y + static_cast<int>(panelTop + 300.0f * s + 22.0f * s);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (requestsFor(server, std::string("/") + kHandOverSetupFile) > 0) return true;
        if (requestsFor(server, "/manifest.json") > 0) clickAt(display, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    return requestsFor(server, std::string("/") + kHandOverSetupFile) > 0;
}

// Waits until every file of `names` in `installed` has the bytes of the same file in
// `expected`; the names that still differ when the time is up.
inline std::vector<std::string> waitForInstall(const std::string& installed, const std::string& expected,
                                               const std::vector<std::string>& names, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::string> differing;
    do {
        differing.clear();
        for (const std::string& name : names) {
            const std::string path = installed + "/" + name;
            if (!std::filesystem::exists(path) || readFileBytes(path) != readFileBytes(expected + "/" + name)) {
                differing.push_back(name);
            }
        }
        if (differing.empty()) return differing;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    } while (std::chrono::steady_clock::now() < deadline);
    return differing;
}

}  // namespace testing_support
