// The starts that Windows hands to its shell's "open" verb: a file or folder opened with its
// default handler, a downloaded program, the uninstall script. Elsewhere each is started in a
// session of its own with its standard streams on /dev/null.
#include "platform/process.h"

#include "platform/files.h"
#include "platform/utf16.h"

#include <filesystem>

namespace {

// The absolute folder a file lies in ("name" alone lies in the current folder).
std::string folderOf(const std::string& file) {
    std::filesystem::path folder = std::filesystem::u8path(file).parent_path();
    if (folder.empty()) folder = ".";
    return absolutePath(folder.u8string());
}

}  // namespace

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

namespace {

// The wide form of the shell call, so that folders with non-ASCII names (a user profile named
// in any language) reach the shell intact from our UTF-8 paths. An empty folder leaves the
// started program in ours.
bool shellExecuteOpen(const std::string& path, bool hidden, const std::string& folder) {
    std::wstring widePath, directory;
    if (!widenPath(path, widePath) || (!folder.empty() && !widenPath(folder, directory))) return false;
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", widePath.c_str(), nullptr,
                                           directory.empty() ? nullptr : directory.c_str(),
                                           hidden ? SW_HIDE : SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace

bool shellOpen(const std::string& path, bool hidden) { return shellExecuteOpen(path, hidden, std::string()); }

bool startDetachedProgramFile(const std::string& path) { return shellOpen(path, false); }

bool startDetachedScript(const std::string& scriptPath, const std::vector<std::string>&, int64_t* processId) {
    if (processId) *processId = 0;
    // Absolute: the shell would look for a relative name in the folder it is given.
    return shellExecuteOpen(absolutePath(scriptPath), true, folderOf(scriptPath));
}

#else

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Starts `program` with argv = { argv0, arguments... } and the game's environment, standard
// streams on /dev/null, default signal handling and an empty signal mask, in a new session;
// in `folder` when it is not empty.
bool spawnDetached(const std::string& program, bool searchPath, const std::string& argv0,
                   const std::vector<std::string>& arguments, const std::string& folder, int64_t* processId) {
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(argv0);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    bool ready = true;
    for (int fd = 0; fd <= 2; ++fd) {
        ready = ready && posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0) == 0;
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    if (!folder.empty()) ready = ready && posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0;
#else
    (void)folder;
#endif
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    ready = ready && posix_spawnattr_setsigmask(&attr, &noSignals) == 0;
    ready = ready && posix_spawnattr_setsigdefault(&attr, &allSignals) == 0;
    ready = ready && posix_spawnattr_setflags(&attr, flags) == 0;

    pid_t pid = 0;
    bool started = false;
    if (ready) {
        const int error = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                                     : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
        started = error == 0;
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return false;
    if (processId) {
        *processId = pid;
    } else {
        // Nobody else waits for it; collect its exit status so that no zombie is left behind.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return true;
}

}  // namespace

bool shellOpen(const std::string& path, bool) {
    // A path beginning with '-' would read as an option; hand over a form that cannot.
    const std::string argument = (!path.empty() && path[0] == '-') ? "./" + path : path;
    return spawnDetached("xdg-open", true, "xdg-open", {argument}, std::string(), nullptr);
}

bool startDetachedProgramFile(const std::string& path) {
    if (chmod(path.c_str(), 0700) != 0) return false;
    return spawnDetached(path, false, path, {}, std::string(), nullptr);
}

bool startDetachedScript(const std::string& scriptPath, const std::vector<std::string>& arguments,
                         int64_t* processId) {
    // Absolute, as the script starts in its own folder and deletes itself by this name.
    std::vector<std::string> words;
    words.push_back(absolutePath(scriptPath));
    words.insert(words.end(), arguments.begin(), arguments.end());
    return spawnDetached("/bin/sh", false, "sh", words, folderOf(scriptPath), processId);
}

#endif
