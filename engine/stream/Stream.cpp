/*
 * Gives binary access to a file in one direction, fixed when it is opened; calls for the other
 * direction fail without touching it. A loader usually calls FindChunk, which leaves the position
 * at the chunk's body, and passes the size and version on to a reader that fetches the body with
 * ReadBytes.
 */
#include "engine/stream/Stream.h"

#include "platform/FilePath.h"

namespace engine {

std::unique_ptr<Stream> Stream::Open(const std::string& path, Mode mode) {
    std::unique_ptr<Stream> s(new Stream());
    s->mode_ = mode;
    const auto flags = mode == Mode::Read ? std::ios::in | std::ios::binary
                                          : std::ios::out | std::ios::binary | std::ios::trunc;
    if (mode == Mode::Read && !platform::FileExists(path)) return nullptr;
    s->file_.open(platform::ResolvePath(path), flags);
    if (!s->file_.is_open()) return nullptr;
    return s;
}

bool Stream::Close() {
    if (!file_.is_open()) return !failed_;
    // Buffered data may fail only when it reaches the disk, so flush before judging the result.
    if (mode_ == Mode::Write) file_.flush();
    const bool good = !failed_ && (mode_ == Mode::Read || file_.good());
    file_.close();
    return good;
}

bool Stream::Read(void* data, std::size_t size) {
    if (mode_ != Mode::Read) return false;
    file_.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(file_.gcount()) == size;
}

bool Stream::Write(const void* data, std::size_t size) {
    if (mode_ != Mode::Write) return false;
    file_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failure sticks: later writes and Close report it too.
    if (!file_.good()) failed_ = true;
    return !failed_;
}

bool Stream::Skip(std::size_t size) {
    if (mode_ != Mode::Read) return false;
    file_.seekg(static_cast<std::streamoff>(size), std::ios::cur);
    return file_.good();
}

bool Stream::ReadChunkHeader(std::uint32_t& type, std::uint32_t& size, std::uint32_t& stamp) {
    std::uint8_t h[12];
    if (!Read(h, 12)) return false;
    ByteReader r(h, 12);
    type = r.u32();
    size = r.u32();
    stamp = r.u32();
    return true;
}

// Sizes exclude the 12-byte header, so a chunk at 0 with size 100 puts the next header at 112. The
// search only moves forward, and either output pointer may be null.
bool Stream::FindChunk(std::uint32_t type, std::uint32_t* size, std::uint32_t* version) {
    std::uint32_t t = 0, s = 0, stamp = 0;
    while (ReadChunkHeader(t, s, stamp)) {
        if (t == type) {
            if (size) *size = s;
            if (version) *version = VersionOfStamp(stamp);
            return true;
        }
        if (!Skip(s)) return false;
    }
    return false;
}

std::unique_ptr<std::uint8_t[]> Stream::ReadBytes(std::size_t size) {
    if (mode_ != Mode::Read) return nullptr;
    // A damaged size must not allocate beyond what the file still holds.
    const auto at = file_.tellg();
    file_.seekg(0, std::ios::end);
    const auto end = file_.tellg();
    file_.seekg(at);
    // tellg gives -1 on failure. The position is already restored, so refusing a size leaves the
    // stream where it was.
    if (at < 0 || end < at || static_cast<std::uint64_t>(end - at) < size) return nullptr;
    // Not zeroed first: the read overwrites every byte.
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (!Read(bytes.get(), size)) return nullptr;
    return bytes;
}

}  // namespace engine
