/*
 * Finds the temporary folder and creates files exclusively, with one implementation for Windows
 * and one for POSIX systems. The POSIX private folder is derived from the temporary folder, and a
 * failed step there returns an empty string, which a caller must test for before joining a file
 * name to it. New files are opened through the system's own call and then wrapped in a FILE that
 * the caller closes.
 */
#include "platform/temp_folder.h"

#include "platform/utf16.h"

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

char nativePathSeparator() { return '\\'; }

std::string temporaryFolder() {
    const wchar_t* value = _wgetenv(L"TEMP");
    return value ? narrowUtf16(value) : std::string(".");
}

std::string privateTemporaryFolder() { return temporaryFolder(); }

std::FILE* createNewFile(const std::string& path) {
    HANDLE handle = CreateFileW(widenUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    // The descriptor has owned the handle since _open_osfhandle succeeded, so _close releases both
    // and CloseHandle must not follow.
    if (!file) _close(fd);
    return file;
}

#else

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

char nativePathSeparator() { return '/'; }

std::string temporaryFolder() {
    const char* value = std::getenv("TMPDIR");
    if (value && value[0] != '\0') return value;
    return "/tmp";
}

std::string privateTemporaryFolder() {
    std::string base = temporaryFolder();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const uid_t user = geteuid();
    const std::string folder = base + "/vellmora-" + std::to_string(static_cast<unsigned long>(user));
    // EEXIST is let through because the folder may remain from an earlier run; the checks below
    // decide whether it is accepted.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    struct stat info {};
    // lstat examines the entry itself, so a link fails the S_ISDIR test even when it points to a
    // folder.
    if (lstat(folder.c_str(), &info) != 0) return std::string();
    // The mask 077 selects the group and other bits: mode 0700 passes, while 0750 leaves 050 and
    // is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != user || (info.st_mode & 077) != 0) return std::string();
    return folder;
}

std::FILE* createNewFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

#endif
