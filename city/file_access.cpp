// UTF-8 file access: the wide API on Windows, the byte paths of POSIX elsewhere.
#include "city/file_access.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#else
#include <stdio.h>
#include <unistd.h>
#endif

namespace city_files {

namespace {

// An embedded NUL would end c_str() early, and the call would act on a shorter name than the one
// given.
bool usablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

#ifdef _WIN32
// UTF-8 to UTF-16; false for malformed UTF-8 (never guessed into another file name).
bool widen(const std::string& path, std::wstring& out) {
    // The length limit also keeps the casts to int below in range.
    if (!usablePath(path) || path.size() > 32767) return false;
    // With no output buffer the call only returns the number of UTF-16 units needed. The explicit
    // length means no terminator is counted; the wstring supplies its own.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                      nullptr, 0);
    if (n <= 0) return false;
    out.assign(static_cast<size_t>(n), L'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), &out[0],
                               n) == n;
}
#endif

}  // namespace

std::FILE* openFile(const std::string& path, bool forWriting) {
#ifdef _WIN32
    std::wstring wide;
    if (!widen(path, wide)) return nullptr;
    // Binary mode matters here: text mode would translate line endings and change the bytes.
    return _wfopen(wide.c_str(), forWriting ? L"wb" : L"rb");
#else
    if (!usablePath(path)) return nullptr;
    return std::fopen(path.c_str(), forWriting ? "wb" : "rb");
#endif
}

bool flushToDisk(std::FILE* file) {
    // The C buffer has to be emptied first, because the system call below covers only bytes
    // already handed to the system.
    if (!file || std::fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Flush and close the source file before calling this, so that the new name never refers to
// half-written contents.
bool replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    std::wstring wideFrom, wideTo;
    if (!widen(from, wideFrom) || !widen(to, wideTo)) return false;
    // Without the replace flag the move fails when the target exists; write-through delays the
    // return until the move is on disk.
    return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    if (!usablePath(from) || !usablePath(to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;  // atomic replacement on POSIX
#endif
}

void removeFile(const std::string& path) {
#ifdef _WIN32
    std::wstring wide;
    if (widen(path, wide)) DeleteFileW(wide.c_str());
#else
    if (usablePath(path)) std::remove(path.c_str());
#endif
}

}  // namespace city_files
