// Whole files by UTF-8 path: the one bounded reader of every file the game takes from the disk
// whole (the settings, the saved game, the music), which never waits on what it opens, and the
// one writer that replaces a file whole (the settings, the saved game). On Windows the narrow C
// runtime functions take the ANSI code page, not UTF-8, so paths go through the wide API there.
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

// Replaces the file at `target` with `size` bytes. They go to a new file beside the target,
// under a name no other writer uses at the same time ("<target>.<8 hex digits>.tmp", created
// exclusively), which is flushed to the disk, closed and then renamed over the target: a
// reader sees the old file or the new one, whole, and of two writers the last rename wins.
// `text` writes through a text-mode stream (carriage return and line feed on Windows). False
// when any step fails; the temporary file is then removed and the target left as it was.
bool replaceFileContents(const std::string& target, const void* data, size_t size, bool text);
