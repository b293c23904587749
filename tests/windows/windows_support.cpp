/*
 * Gives the tests their own view of the disk through wide Windows calls, and lets the test program
 * act as its own child process. Paths come in as UTF-8 and are converted at each call, so
 * non-ASCII names do not depend on the ANSI code page. The entry point looks for a child mode
 * before GoogleTest is set up, so a child started by a test does its one job and runs no tests.
 */
#include "tests/windows/windows_support.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace windows_testing {

std::string utf8(const std::wstring& text) {
    // The conversion call fails on a length of zero, so empty text is answered here. The first
    // call below only measures; the second fills a buffer of that size, with no terminator
    // counted.
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

TempFolder::TempFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::string base = n > 0 ? utf8(std::wstring(temp, n)) : std::string(".\\");
    if (!base.empty() && base.back() == '\\') base.pop_back();
    static unsigned counter = 0;
    for (;;) {
        path = base + "\\vellmora-wintest-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        if (CreateDirectoryW(wide(path).c_str(), nullptr)) break;
        // Only a taken name, such as a leftover from an earlier process with the same id, is worth
        // another number. Another error would come back for each name and the loop would not end.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
}

TempFolder::~TempFolder() { removeTree(path); }

bool exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isFolder(const std::string& path) {
    const DWORD a = GetFileAttributesW(wide(path).c_str());
    // The failure value has all bits set, the directory bit too, so it must be ruled out first or
    // a missing path would pass as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string readWide(const std::string& path) {
    std::string bytes;
    FILE* f = _wfopen(wide(path).c_str(), L"rb");
    if (!f) return bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
}

bool writeWide(const std::string& path, const std::string& bytes) {
    FILE* f = _wfopen(wide(path).c_str(), L"wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the test so that it also happens after a short write; it flushes the
    // buffer and can itself fail.
    return std::fclose(f) == 0 && ok;
}

// Parents are not created, so callers make nested folders from the outside in.
bool makeFolder(const std::string& path) { return CreateDirectoryW(wide(path).c_str(), nullptr) || isFolder(path); }

bool removeTree(const std::string& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wide(path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::string child = path + "\\" + utf8(name);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(child);
            else DeleteFileW(wide(child).c_str());
        } while (FindNextFileW(find, &data));
        // An open search keeps the folder in use, so it is closed before the removal below, which
        // also needs the folder to be empty.
        FindClose(find);
    }
    RemoveDirectoryW(wide(path).c_str());
    // Failed deletions show up only here; a folder that never existed counts as removed.
    return !exists(path);
}

bool waitFor(const std::string& path, bool appears, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (exists(path) != appears) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string programPath() {
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    return utf8(std::wstring(buffer, n));
}

std::string programFolder() {
    const std::string path = programPath();
    return path.substr(0, path.find_last_of("\\/"));
}

}  // namespace windows_testing

// Child modes for the process tests: "--report-arguments FILE" writes the arguments this
// program received, as the system splits its wide command line, one per line in UTF-8, and
// its working folder, then ends with exit code 7; "--sleep-seconds N" sleeps. Otherwise the
// tests run.
int main(int argc, char** argv) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args && count >= 3 && std::wstring(args[1]) == L"--report-arguments") {
        std::string text;
        wchar_t folder[32768];
        const DWORD n = GetCurrentDirectoryW(32768, folder);
        text += "[" + windows_testing::utf8(std::wstring(folder, n)) + "]\n";
        // Arguments 0 to 2 are the program, the mode and the report file. The brackets keep empty
        // arguments and trailing blanks visible: an empty one gives "[]".
        for (int i = 3; i < count; ++i) text += "[" + windows_testing::utf8(args[i]) + "]\n";
        windows_testing::writeWide(windows_testing::utf8(args[2]), text);
        LocalFree(args);
        return 7;
    }
    // "--sleep-seconds N": a program that runs on for N seconds (a hung command).
    if (args && count >= 3 && std::wstring(args[1]) == L"--sleep-seconds") {
        // Read before the release, because the argument texts lie in the same block as the array.
        const int seconds = _wtoi(args[2]);
        LocalFree(args);
        Sleep(static_cast<DWORD>(seconds) * 1000);
        return 0;
    }
    if (args) LocalFree(args);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
