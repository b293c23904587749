#include "platform/temp_folder.h"

#include "platform/files.h"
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

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Trailing separators dropped, but a drive root keeps its own: "C:" alone names the drive's
// current folder.
std::wstring withoutTrailingSeparators(std::wstring path) {
    while (path.size() > 3 && isSeparator(path.back())) path.pop_back();
    return path;
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::string temporaryFolder() {
    if (const wchar_t* value = _wgetenv(L"TEMP")) {
        const std::wstring folder = withoutTrailingSeparators(value);
        std::string utf8;
        if (narrowUtf16(folder.c_str(), utf8) && isAbsolutePath(utf8) && isFolder(folder)) return utf8;
    }
    // TEMP unset, empty, relative or not a folder: the system's own temporary folder. Never ".",
    // the current folder, which is often the install folder: a script written there would hold
    // the folder it is meant to remove.
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return std::string();
    const std::wstring folder = withoutTrailingSeparators(std::wstring(buffer, length));
    std::string utf8;
    return narrowUtf16(folder.c_str(), utf8) && isAbsolutePath(utf8) ? utf8 : std::string();
}

std::string privateTemporaryFolder() { return temporaryFolder(); }

#else

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

char nativePathSeparator() { return '/'; }

std::string temporaryFolder() {
    const char* value = std::getenv("TMPDIR");
    if (value && value[0] != '\0') return value;
    return "/tmp";
}

namespace {

// A folder that this user owns and nobody else can write to or swap: a real folder, not a
// link, with no permission bits for the group or others.
bool isPrivateFolder(const std::string& folder, uid_t user) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == user && (info.st_mode & 077) == 0;
}

// The folder chosen in this run and the temporary folder it lies in: the download, a later
// check of it and the uninstall all use the same one.
std::mutex gChosenLock;
std::string gChosenBase;
std::string gChosenFolder;

}  // namespace

std::string privateTemporaryFolder() {
    std::string base = temporaryFolder();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const uid_t user = geteuid();
    std::lock_guard<std::mutex> lock(gChosenLock);
    if (base == gChosenBase && !gChosenFolder.empty() && isPrivateFolder(gChosenFolder, user)) return gChosenFolder;
    const std::string named = base + "/vellmora-" + std::to_string(static_cast<unsigned long>(user));
    std::string chosen;
    if ((mkdir(named.c_str(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(named, user)) {
        chosen = named;
    } else {
        // Something else has the usual name (a file, a link, a folder others can write to,
        // another account's folder): a fresh folder beside it that only this call can have
        // made, created exclusively with mode 0700 under a name nobody could foresee.
        std::string pattern = named + "-XXXXXX";
        if (mkdtemp(&pattern[0]) && isPrivateFolder(pattern, user)) chosen = pattern;
    }
    gChosenBase = base;
    gChosenFolder = chosen;
    return chosen;
}

#endif
