// The update client: a check job reads the release manifest and decides whether the release
// is newer than this build; a download job fetches the release's setup program and keeps it
// only when its SHA-256 matches the manifest. Each job runs on its own detached worker thread
// and the main thread polls it once per frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http.h"

struct App;

enum class UpdateState : uint8_t {
    none = 0,
    notConfigured = 1,
    checking = 2,
    upToDate = 3,
    updateAvailable = 4,
    differentVersion = 5,
    serverUnreachable = 6,
    downloading = 7,
    downloadFailed = 8,
};

enum class UpdateJobMode : uint8_t { check = 0, download = 1 };

// One release as a manifest describes it.
struct UpdateInfo {
    std::string version;
    std::string date;
    std::string sha256;
    std::string file;
};

// One update task, shared by the App and its worker thread. The creator writes the inputs
// before the worker starts; the worker writes the results and then sets `done`. Besides `done`
// only the two progress counters are touched by both threads while the job runs: the worker
// stores them as data arrives and the main thread reads them for the progress the player sees.
// Each is atomic on its own and carries nothing else with it; no decision rests on them.
struct UpdateJob {
    UpdateJobMode mode = UpdateJobMode::check;
    std::string url;
    // Check: the record of the installed release in the game's folder (installedReleaseRecord);
    // empty for none.
    std::string localFile;
    std::string downloadPath;    // download: where the fetched file is kept
    std::string expectedSha256;  // download: the hash the file must have
    std::atomic<uint32_t> done{0};
    uint8_t ok = 0;
    UpdateInfo manifest;      // check: the manifest read
    std::string localSha256;  // check: the digest localFile records, lowercase; empty when none
    // Download: body bytes received so far, and the length the server announced (0 when it
    // announced none).
    std::atomic<uint64_t> receivedBytes{0};
    std::atomic<uint64_t> expectedBytes{0};
    uint32_t timeoutMs = 10000;  // connect and receive time-outs of the fetch
    // Check: the longest the whole manifest request may take, however the server paces it.
    uint32_t deadlineMs = 30000;
    // Download: the fetch ends when it stays below kDownloadLowSpeedBytesPerSecond this long.
    uint32_t lowSpeedTimeMs = 30000;
};

extern const char kUpdateBuildDate[];  // YYYY-MM-DD, the release setting VELLMORA_BUILD_DATE
constexpr size_t kManifestTextLimit = 65536;
// A setup program is a few megabytes; a download that runs past this is not one.
constexpr uint64_t kUpdateDownloadLimit = 1ull << 30;
constexpr uint32_t kDownloadLowSpeedBytesPerSecond = 1024;

// The manifest address this program was built with; empty (the default) turns checks off.
const std::string& updateManifestAddress();
// The record a setup program leaves in the game's folder once it has installed a release
// (platform/installed_release.h): `folder` + kInstalledReleaseFileName.
std::string installedReleaseRecord(const std::string& folder);
// "Vellmora-setup-update.exe" on Windows, "Vellmora-setup-update" elsewhere.
const char* updateDownloadFileName();
// Where a download job keeps the setup program: in the temporary folder on Windows, in the
// private temporary folder elsewhere. Empty when there is no safe place.
std::string updateDownloadPath();

// Start-up and the Update button: with no manifest address the state becomes notConfigured;
// otherwise a check job starts and the state becomes checking.
void startUpdateCheck(App& app);
void startUpdateCheckFrom(App& app, const std::string& manifestAddress);
// The Update button in state updateAvailable: downloads latestUpdate's file from the manifest's
// folder. Any other state: nothing.
void startUpdateDownload(App& app);
void startUpdateDownloadFrom(App& app, const std::string& manifestAddress);
// Makes `job` the App's job and runs it on a new detached thread, or at once on this thread
// when no thread can be created.
void startUpdateJob(App& app, std::shared_ptr<UpdateJob> job);
// The worker thread's body; `block` is a heap-allocated std::shared_ptr<UpdateJob>.
int updateThreadMain(void* block);
// Does the job's work, writes its results and publishes them through `done`.
void runUpdateJob(UpdateJob& job);
// Once per frame on the main thread: turns a finished job into the update state and releases
// the job. A verified download is handed over (the setup program started, the program asked to
// quit) at once when no city is open; while one is, it waits in the App's pendingUpdatePath and
// is handed over in the first frame after the player has left the city.
void pollUpdateJob(App& app);
// A city is open on the game screen, the end screen and the settings opened from the game:
// leaving it unasked would lose the player's unsaved city.
bool isCityOpen(const App& app);
// Starts the pending verified download, if any, and asks the program to quit; when it cannot
// be started the state becomes downloadFailed. Also run at the program's end when the window
// was closed with a download pending: the player chose to leave.
void handOverPendingUpdate(App& app);
// The text of a download under way: before the first byte "Downloading the update...", then the
// megabytes received (1 MB = 1,048,576 bytes), and of how many when the server announced a
// length. A length beyond what a download may take is not shown.
std::string updateDownloadText(uint64_t receivedBytes, uint64_t expectedBytes);
// The same for the App's job (the plain text when it has none).
std::string updateDownloadText(const App& app);
UpdateState classifyUpdate(const UpdateJob& job, std::string_view buildDate);

// Only https addresses, or http to this computer itself (127.0.0.1, localhost, [::1]): a
// release fetched in clear from anywhere else could be swapped, manifest and hash together.
bool isAllowedUpdateAddress(const std::string& url);
// GET of url. With `text`, the body is appended to it (more than 64 KiB fails). With a non-empty
// `file`, the body is written to a new file beside it that replaces `file` only when the whole
// transfer succeeded; otherwise no file is left at either name. The time limits come from
// `limits`; whether a proxy is used is decided here. With `received`, the count of body bytes
// taken so far is stored there as they arrive.
bool fetchUrl(const std::string& url, std::string* text, const std::string& file,
              const HttpGetOptions& limits = HttpGetOptions(), std::atomic<uint64_t>* received = nullptr);
bool fetchUrlText(const std::string& url, std::string& text, const HttpGetOptions& limits = HttpGetOptions());
bool fetchUrlToFile(const std::string& url, const std::string& file, const HttpGetOptions& limits = HttpGetOptions());

// The double-quoted string after `"key"` and the next ':' (no escape processing). False, value
// untouched, when any part is missing.
bool findJsonString(std::string_view text, std::string_view key, std::string& value);
// Accepts a manifest whose "sha256" is 64 hexadecimal digits and whose "file" is a plain file
// name: ASCII letters, digits, '.', '-' and '_' only, and neither "." nor "..". It becomes the
// last part of the download address and the name asked for on the server, so it may neither
// climb out of the manifest's folder nor carry a query, an escape or bytes that an ANSI call
// would mangle. "version" and "date" may be missing. Info is untouched on refusal.
bool parseUpdateManifest(std::string_view text, UpdateInfo& info);
// The address up to and including its last '/'; an address with no path gets one ("https://h"
// gives "https://h/"); empty when it has no '/' at all.
std::string urlFolder(const std::string& url);
// False when a is empty or the lengths differ; else byte-wise equality with ASCII letters folded.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
