/*
 * Checks the update code on two levels. Plain functions (manifest parsing, address rules, version
 * classification, transfer pace, length parsing) run over tables of cases, and whole update jobs
 * run against an HTTP server inside the test process. The App tests then follow the full path: a
 * check fills latestUpdate, a download leaves a verified file, and pollUpdateJob, called as the
 * frame loop would, collects the finished job and starts the setup program or holds it back while
 * a city is open. Tests that touch files point TMPDIR at a folder of their own before asking for
 * the download path, because that path depends on it.
 */
#include "foundation/localisation.h"
#include "game/app.h"
#include "platform/sha256.h"
#include "launcher/update.h"
#include "platform/http.h"
#include "platform/installed_release.h"
#include "platform/temp_folder.h"
#include "tests/launcher/scoped_env.h"
#include "tests/launcher/test_http_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::HttpAnswer;
using testing_support::TestHttpServer;

// A digest whose input is known lets a test serve the three-byte body "abc" as a setup program and
// have it accepted, and it also stands in for a release's hash where no download takes place.
const std::string kHashA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";  // of "abc"

// An empty date leaves the whole "date" line out, which is how the cases without a date are made.
// The values are pasted in with no JSON escaping, so a backslash or control byte in a file name
// reaches the parser exactly as the case wrote it.
std::string manifest(const std::string& date, const std::string& sha, const std::string& file = "setup.exe",
                     const std::string& version = "0.3") {
    std::string text = "{\n  \"version\": \"" + version + "\",\n";
    if (!date.empty()) text += "  \"date\": \"" + date + "\",\n";
    text += "  \"sha256\": \"" + sha + "\",\n  \"file\": \"" + file + "\"\n}\n";
    return text;
}

