// Where the setup program copies one file from: a file lying beside it, or a file it carries, a
// stretch of its own program file. Each kind has its own rules for where the file ends and for
// what counts as a read that failed, so the copy loop only asks for pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

enum class CopySourceKind : uint8_t { looseFile = 0, carriedFile = 1 };

// One read: `count` bytes arrived (they are good even when `end` or `failed` is set); `end`: the
// file is complete; `failed`: it stopped giving bytes before its end, and the copy would be short.
struct CopyPiece {
    size_t count = 0;
    bool end = false;
    bool failed = false;
};

struct CopySource {
    CopySourceKind kind = CopySourceKind::looseFile;
    std::ifstream stream;
    uint64_t left = 0;  // a carried file: bytes still to come

    // A file beside the program: it ends where the file system says.
    bool openLoose(const std::string& path);
    // `size` bytes at `offset` of the program file: the file ends after them, and a program
    // file that gives fewer was cut short.
    bool openCarried(const std::string& programPath, uint64_t offset, uint64_t size);
    // Reads at most `want` bytes (more than 0). A loose file's end shows on the read that reaches
    // it, or on a read that gives no bytes; a carried file's on the read after its last byte.
    CopyPiece read(char* buffer, size_t want);
    bool is_open() const { return stream.is_open(); }
    void close();
};
