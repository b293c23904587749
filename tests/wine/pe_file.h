// Just enough of the Windows program format (PE32+) to check built programs: the DLLs a
// program imports and the bytes of a resource (the application manifest: type 24, name 1).
// Every offset is checked against the file; a file that is not a 64-bit program reads as empty.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

struct PeFile {
    std::vector<unsigned char> bytes;
    struct Section {
        uint32_t address, size, fileOffset, fileSize;
    };
    std::vector<Section> sections;
    uint32_t importRva = 0, resourceRva = 0;
    bool ok = false;

    explicit PeFile(std::vector<unsigned char> data) : bytes(std::move(data)) {
        if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return;
        const uint32_t pe = u32(0x3C);
        if (!fits(pe, 24) || std::memcmp(&bytes[pe], "PE\0\0", 4) != 0) return;
        const uint16_t sectionCount = u16(pe + 6);
        const uint16_t optionalSize = u16(pe + 20);
        const uint32_t optional = pe + 24;
        if (!fits(optional, 112 + 8 * 3) || u16(optional) != 0x20B) return;  // PE32+
        const uint32_t directories = u32(optional + 108);
        if (directories > 1) importRva = u32(optional + 112 + 8 * 1);
        if (directories > 2) resourceRva = u32(optional + 112 + 8 * 2);
        const uint32_t table = optional + optionalSize;
        for (uint16_t k = 0; k < sectionCount; ++k) {
            const uint32_t at = table + 40u * k;
            if (!fits(at, 40)) return;
            sections.push_back(Section{u32(at + 12), u32(at + 8), u32(at + 20), u32(at + 16)});
        }
        ok = true;
    }

    bool fits(uint64_t at, uint64_t size) const { return at <= bytes.size() && size <= bytes.size() - at; }
    uint16_t u16(uint64_t at) const { return fits(at, 2) ? static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)) : 0; }
    uint32_t u32(uint64_t at) const {
        return fits(at, 4) ? static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                                   (static_cast<uint32_t>(bytes[at + 3]) << 24))
                           : 0;
    }
    // The file offset of a virtual address; 0 when no section holds it.
    uint64_t offsetOf(uint32_t rva) const {
        for (const Section& s : sections) {
            if (rva >= s.address && rva - s.address < s.fileSize) return uint64_t{s.fileOffset} + (rva - s.address);
        }
        return 0;
    }
    std::string textAt(uint32_t rva) const {
        std::string out;
        for (uint64_t at = offsetOf(rva); at != 0 && at < bytes.size() && bytes[at] != 0 && out.size() < 256; ++at) {
            out += static_cast<char>(bytes[at]);
        }
        return out;
    }

    std::vector<std::string> importedDlls() const {
        std::vector<std::string> dlls;
        if (!ok || importRva == 0) return dlls;
        for (uint64_t at = offsetOf(importRva); at != 0 && fits(at, 20); at += 20) {
            const uint32_t name = u32(at + 12);
            if (name == 0) break;
            dlls.push_back(textAt(name));
        }
        return dlls;
    }

    // The data of the first language of resource (type, id); empty when there is none.
    std::string resource(uint32_t type, uint32_t id) const {
        if (!ok || resourceRva == 0) return std::string();
        const uint64_t root = offsetOf(resourceRva);
        if (root == 0) return std::string();
        // Three levels (type, name, language): each a directory of 8-byte entries after 16 bytes.
        uint64_t directory = root;
        const uint32_t wanted[3] = {type, id, 0};
        for (int level = 0; level < 3; ++level) {
            if (!fits(directory, 16)) return std::string();
            const uint32_t entries = uint32_t{u16(directory + 12)} + u16(directory + 14);
            uint32_t target = 0;
            bool found = false;
            for (uint32_t k = 0; k < entries && !found; ++k) {
                const uint64_t entry = directory + 16 + 8ull * k;
                if (!fits(entry, 8)) return std::string();
                if (level == 2 || u32(entry) == wanted[level]) {
                    target = u32(entry + 4);
                    found = true;
                }
            }
            if (!found) return std::string();
            const bool isDirectory = (target & 0x80000000u) != 0;
            if (isDirectory != (level < 2)) return std::string();
            directory = root + (target & 0x7FFFFFFFu);
        }
        if (!fits(directory, 8)) return std::string();  // the data entry: address and size
        const uint64_t data = offsetOf(u32(directory));
        const uint32_t size = u32(directory + 4);
        if (data == 0 || !fits(data, size)) return std::string();
        return std::string(reinterpret_cast<const char*>(&bytes[data]), size);
    }
};

}  // namespace testing_support
