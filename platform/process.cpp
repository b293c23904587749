// The starts through CreateProcessW and posix_spawn (detached, waited for, watched) and the
// Windows command-line quoting they use.
#include "platform/process.h"

#include "platform/files.h"
#include "platform/utf16.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

std::string quoteWindowsArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Every backslash before a quote is doubled, and the quote itself escaped.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Backslashes before the closing quote must not escape it.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string windowsCommandLine(const std::string& programPath, const std::vector<std::string>& arguments) {
    // The program name is split by a simpler rule (up to the next quote, no backslash escapes),
    // so it is quoted as it is.
    std::string line = "\"" + programPath + "\"";
    // With the arguments -x and a b, the program C:\G\g.exe gives "C:\G\g.exe" -x "a b".
    for (const std::string& argument : arguments) {
        line += ' ';
        line += quoteWindowsArgument(argument);
    }
    return line;
}

namespace {

#ifdef _WIN32

bool createProcess(const std::string& path, const std::vector<std::string>& arguments,
                   const std::string& workingFolder, bool hideWindow, PROCESS_INFORMATION& info) {
    const std::string program = absolutePath(path);
    std::wstring application, commandLine, folder;
    if (!widenPath(program, application) || !widenUtf8(windowsCommandLine(program, arguments), commandLine) ||
        (!workingFolder.empty() && !widenPath(absolutePath(workingFolder), folder))) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (hideWindow) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        flags |= CREATE_NO_WINDOW;
    }
    info = PROCESS_INFORMATION{};
    // The application name is given, so Windows never searches for the program or splits the
    // path at a space; the command line only becomes the program's own argument list.
    return CreateProcessW(application.c_str(), &commandLine[0], nullptr, nullptr, FALSE, flags, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &info) != 0;
}

#else

// Owns the two posix_spawn objects, so they are destroyed on every way out of spawn. It must
// outlive the posix_spawn call that reads them, and a copy would destroy the same objects twice,
// hence the deleted copy operations.
struct SpawnSettings {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSettings(const std::string& workingFolder, bool ownGroup) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // Blocked and ignored signals survive the start of a new program; the child therefore gets
        // an empty mask and default handling for all of them.
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        if (ownGroup) {
            // A group of its own: a started game does not go down with the setup program's
            // terminal group, and a watched program can be ended with all it started.
            flags |= POSIX_SPAWN_SETPGROUP;
            // Group 0 means a new group whose id is the child's own process id.
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        posix_spawnattr_setflags(&attributes, flags);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
        if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
#else
        (void)workingFolder;
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Nothing of this process (window-system connections, open files) leaks into the child.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

bool spawn(const std::string& path, const std::vector<std::string>& arguments, const std::string& workingFolder,
           bool ownGroup, pid_t& pid) {
    // Absolute before the child changes folder, or a relative path would be looked up there.
    const std::string program = absolutePath(path);
    std::vector<std::string> strings;
    // The argv pointers are taken only after the last insertion, because a growing vector would
    // move the strings and leave the pointers dangling.
    strings.reserve(arguments.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    SpawnSettings settings(absolutePath(workingFolder), ownGroup);
    // posix_spawn returns the error number itself, so zero is the success value.
    return posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv.data(), environ) == 0;
}

#endif

}  // namespace

#ifdef _WIN32

bool startDetached(const std::string& path, const std::vector<std::string>& arguments,
                   const std::string& workingFolder, int64_t* processId) {
    PROCESS_INFORMATION info;
    if (!createProcess(path, arguments, workingFolder, false, info)) return false;
    if (processId) *processId = static_cast<int64_t>(info.dwProcessId);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

int startAndWait(const std::string& path, const std::vector<std::string>& arguments, bool hideWindow) {
    PROCESS_INFORMATION info;
    if (!createProcess(path, arguments, std::string(), hideWindow, info)) return -1;
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    const bool known = GetExitCodeProcess(info.hProcess, &code) != 0;
    CloseHandle(info.hProcess);
    return known ? static_cast<int>(code) : -1;
}

void reportDriveErrorsToProgram() { SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS); }

bool startWatched(const std::string& path, const std::vector<std::string>& arguments, bool hideWindow,
                  WatchedProgram& program) {
    program = WatchedProgram{};
    PROCESS_INFORMATION info;
    if (!createProcess(path, arguments, std::string(), hideWindow, info)) return false;
    CloseHandle(info.hThread);
    program.id = static_cast<int64_t>(info.dwProcessId);
    program.handle = info.hProcess;
    return true;
}

bool watchedEnded(WatchedProgram& program, int& exitCode) {
    exitCode = -1;
    if (!program.handle) return true;
    HANDLE process = static_cast<HANDLE>(program.handle);
    const DWORD wait = WaitForSingleObject(process, 0);
    if (wait == WAIT_TIMEOUT) return false;
    DWORD code = 0;
    if (wait == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code) != 0) exitCode = static_cast<int>(code);
    CloseHandle(process);
    program = WatchedProgram{};
    return true;
}

void stopWatched(WatchedProgram& program) {
    if (!program.handle) return;
    HANDLE process = static_cast<HANDLE>(program.handle);
    TerminateProcess(process, 1);
    // Termination is carried out asynchronously; it ends the process within moments.
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    program = WatchedProgram{};
}

#else

bool startDetached(const std::string& path, const std::vector<std::string>& arguments,
                   const std::string& workingFolder, int64_t* processId) {
    pid_t pid = 0;
    if (!spawn(path, arguments, workingFolder, true, pid)) return false;
    if (processId) *processId = static_cast<int64_t>(pid);
    return true;
}

int startAndWait(const std::string& path, const std::vector<std::string>& arguments, bool hideWindow) {
    (void)hideWindow;
    pid_t pid = 0;
    if (!spawn(path, arguments, std::string(), false, pid)) return -1;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, 0);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void reportDriveErrorsToProgram() {}

bool startWatched(const std::string& path, const std::vector<std::string>& arguments, bool hideWindow,
                  WatchedProgram& program) {
    (void)hideWindow;
    program = WatchedProgram{};
    pid_t pid = 0;
    if (!spawn(path, arguments, std::string(), true, pid)) return false;
    program.id = static_cast<int64_t>(pid);
    return true;
}

bool watchedEnded(WatchedProgram& program, int& exitCode) {
    exitCode = -1;
    if (program.id <= 0) return true;
    const pid_t pid = static_cast<pid_t>(program.id);
    int status = 0;
    pid_t done = 0;
    do {
        done = waitpid(pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) return false;
    if (done == pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    program = WatchedProgram{};
    return true;
}

void stopWatched(WatchedProgram& program) {
    if (program.id <= 0) return;
    const pid_t pid = static_cast<pid_t>(program.id);
    // The program leads a process group of its own: the group goes, with anything it started.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    program = WatchedProgram{};
}

#endif
