#include "launcher/update.h"

#include "foundation/localisation.h"
#include "game/app.h"
#include "platform/sha256.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/installed_release.h"
#include "platform/process.h"
#include "platform/temp_folder.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

// Folds only the 26 ASCII letters, whatever the locale; bytes above 0x7F pass unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoreCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t k = 0; k < n; ++k) {
        if (lowerAscii(text[k]) != prefix[k]) return false;
    }
    return true;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void setState(App& app, UpdateState state) { app.updateState = state; }

// The fetch limits of a job: the check has an overall deadline, the download (which may be
// large on a slow line) ends only when it crawls.
HttpGetOptions jobLimits(const UpdateJob& job) {
    // Fields not set here keep HttpGetOptions' defaults. With the job's own defaults a check may
    // take 30 s in all, while a download may take any time as long as it does not stay below 1024
    // bytes per second for 30 s.
    HttpGetOptions limits;
    limits.connectTimeoutMs = job.timeoutMs;
    limits.receiveTimeoutMs = job.timeoutMs;
    if (job.mode == UpdateJobMode::check) {
        limits.totalTimeoutMs = job.deadlineMs;
    } else {
        limits.lowSpeedBytesPerSecond = kDownloadLowSpeedBytesPerSecond;
        limits.lowSpeedTimeMs = job.lowSpeedTimeMs;
    }
    return limits;
}

// ASCII letters, digits, '.', '-' and '_', and not a name of the folder itself or its parent.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

// The digest recorded at `path`, read through the record's own reader; only a path that names
// the record (its folder, then kInstalledReleaseFileName) is read.
bool readReleaseRecord(const std::string& path, std::string& digest) {
    const size_t cut = path.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (name != kInstalledReleaseFileName) return false;
    return readInstalledRelease(cut == std::string::npos ? std::string() : path.substr(0, cut + 1), digest);
}

}  // namespace

std::string installedReleaseRecord(const std::string& folder) {
    if (folder.empty()) return kInstalledReleaseFileName;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + kInstalledReleaseFileName;
    return folder + nativePathSeparator() + kInstalledReleaseFileName;
}

// The name is fixed, so a new download replaces the last one and a later check finds the file
// again to hash it.
const char* updateDownloadFileName() {
#ifdef _WIN32
    return "Vellmora-setup-update.exe";
#else
    return "Vellmora-setup-update";
#endif
}

std::string updateDownloadPath() {
    // No folder: no download at all, rather than one into the current drive's root.
    const std::string folder = privateTemporaryFolder();
    if (folder.empty()) return std::string();
    return folder + nativePathSeparator() + updateDownloadFileName();
}

void startUpdateCheck(App& app) { startUpdateCheckFrom(app, updateManifestAddress()); }

void startUpdateCheckFrom(App& app, const std::string& manifestAddress) {
    if (manifestAddress.empty()) {
        setState(app, UpdateState::notConfigured);
        return;
    }
    auto job = std::make_shared<UpdateJob>();
    job->mode = UpdateJobMode::check;
    job->url = manifestAddress;
    // The installed release is the one a setup program recorded beside the game once it had
    // installed it; a downloaded setup that never ran to the end does not count. Without a
    // record a check never reports "up to date".
    job->localFile = installedReleaseRecord(app.exeDir);
    setState(app, UpdateState::checking);
    startUpdateJob(app, std::move(job));
}

void startUpdateDownload(App& app) { startUpdateDownloadFrom(app, updateManifestAddress()); }

void startUpdateDownloadFrom(App& app, const std::string& manifestAddress) {
    if (app.updateState != UpdateState::updateAvailable) return;
    auto job = std::make_shared<UpdateJob>();
    job->mode = UpdateJobMode::download;
    job->url = urlFolder(manifestAddress) + app.latestUpdate.file;
    job->expectedSha256 = app.latestUpdate.sha256;
    job->downloadPath = updateDownloadPath();
    setState(app, UpdateState::downloading);
    startUpdateJob(app, std::move(job));
}

void startUpdateJob(App& app, std::shared_ptr<UpdateJob> job) {
    initHttpClient();  // on the main thread, before any worker uses the HTTP library
    // The App and the worker each hold a reference, and the last one to let go frees the job.
    app.updateJob = job;
    // A thread gets only a void pointer, so the worker's reference travels in a heap block.
    // updateThreadMain deletes it; when no thread starts, this function does.
    auto* block = new std::shared_ptr<UpdateJob>(std::move(job));
    SDL_Thread* thread = SDL_CreateThread(&updateThreadMain, "vellmora-update", block);
    if (thread) {
        SDL_DetachThread(thread);
        return;
    }
    // No thread: the frame stalls for the whole fetch, and the next poll picks up the result.
    runUpdateJob(**block);
    delete block;
}

