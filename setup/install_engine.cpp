#include "setup/install_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/localisation.h"
#include "platform/files.h"
#include "platform/text_format.h"
#include "platform/installed_release.h"
#include "platform/process.h"
#include "platform/sha256.h"
#include "platform/shortcut.h"
#include "platform/user_folders.h"
#include "setup/carried_set.h"
#include "setup/setup_wizard.h"

namespace {

namespace fs = std::filesystem;

// One buffer for every read of the program's copies.
char copyBuffer[kCopyReadSize];

fs::path fsPath(const std::string& utf8) { return fs::u8path(utf8); }

// Each file is written under a temporary name beside its target and only replaces the target
// once it is complete and on disk, so a failed copy (a full disk, a file in use) leaves an
// earlier install's file as it was.
std::string partPath(const InstallState& state, const SourceFile& file) {
    return joinPath(state.installDir, file.name + ".part");
}

// Closes and removes the temporary file of a failed copy; only a file this copy created (the
// stream was opened) is removed.
void discardPart(InstallState& state, const SourceFile& file) {
    if (!state.destination.is_open()) return;
    state.destination.close();
    removeFile(partPath(state, file));
}

void failCopy(InstallState& state, const SourceFile& file) {
    discardPart(state, file);
    state.errorMessage = formatString(tr(TextId::diskFull), file.name.c_str());
    state.page = SetupPage::failed;
}

void failOpenOrReplace(InstallState& state, const SourceFile& file) {
    discardPart(state, file);
    state.errorMessage = formatString(tr(TextId::cannotWrite), file.name.c_str()) + "\n" + state.installDir +
                         "\n\n" + tr(TextId::closeGameAndRetry);
    state.page = SetupPage::failed;
}

// Asks the system to put a closed file's data on disk (a file system may report a full disk
// only now) before it replaces the target.
bool syncClosedFile(const std::string& path) {
    std::FILE* file = openFile(path, "ab");
    if (!file) return false;
    const bool synced = syncFile(file);
    return std::fclose(file) == 0 && synced;
}

// The installed copy keeps the source's execute bits (the game program must stay runnable) and
// is always writable by its owner, so that installing again can overwrite it. A carried file has
// no permissions of its own: the game program is made runnable, the other files are not.
void copyPermissions(const InstallState& state, const SourceFile& file, const std::string& copy) {
#ifndef _WIN32
    std::error_code ec;
    fs::perms source = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    if (!state.fromCarriedSet) {
        source = fs::status(fsPath(joinPath(state.sourceDir, file.name)), ec).permissions();
        if (ec) return;
    } else if (file.name == gameProgramFileName()) {
        source |= fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    }
    const fs::perms wanted = (source & (fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec)) |
                             fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(fsPath(copy), wanted, fs::perm_options::replace, ec);
#else
    (void)state;
    (void)file;
    (void)copy;
#endif
}

}  // namespace

std::string escapeSingleQuotes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

namespace {

// The files beside the setup program, measured in the order of the set.
bool scanFilesBeside(InstallState& state, std::string& missing) {
    state.files.clear();
    state.totalBytes = 0;
    for (const char* name : setupFileNames) {
        std::error_code ec;
        const fs::path path = fsPath(joinPath(state.sourceDir, name));
        // file_size reports an error for a missing file and for anything that is not a regular
        // file (a folder of that name, a broken link).
        const uintmax_t size = fs::file_size(path, ec);
        if (ec) {
            missing = name;
            return false;
        }
        state.files.push_back(SourceFile{name, static_cast<uint64_t>(size), FileCopyStatus::waiting, 0});
        state.totalBytes += static_cast<uint64_t>(size);
    }
    return true;
}

}  // namespace

