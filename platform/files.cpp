/*
 * Offers the same file operations on both platforms: wide-character Windows calls on converted
 * UTF-8 paths, or the C library and POSIX.
 */
#include "platform/files.h"

#include "platform/utf16.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

#ifdef _WIN32

std::FILE* openFile(const std::string& path, const char* mode) {
    return _wfopen(widenUtf8(path).c_str(), widenUtf8(mode).c_str());
}

bool syncFile(std::FILE* file) {
    // Flushing only hands the stream's buffer to the system, and the commit then covers just what
    // the system has, so this must come first.
    if (std::fflush(file) != 0) return false;
    return _commit(_fileno(file)) == 0;
}

bool replaceFile(const std::string& from, const std::string& to) {
    // No copying is allowed, so both paths must be on one volume; write-through returns only once
    // the move is on disk.
    return MoveFileExW(widenUtf8(from).c_str(), widenUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void removeFile(const std::string& path) { DeleteFileW(widenUtf8(path).c_str()); }

const char* gameProgramFileName() { return "Vellmora.exe"; }

#else

std::FILE* openFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool syncFile(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

// rename replaces an existing file but fails across file systems, so `from` belongs beside `to`.
bool replaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void removeFile(const std::string& path) { std::remove(path.c_str()); }

const char* gameProgramFileName() { return "Vellmora"; }

#endif
