/*
 * Appends a set of files to a program's executable, reads the set back and checks it. A carrying
 * file holds the program's bytes, the files' bytes, an index of names, offsets, sizes and SHA-256
 * digests, and a fixed-size trailer, so reading starts from the end. writeCarryingProgram and
 * readCarriedSet have to agree on field order and widths. readCarriedSet checks only the
 * structure; countIntactCarriedFiles takes the set it filled and hashes the contents. Without a
 * trailer, the PE or ELF headers tell whether the file is as long as its program should be.
 */
#include "setup/carried_set.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/files.h"
#include "platform/sha256.h"

namespace {

namespace fs = std::filesystem;

// Fills its 16 bytes with no terminating zero, so it is compared and copied by sizeof, not as a C
// string. It opens the trailer; the index offset and the index size follow in 8 bytes each, 32
// bytes in all.
constexpr char kMagic[16] = {'V', 'e', 'l', 'l', 'm', 'o', 'r', 'a', 'C', 'a', 'r', 'r', 'i', 'e', 'd', '1'};
constexpr size_t kDigestLength = 64;
constexpr size_t kChunk = 65536;

// Starts at the last, most significant byte: 34 12 gives 0x12, then 0x1234. The cast to unsigned
// char keeps a byte of 0x80 or more from being sign-extended over the higher bits. At most 8 bytes
// fit.
uint64_t getLittleEndian(const char* p, int bytes) {
    uint64_t value = 0;
    for (int k = bytes - 1; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(p[k]);
    return value;
}

void putLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFFu);
}

// Digests are later compared as text, so upper-case hex is refused here. An empty text passes; the
// length is settled by taking exactly kDigestLength bytes.
bool isLowerHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Takes fields from the index bytes in order; once a field would run past the end, every
// later one fails too.
struct IndexReader {
    // Only a reference: the string has to outlive the reader and stay unchanged while pointers
    // from take are in use.
    const std::string& bytes;
    size_t at = 0;
    bool ok = true;

    const char* take(size_t count) {
        // `at` never passes the size, so the subtraction cannot wrap, whereas at + count could for
        // a huge count.
        if (!ok || count > bytes.size() - at) {
            ok = false;
            return nullptr;
        }
        const char* p = bytes.data() + at;
        at += count;
        return p;
    }
    // Gives 0 on failure, which is also a valid value, so callers look at `ok` before they rely on
    // the result.
    uint64_t number(int size) {
        const char* p = take(static_cast<size_t>(size));
        return p ? getLittleEndian(p, size) : 0;
    }
    std::string text(size_t count) {
        const char* p = take(count);
        return p ? std::string(p, count) : std::string();
    }
};

// Reads `count` bytes from `in` into `out`, feeding them to `digest`; the number of bytes that
// arrived (fewer at the end of the input).
uint64_t copyBytes(std::ifstream& in, std::ofstream* out, uint64_t count, Sha256Context* digest) {
    // A null `out` only hashes and a null `digest` only copies. A count of UINT64_MAX means up to
    // the end of the input. Failed writes are not reported here; they stay in the state of the
    // output stream for the caller to check.
    std::vector<char> buffer(kChunk);
    uint64_t copied = 0;
    while (copied < count) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(count - copied, kChunk));
        in.read(buffer.data(), static_cast<std::streamsize>(want));
        const size_t got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        if (out) out->write(buffer.data(), static_cast<std::streamsize>(got));
        if (digest) sha256Update(*digest, buffer.data(), got);
        copied += got;
        if (got < want) break;
    }
    return copied;
}