bool scanSourceFiles(InstallState& state, std::string& missing) {
    state.fromCarriedSet = false;
    state.carriedSetDamaged = false;
    state.programSha256.clear();
    CarriedSet carried;
    const CarriedSetRead read =
        state.programPath.empty() ? CarriedSetRead::none : readCarriedSet(state.programPath, carried);
    if (read == CarriedSetRead::none) return scanFilesBeside(state, missing);
    // A setup program that carries a set installs that set, never files that happen to lie beside
    // it (an unpacked older release in the download folder). The set is checked whole here,
    // before anything is installed, so that a damaged or incomplete one installs nothing.
    state.files.clear();
    state.totalBytes = 0;
    const size_t intact = read == CarriedSetRead::found
                              ? countIntactCarriedFiles(state.programPath, carried, setupFileNames, kSetupFileCount)
                              : 0;
    for (size_t k = 0; k < intact; ++k) {
        const CarriedFile& file = carried.files[k];
        state.files.push_back(SourceFile{file.name, file.size, FileCopyStatus::waiting, file.offset});
        state.totalBytes += file.size;
    }
    if (intact < kSetupFileCount) {
        missing = setupFileNames[intact];
        state.carriedSetDamaged = true;
        return false;
    }
    // The release is named by the digest of the whole setup program file. Without it the install
    // still works; it only leaves no record of the release.
    if (!sha256OfFile(state.programPath, state.programSha256)) state.programSha256.clear();
    state.fromCarriedSet = true;
    return true;
}

std::string missingFilesMessage(const std::string& name) {
    return formatString(tr(TextId::filesMissing), name.c_str()) + "\n\n" + tr(TextId::keepSetupBeside);
}

std::string scanFailureMessage(const InstallState& state, const std::string& missing) {
    if (state.carriedSetDamaged) return tr(TextId::setupDamaged);
    return missingFilesMessage(missing);
}

void startInstall(InstallState& state) {
    // A failed scan stops at the first missing file: installing the files found before it would
    // leave a game that cannot run, so the install ends where the scan did, with nothing started.
    if (state.files.size() < kSetupFileCount) {
        state.errorMessage = scanFailureMessage(state, setupFileNames[state.files.size()]);
        state.page = SetupPage::failed;
        return;
    }
    state.installStarted = true;
    state.errorMessage.clear();
    std::string reason;
    if (!createFolderTree(state.installDir, reason)) {
        state.errorMessage = std::string(tr(TextId::cannotCreateFolder)) + "\n" + state.installDir + "\n\n" + reason;
        state.page = SetupPage::failed;
        return;
    }
    // From the first replaced file on, the folder no longer holds the release it recorded; only
    // an install that puts every file of a carried set in place records one again.
    removeInstalledRelease(state.installDir);
    state.progressDone = 0;
    state.fileIndex = 0;
    state.shortcutIndex = 0;
    state.shortcutsMade = 0;
    state.shortcutCount = static_cast<int32_t>(state.desktopShortcut ? 1 : 0) + (state.startMenuShortcut ? 1 : 0);
    state.progressTotal = state.totalBytes + static_cast<uint64_t>(state.shortcutCount) * kShortcutWeight;
    state.page = SetupPage::installing;
}

