// Helpers of the Windows unit tests (cross-built, run under Wine or on Windows): a fresh folder
// below the temporary folder, and file access by wide path that does not go through the code
// under test, to check what really landed on the disk.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace windows_testing {

// The UTF-8 text of a wide text, by the system's own conversion.
std::string utf8(const std::wstring& text);
std::wstring wide(const std::string& text);

// A new empty folder below the temporary folder, removed with its contents at the end.
// Paths are UTF-8 with '\' separators.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string path;
    std::string file(const std::string& name) const { return path + "\\" + name; }
};

bool exists(const std::string& path);
bool isFolder(const std::string& path);
// Whole file by wide path; empty when it cannot be read.
std::string readWide(const std::string& path);
bool writeWide(const std::string& path, const std::string& bytes);
bool makeFolder(const std::string& path);
// Removes a folder tree by wide calls; true when it is gone afterwards.
bool removeTree(const std::string& path);
// Waits up to `seconds` until the path exists (appears = true) or is gone.
bool waitFor(const std::string& path, bool appears, int seconds);

// The folder of the running test program, without a trailing separator.
std::string programFolder();
// The test program's own path (the tests start it again as a child).
std::string programPath();

}  // namespace windows_testing
