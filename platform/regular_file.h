// Reading a bounded regular file by UTF-8 path without ever waiting on it: the one reader of
// every file the game takes from the disk whole (the settings, the saved game, the music). On
// Windows the narrow C runtime functions take the ANSI code page, not UTF-8, so the path goes
// through the wide API there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads at most `limit` bytes of the file into `out`. Only a regular file is read: a named
// pipe, a device or a folder is refused at once, without waiting for a writer, and the type is
// taken from the opened file itself, so a name swapped after a check cannot slip one in. The
// buffer grows with what is read, from the size the opened file reports, so a generous limit
// costs nothing for a small file. False when the path is empty, holds a NUL byte, is not valid
// UTF-8 (Windows), cannot be opened, names anything but a regular file, or a read fails; `out`
// then holds nothing of use. A caller that must tell a file longer than its bound asks for one
// byte more than it takes.
bool readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& out);
