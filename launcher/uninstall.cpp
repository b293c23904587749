#include "launcher/uninstall.h"

#include "game/app.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/temp_folder.h"
#include "platform/user_folders.h"
#include "platform/utf16.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kInstallFolderName = "Vellmora";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// One element of two resolved paths: letter case counts on POSIX file systems, not on Windows.
bool sameElement(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
#else
    return a == b;
#endif
}

// True when `folder` (resolved) is the folder at `otherPath` or one of the folders above it, and
// also when `otherPath` cannot be resolved: then nothing may be removed.
bool isOrHolds(const fs::path& folder, const std::string& otherPath) {
    std::error_code error;
    const fs::path other = fs::weakly_canonical(fs::absolute(fs::u8path(otherPath), error), error);
    if (error) return true;
    auto o = other.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++o) {
        if (f->empty()) continue;  // a trailing separator
        if (o == other.end() || !sameElement(*o, *f)) return false;
    }
    return true;
}

// The script removes the install folder with everything in it, so a folder that is, or holds,
// the preference folder (the saved game and settings), one of the user's or the system's own
// folders, or a file-system root is never handed to it: a home folder that happens to be named
// like the install folder must survive an uninstall started from it.
bool isProtectedFolder(const std::string& installFolder, const std::string& prefDir) {
    std::error_code error;
    const fs::path install = fs::weakly_canonical(fs::u8path(installFolder), error);
    if (error || !install.has_relative_path()) return true;
    std::vector<std::string> folders = protectedUserFolders();
    if (!prefDir.empty()) folders.push_back(prefDir);
    for (const std::string& folder : folders) {
        if (isOrHolds(install, folder)) return true;
    }
    return false;
}

// Writes the script to a file that did not exist before; nothing is left behind on failure.
bool writeScriptFile(const std::string& path, const std::string& text, bool exclusive) {
    removeFile(path);
    std::FILE* file = exclusive ? createNewFile(path, kPrivateNewFile) : openFile(path, "wb");
    if (!file) {
        removeFile(path);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        removeFile(path);
        return false;
    }
    return true;
}


}  // namespace

std::string toWindowsPath(const std::string& path) {
    std::string out = path;
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

std::string checkedInstallFolder(const std::string& exeDir, const std::string& exePath) {
    std::string dir = exeDir;
    while (!dir.empty() && isSeparator(dir.back())) dir.pop_back();
    const size_t cut = dir.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? dir : dir.substr(cut + 1);
    if (name != kInstallFolderName || !isAbsolutePath(dir)) return std::string();
    std::error_code error;
    if (!fs::is_regular_file(fs::u8path(exePath), error)) return std::string();
    return dir;
}

bool batchQuotedPath(const std::string& path, std::string& quoted) {
    std::string out = "\"";
    for (char c : path) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '"' || b < 0x20 || b == 0x7f) return false;
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    quoted = out;
    return true;
}

std::string windowsUninstallScript(const std::string& folder, const std::string* desktop,
                                   const std::string* startMenu) {
    std::string quotedFolder;
    if (!batchQuotedPath(folder, quotedFolder)) return std::string();
    std::string s;
    const auto line = [&s](const std::string& text) { s += text + "\r\n"; };
    line("@echo off");
    // '!' in a path stays plain even where delayed expansion was switched on for every cmd.
    line("setlocal DisableDelayedExpansion");
    // Out of whatever folder the interpreter was started in (the install folder, when the game
    // was started from there): Windows keeps a process's current folder from being removed.
    // The script's own folder is the temporary folder; "%~dp0" names it without this text
    // holding its path, and after delayed expansion is off, so a '!' in it stays plain.
    line("cd /d \"%~dp0\"");
    // The paths below are UTF-8; without this the interpreter reads them in the OEM code page
    // and misses every folder whose name is not plain ASCII.
    line("chcp 65001 >nul");
    line("set n=0");
    line(":wait");
    line("set /a n+=1");
    line("if %n% gtr 120 goto done");
    line("ping -n 2 127.0.0.1 >nul");
    line("rd /s /q " + quotedFolder + " >nul 2>&1");
    line("if exist " + quotedFolder + " goto wait");
    line(":done");
    std::string quoted;
    if (desktop && batchQuotedPath(*desktop, quoted)) line("del /q " + quoted + " >nul 2>&1");
    if (startMenu && batchQuotedPath(*startMenu, quoted)) line("del /q " + quoted + " >nul 2>&1");
    line("(goto) 2>nul & del \"%~f0\"");
    return s;
}