// a + b, or UINT64_MAX when that does not fit: an end read from a hostile header stays past
// any file.
uint64_t addCapped(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Reads `count` bytes at `offset`; false when they are not all in the file.
bool readAt(std::ifstream& in, uint64_t fileSize, uint64_t offset, uint64_t count, std::string& out) {
    // The offset is tested first so that fileSize - offset cannot wrap. The test also caps the
    // allocation below at the size of the file.
    if (offset > fileSize || count > fileSize - offset) return false;
    out.assign(static_cast<size_t>(count), '\0');
    // An earlier short read leaves the fail bit set, and seekg would then do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    return count == 0 || static_cast<bool>(in.read(&out[0], static_cast<std::streamsize>(count)));
}

// The end of a Windows program: headers, section data, the COFF symbol table with its string
// table (an unstripped build) and the signature (which lies outside every section).
uint64_t peImageEnd(std::ifstream& in, uint64_t fileSize) {
    // Returns 0 when this is not a PE file. A table that reaches past the file yields the end it
    // would need, which is larger than fileSize, so the caller can tell a shortened program. The
    // fields added here are at most 32 bits wide, so the 64-bit sums cannot overflow.
    std::string dos, coff, optional, sections, strings;
    if (!readAt(in, fileSize, 0, 64, dos) || dos[0] != 'M' || dos[1] != 'Z') return 0;
    const uint64_t pe = getLittleEndian(dos.data() + 0x3c, 4);
    if (!readAt(in, fileSize, pe, 24, coff) || std::memcmp(coff.data(), "PE\0\0", 4) != 0) return 0;
    const uint64_t sectionCount = getLittleEndian(coff.data() + 6, 2);
    const uint64_t symbolTable = getLittleEndian(coff.data() + 12, 4);
    const uint64_t symbolCount = getLittleEndian(coff.data() + 16, 4);
    const uint64_t optionalSize = getLittleEndian(coff.data() + 20, 2);
    // 64 bytes are the least that hold SizeOfHeaders, read below at 60 to 63.
    if (optionalSize < 64 || !readAt(in, fileSize, pe + 24, optionalSize, optional)) return 0;
    const uint64_t magic = getLittleEndian(optional.data(), 2);
    if (magic != 0x10b && magic != 0x20b) return 0;
    uint64_t end = getLittleEndian(optional.data() + 60, 4);  // SizeOfHeaders
    // The data directories; the fifth, the certificate table, gives a file offset.
    const uint64_t directories = magic == 0x20b ? 112 : 96;
    if (directories <= optionalSize) {
        const uint64_t directoryCount = getLittleEndian(optional.data() + directories - 4, 4);
        // Entries take 8 bytes, so the fifth starts at 32 and ends at 40. Both the declared count
        // and the header's real size have to cover it.
        if (directoryCount > 4 && directories + 40 <= optionalSize) {
            const uint64_t offset = getLittleEndian(optional.data() + directories + 32, 4);
            const uint64_t size = getLittleEndian(optional.data() + directories + 36, 4);
            if (offset != 0) end = std::max(end, offset + size);
        }
    }
    const uint64_t table = pe + 24 + optionalSize;
    if (!readAt(in, fileSize, table, sectionCount * 40, sections)) return std::max(end, table + sectionCount * 40);
    for (uint64_t k = 0; k < sectionCount; ++k) {
        const char* section = sections.data() + k * 40;
        const uint64_t size = getLittleEndian(section + 16, 4);
        // Raw size and file position: a section at 0x400 with 0x200 bytes ends at 0x600. One
        // without raw data, such as .bss, takes no room in the file.
        if (size > 0) end = std::max(end, getLittleEndian(section + 20, 4) + size);
    }
    if (symbolTable != 0) {
        // The string table follows the 18-byte symbols and starts with its own length.
        const uint64_t stringTable = symbolTable + symbolCount * 18;
        if (!readAt(in, fileSize, stringTable, 4, strings)) return std::max(end, stringTable + 4);
        // The stored length counts its own 4 bytes, so a smaller value is raised to 4.
        end = std::max(end, stringTable + std::max<uint64_t>(4, getLittleEndian(strings.data(), 4)));
    }
    return end;
}

// The end of a 64-bit little-endian ELF program: its headers, segments and sections (the section
// headers come last in what the linker and strip write).
uint64_t elfImageEnd(std::ifstream& in, uint64_t fileSize) {
    std::string header, table;
    // The literal is split because "\x7fE" would take the E as another hex digit. Bytes 4 and 5
    // select 64-bit and little-endian.
    if (!readAt(in, fileSize, 0, 64, header) || std::memcmp(header.data(), "\x7f" "ELF", 4) != 0 || header[4] != 2 ||
        header[5] != 1) {
        return 0;
    }
    const uint64_t programHeaders = getLittleEndian(header.data() + 32, 8);
    const uint64_t sectionHeaders = getLittleEndian(header.data() + 40, 8);
    const uint64_t programEntry = getLittleEndian(header.data() + 54, 2);
    const uint64_t programCount = getLittleEndian(header.data() + 56, 2);
    const uint64_t sectionEntry = getLittleEndian(header.data() + 58, 2);
    const uint64_t sectionCount = getLittleEndian(header.data() + 60, 2);
    uint64_t end = 64;
    if (programCount > 0) {
        if (programEntry < 56) return 0;
        // Count and entry size are 16-bit fields, so their product fits; the table offset is a
        // full 64-bit value, hence the capped sum.
        const uint64_t tableEnd = addCapped(programHeaders, programCount * programEntry);
        if (!readAt(in, fileSize, programHeaders, programCount * programEntry, table)) return std::max(end, tableEnd);
        end = std::max(end, tableEnd);
        for (uint64_t k = 0; k < programCount; ++k) {
            const char* entry = table.data() + k * programEntry;
            end = std::max(end, addCapped(getLittleEndian(entry + 8, 8), getLittleEndian(entry + 32, 8)));
        }
    }
    if (sectionHeaders != 0) {
        // More sections than the header can count are not ours to judge.
        if (sectionCount == 0 || sectionEntry < 64) return 0;
        const uint64_t tableEnd = addCapped(sectionHeaders, sectionCount * sectionEntry);
        if (!readAt(in, fileSize, sectionHeaders, sectionCount * sectionEntry, table)) return std::max(end, tableEnd);
        end = std::max(end, tableEnd);
        for (uint64_t k = 0; k < sectionCount; ++k) {
            const char* entry = table.data() + k * sectionEntry;
            const uint64_t type = getLittleEndian(entry + 4, 4);
            // Type 8 is SHT_NOBITS (.bss): it has a size but no bytes in the file, and counting it
            // would put the end too far out.
            if (type != 8) end = std::max(end, addCapped(getLittleEndian(entry + 24, 8), getLittleEndian(entry + 32, 8)));
        }
    }
    return end;
}

}  // namespace