void copyFilesStep(InstallState& state) {
    uint64_t budget = kCopyBudgetPerFrame;
    while (state.fileIndex < state.files.size()) {
        SourceFile& file = state.files[state.fileIndex];
        const bool carried = state.fromCarriedSet;
        if (!state.source.is_open()) {
            file.status = FileCopyStatus::copying;
            state.destination.clear();
            // A carried file is the stretch of the setup program's own file that the scan checked.
            const bool opened = carried ? state.source.openCarried(state.programPath, file.carriedOffset, file.size)
                                        : state.source.openLoose(joinPath(state.sourceDir, file.name));
            state.destination.open(fsPath(partPath(state, file)), std::ios::out | std::ios::binary | std::ios::trunc);
            if (!opened || !state.destination.is_open()) {
                failOpenOrReplace(state, file);
                return;
            }
        }

        // Read and write in pieces until the file ends or the frame's budget is spent; both kinds
        // of source close in the same frames (copy_source.h).
        for (;;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(budget, kCopyReadSize));
            const CopyPiece piece = state.source.read(copyBuffer, want);
            if (piece.count > 0) {
                state.destination.write(copyBuffer, static_cast<std::streamsize>(piece.count));
                if (state.destination.fail()) {
                    failCopy(state, file);
                    return;
                }
                state.progressDone += piece.count;
                budget -= piece.count;
            }
            if (piece.end) break;
            if (piece.failed) {
                // The source stopped giving bytes before its end: the copy would be short, so the
                // file is not marked done. A carried file that ends early is a setup program that
                // was cut short after the scan.
                discardPart(state, file);
                state.errorMessage = carried ? std::string(tr(TextId::setupDamaged)) : missingFilesMessage(file.name);
                state.page = SetupPage::failed;
                return;
            }
            if (budget == 0) return;  // the next frame goes on with the same streams
        }

        // The file is complete. Closing flushes its last bytes, which may still fail, as may
        // putting them on disk.
        state.source.close();
        const std::string copy = partPath(state, file);
        state.destination.close();
        if (state.destination.fail() || !syncClosedFile(copy)) {
            removeFile(copy);
            failCopy(state, file);
            return;
        }
        copyPermissions(state, file, copy);
        // A target that cannot be replaced is most likely the running game.
        if (!replaceFile(copy, joinPath(state.installDir, file.name))) {
            removeFile(copy);
            failOpenOrReplace(state, file);
            return;
        }
        file.status = FileCopyStatus::done;
        state.fileIndex += 1;
        if (state.fileIndex == state.files.size() && carried && !state.programSha256.empty()) {
            // Every file of the release is in place. A record that cannot be written leaves the
            // game working; the update check then only cannot tell that it is up to date.
            writeInstalledRelease(state.installDir, state.programSha256);
        }
        if (budget == 0) return;
    }
}

std::string desktopShortcutPath() {
    const std::string folder = desktopFolder();
    if (folder.empty()) return std::string();
    return joinPath(folder, std::string("Vellmora") + shortcutFileExtension());
}

std::string startMenuShortcutPath() {
    const std::string folder = applicationMenuFolder();
    if (folder.empty()) return std::string();
    return joinPath(folder, std::string("Vellmora") + shortcutFileExtension());
}

void createShortcutsStep(InstallState& state) {
    if (state.fileIndex < state.files.size()) return;
    ShortcutJob& job = state.shortcutJob;
    if (!job.running) {
        std::string link;
        if (state.desktopShortcut && state.shortcutIndex == 0) {
            link = desktopShortcutPath();
        } else if (state.startMenuShortcut && state.shortcutIndex < state.shortcutCount) {
            link = startMenuShortcutPath();
        } else {
            state.shortcutsDone = true;
            state.page = SetupPage::done;
            return;
        }
        // A shortcut with no folder to go to (a desktop switched off) is passed over.
        job = ShortcutJob{};
        if (!link.empty()) {
            state.startShortcut(job, link, joinPath(state.installDir, gameProgramFileName()), state.installDir,
                                kShortcutDescription);
        }
        state.shortcutStarted = std::chrono::steady_clock::now();
    }
    // The command runs on its own while the frames go on; it is asked again next frame.
    if (!shortcutJobEnded(job)) {
        const auto ran = std::chrono::steady_clock::now() - state.shortcutStarted;
        if (ran < std::chrono::milliseconds(state.shortcutTimeLimitMs)) return;
        stopShortcutJob(job);  // a hung command: that shortcut is not made
    }
    if (job.made) state.shortcutsMade += 1;
    state.shortcutIndex += 1;
    state.progressDone += kShortcutWeight;
}

void abandonInstall(InstallState& state) {
    // An open destination is the partial copy of the file at fileIndex.
    if (state.fileIndex < state.files.size()) discardPart(state, state.files[state.fileIndex]);
    state.source.close();
    stopShortcutJob(state.shortcutJob);
}

void launchGame(InstallState& state) {
    // Started directly by its path with no arguments: no command interpreter sees the path.
    startDetached(joinPath(state.installDir, gameProgramFileName()), {}, state.installDir);
}
