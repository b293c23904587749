#include "platform/shortcut.h"

#include "platform/utf16.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/process.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

std::string base64Encode(const uint8_t* bytes, size_t count) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((count + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < count because count - 2 would wrap around for fewer than two bytes. The
    // bytes 48 69 21 split into 18, 6, 36 and 33, giving SGkh.
    for (; i + 2 < count; i += 3) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte is left over: 48 gives SA and two padding signs. With no bytes left, neither branch
    // runs.
    if (i + 1 == count) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == count) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Inside single quotes PowerShell expands no variables or escapes, so doubling the quotes is all
// that is needed: it's becomes 'it''s'.
std::string powerShellLiteral(const std::string& text) {
    std::string out = "'";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            out += "''";
            continue;
        }
        // U+2018..U+201B are E2 80 98..9B in UTF-8; PowerShell treats each as a single quote.
        if (static_cast<uint8_t>(c) == 0xE2 && i + 2 < text.size() && static_cast<uint8_t>(text[i + 1]) == 0x80) {
            const uint8_t third = static_cast<uint8_t>(text[i + 2]);
            if (third >= 0x98 && third <= 0x9B) {
                out.append(text, i, 3);
                out.append(text, i, 3);
                // Together with the loop's own step this passes all three bytes of the quote
                // character.
                i += 2;
                continue;
            }
        }
        out += c;
    }
    out += '\'';
    return out;
}

std::string shortcutScript(const std::string& linkPath, const std::string& targetPath, const std::string& workingFolder,
                           const std::string& description) {
    std::string script;
    // Turns any error into one that ends the script, so that PowerShell exits with a nonzero code,
    // which createShortcutFile checks.
    script += "$ErrorActionPreference = 'Stop'\n";
    script += "$shell = New-Object -ComObject WScript.Shell\n";
    script += "$link = $shell.CreateShortcut(" + powerShellLiteral(linkPath) + ")\n";
    script += "$link.TargetPath = " + powerShellLiteral(targetPath) + "\n";
    script += "$link.WorkingDirectory = " + powerShellLiteral(workingFolder) + "\n";
    script += "$link.Description = " + powerShellLiteral(description) + "\n";
    script += "$link.Save()\n";
    return script;
}

std::string powerShellEncodedCommand(const std::string& script) {
    std::u16string units;
    if (!utf8ToUtf16(script, units)) return std::string();
    std::vector<uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return base64Encode(bytes.data(), bytes.size());
}

std::string desktopStringValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c; break;
        }
    }
    return out;
}

// Two layers of escaping, applied in the reverse of the order in which a reader removes them:
// first the quoting of Exec, then that of string values. /g/a$b becomes "/g/a\$b" and then
// "/g/a\\$b"; a single backslash ends up as four.
std::string desktopExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '%') {
            quoted += "%%";  // a lone % would start a field code
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return desktopStringValue(quoted);
}

namespace {
bool hasControlCharacter(const std::string& text) {
    for (const char c : text) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // count as control characters.
        const uint8_t byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}
}  // namespace

// An empty result means refusal, which createShortcutFile reports as failure; a real entry is
// never empty.
std::string desktopEntryText(const std::string& targetPath, const std::string& workingFolder,
                             const std::string& description) {
    if (hasControlCharacter(targetPath) || hasControlCharacter(workingFolder) || hasControlCharacter(description)) {
        return std::string();
    }
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.4\n";
    text += "Name=" + desktopStringValue(description) + "\n";
    text += "Comment=" + desktopStringValue(description) + "\n";
    text += "Exec=" + desktopExecArgument(targetPath) + "\n";
    text += "Path=" + desktopStringValue(workingFolder) + "\n";
    text += "Terminal=false\n";
    text += "Categories=Game;Simulation;\n";
    return text;
}

namespace {
void createParentFolders(const std::string& linkPath) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::u8path(linkPath).parent_path();
    // The error is ignored here: if the folder is missing afterwards, writing the link fails and
    // reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}
}  // namespace

#ifdef _WIN32

namespace {
std::string nativePath(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// Windows PowerShell by its full path in the system folder, never found through a search that
// would also look beside the setup program.
std::string powerShellPath() {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    std::string folder;
    if (!narrowUtf16(system, folder)) return std::string();
    return folder + "\\WindowsPowerShell\\v1.0\\powershell.exe";
}

bool linkExists(const std::string& linkPath) {
    std::wstring wide;
    return widenPath(linkPath, wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}
}  // namespace

void startShortcutFile(ShortcutJob& job, const std::string& linkPath, const std::string& targetPath,
                       const std::string& workingFolder, const std::string& description) {
    job = ShortcutJob{};
    job.linkPath = linkPath;
    if (linkPath.empty()) return;
    createParentFolders(linkPath);
    const std::string program = powerShellPath();
    if (program.empty()) return;
    const std::string script =
        shortcutScript(nativePath(linkPath), nativePath(targetPath), nativePath(workingFolder), description);
    const std::string encoded = powerShellEncodedCommand(script);
    if (encoded.empty()) return;  // a path that is not UTF-8 names no file: no shortcut
    const std::vector<std::string> arguments = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                                "-WindowStyle", "Hidden",        "-EncodedCommand",
                                                encoded};
    startShortcutCommand(job, program, arguments, linkPath);
}

#else

namespace {
bool linkExists(const std::string& linkPath) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::u8path(linkPath), ec);
}

bool writeDesktopEntry(const std::string& linkPath, const std::string& targetPath, const std::string& workingFolder,
                       const std::string& description) {
    const std::string text = desktopEntryText(targetPath, workingFolder, description);
    if (text.empty()) return false;
    createParentFolders(linkPath);
    const std::filesystem::path path = std::filesystem::u8path(linkPath);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (out.fail()) return false;
    }
    // Desktops start a launcher from the desktop folder only when it is marked executable.
    std::error_code ec;
    namespace fs = std::filesystem;
    fs::permissions(path,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace, ec);
    return !ec;
}
}  // namespace

void startShortcutFile(ShortcutJob& job, const std::string& linkPath, const std::string& targetPath,
                       const std::string& workingFolder, const std::string& description) {
    job = ShortcutJob{};
    job.linkPath = linkPath;
    if (linkPath.empty()) return;
    job.made = writeDesktopEntry(linkPath, targetPath, workingFolder, description);
}

#endif

void startShortcutCommand(ShortcutJob& job, const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& linkPath) {
    job = ShortcutJob{};
    job.linkPath = linkPath;
    job.running = startWatched(program, arguments, true, job.command);
}

bool shortcutJobEnded(ShortcutJob& job) {
    if (!job.running) return true;
    int exitCode = -1;
    if (!watchedEnded(job.command, exitCode)) return false;
    job.running = false;
    // A command that ends with success without writing anything (a stub) made no link.
    job.made = exitCode == 0 && linkExists(job.linkPath);
    return true;
}

void stopShortcutJob(ShortcutJob& job) {
    if (!job.running) return;
    stopWatched(job.command);
    job.running = false;
    job.made = false;
}

bool createShortcutFile(const std::string& linkPath, const std::string& targetPath, const std::string& workingFolder,
                        const std::string& description) {
    ShortcutJob job;
    startShortcutFile(job, linkPath, targetPath, workingFolder, description);
    while (!shortcutJobEnded(job)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return job.made;
}