// lstat looks at the name itself and does not follow a link, so a symbolic link counts as existing
// even when its target is gone. The checks that a ".part" name has been cleared away depend on
// this.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Callers that wait for a marker file take an empty result as "not written yet" and keep polling,
// so a file that is still missing has to read as empty text here.
std::string readText(const std::string& path) {
    const std::vector<unsigned char> bytes = testing_support::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// ---------------------------------------------------------------- manifest text

TEST(Manifest, FindJsonStringTakesTheNextQuotedTextAfterTheColon) {
    struct Case {
        const char* text;
        const char* key;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {R"({"a": "x", "b": "y"})", "b", true, "y"},
        {R"({"a":"x"})", "a", true, "x"},
        {R"({"a"   :   "with spaces and \n"})", "a", true, "with spaces and \\n"},  // no escape processing
        {R"({"a": 12, "b": "y"})", "a", true, "b"},  // a number: the next key is taken
        {R"({"a": ""})", "a", true, ""},
        {R"({"a" "x"})", "a", false, "untouched"},          // no colon
        {R"({"a": 1})", "a", false, "untouched"},           // no quote after the colon
        {R"({"a": "open)", "a", false, "untouched"},        // unterminated
        {R"({a: "x"})", "a", false, "untouched"},           // the key must be quoted
        {"", "a", false, "untouched"},
    };
    // The output starts with a sentinel, so each failing case also proves that an unsuccessful
    // search leaves the caller's string alone. In the case {"a": 12, "b": "y"}, the search for a
    // passes its colon, skips 12, and the next quote opens the key b, so "b" is the value
    // returned.
    for (const Case& c : cases) {
        std::string value = "untouched";
        EXPECT_EQ(findJsonString(c.text, c.key, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Manifest, ParserAcceptsOnlyAFullHashAndABareFileName) {
    const std::string upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // Each rejected case breaks one rule and keeps the others, so that no other rule can reject it
    // first. The non-hex case, for example, puts "g" before the last 63 digits of the hash: the
    // length is still 64 and only the digit test can refuse it. Dropping or adding one digit tests
    // the length from both sides.
    const std::vector<Case> cases = {
        {"valid", manifest("2026-11-01", kHashA), true},
        {"upper-case hash", manifest("2026-11-01", upper), true},
        {"no date or version", "{\"sha256\":\"" + kHashA + "\",\"file\":\"s.exe\"}", true},
        {"63 digits", manifest("2026-11-01", kHashA.substr(1)), false},
        {"65 digits", manifest("2026-11-01", kHashA + "0"), false},
        {"non-hex digit", manifest("2026-11-01", "g" + kHashA.substr(1)), false},
        {"slash in file", manifest("2026-11-01", kHashA, "dir/setup.exe"), false},
        {"backslash in file", manifest("2026-11-01", kHashA, "dir\\setup.exe"), false},
        {"colon in file", manifest("2026-11-01", kHashA, "C:setup.exe"), false},
        {"empty file", manifest("2026-11-01", kHashA, ""), false},
        // The file name is the last part of the download address: nothing but a plain name.
        {"plain name", manifest("2026-11-01", kHashA, "Vellmora-setup_0.3.EXE"), true},
        {"dots inside and in front", manifest("2026-11-01", kHashA, ".setup..0.3"), true},
        {"parent folder", manifest("2026-11-01", kHashA, ".."), false},
        {"this folder", manifest("2026-11-01", kHashA, "."), false},
        {"query", manifest("2026-11-01", kHashA, "setup.exe?x=1"), false},
        {"percent escape", manifest("2026-11-01", kHashA, "%2e%2e"), false},
        {"fragment", manifest("2026-11-01", kHashA, "setup#1"), false},
        {"space", manifest("2026-11-01", kHashA, "my setup.exe"), false},
        {"plus and tilde", manifest("2026-11-01", kHashA, "setup+~1.exe"), false},
        {"non-ASCII letter", manifest("2026-11-01", kHashA, "setup-\xc3\xa9.exe"), false},
        {"control byte", manifest("2026-11-01", kHashA, "setup\x01.exe"), false},
        {"no file", "{\"sha256\":\"" + kHashA + "\"}", false},
        {"no hash", "{\"file\":\"s.exe\"}", false},
        {"garbage", "\x01\x02 not json at all \"\"\"", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        // Four different one-letter fields make a cheap check for partial writes: joined they read
        // "vdhf", and a parser that stored even one field before rejecting the text would change
        // that string. A caller may therefore pass in the values it already has and keep them on
        // failure.
        UpdateInfo info{"v", "d", "h", "f"};
        EXPECT_EQ(parseUpdateManifest(c.text, info), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(info.version + info.date + info.sha256 + info.file, "vdhf") << c.name << ": info touched";
        }
    }
    UpdateInfo info;
    ASSERT_TRUE(parseUpdateManifest(manifest("2026-11-01", kHashA, "Vellmora-setup-0.3.exe", "0.3"), info));
    EXPECT_EQ(info.version, "0.3");
    EXPECT_EQ(info.date, "2026-11-01");
    EXPECT_EQ(info.sha256, kHashA);
    EXPECT_EQ(info.file, "Vellmora-setup-0.3.exe");

    // "version" as a number takes the next quoted text (the following key) and still passes.
    ASSERT_TRUE(parseUpdateManifest("{\"version\": 3, \"sha256\": \"" + kHashA + "\", \"file\": \"s.exe\"}", info));
    EXPECT_EQ(info.version, "sha256");
}

TEST(Manifest, UrlFolderEqualsIgnoreCaseAndAllowedAddresses) {
    EXPECT_EQ(urlFolder("https://example.com/releases/manifest.json"), "https://example.com/releases/");
    EXPECT_EQ(urlFolder("https://example.com/manifest.json"), "https://example.com/");
    EXPECT_EQ(urlFolder("https://example.com"), "https://example.com/");  // no path: the host stays the host
    EXPECT_EQ(urlFolder("manifest.json"), "");
    EXPECT_EQ(urlFolder(""), "");

    // Two empty strings are deliberately unequal. Hashes are compared without regard to letter
    // case, and a missing hash on both sides must not look like a match.
    EXPECT_TRUE(equalsIgnoreCase("abcDEF", "ABCdef"));
    EXPECT_FALSE(equalsIgnoreCase("", ""));
    EXPECT_FALSE(equalsIgnoreCase("abc", "abcd"));
    EXPECT_FALSE(equalsIgnoreCase("abc", "abd"));
    EXPECT_FALSE(equalsIgnoreCase("\xc3\xa9", "\xc3\x89"));  // only ASCII letters fold

    struct Case {
        const char* url;
        bool allowed;
    };
    // https is accepted for any well-formed host, plain http only for the loopback names, with an
    // optional port made of digits. The two look-alike hosts begin with the loopback address but
    // continue with "@" or "."; a test of the prefix alone would let them through, so the host has
    // to be compared as a whole. Blanks and control characters are refused even under https.
    const Case cases[] = {
        {"https://updates.example.com/manifest.json", true},
        {"HTTPS://updates.example.com/m", true},
        {"http://127.0.0.1:8080/manifest.json", true},
        {"http://localhost/manifest.json", true},
        {"http://[::1]:99/m", true},
        {"http://LOCALHOST:1", true},
        {"http://updates.example.com/manifest.json", false},  // in clear over the network
        {"http://127.0.0.1@evil.example/m", false},           // user info in front of another host
        {"http://127.0.0.1.evil.example/m", false},
        {"http://localhost:80x/m", false},
        {"ftp://127.0.0.1/m", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isAllowedUpdateAddress(c.url), c.allowed) << c.url;
}

TEST(Manifest, ClassifyOrder) {
    // The order of the decisions is what counts here: a failed check wins over everything, then an
    // equal hash means up to date whatever the date says, and only then is the manifest's date
    // compared with the build date.
    struct Case {
        const char* name;
        uint8_t ok;
        std::string localSha;
        std::string date;
        UpdateState expected;
    };
    const std::string upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    // The dates lie just before, on and just after kUpdateBuildDate, so moving that constant means
    // moving them too. They are compared as text, byte by byte: a shorter prefix sorts earlier and
    // a longer text with the same start sorts later. The byte 0xff sorts after the digit "2"
    // (0x32) only as an unsigned value; as a signed char it would be -1 and count as older.
    const std::vector<Case> cases = {
        {"failed check", 0, kHashA, "2027-01-01", UpdateState::serverUnreachable},
        {"same hash wins over the date", 1, upper, "2027-01-01", UpdateState::upToDate},
        {"no local hash, no date", 1, "", "", UpdateState::differentVersion},
        {"day after the build", 1, "", "2026-10-31", UpdateState::updateAvailable},
        {"the build date", 1, "", "2026-10-30", UpdateState::differentVersion},
        {"earlier", 1, "", "2026-10-29", UpdateState::differentVersion},
        {"longer, same prefix", 1, "", "2026-10-30T01", UpdateState::updateAvailable},
        {"prefix of the build date", 1, "", "2026-10", UpdateState::differentVersion},
        {"high byte compares unsigned", 1, "", "\xff", UpdateState::updateAvailable},
        {"other hash, newer", 1, std::string(64, '0'), "2026-11-01", UpdateState::updateAvailable},
    };
    for (const Case& c : cases) {
        // The job is filled in by hand and not run, so the decision is tested without network or
        // files. Its inputs are the ok flag, the local hash and the manifest's hash and date.
        UpdateJob job;
        job.ok = c.ok;
        job.localSha256 = c.localSha;
        job.manifest.sha256 = kHashA;
        job.manifest.date = c.date;
        EXPECT_EQ(classifyUpdate(job, kUpdateBuildDate), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- jobs against a local server

class UpdateJobs : public ::testing::Test {
protected:
    // TMPDIR has to be set before privateTemporaryFolder is asked, or the folder would be made
    // under the machine's real temporary directory. A fatal assertion in SetUp makes GoogleTest
    // skip the test body, so the tests can use server and privateFolder without checking them
    // again.
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        env.set("TMPDIR", temp.path());
        privateFolder = privateTemporaryFolder();
        ASSERT_FALSE(privateFolder.empty());
    }
    // With no localFile the job has no hash of an installed release to compare, so the outcome
    // rests on the date alone. Time-outs stay at the job's defaults; tests that need short ones
    // set them after this call.
    void prepareCheck(UpdateJob& job, const std::string& path, const std::string& localFile = std::string()) {
        job.mode = UpdateJobMode::check;
        job.url = server.url(path);
        job.localFile = localFile;
    }
    // Members are destroyed in reverse order of declaration: the server goes first, then the
    // environment object, and the folder that TMPDIR named goes last. Keep temp above the others,
    // since they may still refer to it while they are torn down.
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    TestHttpServer server;
    std::string privateFolder;
};

TEST_F(UpdateJobs, CheckOutcomes) {
    // The game's folder records kHashA as its installed release.
    ASSERT_TRUE(writeInstalledRelease(temp.path(), kHashA));
    const std::string local = installedReleaseRecord(temp.path());
    EXPECT_EQ(local, temp.file(kInstalledReleaseFileName));
    server.answer("/same.json", {200, manifest("2026-12-01", kHashA), -1});
    server.answer("/newer.json", {200, manifest("2026-10-31", std::string(64, 'e')), -1});
    server.answer("/older.json", {200, manifest("2026-01-01", std::string(64, 'e')), -1});
    server.answer("/nodate.json", {200, manifest("", std::string(64, 'e')), -1});
    // The server answers 200 here, but substr(2) leaves 62 hash digits, so the parser rejects the
    // text. An unusable manifest ends in the same state as an unreachable server, even with a date
    // far newer than the build.
    server.answer("/bad.json", {200, manifest("2027-01-01", kHashA.substr(2)), -1});

    struct Case {
        const char* path;
        uint8_t ok;
        UpdateState state;
    };
    const Case cases[] = {
        {"/same.json", 1, UpdateState::upToDate},
        {"/newer.json", 1, UpdateState::updateAvailable},
        {"/older.json", 1, UpdateState::differentVersion},
        {"/nodate.json", 1, UpdateState::differentVersion},
        {"/bad.json", 0, UpdateState::serverUnreachable},
        {"/missing.json", 0, UpdateState::serverUnreachable},  // 404 with an error page
    };
    for (const Case& c : cases) {
        UpdateJob job;
        prepareCheck(job, c.path, local);
        runUpdateJob(job);
        // done and ok mean different things: done says that the job has finished, whatever came of
        // it, and ok says whether it succeeded. A failed job must still set done, or whoever polls
        // it would wait forever.
        EXPECT_EQ(job.done.load(), 1u) << c.path;
        EXPECT_EQ(job.ok, c.ok) << c.path;
        EXPECT_EQ(classifyUpdate(job, kUpdateBuildDate), c.state) << c.path;
        if (c.ok) {
            EXPECT_EQ(job.localSha256, kHashA) << c.path;
        }
    }
    // The agent name and a request that bypasses caches.
    const std::vector<std::string> requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].find("User-Agent: Vellmora\r\n"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("Cache-Control: no-cache\r\n"), std::string::npos) << requests[0];

    // No local file: never up to date, even with the same release; its later date decides.
    UpdateJob job;
    prepareCheck(job, "/same.json");
    runUpdateJob(job);
    EXPECT_TRUE(job.localSha256.empty());
    EXPECT_EQ(classifyUpdate(job, kUpdateBuildDate), UpdateState::updateAvailable);

    // A local file that is not a record is never read as one, whatever it holds.
    const std::string other = temp.file("installed-setup.sha256");
    // The file holds the very digest that would count as up to date and lies in the same folder as
    // the real record. Only its name differs, so the name is what makes the job ignore it.
    ASSERT_TRUE(testing_support::writeFileBytes(other, std::vector<unsigned char>(kHashA.begin(), kHashA.end())));
    UpdateJob notRecord;
    prepareCheck(notRecord, "/same.json", other);
    runUpdateJob(notRecord);
    EXPECT_TRUE(notRecord.localSha256.empty());
    EXPECT_EQ(classifyUpdate(notRecord, kUpdateBuildDate), UpdateState::updateAvailable);
}

TEST_F(UpdateJobs, ManifestTextLimit) {
    const std::string base = manifest("2026-11-01", kHashA);
    // Spaces after the closing brace leave the manifest valid, so nothing but the length can
    // decide. The first body is base.size() + (limit - base.size()) bytes, exactly the limit, and
    // passes; the second is one byte longer and fails.
    server.answer("/exact.json", {200, base + std::string(kManifestTextLimit - base.size(), ' '), -1});
    server.answer("/over.json", {200, base + std::string(kManifestTextLimit - base.size() + 1, ' '), -1});
    UpdateJob exact;
    prepareCheck(exact, "/exact.json");
    runUpdateJob(exact);
    EXPECT_EQ(exact.ok, 1);
    UpdateJob over;
    prepareCheck(over, "/over.json");
    runUpdateJob(over);
    EXPECT_EQ(over.ok, 0);
}

TEST_F(UpdateJobs, RefusedPortAndStalledServerFail) {
    const int port = TestHttpServer::closedPort();
    ASSERT_NE(port, 0);
    UpdateJob refused;
    refused.url = "http://127.0.0.1:" + std::to_string(port) + "/manifest.json";
    auto start = std::chrono::steady_clock::now();
    runUpdateJob(refused);
    EXPECT_EQ(refused.ok, 0);
    // A refused connection is known at once. The bound catches a job that retries or sits out a
    // time-out instead of reporting the refusal.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    // Headers and half the body, then silence: the receive time-out ends the job.
    const std::string text = manifest("2026-11-01", kHashA);
    server.answer("/stall.json", {200, text, static_cast<long>(text.size() / 2)});
    UpdateJob stalled;
    prepareCheck(stalled, "/stall.json");
    // Shortened so that the stall ends after about a second. The lower bound of 900 ms proves that
    // the job really waited for the rest of the body and leaves some room for timer error; the
    // upper bound of 6 s leaves room for a loaded machine.
    stalled.timeoutMs = 1000;
    start = std::chrono::steady_clock::now();
    runUpdateJob(stalled);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(stalled.ok, 0);
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(6));
}

TEST_F(UpdateJobs, ADrippingServerEndsTheCheckAtItsDeadlineAndTheDownloadWhenItCrawls) {
    // One byte every 100 ms: each receive comes well within the 1 s receive time-out.
    const std::string text = manifest("2026-11-01", kHashA);
    server.answer("/drip.json", {200, text, -1, 100});
    UpdateJob check;
    prepareCheck(check, "/drip.json");
    check.timeoutMs = 1000;
    // The manifest is 150 bytes long, so at ten bytes a second it would take about 15 s, and no
    // single receive would ever exceed the 1 s time-out. Only the deadline for the whole job can
    // stop it, after about 15 bytes.
    check.deadlineMs = 1500;
    auto start = std::chrono::steady_clock::now();
    runUpdateJob(check);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(check.done.load(), 1u);
    EXPECT_EQ(check.ok, 0);
    EXPECT_EQ(classifyUpdate(check, kUpdateBuildDate), UpdateState::serverUnreachable);
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    EXPECT_LT(took, std::chrono::seconds(5));

    // A download that starts with a burst and then drips far below 1 KiB/s; an older file at the
    // target and the partial one are both gone afterwards.
    const std::string payload(6000, 'x');
    server.answer("/drip.exe", {200, payload, 2000, 100});
    const std::string target = updateDownloadPath();
    ASSERT_TRUE(testing_support::writeFileBytes(target, {'o', 'l', 'd'}));
    UpdateJob download;
    download.mode = UpdateJobMode::download;
    download.url = server.url("/drip.exe");
    download.downloadPath = target;
    // This is the payload's true digest, so a mismatch cannot be the reason for the failure. After
    // the burst of 2000 bytes the other 4000 would take some 400 s at ten bytes a second; the
    // low-speed limit has to end the job long before that.
    download.expectedSha256 = sha256OfString(payload);
    download.timeoutMs = 1000;
    download.lowSpeedTimeMs = 1000;
    start = std::chrono::steady_clock::now();
    runUpdateJob(download);
    took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(download.done.load(), 1u);
    EXPECT_EQ(download.ok, 0);
    EXPECT_LT(took, std::chrono::seconds(6));
    EXPECT_FALSE(exists(target));
    EXPECT_FALSE(exists(target + ".part"));
}

// The same limits as WinINet's read loop checks them, on a clock the test drives.
TEST(TransferPace, DeadlineAndLowSpeedSpans) {
    using std::chrono::milliseconds;
    // One call to keepsPace: bytes is what has arrived since the previous call, atMs the time
    // since begin, and keepsPace the answer expected at that moment.
    struct Arrival {
        int atMs;
        size_t bytes;
        bool keepsPace;
    };
    struct Case {
        const char* name;
        uint32_t totalMs, rate, spanMs;
        std::vector<Arrival> arrivals;
    };
    // A zero turns a limit off. The deadline is already over at exactly 1000 ms. In the slow span
    // 500 + 500 = 1000 bytes have come after 1000 ms, short of 1024, so it fails. In the next case
    // the first span holds 1024 bytes and passes, and counting starts afresh: by 2100 ms only 200
    // more have come, and the transfer fails. The last case shows that exactly 1024 bytes in a
    // span is enough, and that bytes arriving in the call that closes a span still count.
    const std::vector<Case> cases = {
        {"no limits", 0, 0, 0, {{1, 0, true}, {100000000, 1, true}}},
        {"deadline", 1000, 0, 0, {{10, 100000, true}, {999, 100000, true}, {1000, 100000, false}}},
        {"slow span", 0, 1024, 1000, {{400, 500, true}, {999, 500, true}, {1000, 0, false}}},
        {"fast span, then a slow one", 0, 1024, 1000,
         {{500, 1024, true}, {1000, 0, true}, {1500, 100, true}, {2100, 100, false}}},
        {"bursts that keep the rate", 0, 1024, 1000, {{900, 0, true}, {1000, 1100, true}, {2000, 1024, true}}},
    };
    for (const Case& c : cases) {
        HttpGetOptions options;
        options.totalTimeoutMs = c.totalMs;
        options.lowSpeedBytesPerSecond = c.rate;
        options.lowSpeedTimeMs = c.spanMs;
        TransferPace pace;
        // The clock's zero point serves as the start and every later time is computed from it.
        // Nothing sleeps, so limits can be tested to the millisecond and give the same answer on a
        // slow machine.
        const TransferPace::Clock::time_point t0{};
        pace.begin(t0);
        for (const Arrival& a : c.arrivals) {
            EXPECT_EQ(pace.keepsPace(options, a.bytes, t0 + milliseconds(a.atMs)), a.keepsPace)
                << c.name << " at " << a.atMs << " ms";
        }
    }
}

TEST(ContentLength, DecimalFiguresOnly) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t bytes;
    };
    // Blanks around the figure are tolerated, blanks inside it are not. The largest 64-bit value
    // passes and the next one is refused instead of wrapping to 0. Failing cases expect 7 because
    // the output is preset to 7 and must stay as it was.
    const Case cases[] = {
        {"0", true, 0},
        {"14680064", true, 14680064},
        {" 12\t", true, 12},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 7},  // beyond 64 bits
        {"", false, 7},
        {"-1", false, 7},
        {"12 34", false, 7},
        {"0x10", false, 7},
        {"1e3", false, 7},
    };
    for (const Case& c : cases) {
        uint64_t bytes = 7;
        EXPECT_EQ(parseContentLength(c.text, bytes), c.ok) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    uint64_t bytes = 7;
    EXPECT_FALSE(parseContentLength(nullptr, bytes));
}

TEST_F(UpdateJobs, TheAnnouncedLengthComesBeforeTheBodyAndOnlyWhenThereIsOne) {
    const std::string body(200000, 'b');
    HttpAnswer withLength;
    withLength.body = body;
    HttpAnswer withoutLength = withLength;
    withoutLength.noLength = true;
    server.answer("/with", withLength);
    server.answer("/without", withoutLength);
    // This test calls httpGet itself and not through runUpdateJob, so it sets up the HTTP client
    // first.
    initHttpClient();
    for (const bool announced : {true, false}) {
        std::vector<uint64_t> lengths;
        size_t bodyBefore = 0, received = 0;
        HttpGetOptions options;
        options.noProxy = true;
        // Notes how many body bytes had come when the length was announced. The later check for 0
        // proves that the length arrives first, which a progress display needs to show a total
        // from the start. Both lambdas hold references to locals of this loop pass; that works
        // because httpGet has finished with them when it returns.
        options.lengthSink = [&](uint64_t bytes) {
            lengths.push_back(bytes);
            bodyBefore = received;
        };
        const HttpBodySink sink = [&](const char*, size_t size) {
            received += size;
            return true;
        };
        EXPECT_TRUE(httpGet(server.url(announced ? "/with" : "/without"), options, sink)) << announced;
        EXPECT_EQ(received, body.size()) << announced;
        if (announced) {
            // The braces make a vector with the one element 200000, so this also checks that the
            // length is announced exactly once. With round brackets it would be a vector of 200000
            // zeros.
            EXPECT_EQ(lengths, std::vector<uint64_t>{body.size()});
            EXPECT_EQ(bodyBefore, 0u);
        } else {
            EXPECT_TRUE(lengths.empty());
        }
    }
}

TEST_F(UpdateJobs, DownloadKeepsOnlyAMatchingFile) {
    const std::string payload(300000, 'x');
    const std::string hash = sha256OfString(payload);
    std::string upper = hash;
    // toupper is defined only for EOF and values that fit an unsigned char, so the character is
    // converted before the call in case plain char is signed.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    server.answer("/setup.exe", {200, payload, -1});
    server.answer("/stall.exe", {200, payload, 1000});
    const std::string target = updateDownloadPath();
    ASSERT_EQ(target, privateFolder + "/" + updateDownloadFileName());

    struct Case {
        const char* name;
        std::string path;
        std::string expected;
        uint32_t timeoutMs;
        uint8_t ok;
    };
    // The URL, the expected hash and the time-out vary while the target path stays the same. An
    // empty expected hash has to fail although the server would deliver the file: without a digest
    // nothing can be verified, and an unverified file must not end up at the target.
    const std::vector<Case> cases = {
        {"hash matches", "/setup.exe", hash, 10000, 1},
        {"hash matches in other letter case", "/setup.exe", upper, 10000, 1},
        {"hash differs", "/setup.exe", std::string(64, '0'), 10000, 0},
        {"not found", "/nothing.exe", hash, 10000, 0},
        {"stalls", "/stall.exe", hash, 1000, 0},
        {"empty expected hash", "/setup.exe", "", 10000, 0},
    };
    for (const Case& c : cases) {
        // A file from an earlier run must not survive a failed download either.
        ASSERT_TRUE(testing_support::writeFileBytes(target, {'o', 'l', 'd'}));
        UpdateJob job;
        job.mode = UpdateJobMode::download;
        job.url = server.url(c.path);
        job.downloadPath = target;
        job.expectedSha256 = c.expected;
        job.timeoutMs = c.timeoutMs;
        runUpdateJob(job);
        EXPECT_EQ(job.done.load(), 1u) << c.name;
        EXPECT_EQ(job.ok, c.ok) << c.name;
        // The target exists after the job exactly when the job succeeded. The hand-over runs
        // whatever lies at this path, so an old or partial file left there after a failure could
        // be taken for a verified one.
        EXPECT_EQ(exists(target), c.ok == 1) << c.name;
        EXPECT_FALSE(exists(target + ".part")) << c.name;
        if (c.ok) {
            EXPECT_EQ(readText(target), payload) << c.name;
        }
    }

    // A download path that is not there to use fails without fetching.
    UpdateJob job;
    job.mode = UpdateJobMode::download;
    job.url = server.url("/setup.exe");
    job.expectedSha256 = hash;
    runUpdateJob(job);
    EXPECT_EQ(job.ok, 0);
}

TEST_F(UpdateJobs, FetchRefusesAddressesOutsideThePolicyAndLinksAtThePartName) {
    server.answer("/setup.exe", {200, "abc", -1});
    const std::string target = privateFolder + "/fetched";
    // Plain http to another host is never fetched.
    EXPECT_FALSE(fetchUrlToFile("http://example.invalid/setup.exe", target));
    EXPECT_FALSE(exists(target));
    // Something planted at the temporary name is removed, not written through.
    const std::string victim = temp.file("victim");
    ASSERT_TRUE(testing_support::writeFileBytes(victim, {'k', 'e', 'e', 'p'}));
    // The data is first written to the target's name plus ".part", so a link at that name would
    // lead the write into the victim file. Removing the link deletes only the link; the new
    // ".part" is a file of its own, and the victim still reads "keep" afterwards.
    ASSERT_EQ(symlink(victim.c_str(), (target + ".part").c_str()), 0);
    EXPECT_TRUE(fetchUrlToFile(server.url("/setup.exe"), target));
    EXPECT_EQ(readText(target), "abc");
    EXPECT_EQ(readText(victim), "keep");
}

// Something else at the private folder's name does not stop the download: it goes to a fresh
// folder of the game's own, and a later check hashes that same file.
TEST(PrivateFolder, ATakenNameStillDownloadsAndTheCheckFindsTheDownload) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    const std::string named = temp.path() + "/vellmora-" + std::to_string(geteuid());
    // An ordinary file now holds the name the private folder would have, so the folder cannot be
    // created or reused there.
    ASSERT_TRUE(testing_support::writeFileBytes(named, {'x'}));
    TestHttpServer server;
    ASSERT_TRUE(server.ok());
    server.answer("/setup.exe", {200, "abc", -1});

    const std::string target = updateDownloadPath();
    // Compares the start of the path, one character longer than the taken name. If the taken name
    // ends in vellmora-1000, the replacement must begin with vellmora-1000- followed by some
    // suffix, which shows that it is a sibling of the file and not something inside it.
    ASSERT_EQ(target.compare(0, named.size() + 1, named + "-"), 0) << target;
    UpdateJob job;
    job.mode = UpdateJobMode::download;
    job.url = server.url("/setup.exe");
    job.downloadPath = target;
    job.expectedSha256 = kHashA;
    runUpdateJob(job);
    EXPECT_EQ(job.ok, 1);
    EXPECT_EQ(readText(target), "abc");
    EXPECT_EQ(readText(named), "x");
    // The check's local file is the download path of the moment: the same folder again.
    EXPECT_EQ(updateDownloadPath(), target);
}

// ---------------------------------------------------------------- the App's side

bool pollUntilIdle(App& app) {
    // Plays the part of the frame loop. The job ends on its own, but app.updateJob is released and
    // the state moved on only inside pollUpdateJob, so waiting without polling would never finish.
    // The limit turns a hung job into a false result instead of a hung test run.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (app.updateJob && std::chrono::steady_clock::now() < limit) {
        pollUpdateJob(app);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !app.updateJob;
}

TEST(UpdateApp, DefaultBuildIsNotConfigured) {
    EXPECT_EQ(updateManifestAddress(), "");
    App app;
    // With no address built in, a check started from any of these states goes straight to
    // notConfigured and creates no job, so there is nothing to poll afterwards.
    for (UpdateState state : {UpdateState::none, UpdateState::upToDate, UpdateState::differentVersion,
                              UpdateState::serverUnreachable, UpdateState::downloadFailed}) {
        app.updateState = state;
        startUpdateCheck(app);
        EXPECT_EQ(app.updateState, UpdateState::notConfigured);
        EXPECT_FALSE(app.updateJob);
    }
    // A download outside updateAvailable does nothing.
    app.updateState = UpdateState::upToDate;
    startUpdateDownload(app);
    EXPECT_EQ(app.updateState, UpdateState::upToDate);
    EXPECT_FALSE(app.updateJob);
}

TEST(UpdateApp, StagedUpdateWithNoAddressFailsTheDownload) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    App app;
    app.updateState = UpdateState::updateAvailable;
    // A download with no address still starts a job, with an empty URL, and fails inside it. The
    // failure thus reaches the App by the same polling path as a network error, and the state
    // shows downloading until then.
    startUpdateDownload(app);
    EXPECT_EQ(app.updateState, UpdateState::downloading);
    ASSERT_TRUE(app.updateJob);
    EXPECT_EQ(app.updateJob->url, "");
    ASSERT_TRUE(pollUntilIdle(app));
    EXPECT_EQ(app.updateState, UpdateState::downloadFailed);
    EXPECT_EQ(app.quitRequested, 0);
}

TEST(UpdateApp, CheckThenDownloadThenHandOver) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    TestHttpServer server;
    ASSERT_TRUE(server.ok());

    // The "setup program" writes a marker beside itself when it runs, and gets no arguments.
    const std::string program = "#!/bin/sh\necho \"$#\" > \"$0.ran\"\n";
    server.answer("/rel/manifest.json", {200, manifest("2026-11-02", sha256OfString(program), "setup-0.3", "0.3"), -1});
    server.answer("/rel/setup-0.3", {200, program, -1});

    App app;
    // exeDir carries a trailing slash, because the record's file name is appended to it directly.
    // The localFile check below depends on that.
    app.exeDir = temp.path() + "/";
    startUpdateCheckFrom(app, server.url("/rel/manifest.json"));
    EXPECT_EQ(app.updateState, UpdateState::checking);
    ASSERT_TRUE(app.updateJob);
    EXPECT_EQ(app.updateJob->localFile, temp.file(kInstalledReleaseFileName));
    ASSERT_TRUE(pollUntilIdle(app));
    EXPECT_EQ(app.updateState, UpdateState::updateAvailable);
    EXPECT_EQ(app.latestUpdate.version, "0.3");
    EXPECT_EQ(app.latestUpdate.file, "setup-0.3");

    // The download is given the manifest's address, not the setup program's. The address to fetch
    // is the manifest's folder plus latestUpdate.file: /rel/manifest.json with setup-0.3 gives
    // /rel/setup-0.3. The check has to come first, since it supplies the file name and the
    // expected hash.
    startUpdateDownloadFrom(app, server.url("/rel/manifest.json"));
    EXPECT_EQ(app.updateState, UpdateState::downloading);
    ASSERT_TRUE(pollUntilIdle(app));
    EXPECT_EQ(app.quitRequested, 1);
    // A successful hand-over asks the game to quit and leaves the state at downloading; there is
    // no separate state for "started".
    EXPECT_EQ(app.updateState, UpdateState::downloading);
    const std::string marker = updateDownloadPath() + ".ran";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for text and not just for the file, because the shell creates the file for the
    // redirection before echo writes to it. The script prints its argument count, so "0" proves
    // that it was started without arguments.
    while (readText(marker).empty() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(readText(marker), "0\n");

    // The setup was started, not known to have installed anything: the same manifest still
    // offers the update, with the verified download lying in the temporary folder ...
    ASSERT_TRUE(exists(updateDownloadPath()));
    startUpdateCheckFrom(app, server.url("/rel/manifest.json"));
    ASSERT_TRUE(pollUntilIdle(app));
    EXPECT_EQ(app.updateState, UpdateState::updateAvailable);
    // ... until a setup program records the release as installed beside the game.
    ASSERT_TRUE(writeInstalledRelease(temp.path(), sha256OfString(program)));
    startUpdateCheckFrom(app, server.url("/rel/manifest.json"));
    ASSERT_TRUE(pollUntilIdle(app));
    EXPECT_EQ(app.updateState, UpdateState::upToDate);
}

// The check compares the manifest with the record a setup program leaves in the game's folder,
// never with the verified download that may lie in the temporary folder.
TEST(UpdateApp, OnlyTheRecordedReleaseCountsAsInstalled) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    TestHttpServer server;
    ASSERT_TRUE(server.ok());
    const std::string program = "#!/bin/sh\nexit 0\n";
    const std::string digest = sha256OfString(program);
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string other(64, 'c');
    server.answer("/newer.json", {200, manifest("2026-11-02", digest, "setup-0.3"), -1});
    server.answer("/newer-upper.json", {200, manifest("2026-11-02", upper, "setup-0.3"), -1});
    server.answer("/older.json", {200, manifest("2026-01-02", digest, "setup-0.3"), -1});
    // The release, downloaded and verified earlier, never installed.
    ASSERT_TRUE(testing_support::writeFileBytes(updateDownloadPath(), std::vector<unsigned char>(program.begin(), program.end())));
    // The game gets a folder apart from the temporary one, so that the record and the verified
    // download cannot be confused. Both would match the manifest's digest, but only the record may
    // make the release count as installed.
    const std::string game = temp.file("game");
    ASSERT_EQ(mkdir(game.c_str(), 0700), 0);

    struct Case {
        const char* name;
        std::string record;  // the record's text; empty for none
        const char* manifestPath;
        UpdateState expected;
    };
    // A recorded hash that matches wins over the date, in either letter case and with or without a
    // final newline. A record that does not match leaves the decision to the date, as no record
    // does. The damaged one has 63 digits and is treated as absent, so the update is offered and
    // not hidden.
    const std::vector<Case> cases = {
        {"no record, newer release", "", "/newer.json", UpdateState::updateAvailable},
        {"no record, older release", "", "/older.json", UpdateState::differentVersion},
        {"this release recorded", digest + "\n", "/newer.json", UpdateState::upToDate},
        {"this release recorded in capitals", upper, "/newer.json", UpdateState::upToDate},
        {"the manifest in capitals", digest + "\n", "/newer-upper.json", UpdateState::upToDate},
        {"this release recorded, older date", digest + "\n", "/older.json", UpdateState::upToDate},
        {"another release recorded, newer manifest", other + "\n", "/newer.json", UpdateState::updateAvailable},
        {"another release recorded, older manifest", other + "\n", "/older.json", UpdateState::differentVersion},
        {"a damaged record", digest.substr(1) + "\n", "/newer.json", UpdateState::updateAvailable},
    };
    for (const Case& c : cases) {
        const std::string record = game + "/" + kInstalledReleaseFileName;
        // Removes the previous case's record; otherwise the cases without a record would find the
        // one left behind.
        std::remove(record.c_str());
        if (!c.record.empty()) {
            ASSERT_TRUE(testing_support::writeFileBytes(record, std::vector<unsigned char>(c.record.begin(), c.record.end())));
        }
        App app;
        app.exeDir = game + "/";
        startUpdateCheckFrom(app, server.url(c.manifestPath));
        ASSERT_TRUE(app.updateJob) << c.name;
        EXPECT_EQ(app.updateJob->localFile, record) << c.name;
        ASSERT_TRUE(pollUntilIdle(app)) << c.name;
        EXPECT_EQ(app.updateState, c.expected) << c.name;
    }
    EXPECT_TRUE(exists(updateDownloadPath()));
}

// A verified download that finishes while a city is open waits until the player leaves it;
// on any other screen it is handed over at once.
TEST(UpdateApp, AVerifiedDownloadWaitsUntilThePlayerLeavesTheCity) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    TestHttpServer server;
    ASSERT_TRUE(server.ok());
    const std::string program = "#!/bin/sh\necho \"$#\" > \"$0.ran\"\n";
    server.answer("/setup-0.3", {200, program, -1});
    const std::string marker = updateDownloadPath() + ".ran";
    // Waits up to ms for the setup program's marker. It serves both ways: a short wait that must
    // come back false shows that nothing was started, and a long one gives a started program time
    // to run.
    const auto ran = [&marker](int ms) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!exists(marker) && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exists(marker);
    };

    struct Case {
        const char* name;
        Screen screen, previous;
        bool cityOpen;
    };
    // The settings screen says nothing by itself about a city; previousScreen decides, since the
    // player returns there. Settings opened from the game therefore still hold the update back,
    // and the end screen counts as an open city too.
    const Case cases[] = {
        {"game", Screen::game, Screen::title, true},
        {"end screen", Screen::gameOver, Screen::title, true},
        {"settings opened from the game", Screen::settings, Screen::game, true},
        {"settings opened from the title", Screen::settings, Screen::title, false},
        {"title", Screen::title, Screen::title, false},
        {"launcher", Screen::launcher, Screen::title, false},
    };
    for (const Case& c : cases) {
        // Each case must see its own run of the program. A marker left by the case before would
        // make the check that nothing has started fail, or the check that it ran pass for the
        // wrong reason.
        std::remove(marker.c_str());
        App app;
        app.exeDir = temp.path() + "/";
        app.screen = c.screen;
        app.previousScreen = c.previous;
        EXPECT_EQ(isCityOpen(app), c.cityOpen) << c.name;
        app.updateState = UpdateState::updateAvailable;
        app.latestUpdate = UpdateInfo{"0.3", "2026-11-02", sha256OfString(program), "setup-0.3"};
        startUpdateDownloadFrom(app, server.url("/manifest.json"));
        ASSERT_TRUE(pollUntilIdle(app)) << c.name;
        if (c.cityOpen) {
            // Many frames later the city is still there, the setup not started.
            for (int frame = 0; frame < 20; ++frame) pollUpdateJob(app);
            EXPECT_EQ(app.quitRequested, 0) << c.name;
            EXPECT_EQ(app.pendingUpdatePath, updateDownloadPath()) << c.name;
            EXPECT_EQ(app.updateState, UpdateState::downloading) << c.name;
            EXPECT_FALSE(ran(300)) << c.name;
            // Quit to title (or Main menu): the next frame hands over.
            app.screen = Screen::title;
            app.pauseMenuOpen = 0;
            // One poll after the screen has changed is enough: the pending path is consumed, the
            // setup program is started and the quit is requested in the same call.
            pollUpdateJob(app);
        }
        EXPECT_EQ(app.quitRequested, 1) << c.name;
        EXPECT_TRUE(app.pendingUpdatePath.empty()) << c.name;
        EXPECT_TRUE(ran(10000)) << c.name;
        EXPECT_EQ(readText(marker), "0\n") << c.name;
    }

    // The window closed while the city is open: the program's end hands over.
    std::remove(marker.c_str());
    App closing;
    closing.screen = Screen::game;
    // No download runs here. The path points at the program that the last case of the loop left in
    // the temporary folder, so this part depends on the loop having run before it.
    closing.pendingUpdatePath = updateDownloadPath();
    closing.updateState = UpdateState::downloading;
    pollUpdateJob(closing);
    EXPECT_FALSE(ran(200));
    // With the city still open, polling has just been shown to start nothing. This call does not
    // look at the screen: it is the last chance to start the setup program before the process
    // ends.
    handOverPendingUpdate(closing);
    EXPECT_TRUE(ran(10000));
    EXPECT_TRUE(closing.pendingUpdatePath.empty());

    // A setup that cannot be started once the city is left: downloadFailed, the game goes on.
    App failing;
    failing.screen = Screen::game;
    // The folder "gone" is never created, so starting this path has to fail. The pending path is
    // cleared even so, which keeps later frames from trying again, and without a quit request the
    // player stays in the game.
    failing.pendingUpdatePath = temp.file("gone/setup");
    failing.updateState = UpdateState::downloading;
    pollUpdateJob(failing);
    EXPECT_EQ(failing.updateState, UpdateState::downloading);
    failing.screen = Screen::title;
    pollUpdateJob(failing);
    EXPECT_EQ(failing.updateState, UpdateState::downloadFailed);
    EXPECT_EQ(failing.quitRequested, 0);
    EXPECT_TRUE(failing.pendingUpdatePath.empty());
}

