/*
 * Feeds the copy loop one piece at a time from one reused stream, ending a carried file by the
 * byte count in `left` and a loose one by the stream's end-of-file state.
 */
#include "setup/copy_source.h"

#include <algorithm>
#include <filesystem>

namespace {

bool openStream(std::ifstream& stream, const std::string& path) {
    stream.close();
    stream.clear();
    stream.open(std::filesystem::u8path(path), std::ios::in | std::ios::binary);
    return stream.is_open() && !stream.fail();
}

}  // namespace

bool CopySource::openLoose(const std::string& path) {
    kind = CopySourceKind::looseFile;
    left = 0;
    return openStream(stream, path);
}

bool CopySource::openCarried(const std::string& programPath, uint64_t offset, uint64_t size) {
    kind = CopySourceKind::carriedFile;
    left = size;
    if (!openStream(stream, programPath)) return false;
    stream.seekg(static_cast<std::streamoff>(offset));
    return !stream.fail();
}

CopyPiece CopySource::read(char* buffer, size_t want) {
    CopyPiece piece;
    if (kind == CopySourceKind::carriedFile) {
        // With size 100000 and want 65536 the reads ask for 65536, then 34464, then 0, which
        // reports the end; a `want` of 0 would look like that end too.
        const size_t ask = static_cast<size_t>(std::min<uint64_t>(want, left));
        if (ask == 0) {
            piece.end = true;
            return piece;
        }
        stream.read(buffer, static_cast<std::streamsize>(ask));
        piece.count = static_cast<size_t>(stream.gcount());
        left -= piece.count;
        piece.failed = piece.count < ask;
        return piece;
    }
    stream.read(buffer, static_cast<std::streamsize>(want));
    piece.count = static_cast<size_t>(stream.gcount());
    piece.end = stream.eof();
    // A short last read sets both eofbit and failbit, so `end` has to rule out failure first.
    piece.failed = !piece.end && (stream.bad() || (stream.fail() && piece.count < want));
    return piece;
}

void CopySource::close() {
    stream.close();
    left = 0;
}
