// Handing paths to other programs: the desktop's "open" of a file or folder, starting a
// downloaded program, and starting the uninstall script. No path is ever pasted into text
// that a command interpreter parses; elsewhere than Windows programs are started with
// posix_spawn and an argument vector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens a file or folder with its default handler. Windows: the shell's "open" verb, with the
// window hidden or shown normally; true when the shell's result is above 32. Elsewhere:
// xdg-open (found on PATH) with the path as its one argument; true when it was started.
bool shellOpenPath(const std::string& path, bool hidden);

// Starts a program file without arguments and without waiting for it. Windows: the shell's
// "open" verb, shown. Elsewhere: the file is made executable for its owner only and started
// directly, in a session of its own.
bool startProgramFile(const std::string& path);

// Starts the uninstall script, hidden and detached, without waiting, with the folder the script
// lies in as its current folder: started without one it would inherit the game's, often the
// install folder, and Windows does not let a folder go while a process has it as its current
// folder. Windows: the shell's "open" of the batch file (the command interpreter runs it);
// `arguments` is not used, as the script names its paths itself. Elsewhere: /bin/sh runs the
// script with `arguments` as its positional parameters, in a session of its own with its
// standard streams on /dev/null. *processId receives the script's process id where there is
// one, and the caller then waits for it; otherwise the process is reaped in the background.
bool startUninstallScript(const std::string& scriptPath, const std::vector<std::string>& arguments,
                          int64_t* processId = nullptr);