TEST(UpdateApp, DownloadProgressTexts) {
    setCurrentLanguage(0);
    struct Case {
        uint64_t received, expected;
        const char* text;
    };
    // A megabyte here is 1048576 bytes, and figures are rounded to one decimal, not cut off:
    // 1073636966 bytes are 1023.8999996 MB and show as 1023.9, while 157286 bytes are just under
    // 0.15 MB and show as 0.1. A total of 0 means that the length is unknown, and a total above
    // the limit is handled the same way.
    const Case cases[] = {
        {0, 0, "Downloading the update..."},
        {0, 14680064, "Downloading the update..."},  // before the first byte
        {1048576, 0, "Downloading the update... 1.0 MB"},
        {157286, 14680064, "Downloading the update... 0.1 of 14.0 MB"},
        {1073636966, kUpdateDownloadLimit, "Downloading the update... 1023.9 of 1024.0 MB"},
        // A length beyond what a download may take is not a figure to show.
        {5u << 20, kUpdateDownloadLimit + 1, "Downloading the update... 5.0 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(updateDownloadText(c.received, c.expected), c.text);
    App app;
    EXPECT_EQ(updateDownloadText(app), "Downloading the update...");
}

// The status line while a download runs from the loopback server: the figures grow with the
// bytes received, "of" the length when the server sends one.
TEST(UpdateApp, TheStatusLineFollowsADownloadUnderWay) {
    setCurrentLanguage(0);
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    TestHttpServer server;
    ASSERT_TRUE(server.ok());
    const std::string body(3u << 20, 's');
    for (const bool announced : {true, false}) {
        // A mebibyte at once, then 16 KiB every 20 ms until the test lets the rest go.
        HttpAnswer slow;
        slow.body = body;
        slow.stallAfter = 1 << 20;
        slow.dripMs = 20;
        slow.dripBytes = 16384;
        slow.noLength = !announced;
        // A new flag for each pass, shared with the server's answer: once it is set, the rest of
        // the body is sent without the drip. Reusing the flag from the first pass would let the
        // second download finish before its status line could be read.
        slow.release = std::make_shared<std::atomic<bool>>(false);
        server.answer("/setup-0.3", slow);
        App app;
        app.screen = Screen::game;  // a city is open: the finished download waits
        app.updateState = UpdateState::updateAvailable;
        app.latestUpdate = UpdateInfo{"0.3", "2026-11-02", sha256OfString(body), "setup-0.3"};
        startUpdateDownloadFrom(app, server.url("/manifest.json"));
        ASSERT_TRUE(app.updateJob);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Reads the counter without calling pollUpdateJob, so app.updateJob cannot be released in
        // the middle of the loop and stays valid for the status texts below.
        while (app.updateJob->receivedBytes.load() < (1u << 20) && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string first = updateDownloadText(app);
        // At 16 KiB every 20 ms about 0.47 MB more arrive in this time, well above the 0.1 MB step
        // of the display, so the second figure must be larger. The remaining 2 MB need about 2.5
        // s, so both readings come before the download ends and stay below 3.0.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const std::string later = updateDownloadText(app);
        std::printf("status line, %s: \"%s\", then \"%s\"\n", announced ? "length sent" : "no length",
                    first.c_str(), later.c_str());
        const std::string prefix = "Downloading the update... ";
        for (const std::string& line : {first, later}) {
            ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
            // atof reads the number and stops at the blank after it, so the same line works with
            // and without " of 3.0 MB" behind the figure.
            const double mb = std::atof(line.c_str() + prefix.size());
            EXPECT_GE(mb, 1.0) << line;
            EXPECT_LT(mb, 3.0) << line;
            if (announced) {
                EXPECT_EQ(line.substr(line.size() - 10), " of 3.0 MB") << line;
            } else {
                EXPECT_EQ(line.find(" of "), std::string::npos) << line;
                EXPECT_EQ(line.substr(line.size() - 3), " MB") << line;
            }
        }
        EXPECT_GT(std::atof(later.c_str() + prefix.size()), std::atof(first.c_str() + prefix.size())) << later;
        slow.release->store(true);
        ASSERT_TRUE(pollUntilIdle(app));
        EXPECT_EQ(app.pendingUpdatePath, updateDownloadPath()) << announced;
        EXPECT_EQ(readText(updateDownloadPath()).size(), body.size());
    }
}

TEST(UpdateApp, MismatchedDownloadIsNeverStarted) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    TestHttpServer server;
    ASSERT_TRUE(server.ok());
    const std::string program = "#!/bin/sh\necho ran > \"$0.ran\"\n";
    server.answer("/setup", {200, program, -1});

    App app;
    app.updateState = UpdateState::updateAvailable;
    // The hash is well formed, with 64 hex digits, but belongs to other data. The failure
    // therefore comes from comparing the downloaded bytes and not from a malformed digest.
    app.latestUpdate = UpdateInfo{"0.3", "2026-11-02", std::string(64, 'a'), "setup"};
    startUpdateDownloadFrom(app, server.url("/manifest.json"));
    ASSERT_TRUE(pollUntilIdle(app));
    EXPECT_EQ(app.updateState, UpdateState::downloadFailed);
    EXPECT_EQ(app.quitRequested, 0);
    EXPECT_FALSE(exists(updateDownloadPath()));
    // Gives a program started by mistake time to write its marker; checked at once, the marker
    // could be missing only because the script had not run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(exists(updateDownloadPath() + ".ran"));
}

TEST(UpdateApp, UnreachableServerAfterACheck) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    env.set("TMPDIR", temp.path());
    App app;
    // A check that fails must leave the details of an earlier one alone, so latestUpdate is filled
    // beforehand and has to come through unchanged.
    app.latestUpdate.version = "keep";
    startUpdateCheckFrom(app, "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/m.json");
    ASSERT_TRUE(pollUntilIdle(app));
    EXPECT_EQ(app.updateState, UpdateState::serverUnreachable);
    EXPECT_EQ(app.latestUpdate.version, "keep");
}

}  // namespace
