/*
 * Reads a path's size, modification time and kind, and turns a moment into local date text. The
 * platform branches supply the status query and toLocalTime, the conversion that the shared
 * formatting code calls.
 */
#include "platform/file_info.h"

#include "platform/utf16.h"

#include <ctime>

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

bool queryFileInfo(const std::string& path, FileInfo& info) {
    // The 64-bit structure holds sizes beyond 2 GB and times after 2038.
    struct _stat64 status {};
    std::wstring wide;
    if (!widenPath(path, wide) || _wstat64(wide.c_str(), &status) != 0) return false;
    info.size = static_cast<int64_t>(status.st_size);
    info.modified = static_cast<int64_t>(status.st_mtime);
    info.regular = (status.st_mode & _S_IFMT) == _S_IFREG;
    return true;
}

namespace {
bool toLocalTime(std::time_t t, std::tm& out) { return localtime_s(&out, &t) == 0; }
}  // namespace

#else

#include <sys/stat.h>

bool queryFileInfo(const std::string& path, FileInfo& info) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return false;
    info.size = static_cast<int64_t>(status.st_size);
    info.modified = static_cast<int64_t>(status.st_mtime);
    info.regular = S_ISREG(status.st_mode);
    return true;
}

namespace {
// localtime_r takes its arguments in the opposite order to localtime_s and reports failure with a
// null pointer.
bool toLocalTime(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }
}  // namespace

#endif

bool formatLocalDateTime(int64_t secondsSince1970, std::string& text) {
    std::tm local{};
    if (!toLocalTime(static_cast<std::time_t>(secondsSince1970), local)) return false;
    char buffer[32];
    // A four-digit year gives 16 characters, such as "05.03.2024 14:07"; strftime returns 0 when
    // the buffer is too small.
    const size_t length = std::strftime(buffer, sizeof(buffer), "%d.%m.%Y %H:%M", &local);
    if (length == 0) return false;
    text.assign(buffer, length);
    return true;
}
