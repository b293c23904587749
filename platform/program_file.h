// The file of the running program itself, for a program that reads data stored inside it.
#pragma once

#include <string>

// A path that opens the running program's own file for reading. Windows: the module's full
// path in UTF-8 (the system keeps a running program's file from being changed or replaced).
// Linux: "/proc/self/exe", which always opens the file the process was started from, even when
// something else has since taken its name. Empty when the system cannot tell.
std::string runningProgramPath();
