// Helpers of the setup tests (header only, shared by the unit and GL test programs): a private home with XDG folders for each test, fake game files
// beside a fake setup program, and a fake game program that reports how it was started.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "setup/setup_wizard.h"
#include "tests/support/test_support.h"

namespace setup_testing {

// Sets environment variables for the life of the object and restores them afterwards.
struct ScopedEnvironment {
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);
    ~ScopedEnvironment();
};

// HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and TMPDIR inside a fresh temp folder, so
// that shortcuts and default folders land there and never in the real home.
struct PrivateHome {
    testing_support::TempDir root;
    ScopedEnvironment env;
    std::string home, data, config;
    PrivateHome();
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// A file of `size` bytes of a repeating, position-dependent pattern (differs from every
// shifted copy of itself, so a skipped or repeated slice shows).
void writePatternFile(const std::string& path, size_t size);

// A shell script that, when started, writes its $0, its physical working folder and each
// argument in brackets, one per line, to the file named by VELLMORA_TEST_MARKER.
void writeReportingProgram(const std::string& path);
// Waits up to `seconds` for the file to appear; its text, or empty.
std::string waitForFile(const std::string& path, int seconds);

// The desktop-entry reading of an Exec value with a single argument: string escapes undone, then
// the double-quoted argument unquoted, then "%%" turned into '%'. Fails (returns false) on
// anything a desktop would not read back as one quoted argument.
bool parseDesktopExec(const std::string& value, std::string& argument);
// The value of key=... in the [Desktop Entry] text, with string escapes undone.
std::string desktopValue(const std::string& entryText, const std::string& key, bool unescape = true);

// ---- definitions


inline void ScopedEnvironment::set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved.push_back({name, {old != nullptr, old ? old : ""}});
    setenv(name.c_str(), value.c_str(), 1);
}

inline void ScopedEnvironment::unset(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved.push_back({name, {old != nullptr, old ? old : ""}});
    unsetenv(name.c_str());
}

inline ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->second.first) setenv(it->first.c_str(), it->second.second.c_str(), 1);
        else unsetenv(it->first.c_str());
    }
}

inline PrivateHome::PrivateHome() {
    home = root.file("home");
    data = root.file("data");
    config = root.file("config");
    for (const std::string& dir : {home, data, config, root.file("cache"), root.file("tmp")}) {
        std::filesystem::create_directories(dir);
    }
    env.set("HOME", home);
    env.set("XDG_DATA_HOME", data);
    env.set("XDG_CONFIG_HOME", config);
    env.set("XDG_CACHE_HOME", root.file("cache"));
    env.set("TMPDIR", root.file("tmp"));
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writePatternFile(const std::string& path, size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    writeFile(path, bytes);
}

inline void writeReportingProgram(const std::string& path) {
    writeFile(path,
              "#!/bin/sh\n"
              "out=\"$VELLMORA_TEST_MARKER\"\n"
              "{ printf '%s\\n' \"$0\"; pwd -P; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$out.part\"\n"
              "mv \"$out.part\" \"$out\"\n");
    chmod(path.c_str(), 0755);
}

inline std::string waitForFile(const std::string& path, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(path)) return readFile(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string();
}

namespace detail {
inline bool unescapeString(const std::string& value, std::string& out) {
    out.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size()) return false;
        switch (value[i]) {
            case '\\': out += '\\'; break;
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}
}  // namespace detail

inline bool parseDesktopExec(const std::string& value, std::string& argument) {
    std::string line;
    if (!detail::unescapeString(value, line)) return false;
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') return false;
    std::string quoted;
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            if (i + 2 >= line.size()) return false;
            const char next = line[++i];
            if (next != '"' && next != '`' && next != '$' && next != '\\') return false;
            quoted += next;
        } else if (c == '"' || c == '`' || c == '$') {
            return false;  // must have been escaped inside a quoted argument
        } else {
            quoted += c;
        }
    }
    argument.clear();
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '%') {
            argument += quoted[i];
        } else if (i + 1 < quoted.size() && quoted[i + 1] == '%') {
            argument += '%';
            ++i;
        } else {
            return false;  // a field code
        }
    }
    return true;
}

inline std::string desktopValue(const std::string& entryText, const std::string& key, bool unescape) {
    std::istringstream lines(entryText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
        const std::string raw = line.substr(key.size() + 1);
        if (!unescape) return raw;
        std::string out;
        return detail::unescapeString(raw, out) ? out : std::string("<bad escape>");
    }
    return "<missing>";
}

}  // namespace setup_testing