const char* posixUninstallScript() {
    return "# Removes the game's install folder once the game has closed, then its menu and desktop\n"
           "# entries, then this script. Arguments: the install folder, then the entry files.\n"
           "folder=$1\n"
           "shift\n"
           "n=0\n"
           "while [ \"$n\" -lt 120 ]; do\n"
           "  n=$((n + 1))\n"
           "  sleep 1\n"
           "  rm -rf -- \"$folder\" 2>/dev/null\n"
           "  if [ ! -e \"$folder\" ] && [ ! -L \"$folder\" ]; then\n"
           "    break\n"
           "  fi\n"
           "done\n"
           "for entry in \"$@\"; do\n"
           "  rm -f -- \"$entry\"\n"
           "done\n"
           "rm -f -- \"$0\"\n";
}

std::vector<std::string> posixShortcutFiles() {
    // The same folders and names the setup program writes its entries to.
    std::vector<std::string> files;
    const std::string name = std::string("Vellmora") + shortcutFileExtension();
    for (const std::string& folder : {desktopFolder(), applicationMenuFolder()}) {
        if (folder.empty()) continue;  // no desktop folder: no desktop entry was made
        files.push_back(joinPath(folder, name));
    }
    return files;
}

TextId uninstallRefusalText(UninstallRefusal refusal) {
    switch (refusal) {
        case UninstallRefusal::protectedFolder: return TextId::uninstallProtected;
        case UninstallRefusal::scriptNotWritten: return TextId::uninstallScriptNotWritten;
        case UninstallRefusal::notStarted: return TextId::uninstallNotStarted;
        case UninstallRefusal::notInstalled:
        case UninstallRefusal::none: break;
    }
    return TextId::uninstallNotInstalled;
}

UninstallRefusal uninstallGame(App& app) {
    const std::string installFolder = checkedInstallFolder(app.exeDir, app.exePath);
    if (installFolder.empty()) return UninstallRefusal::notInstalled;
    if (isProtectedFolder(installFolder, app.prefDir)) return UninstallRefusal::protectedFolder;
#ifdef _WIN32
    const std::string folder = toWindowsPath(app.exeDir);
    // A variable that is set but not valid UTF-16 names no folder: its shortcut line is left out.
    std::string profile, roaming, desktop, startMenu;
    const bool hasProfile = narrowUtf16(_wgetenv(L"USERPROFILE"), profile);
    const bool hasRoaming = narrowUtf16(_wgetenv(L"APPDATA"), roaming);
    if (hasProfile) desktop = toWindowsPath(profile + "/Desktop/Vellmora.lnk");
    if (hasRoaming) startMenu = toWindowsPath(roaming + "/Microsoft/Windows/Start Menu/Programs/Vellmora.lnk");
    const std::string script = windowsUninstallScript(folder, hasProfile ? &desktop : nullptr, hasRoaming ? &startMenu : nullptr);
    if (script.empty()) return UninstallRefusal::scriptNotWritten;
    const std::string temp = temporaryFolder();
    if (temp.empty()) return UninstallRefusal::scriptNotWritten;
    const std::string path = temp + "\\vellmora-uninstall.cmd";
    if (!writeScriptFile(path, script, false)) return UninstallRefusal::scriptNotWritten;
    if (!startDetachedScript(path, {})) return UninstallRefusal::notStarted;
#else
    const std::string temp = privateTemporaryFolder();
    if (temp.empty()) return UninstallRefusal::scriptNotWritten;
    const std::string path = temp + "/vellmora-uninstall.sh";
    if (!writeScriptFile(path, posixUninstallScript(), true)) return UninstallRefusal::scriptNotWritten;
    std::vector<std::string> arguments;
    arguments.push_back(installFolder);
    for (const std::string& entry : posixShortcutFiles()) arguments.push_back(entry);
    if (!startDetachedScript(path, arguments)) return UninstallRefusal::notStarted;
#endif
    app.quitRequested = 1;
    return UninstallRefusal::none;
}