int updateThreadMain(void* block) {
    auto* job = static_cast<std::shared_ptr<UpdateJob>*>(block);
    runUpdateJob(**job);
    // Drops the worker's reference. If pollUpdateJob has already released the App's, this destroys
    // the job.
    delete job;
    return 0;
}

void runUpdateJob(UpdateJob& job) {
    if (job.mode == UpdateJobMode::download) {
        job.ok = 0;
        HttpGetOptions limits = jobLimits(job);
        limits.lengthSink = [&job](uint64_t bytes) { job.expectedBytes.store(bytes, std::memory_order_relaxed); };
        if (!job.downloadPath.empty() && fetchUrl(job.url, nullptr, job.downloadPath, limits, &job.receivedBytes)) {
            std::string hash;
            if (!sha256OfFile(job.downloadPath, hash)) {
                removeFile(job.downloadPath);
            } else if (equalsIgnoreCase(hash, job.expectedSha256)) {
                job.ok = 1;
            } else {
                // Code from outside that is not the release the manifest names: never kept.
                removeFile(job.downloadPath);
            }
        }
    } else {
        std::string text;
        UpdateInfo info;
        if (fetchUrlText(job.url, text, jobLimits(job)) && parseUpdateManifest(text, info)) {
            job.manifest = info;
            job.ok = 1;
            std::string digest;
            if (!job.localFile.empty() && readReleaseRecord(job.localFile, digest)) job.localSha256 = digest;
        } else {
            job.ok = 0;
        }
    }
    job.done.exchange(1, std::memory_order_seq_cst);
}

void pollUpdateJob(App& app) {
    if (app.updateJob && app.updateJob->done.load(std::memory_order_acquire) == 1) {
        const UpdateJob& job = *app.updateJob;
        if (job.mode == UpdateJobMode::check) {
            if (job.ok) app.latestUpdate = job.manifest;
            setState(app, classifyUpdate(job, kUpdateBuildDate));
        } else if (job.ok) {
            // The state stays downloading until the hand-over, so no second job can start.
            app.pendingUpdatePath = job.downloadPath;
        } else {
            setState(app, UpdateState::downloadFailed);
        }
        app.updateJob.reset();
    }
    if (!app.pendingUpdatePath.empty() && !isCityOpen(app)) handOverPendingUpdate(app);
}

bool isCityOpen(const App& app) {
    return app.screen == Screen::game || app.screen == Screen::gameOver ||
           (app.screen == Screen::settings && app.previousScreen == Screen::game);
}

void handOverPendingUpdate(App& app) {
    if (app.pendingUpdatePath.empty()) return;
    const std::string path = std::move(app.pendingUpdatePath);
    app.pendingUpdatePath.clear();
    if (startDetachedProgramFile(path)) {
        app.quitRequested = 1;
    } else {
        // The file stays where it is; it is not the installed release, so the next check
        // offers the update again.
        setState(app, UpdateState::downloadFailed);
    }
}

std::string updateDownloadText(uint64_t receivedBytes, uint64_t expectedBytes) {
    if (receivedBytes == 0) return tr(TextId::updateDownloading);
    constexpr double kMegabyte = 1048576.0;
    char text[256];
    if (expectedBytes > 0 && expectedBytes <= kUpdateDownloadLimit) {
        formatText(text, sizeof text, tr(TextId::updateDownloadingMbOf), static_cast<double>(receivedBytes) / kMegabyte,
                   static_cast<double>(expectedBytes) / kMegabyte);
    } else {
        formatText(text, sizeof text, tr(TextId::updateDownloadingMb), static_cast<double>(receivedBytes) / kMegabyte);
    }
    return text;
}

std::string updateDownloadText(const App& app) {
    if (!app.updateJob || app.updateJob->mode != UpdateJobMode::download) return updateDownloadText(0, 0);
    return updateDownloadText(app.updateJob->receivedBytes.load(std::memory_order_relaxed),
                              app.updateJob->expectedBytes.load(std::memory_order_relaxed));
}

UpdateState classifyUpdate(const UpdateJob& job, std::string_view buildDate) {
    if (!job.ok) return UpdateState::serverUnreachable;
    // An equal hash wins over the date, so the release downloaded last counts as up to date even
    // when its date is later than this build's.
    if (equalsIgnoreCase(job.localSha256, job.manifest.sha256)) return UpdateState::upToDate;
    if (job.manifest.date.empty()) return UpdateState::differentVersion;
    // string_view compares as unsigned bytes, a prefix being the smaller.
    return std::string_view(job.manifest.date) > buildDate ? UpdateState::updateAvailable
                                                           : UpdateState::differentVersion;
}

