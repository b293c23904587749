// The bounded reader: the wide API on Windows, the byte paths of POSIX elsewhere.
#include "platform/regular_file.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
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

bool usablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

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
#endif

}  // namespace

bool readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
#ifdef _WIN32
    std::wstring wide;
    if (!widen(path, wide)) return false;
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
