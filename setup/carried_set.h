// A setup program that carries the file set it installs inside its own file, so that it can
// install from wherever it lies alone (a download, the update's temporary folder, a file taken
// out of a zip). The file is the program, then each carried file's bytes, then an index of the
// files' names, places, sizes and SHA-256 digests, then a fixed trailer that says where the
// index lies. Everything is found from the end of the file, so any built setup program can
// carry any set without being rebuilt.
//
// Layout, little-endian:
//   program bytes | file bytes ... | index | trailer
//   trailer (32 bytes): "VellmoraCarried1", u64 index offset, u64 index size
//   index: u64 program size, u32 file count, then per file: u16 name length, the name,
//          u64 offset, u64 size, 64 lowercase hexadecimal digits of its SHA-256
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CarriedFile {
    std::string name;
    uint64_t offset = 0;  // where its bytes start in the carrying file
    uint64_t size = 0;
    std::string sha256;  // 64 lowercase hexadecimal digits
};

struct CarriedSet {
    uint64_t programSize = 0;  // the program's own bytes, before the first carried file
    std::vector<CarriedFile> files;
};

enum class CarriedSetRead : int32_t {
    none = 0,     // the file carries no set (it ends without the trailer where its program ends), or cannot be read
    damaged = 1,  // it has the trailer, but the index does not fit the file; or it has none and does not
                  // end where its program does (a carrying program cut short, bytes added to a program)
    found = 2,
};

constexpr size_t kCarriedTrailerSize = 32;
// An index is a few hundred bytes; a larger one is not ours.
constexpr uint64_t kCarriedIndexLimit = 65536;
constexpr size_t kCarriedNameLimit = 255;

// Where a program file's own bytes end, by its headers: a Windows (PE) program's headers,
// sections, symbol table and signature; a 64-bit ELF program's headers and sections. 0 when the
// file is neither or its headers do not fit in it.
uint64_t programImageEnd(const std::string& path);

// Reads the trailer and the index of `path` (UTF-8). Every number is checked against the file
// before it is used: no read leaves the file, no carried file reaches into the index, and the
// index is read whole only when it is at most kCarriedIndexLimit bytes.
CarriedSetRead readCarriedSet(const std::string& path, CarriedSet& set);

// How many of `names`, taken in order, the set carries intact: the entry at that place has that
// name, and its bytes in `path` have its size and SHA-256. Stops at the first that does not.
size_t countIntactCarriedFiles(const std::string& path, const CarriedSet& set, const char* const* names, size_t count);

// Writes `output`: the program part of `program` (a set it already carries is left out), then
// the files `folder`/name for each of `names` in order, the index and the trailer. The result
// replaces `output` only once it is complete (`output` may be `program` itself) and keeps the
// program's permissions. False with `error` set when a file cannot be read or written.
bool writeCarryingProgram(const std::string& program, const std::string& folder, const std::vector<std::string>& names,
                          const std::string& output, std::string& error);
