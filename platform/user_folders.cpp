#include "platform/user_folders.h"

#include "platform/files.h"
#include "platform/temp_folder.h"
#include "platform/utf16.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace {

#ifdef _WIN32

// environmentText returns empty for an unset and for an empty variable, so both end up as ".".
std::string variableOrDot(const char* name) {
    std::string value = environmentText(name);
    return value.empty() ? std::string(".") : value;
}

#else

// XDG variables count only when they hold an absolute path; anything else is ignored.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::string();
    return value;
}

std::string configFolder() {
    std::string config = absoluteVariable("XDG_CONFIG_HOME");
    return config.empty() ? joinPath(homeFolder(), ".config") : config;
}

std::string cacheFolder() {
    std::string cache = absoluteVariable("XDG_CACHE_HOME");
    return cache.empty() ? joinPath(homeFolder(), ".cache") : cache;
}

// Stops at one character so that the root stays "/"; "/home/a//" becomes "/home/a".
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

#endif

}  // namespace

#ifdef _WIN32

std::string environmentText(const char* name) {
    std::wstring wideName;
    std::string value;
    // A variable whose value is not valid UTF-16 counts as unset: it names no folder.
    if (!widenUtf8(name, wideName) || !narrowUtf16(_wgetenv(wideName.c_str()), value)) return std::string();
    return value;
}

std::string homeFolder() { return variableOrDot("USERPROFILE"); }

std::string userDataFolder() { return variableOrDot("LOCALAPPDATA"); }

std::string desktopFolder() { return joinPath(homeFolder(), "Desktop"); }

std::string applicationMenuFolder() {
    return joinPath(variableOrDot("APPDATA"), "Microsoft/Windows/Start Menu/Programs");
}

const char* shortcutFileExtension() { return ".lnk"; }

#else

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // No HOME (a stripped environment): the account's entry in the user database.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, which would be a useless buffer size.
    if (bufferSize <= 0) bufferSize = 16384;
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 even when the account has no entry, so `found` must be tested too. The
    // strings of the entry lie in `buffer`; returning pw_dir copies it into a std::string before
    // the buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] != '\0') {
        return found->pw_dir;
    }
    return ".";
}

std::string userDataFolder() {
    std::string data = absoluteVariable("XDG_DATA_HOME");
    return data.empty() ? joinPath(homeFolder(), ".local/share") : data;
}

std::string desktopFolder() {
    const std::string home = homeFolder();
    std::ifstream in(joinPath(configFolder(), "user-dirs.dirs"), std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        const std::string configured = desktopFolderFromUserDirs(text.str(), home);
        if (!configured.empty()) {
            // The desktop set to the home folder itself means "no desktop folder".
            if (withoutTrailingSlashes(configured) == withoutTrailingSlashes(home)) return std::string();
            return configured;
        }
    }
    return joinPath(home, "Desktop");
}

std::string applicationMenuFolder() { return joinPath(userDataFolder(), "applications"); }

const char* shortcutFileExtension() { return ".desktop"; }

#endif

std::vector<std::string> protectedUserFolders() {
#ifdef _WIN32
    const std::string candidates[] = {homeFolder(),     desktopFolder(),  environmentText("APPDATA"),
                                      applicationMenuFolder(), userDataFolder(), temporaryFolder()};
#else
    const std::string candidates[] = {homeFolder(),     desktopFolder(), applicationMenuFolder(), userDataFolder(),
                                      configFolder(),   cacheFolder(),   temporaryFolder()};
#endif
    std::vector<std::string> folders;
    for (const std::string& folder : candidates) {
        // The "." stand-ins for unset variables are relative and left out.
        if (!folder.empty() && std::filesystem::u8path(folder).is_absolute()) folders.push_back(folder);
    }
    return folders;
}

std::string desktopFolderFromUserDirs(const std::string& fileText, const std::string& home) {
    std::istringstream lines(fileText);
    std::string line;
    std::string result;
    while (std::getline(lines, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] == '#') continue;
        static const std::string key = "XDG_DESKTOP_DIR";
        if (line.compare(at, key.size(), key) != 0) continue;
        at = line.find_first_not_of(" \t", at + key.size());
        if (at == std::string::npos || line[at] != '=') continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line[at] != '"') continue;
        std::string value;
        bool closed = false;
        for (size_t i = at + 1; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (c == '"') {
                closed = true;
                break;
            } else {
                value += c;
            }
        }
        if (!closed) continue;
        std::string folder;
        if (value == "$HOME") {
            folder = home;
        } else if (value.compare(0, 6, "$HOME/") == 0) {
            folder = joinPath(home, value.substr(6));
        } else if (!value.empty() && value[0] == '/') {
            folder = value;
        } else {
            continue;
        }
        result = folder;  // the last valid assignment wins, as in the shell
    }
    return result;
}
