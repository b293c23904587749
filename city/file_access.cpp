// Replacing a file whole by UTF-8 path: the wide API on Windows, the byte paths of POSIX elsewhere.
#include "city/file_access.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace city_files {

namespace {

// Names tried before a save gives up; each is taken only by a leftover of a crashed save or,
// in a vanishingly rare draw, by another writer's file of the same moment.
constexpr int kTemporaryNameAttempts = 64;

bool usablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

#ifdef _WIN32
// UTF-8 to UTF-16; false for malformed UTF-8 (never guessed into another file name).
bool widen(const std::string& path, std::wstring& out) {
    if (!usablePath(path) || path.size() > 32767) return false;
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                      nullptr, 0);
    if (n <= 0) return false;
    out.assign(static_cast<size_t>(n), L'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), &out[0],
                               n) == n;
}

uint64_t processId() { return GetCurrentProcessId(); }

// A new file for writing, or null; `taken` tells that something already holds the name. No
// other handle may open the file while it is written.
std::FILE* createNewFile(const std::string& path, bool text, bool& taken) {
    taken = false;
    std::wstring wide;
    if (!widen(path, wide)) return nullptr;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | (text ? _O_TEXT : _O_BINARY));
    if (fd == -1) {
        CloseHandle(handle);
        DeleteFileW(wide.c_str());
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, text ? "w" : "wb");
    if (!file) {
        _close(fd);  // closes the handle too
        DeleteFileW(wide.c_str());
    }
    return file;
}

bool flushToDisk(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool renameOver(const std::string& from, const std::string& to) {
    std::wstring wideFrom, wideTo;
    if (!widen(from, wideFrom) || !widen(to, wideTo)) return false;
    return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void removeFile(const std::string& path) {
    std::wstring wide;
    if (widen(path, wide)) DeleteFileW(wide.c_str());
}
#else
uint64_t processId() { return static_cast<uint64_t>(getpid()); }

// A new file for writing, or null; `taken` tells that something (a link included) already
// holds the name. Created with the same permissions as any file the program writes.
std::FILE* createNewFile(const std::string& path, bool /*text: POSIX has one mode*/, bool& taken) {
    taken = false;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        taken = errno == EEXIST;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(path.c_str());
    }
    return file;
}

bool flushToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool renameOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;  // atomic replacement on POSIX
}

void removeFile(const std::string& path) { unlink(path.c_str()); }
#endif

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

}  // namespace

bool replaceFileContents(const std::string& target, const void* data, size_t size, bool text) {
    if (!usablePath(target)) return false;
    // Beside the target, so that the rename stays on one file system.
    std::string temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && !file; ++attempt) {
        temporary = temporaryName(target);
        bool taken = false;
        file = createNewFile(temporary, text, taken);
        if (!file && !taken) return false;
    }
    if (!file) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = ok && flushToDisk(file);
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && renameOver(temporary, target);
    if (!ok) removeFile(temporary);
    return ok;
}

}  // namespace city_files
