// The work behind the setup wizard's pages: checking that the game files lie beside the setup
// program, creating the install folder, copying the files in frame-sized slices, creating the
// shortcuts and starting the installed game. Everything works on the wizard's InstallState and
// reports a failure by filling its errorMessage and switching the page to failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/file_set.h"

struct InstallState;

enum class FileCopyStatus : int32_t {
    waiting = 0,
    copying = 1,
    done = 2,
};

// One file of the installed set, measured at start-up.
struct SourceFile {
    std::string name;
    uint64_t size = 0;
    FileCopyStatus status = FileCopyStatus::waiting;
    uint64_t carriedOffset = 0;  // where its bytes start inside the setup program, when carried
};

constexpr uint64_t kCopyBudgetPerFrame = 3145728;  // 3 MiB
constexpr size_t kCopyReadSize = 65536;
constexpr uint64_t kShortcutWeight = 1048576;      // progress units per shortcut
constexpr const char* kShortcutDescription = "Vellmora";

// Fills files and totalBytes from the files beside the setup program. When any of them is
// missing (or is not a regular file) and the setup program (programPath) carries a set, the
// carried set is checked whole instead: every entry's name, size and SHA-256, before anything is
// installed; when it is intact, files are those entries (fromCarriedSet). False with `missing`
// set to the first file that is neither beside the program nor, when it carries a set, intact in
// that set; `files` then holds the entries found before it.
bool scanSourceFiles(InstallState& state, std::string& missing);
// The failed page's text for a file of the set that is missing (or damaged in a carried set).
std::string missingFilesMessage(const std::string& name);
// Creates the install folder and starts the copy (page installing), or fails (page failed);
// after a failed scan it fails with the scan's text and starts nothing.
void startInstall(InstallState& state);
// Copies at most one frame's budget.
void copyFilesStep(InstallState& state);
// Creates the next chosen shortcut, or finishes the install (page done).
void createShortcutsStep(InstallState& state);
// Writes one shortcut to `target` started in `folder`; a failure is not reported.
void createShortcut(const std::string& link, const std::string& target, const std::string& folder);
// Starts the installed game; a failure is not reported.
void launchGame(InstallState& state);

// The two shortcut files: on the desktop and in the application menu; empty when the platform
// has no such folder (a desktop switched off in the XDG user directories).
std::string desktopShortcutPath();
std::string startMenuShortcutPath();

// folder + name with one '/' between them unless the folder is empty or already ends in '/' or
// '\'.
std::string joinPath(const std::string& folder, const std::string& name);
// printf into 1024 bytes; a longer result is cut to 1023 bytes.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string formatString(const char* format, ...);
// Every single quote written twice.
std::string escapeSingleQuotes(const std::string& text);
