// Starting other programs, each entry point named for how: opened with the shell (shellOpen),
// started detached and left to run (startDetached...), started and waited for (startAndWait),
// or started and watched without blocking (startWatched, watchedEnded, stopWatched).
// No path or argument is ever pasted into text that a command interpreter parses: a program file
// is named directly and its arguments travel as a vector. POSIX uses posix_spawn; Windows uses
// CreateProcessW with the program's exact path and a command line quoted by the rules the C
// runtime uses to split it again, or the shell's "open" verb where Windows is to pick the handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens a file or folder with its default handler. Windows: the shell's "open" verb, with the
// window hidden or shown normally; true when the shell's result is above 32. Elsewhere:
// xdg-open (found on PATH) with the path as its one argument; true when it was started.
bool shellOpen(const std::string& path, bool hidden);

// Starts the program at `path` (UTF-8; a relative path is made absolute first) with the given
// arguments, in `workingFolder` when that is not empty, and returns at once without waiting.
// True when the program was started; *processId receives its id when asked for.
bool startDetached(const std::string& path, const std::vector<std::string>& arguments,
                   const std::string& workingFolder, int64_t* processId = nullptr);

// Starts a program file (a downloaded one) without arguments and without waiting for it.
// Windows: the shell's "open" verb, shown. Elsewhere: the file is made executable for its owner
// only and started directly, in a session of its own.
bool startDetachedProgramFile(const std::string& path);

// Starts a script (the uninstall script), hidden and detached, without waiting, with the folder
// the script lies in as its current folder: started without one it would inherit the game's,
// often the install folder, and Windows does not let a folder go while a process has it as its
// current folder. Windows: the shell's "open" of the batch file (the command interpreter runs
// it); `arguments` is not used, as the script names its paths itself. Elsewhere: /bin/sh runs
// the script with `arguments` as its positional parameters, in a session of its own with its
// standard streams on /dev/null. *processId receives the script's process id where there is
// one, and the caller then waits for it; otherwise the process is reaped in the background.
bool startDetachedScript(const std::string& scriptPath, const std::vector<std::string>& arguments,
                         int64_t* processId = nullptr);

// Runs the program like startDetached and waits for it to end. hideWindow: Windows starts it
// without a console window. Returns its exit code, or -1 when it could not be started or did not
// end normally.
int startAndWait(const std::string& path, const std::vector<std::string>& arguments, bool hideWindow);

// A program started to be watched without blocking: the caller asks, once a frame for example,
// whether it has ended, and may end it. `id` is 0 once it has been seen to end or was stopped.
struct WatchedProgram {
    int64_t id = 0;          // the process id while watched
    void* handle = nullptr;  // Windows: the process handle; unused elsewhere
};

// Starts the program like startAndWait (elsewhere than on Windows in a process group of its
// own, so that stopping it also ends what it started) and returns at once. False when it could
// not be started.
bool startWatched(const std::string& path, const std::vector<std::string>& arguments, bool hideWindow,
                  WatchedProgram& program);

// Never blocks: true once the program has ended, with its exit code (-1 when it did not end
// normally), and it is then no longer watched; false while it runs. A program not watched counts
// as ended with -1.
bool watchedEnded(WatchedProgram& program, int& exitCode);

// Ends a watched program that still runs (Windows: TerminateProcess; elsewhere SIGKILL to its
// process group) and waits until it is gone, so that nothing of it is left behind. Nothing
// happens for a program not watched.
void stopWatched(WatchedProgram& program);

// Windows: the system reports a drive without its medium (an empty card reader or disc drive)
// to the program instead of showing its own error box, so that probing a folder there never
// stops the program on a question. Nothing elsewhere.
void reportDriveErrorsToProgram();

// One argument quoted for a Windows command line so that CommandLineToArgvW and the C runtime
// give back exactly `argument`: left as it is when it has no space, tab, newline or double quote
// and is not empty; otherwise in double quotes, with backslashes doubled where they precede a
// double quote (or the closing quote) and every inner double quote escaped.
std::string quoteWindowsArgument(const std::string& argument);

// The whole command line: the program path in double quotes (Windows paths cannot contain one),
// then each argument through quoteWindowsArgument, separated by spaces.
std::string windowsCommandLine(const std::string& programPath, const std::vector<std::string>& arguments);
