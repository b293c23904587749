#include "platform/installed_release.h"

#include "platform/file_info.h"
#include "platform/files.h"

#include <cstdio>

namespace {

// Longer than any record; what is longer is not one.
constexpr size_t kRecordLimit = 80;

std::string recordPath(const std::string& folder) {
    if (folder.empty()) return kInstalledReleaseFileName;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + kInstalledReleaseFileName;
    return folder + "/" + kInstalledReleaseFileName;
}

// The digest in lowercase, or empty when `text` is not exactly 64 hexadecimal digits.
std::string normalisedDigest(const std::string& text) {
    if (text.size() != 64) return std::string();
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::string();
    }
    return out;
}

}  // namespace

bool writeInstalledRelease(const std::string& folder, const std::string& sha256Hex) {
    const std::string digest = normalisedDigest(sha256Hex);
    if (digest.empty()) return false;
    const std::string path = recordPath(folder);
    const std::string part = path + ".part";
    removeFile(part);
    std::FILE* file = openFile(part, "wb");
    if (!file) return false;
    const std::string text = digest + "\n";
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool synced = written && syncFile(file);
    const bool closed = std::fclose(file) == 0;
    if (!written || !synced || !closed || !replaceFile(part, path)) {
        removeFile(part);
        return false;
    }
    return true;
}

bool readInstalledRelease(const std::string& folder, std::string& sha256Hex) {
    const std::string path = recordPath(folder);
    FileInfo info;
    // A regular file only: opening anything else (a pipe) could block.
    if (!queryFileInfo(path, info) || !info.regular || info.size < 0 ||
        static_cast<size_t>(info.size) > kRecordLimit) {
        return false;
    }
    std::FILE* file = openFile(path, "rb");
    if (!file) return false;
    char buffer[kRecordLimit + 1];
    const size_t count = std::fread(buffer, 1, sizeof buffer, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || count > kRecordLimit) return false;
    std::string text(buffer, count);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string digest = normalisedDigest(text);
    if (digest.empty()) return false;
    sha256Hex = digest;
    return true;
}

void removeInstalledRelease(const std::string& folder) { removeFile(recordPath(folder)); }
