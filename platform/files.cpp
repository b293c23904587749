/*
 * Joins and resolves paths, and opens, creates, flushes, replaces and deletes files, with a
 * Windows and a POSIX branch behind the same functions. On Windows a UTF-8 path is widened before
 * a system call sees it, and a path that cannot be widened makes the operation fail or do nothing.
 * createNewFile, syncFile and replaceFile fit together for writing a file under a temporary name,
 * forcing it to disk and then moving it over the old one. createFolderTree reports failures as
 * text, which on Windows comes from the helpers around systemMessage.
 */
#include "platform/files.h"

#include "platform/utf16.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

std::string joinPath(const std::string& folder, const std::string& name) {
    // Without this case an empty folder would give "/name", a path at the root instead of a
    // relative one.
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + "/" + name;
}

bool isAbsolutePath(const std::string& path) {
#ifdef _WIN32
    // "C:\x" and "\\server\x" count as absolute. "C:x" and "\x" do not, since they still depend on
    // the current folder or the current drive.
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && separator(path[2]);
    const bool share = path.size() >= 2 && separator(path[0]) && separator(path[1]);
    return drive || share;
#else
    return !path.empty() && path[0] == '/';
#endif
}

std::string absolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::u8path(path), ec);
    // On failure the caller gets its own path back, so the result may still be relative.
    if (ec) return path;
    return absolute.u8string();
}

#ifdef _WIN32

std::FILE* openFile(const std::string& path, const char* mode) {
    std::wstring widePath, wideMode;
    if (!widenPath(path, widePath) || !widenUtf8(mode, wideMode)) {
        errno = EINVAL;  // never another file than the one named
        return nullptr;
    }
    return _wfopen(widePath.c_str(), wideMode.c_str());
}

bool syncFile(std::FILE* file) {
    // fflush hands the C library's buffer to the system and _commit then forces it to disk; the
    // other way round, the buffered bytes would miss the commit.
    if (std::fflush(file) != 0) return false;
    return _commit(_fileno(file)) == 0;
}

std::FILE* createNewFile(const std::string& path, const NewFileOptions& options, bool* taken) {
    if (taken) *taken = false;
    std::wstring wide;
    if (!widenPath(path, wide)) return nullptr;
    // CREATE_NEW tests for the name and creates the file in one step, so two creators cannot both
    // succeed. The share mode 0 keeps others from opening the file until it is closed.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (taken) *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    // From here the descriptor owns the handle, and after _fdopen the stream owns the descriptor.
    // Each failure therefore closes only the current owner, then deletes the empty file so that
    // the name is free again.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | (options.text ? _O_TEXT : _O_BINARY));
    if (fd == -1) {
        CloseHandle(handle);
        DeleteFileW(wide.c_str());
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, options.text ? "w" : "wb");
    if (!file) {
        _close(fd);  // closes the handle too
        DeleteFileW(wide.c_str());
    }
    return file;
}

bool replaceFile(const std::string& from, const std::string& to) {
    std::wstring wideFrom, wideTo;
    if (!widenPath(from, wideFrom) || !widenPath(to, wideTo)) return false;
    // Write-through makes the call return only once the move has reached the disk. Without the
    // flag that allows copying, a move to another volume fails.
    return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void removeFile(const std::string& path) {
    std::wstring wide;
    if (widenPath(path, wide)) DeleteFileW(wide.c_str());
}

namespace {

// The system's text for an error code in the user's language, without the line end it comes
// with; empty when the system has no text for the code.
std::string systemMessage(DWORD code) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, which is why a pointer to this pointer is passed below. It must be released with
    // LocalFree, after the conversion has read it.
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length == 0 || !narrowUtf16(buffer, text)) text.clear();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Never empty, so a failure always has something to show: a code without a system text gives, for
// example, "Windows error 1234."
std::string failureText(DWORD code) {
    const std::string text = systemMessage(code);
    return text.empty() ? "Windows error " + std::to_string(code) + "." : text;
}

bool isSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The root of a full path, with its separator: a drive ("C:\") or a network share
// ("\\server\share\"), also in their long-path forms ("\\?\C:\", "\\?\UNC\server\share\").
struct PathRoot {
    size_t length = 0;  // 0: the path has no root of these kinds
    bool drive = false;
};

// Returns how many characters the root takes. For "\\server\share\dir" the scan starts at 2,
// passes "server\" to 9 and "share\" to 15; for "\\?\C:\dir" it starts at 4 and ends at 7.
PathRoot pathRoot(const std::wstring& path) {
    size_t at = 0;
    bool share = false;
    // Tested before the plain share form, which also begins with two separators and would take "?"
    // for a server name.
    if (path.compare(0, 4, L"\\\\?\\") == 0) {
        at = 4;
        if (path.compare(4, 4, L"UNC\\") == 0) {
            at = 8;
            share = true;
        }
    } else if (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1])) {
        at = 2;
        share = true;
    }
    if (share) {
        // Past the server name and the share name.
        for (int part = 0; part < 2; ++part) {
            while (at < path.size() && !isSlash(path[at])) ++at;
            if (at < path.size()) ++at;
        }
        return PathRoot{at, false};
    }
    if (path.size() >= at + 2 && isDriveLetter(path[at]) && path[at + 1] == L':') {
        at += 2;
        if (at < path.size() && isSlash(path[at])) ++at;
        return PathRoot{at, true};
    }
    return PathRoot{};
}

}  // namespace

