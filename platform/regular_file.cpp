// The bounded reader: the wide API on Windows, the byte paths of POSIX elsewhere.
#include "platform/regular_file.h"

#include "platform/files.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/utf16.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What the buffer grows by at least when a file holds more than it reported (a file still
// being written, or one of the system's files that report no size).
constexpr size_t kGrowthBytes = size_t(64) << 10;

// Windows' widenPath refuses the same paths.
bool usablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

// Names tried before a save gives up; each is taken only by a leftover of a crashed save or,
// in a vanishingly rare draw, by another writer's file of the same moment.
constexpr int kTemporaryNameAttempts = 64;

uint64_t processId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<uint64_t>(getpid());
#endif
}

// "<target>.<8 hex digits>.tmp": the process, a count of this process's saves and the clock
// mixed together, so two games (or two threads) saving at once draw different names.
std::string temporaryName(const std::string& target) {
    static std::atomic<uint64_t> counter{0};
    uint64_t x = processId() * 0x9E3779B97F4A7C15ull;
    x ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x += counter.fetch_add(1, std::memory_order_relaxed) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(x & 0xFFFFFFFFu));
    return target + "." + digits + ".tmp";
}

// The first buffer size: one byte past the size the file reports, so that the read which finds
// its end needs no second buffer; never more than the limit.
size_t firstBufferSize(uint64_t reported, size_t limit) {
    return reported >= limit ? limit : static_cast<size_t>(reported) + 1;
}

// Makes room for more once the buffer is full, up to the limit.
void growBuffer(std::vector<uint8_t>& out, size_t got, size_t limit) {
    if (got < out.size()) return;
    const size_t more = got < kGrowthBytes ? kGrowthBytes : got;  // doubling, from 64 KiB on
    out.resize(limit - got < more ? limit : got + more);
}

}  // namespace

bool readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
#ifdef _WIN32
    std::wstring wide;
    if (!widenPath(path, wide)) return false;
    // Shared for deleting too, so that a save renaming its new file over this one while it is
    // read is not refused. No folder opens without backup semantics; a pipe is never waited
    // for, and it, a console or another device is no disk file.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileType(handle) == FILE_TYPE_DISK;
    if (ok) {
        LARGE_INTEGER size{};
        const uint64_t reported = GetFileSizeEx(handle, &size) && size.QuadPart > 0
                                      ? static_cast<uint64_t>(size.QuadPart)
                                      : 0;
        out.resize(firstBufferSize(reported, limit));
        size_t got = 0;
        while (got < limit) {
            growBuffer(out, got, limit);
            const size_t room = out.size() - got;
            const DWORD want = static_cast<DWORD>(room < (1u << 20) ? room : (1u << 20));
            DWORD n = 0;
            if (!ReadFile(handle, out.data() + got, want, &n, nullptr)) {
                ok = false;
                break;
            }
            if (n == 0) break;
            got += n;
        }
        out.resize(ok ? got : 0);
    }
    CloseHandle(handle);
    return ok;
#else
    if (!usablePath(path)) return false;
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for good if none comes.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        // A regular file takes no notice of the flag; cleared all the same, so that no read
        // can end early with EAGAIN.
        const int flags = fcntl(fd, F_GETFL);
        ok = flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1;
    }
    if (ok) {
        out.resize(firstBufferSize(info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0, limit));
        size_t got = 0;
        while (got < limit) {
            growBuffer(out, got, limit);
            const ssize_t n = read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        out.resize(ok ? got : 0);
    }
    close(fd);
    return ok;
#endif
}

bool replaceFileContents(const std::string& target, const void* data, size_t size, bool text) {
    if (!usablePath(target)) return false;
    // Beside the target, so that the rename stays on one file system.
    std::string temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && !file; ++attempt) {
        temporary = temporaryName(target);
        bool taken = false;
        file = createNewFile(temporary, NewFileOptions{false, text}, &taken);
        if (!file && !taken) return false;
    }
    if (!file) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = ok && syncFile(file);
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && replaceFile(temporary, target);
    if (!ok) removeFile(temporary);
    return ok;
}