// Gives 0 for a file that is neither format or cannot be read. The result may exceed the file's
// size, which is how a program cut short shows up.
uint64_t programImageEnd(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::in | std::ios::binary);
    if (!in) return 0;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end <= 0) return 0;
    const uint64_t fileSize = static_cast<uint64_t>(end);
    const uint64_t pe = peImageEnd(in, fileSize);
    return pe != 0 ? pe : elfImageEnd(in, fileSize);
}

// `set` is assigned only when the result is found; on none or damaged it keeps its old contents.
CarriedSetRead readCarriedSet(const std::string& path, CarriedSet& set) {
    std::ifstream in(fs::u8path(path), std::ios::in | std::ios::binary);
    if (!in) return CarriedSetRead::none;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) return CarriedSetRead::none;
    const uint64_t fileSize = static_cast<uint64_t>(end);

    // Without the trailer, a program file that is longer or shorter than its program's own bytes
    // is most likely a carrying one cut short (an interrupted download), not one that carries
    // nothing.
    const auto withoutTrailer = [&] {
        const uint64_t image = programImageEnd(path);
        return image != 0 && image != fileSize ? CarriedSetRead::damaged : CarriedSetRead::none;
    };
    char trailer[kCarriedTrailerSize];
    if (fileSize < kCarriedTrailerSize) return withoutTrailer();
    in.seekg(static_cast<std::streamoff>(fileSize - kCarriedTrailerSize));
    if (!in.read(trailer, sizeof(trailer))) return CarriedSetRead::none;
    if (std::memcmp(trailer, kMagic, sizeof(kMagic)) != 0) return withoutTrailer();

    // The index lies right before the trailer.
    const uint64_t indexOffset = getLittleEndian(trailer + 16, 8);
    const uint64_t indexSize = getLittleEndian(trailer + 24, 8);
    const uint64_t beforeTrailer = fileSize - kCarriedTrailerSize;
    // The size tests come first so that the subtraction cannot wrap. For example, a file of 1000
    // bytes with a 32-byte trailer and a 99-byte index has beforeTrailer 968, so the only accepted
    // index offset is 869.
    if (indexSize > kCarriedIndexLimit || indexSize > beforeTrailer || indexOffset != beforeTrailer - indexSize) {
        return CarriedSetRead::damaged;
    }
    std::string bytes(static_cast<size_t>(indexSize), '\0');
    in.seekg(static_cast<std::streamoff>(indexOffset));
    if (!in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()))) return CarriedSetRead::damaged;

    IndexReader index{bytes};
    CarriedSet read;
    read.programSize = index.number(8);
    const uint64_t count = index.number(4);
    if (!index.ok || read.programSize > indexOffset) return CarriedSetRead::damaged;
    // An entry takes 2 + name + 8 + 8 + 64 bytes, 87 for a five-letter name. A count larger than
    // the index holds ends at the first field that does not fit, so it needs no check of its own.
    for (uint64_t k = 0; k < count; ++k) {
        CarriedFile file;
        const size_t nameLength = static_cast<size_t>(index.number(2));
        if (!index.ok || nameLength == 0 || nameLength > kCarriedNameLimit) return CarriedSetRead::damaged;
        file.name = index.text(nameLength);
        file.offset = index.number(8);
        file.size = index.number(8);
        file.sha256 = index.text(kDigestLength);
        if (!index.ok || !isLowerHex(file.sha256)) return CarriedSetRead::damaged;
        // Within the carried part: after the program and not into the index.
        if (file.offset < read.programSize || file.offset > indexOffset || file.size > indexOffset - file.offset) {
            return CarriedSetRead::damaged;
        }
        read.files.push_back(std::move(file));
    }
    // Bytes left over after the last entry mean that the count and the index disagree.
    if (index.at != bytes.size()) return CarriedSetRead::damaged;
    set = std::move(read);
    return CarriedSetRead::found;
}