bool createFolderTree(const std::string& path, std::string& errorText) {
    std::wstring wide;
    if (!widenPath(path, wide)) {
        errorText = failureText(ERROR_INVALID_NAME);
        return false;
    }
    // The loop over the levels splits at backslashes only.
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    // The full path resolves a relative path, "." and ".." the way every later call would.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    // `needed` includes the terminating null, while a successful second call returns the length
    // without it. A length that is not below `needed` thus means the text did not fit, as when the
    // current folder changed between the calls. The minimum size of 1 keeps &full[0] valid.
    std::wstring full(needed > 0 ? needed : 1, L'\0');
    const DWORD length = needed > 0 ? GetFullPathNameW(wide.c_str(), needed, &full[0], nullptr) : 0;
    if (length == 0 || length >= needed) {
        const DWORD code = GetLastError();
        errorText = failureText(code);
        return false;
    }
    full.resize(length);

    // A missing drive or share is named at once: the folders below it cannot be created, and
    // asking for them one by one would only report that a path was not found.
    const PathRoot root = pathRoot(full);
    if (root.length > 0) {
        std::wstring rootName = full.substr(0, root.length);
        while (!rootName.empty() && isSlash(rootName.back())) rootName.pop_back();
        // The queries need the closing separator, since "C:" alone means the current folder on
        // that drive. The message uses the name without it.
        const std::wstring rootFolder = rootName + L"\\";
        std::string name;
        narrowUtf16(rootName.c_str(), name);  // came from a path that was UTF-8
        DWORD code = ERROR_SUCCESS;
        // A drive letter with nothing behind it gets its own code; a share, or a drive that exists
        // but cannot be read, is judged by the attribute query.
        if (root.drive && GetDriveTypeW(rootFolder.c_str()) == DRIVE_NO_ROOT_DIR) {
            code = ERROR_INVALID_DRIVE;
        } else if (GetFileAttributesW(rootFolder.c_str()) == INVALID_FILE_ATTRIBUTES) {
            code = GetLastError();
        }
        if (code != ERROR_SUCCESS) {
            const std::string text = systemMessage(code);
            if (!text.empty()) {
                errorText = text + " (" + name + ")";
            } else if (code == ERROR_INVALID_DRIVE) {
                errorText = "The drive " + name + " does not exist.";
            } else {
                errorText = failureText(code) + " (" + name + ")";
            }
            return false;
        }
    }

    // Each level below the root in turn; an existing folder is passed, anything else in the way
    // (a file of that name) fails with the system's reason.
    size_t at = root.length;
    // For "C:\games\vellmora" the root is 3 long: the first pass handles "C:\games" and moves to
    // 9, the second handles the whole path and moves to 18, past the size of 17, which ends the
    // loop.
    while (at < full.size()) {
        size_t end = at;
        while (end < full.size() && full[end] != L'\\') ++end;
        // An empty part, as between doubled separators, is skipped.
        if (end > at) {
            const std::wstring level = full.substr(0, end);
            DWORD attributes = GetFileAttributesW(level.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                if (!CreateDirectoryW(level.c_str(), nullptr)) {
                    // The code is saved before the next query can overwrite it. If another program
                    // created the folder between the check and the creation, the attributes now
                    // show a folder and the walk goes on; a file of that name still fails.
                    const DWORD code = GetLastError();
                    attributes = GetFileAttributesW(level.c_str());
                    const bool folderNow =
                        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
                    if (code != ERROR_ALREADY_EXISTS || !folderNow) {
                        // Levels created before the failure stay in place.
                        errorText = failureText(code);
                        return false;
                    }
                }
            }
        }
        at = end + 1;
    }
    return true;
}

const char* gameProgramFileName() { return "Vellmora.exe"; }

#else

std::FILE* openFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool syncFile(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

std::FILE* createNewFile(const std::string& path, const NewFileOptions& options, bool* taken) {
    if (taken) *taken = false;
    // O_EXCL also refuses a link at the name, dangling or not.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.ownerOnly ? 0600 : 0666);
    if (fd < 0) {
        if (taken) *taken = errno == EEXIST;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        // A failed fdopen leaves the descriptor open, so it is closed here before the new file is
        // removed.
        close(fd);
        unlink(path.c_str());
    }
    return file;
}

// rename replaces an existing target in one step, but both names must lie on the same file system.
bool replaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// Unlike DeleteFileW, std::remove also deletes an empty folder.
void removeFile(const std::string& path) { std::remove(path.c_str()); }

bool createFolderTree(const std::string& path, std::string& errorText) {
    std::error_code error;
    // The return value is ignored because it is also false when the folder already exists; only
    // the error code tells a failure.
    std::filesystem::create_directories(std::filesystem::u8path(path), error);
    if (!error) return true;
    errorText = error.message();
    return false;
}

const char* gameProgramFileName() { return "Vellmora"; }

#endif
