// The update client over WinINet, against the loopback server of the update tests: HTTP
// itself, the manifest check and the download that is kept only with a matching SHA-256.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/sha256.h"
#include "launcher/update.h"
#include "platform/http.h"
#include "tests/launcher/test_http_server.h"
#include "tests/windows/windows_support.h"

using namespace windows_testing;

namespace {

// WinINet against the loopback server the update tests use.
TEST(WinInet, BodyOnlyWithStatus200AndFailuresByKind) {
    testing_support::TestHttpServer server;
    ASSERT_TRUE(server.ok());
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    server.answer("/manifest.json", {200, "{\"version\": \"0.3\"}", -1});
    server.answer("/big.bin", {200, big, -1});
    initHttpClient();
    HttpGetOptions options;
    options.noProxy = true;
    options.connectTimeoutMs = 5000;
    options.receiveTimeoutMs = 5000;

    std::string body;
    const auto collect = [&body](const char* data, size_t size) {
        body.append(data, size);
        return true;
    };
    HttpFailure failure = HttpFailure::setup;
    long status = 0;
    EXPECT_TRUE(httpGet(server.url("/manifest.json"), options, collect, &failure, &status));
    EXPECT_EQ(body, "{\"version\": \"0.3\"}");
    EXPECT_EQ(failure, HttpFailure::none);
    EXPECT_EQ(status, 200);
    ASSERT_FALSE(server.requests().empty());
    EXPECT_NE(server.requests().back().find("User-Agent: Vellmora"), std::string::npos) << server.requests().back();

    body.clear();
    EXPECT_TRUE(httpGet(server.url("/big.bin"), options, collect, &failure, &status));
    EXPECT_TRUE(body == big) << body.size();

    // An error page never reaches the sink.
    body.clear();
    EXPECT_FALSE(httpGet(server.url("/missing.json"), options, collect, &failure, &status));
    EXPECT_EQ(failure, HttpFailure::status);
    EXPECT_EQ(status, 404);
    EXPECT_TRUE(body.empty());

    // The announced length comes before the body, and only from an answer that has one.
    testing_support::HttpAnswer unannounced;
    unannounced.body = big;
    unannounced.noLength = true;
    server.answer("/unannounced.bin", unannounced);
    for (const bool announced : {true, false}) {
        std::vector<uint64_t> lengths;
        size_t before = 0;
        HttpGetOptions told = options;
        told.lengthSink = [&](uint64_t bytes) {
            lengths.push_back(bytes);
            before = body.size();
        };
        body.clear();
        EXPECT_TRUE(httpGet(server.url(announced ? "/big.bin" : "/unannounced.bin"), told, collect)) << announced;
        EXPECT_TRUE(body == big) << announced << " " << body.size();
        if (announced) {
            EXPECT_EQ(lengths, std::vector<uint64_t>{big.size()});
            EXPECT_EQ(before, 0u);
        } else {
            EXPECT_TRUE(lengths.empty());
        }
    }

    // The sink stops the transfer.
    EXPECT_FALSE(httpGet(server.url("/big.bin"), options, [](const char*, size_t) { return false; }, &failure));
    EXPECT_EQ(failure, HttpFailure::stopped);

    // Nothing listening.
    const int closed = testing_support::TestHttpServer::closedPort();
    ASSERT_NE(closed, 0);
    EXPECT_FALSE(httpGet("http://127.0.0.1:" + std::to_string(closed) + "/x", options, collect, &failure, &status));
    EXPECT_EQ(failure, HttpFailure::network);
}

// A server that drips its answer restarts WinINet's receive time-out with every byte: only the
// overall deadline ends the request, as a failure, long before the answer would be complete;
// also while the headers are still dripping in and WinINet has not returned a request handle.
TEST(WinInet, ADripThatWouldOutlastTheDeadlineFailsAtIt) {
    initHttpClient();
    HttpGetOptions options;
    options.noProxy = true;
    options.receiveTimeoutMs = 5000;
    options.totalTimeoutMs = 1000;
    for (const bool head : {false, true}) {
        // A server of its own: one that serves one connection at a time would still be busy
        // dripping to the request given up before.
        testing_support::TestHttpServer server;
        ASSERT_TRUE(server.ok());
        testing_support::HttpAnswer drip;
        drip.body = std::string(200, 'd');  // at one byte per 100 ms, the headers alone take 9 s
        drip.stallAfter = 5;
        drip.dripMs = 100;
        drip.dripHead = head;
        server.answer("/drip.json", drip);
        HttpFailure failure = HttpFailure::none;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(httpGet(server.url("/drip.json"), options, [](const char*, size_t) { return true; }, &failure))
            << head;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(failure, HttpFailure::network) << head;
        EXPECT_GE(seconds, 0.9) << head;
        EXPECT_LT(seconds, 5.0) << head;
    }
}

std::string manifestText(const std::string& date, const std::string& sha) {
    return "{\"version\": \"0.3\", \"date\": \"" + date + "\", \"sha256\": \"" + sha +
           "\", \"file\": \"setup.exe\"}";
}

TEST(UpdateClient, CheckAndVerifiedDownloadOverWinInet) {
    testing_support::TestHttpServer server;
    ASSERT_TRUE(server.ok());
    const std::string payload(300000, 'x');
    const std::string hash = sha256OfString(payload);
    server.answer("/newer.json", {200, manifestText("2026-12-24", hash), -1});
    server.answer("/setup.exe", {200, payload, -1});
    initHttpClient();

    UpdateJob check;
    check.mode = UpdateJobMode::check;
    check.url = server.url("/newer.json");
    runUpdateJob(check);
    EXPECT_EQ(check.ok, 1);
    EXPECT_EQ(check.manifest.sha256, hash);
    EXPECT_EQ(classifyUpdate(check, kUpdateBuildDate), UpdateState::updateAvailable);
    UpdateJob missing;
    missing.mode = UpdateJobMode::check;
    missing.url = server.url("/missing.json");
    runUpdateJob(missing);
    EXPECT_EQ(classifyUpdate(missing, kUpdateBuildDate), UpdateState::serverUnreachable);

    // The download goes to the temporary folder under the Windows program name.
    const std::string target = updateDownloadPath();
    ASSERT_FALSE(target.empty());
    EXPECT_NE(target.find("Vellmora-setup-update.exe"), std::string::npos) << target;
    struct Case {
        const char* name;
        const char* path;
        std::string expected;
        uint8_t ok;
    };
    const Case cases[] = {
        {"hash matches", "/setup.exe", hash, 1},
        {"hash differs", "/setup.exe", std::string(64, '0'), 0},
        {"not found", "/nothing.exe", hash, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeWide(target, "old"));  // a file from an earlier run
        UpdateJob job;
        job.mode = UpdateJobMode::download;
        job.url = server.url(c.path);
        job.downloadPath = target;
        job.expectedSha256 = c.expected;
        runUpdateJob(job);
        EXPECT_EQ(job.ok, c.ok) << c.name;
        // The progress the player saw: every byte, of the length the server sent.
        if (c.ok) {
            EXPECT_EQ(job.receivedBytes.load(), payload.size()) << c.name;
            EXPECT_EQ(job.expectedBytes.load(), payload.size()) << c.name;
        }
        // Kept only when it matched; no partial file either way.
        EXPECT_TRUE(c.ok ? readWide(target) == payload : !exists(target)) << c.name;
        EXPECT_FALSE(exists(target + ".part")) << c.name;
    }
    DeleteFileW(wide(target).c_str());
}

}  // namespace