namespace {

// http to 127.0.0.1, localhost or [::1], with an optional numeric port and no user info.
bool isLoopbackHttp(const std::string& url) {
    if (!startsWithIgnoreCase(url, "http://")) return false;
    const size_t start = 7;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    const std::string authority = url.substr(start, end - start);
    if (authority.find('@') != std::string::npos) return false;  // user info could disguise the host
    std::string host, port;
    // An IPv6 host holds colons itself, so the port is looked for only after the ']': "[::1]:8080"
    // gives "[::1]" and "8080", and "[::1]x" is refused.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(0, close + 1);
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            port = rest.substr(1);
        }
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
    }
    for (char c : port) {
        if (c < '0' || c > '9') return false;
    }
    for (char& c : host) c = lowerAscii(c);
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

bool isAllowedUpdateAddress(const std::string& url) {
    for (char c : url) {
        // Where char is signed, a byte such as 0xC3 would be negative and count as a control
        // character; unsigned, it passes.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7f) return false;
    }
    if (startsWithIgnoreCase(url, "https://")) return url.size() > 8;
    return isLoopbackHttp(url);
}

bool fetchUrl(const std::string& url, std::string* text, const std::string& file, const HttpGetOptions& limits,
              std::atomic<uint64_t>* received) {
    // An older copy must never pass for this download's result.
    if (!file.empty()) removeFile(file);
    if (!isAllowedUpdateAddress(url)) return false;
    std::FILE* out = nullptr;
    const std::string partPath = file + ".part";
    if (!file.empty()) {
        removeFile(partPath);
        out = createNewFile(partPath, kPrivateNewFile);
        if (!out) return false;
    }
    uint64_t written = 0;
    const HttpBodySink sink = [&](const char* data, size_t size) {
        if (text) {
            if (text->size() + size > kManifestTextLimit) return false;
            text->append(data, size);
        }
        if (out) {
            written += size;
            if (written > kUpdateDownloadLimit) return false;
            if (std::fwrite(data, 1, size, out) != size) return false;
            if (received) received->store(written, std::memory_order_relaxed);
        }
        return true;
    };
    HttpGetOptions options = limits;
    options.noProxy = isLoopbackHttp(url);  // this computer is never reached through a proxy
    bool ok = httpGet(url, options, sink);
    if (out) {
        if (std::fclose(out) != 0) ok = false;
        if (ok) ok = replaceFile(partPath, file);
        if (!ok) removeFile(partPath);
    }
    return ok;
}

bool fetchUrlText(const std::string& url, std::string& text, const HttpGetOptions& limits) {
    // fetchUrl appends, so old text has to go first. After a failure `text` may hold the part that
    // had arrived.
    text.clear();
    return fetchUrl(url, &text, std::string(), limits);
}

bool fetchUrlToFile(const std::string& url, const std::string& file, const HttpGetOptions& limits) {
    return fetchUrl(url, nullptr, file, limits);
}

// A plain text search, not a JSON parser: the first quoted `key` anywhere counts, and its value
// must be a string. In "file": "a.exe" the colon is at 6 and the quotes at 8 and 14, so 14 - 8 - 1
// = 5 characters are taken.
bool findJsonString(std::string_view text, std::string_view key, std::string& value) {
    std::string quoted;
    quoted.reserve(key.size() + 2);
    quoted += '"';
    quoted.append(key.data(), key.size());
    quoted += '"';
    const size_t at = text.find(quoted);
    if (at == std::string_view::npos) return false;
    const size_t colon = text.find(':', at + quoted.size());
    if (colon == std::string_view::npos) return false;
    const size_t open = text.find('"', colon + 1);
    if (open == std::string_view::npos) return false;
    const size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    value.assign(text.data() + open + 1, close - open - 1);
    return true;
}

bool parseUpdateManifest(std::string_view text, UpdateInfo& info) {
    UpdateInfo read;
    findJsonString(text, "version", read.version);
    findJsonString(text, "date", read.date);
    const bool hasSha = findJsonString(text, "sha256", read.sha256);
    const bool hasFile = findJsonString(text, "file", read.file);
    if (!hasSha || read.sha256.size() != 64) return false;
    for (char c : read.sha256) {
        if (!isHexDigit(c)) return false;
    }
    if (!hasFile || !isPlainFileName(read.file)) return false;
    info = read;
    return true;
}

std::string urlFolder(const std::string& url) {
    const size_t last = url.rfind('/');
    if (last == std::string::npos) return std::string();
    // "scheme://host" has no path: its last '/' belongs to the scheme, and a file name appended
    // there would become the host.
    const size_t scheme = url.find("://");
    if (scheme != std::string::npos && last == scheme + 2) return url + "/";
    return url.substr(0, last + 1);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Two empty strings are not equal here, so a hash that was never computed cannot match
    // anything.
    if (a.empty() || a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (lowerAscii(a[k]) != lowerAscii(b[k])) return false;
    }
    return true;
}