// Counts from the front and stops at the first file whose name, length or digest differs: if the
// second of three is damaged the result is 1, even when the third is intact. Names have to match
// in order.
size_t countIntactCarriedFiles(const std::string& path, const CarriedSet& set, const char* const* names, size_t count) {
    std::ifstream in(fs::u8path(path), std::ios::in | std::ios::binary);
    if (!in) return 0;
    size_t intact = 0;
    for (; intact < count && intact < set.files.size(); ++intact) {
        const CarriedFile& file = set.files[intact];
        if (file.name != names[intact]) break;
        in.clear();
        in.seekg(static_cast<std::streamoff>(file.offset));
        if (!in) break;
        Sha256Context digest;
        if (copyBytes(in, nullptr, file.size, &digest) != file.size || sha256FinishHex(digest) != file.sha256) break;
    }
    return intact;
}

bool writeCarryingProgram(const std::string& program, const std::string& folder, const std::vector<std::string>& names,
                          const std::string& output, std::string& error) {
    CarriedSet existing;
    uint64_t programSize = 0;
    switch (readCarriedSet(program, existing)) {
        // Only the bare program is copied from a file that already carries a set, so the new set
        // replaces the old one instead of piling up behind it.
        case CarriedSetRead::found: programSize = existing.programSize; break;
        case CarriedSetRead::damaged: error = program + " ends in a damaged carried set"; return false;
        case CarriedSetRead::none: {
            std::error_code ec;
            programSize = static_cast<uint64_t>(fs::file_size(fs::u8path(program), ec));
            if (ec) {
                error = program + ": " + ec.message();
                return false;
            }
            break;
        }
    }
    std::ifstream in(fs::u8path(program), std::ios::in | std::ios::binary);
    // Everything goes to a side file first, so a failure on the way leaves an existing output as
    // it was.
    const std::string part = output + ".part";
    std::ofstream out(fs::u8path(part), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!in || !out) {
        error = "cannot read " + program + " or write " + part;
        return false;
    }
    const auto fail = [&](const std::string& why) {
        // Closed before removal, since Windows does not normally delete a file that is still open.
        out.close();
        removeFile(part);
        error = why;
        return false;
    };
    if (copyBytes(in, &out, programSize, nullptr) != programSize) return fail("cannot read " + program);

    // Collected in memory while the files are streamed out, because a file's size and digest are
    // known only once it has been copied.
    std::string index;
    putLittleEndian(index, programSize, 8);
    putLittleEndian(index, names.size(), 4);
    uint64_t offset = programSize;
    for (const std::string& name : names) {
        if (name.empty() || name.size() > kCarriedNameLimit) return fail("unfit file name: " + name);
        const fs::path path = fs::u8path(folder) / fs::u8path(name);
        std::ifstream file(path, std::ios::in | std::ios::binary);
        if (!file) return fail("cannot read " + path.u8string());
        Sha256Context digest;
        const uint64_t size = copyBytes(file, &out, UINT64_MAX, &digest);
        // copyBytes returns a short count both at the end and on a read error; only the bad bit
        // tells them apart.
        if (file.bad()) return fail("cannot read " + path.u8string());
        putLittleEndian(index, name.size(), 2);
        index += name;
        putLittleEndian(index, offset, 8);
        putLittleEndian(index, size, 8);
        index += sha256FinishHex(digest);
        offset += size;
    }
    if (index.size() > kCarriedIndexLimit) return fail("too many files to carry");
    std::string trailer(kMagic, sizeof(kMagic));
    // After the loop `offset` is the end of the last file, which is where the index begins.
    putLittleEndian(trailer, offset, 8);
    putLittleEndian(trailer, index.size(), 8);
    out.write(index.data(), static_cast<std::streamsize>(index.size()));
    out.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
    out.close();
    // Checked after close, which flushes the buffer, so a full disk may only show now. Earlier
    // failed writes are still recorded in the stream as well.
    if (out.fail()) return fail("cannot write " + part);

    std::error_code ec;
    // A newly created file normally has no execute permission on POSIX systems, so the program's
    // permissions are copied, and before the replacement so that the output appears with them
    // already set.
    fs::permissions(fs::u8path(part), fs::status(fs::u8path(program), ec).permissions(), fs::perm_options::replace, ec);
    if (ec || !replaceFile(part, output)) {
        removeFile(part);
        error = "cannot replace " + output;
        return false;
    }
    return true;
}
