/*
 * Serves binary reads from the bytes between next_ and end_, which lie either in a memory block or
 * in a window over a file. When they run out, ReadMore, ReadView and Skip have Fill slide the
 * window on. windowEnd_ counts the file bytes fetched so far; Remaining and SeekToBegin work out
 * the position from it, so whatever reads the file must advance it. Writes go to the file or to
 * the end of the memory block.
 */
#include "platform/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/FilePath.h"

namespace platform {

// Typed values are copied byte for byte with no swap, so the host's order must be the archive's.
static_assert(std::endian::native == std::endian::little, "archives are read on little-endian hosts");

std::unique_ptr<Archive> Archive::Open(const std::string& path, Mode mode) {
    if (mode == Mode::Load) {
        std::string whyNot;
        return OpenToLoad(path, whyNot);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return nullptr;
    std::unique_ptr<Archive> ar(new Archive(mode, path));
    ar->file_ = file;
    // Must come before the first write. With this buffer a full disk may show only at a later
    // Write or at Flush.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return ar;
}

std::string Archive::WhyNotOpened(int error) {
    if (error == ENOENT || error == ENOTDIR) return "cannot be found";
    if (error == EACCES || error == EPERM) return "cannot be read: permission denied";
    std::string what = std::generic_category().message(error);
    // The text continues a sentence: "Input/output error" becomes "cannot be read: input/output
    // error".
    if (!what.empty()) what.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(what.front())));
    return "cannot be read: " + what;
}

std::unique_ptr<Archive> Archive::OpenToLoad(const std::string& path, std::string& whyNot) {
    const std::string resolved = ResolvePath(path);
    const auto refuse = [&whyNot](std::string why) {
        whyNot = std::move(why);
        return nullptr;
    };
    const auto notRegular = [](mode_t type) { return S_ISDIR(type) ? "is a folder" : "is not a regular file"; };
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0) return refuse(WhyNotOpened(errno));
    if (!S_ISREG(st.st_mode)) return refuse(notRegular(st.st_mode));
    // Not blocking: should the name have become a pipe since, the open still returns.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(WhyNotOpened(errno));
    std::string why;
    // The name may have come to mean something else between stat and open, so the opened
    // descriptor itself is checked again.
    if (::fstat(fd, &st) != 0) {
        why = WhyNotOpened(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = notRegular(st.st_mode);
    }
    // On success the stream owns the descriptor and the destructor's fclose closes both; otherwise
    // it is closed by hand below.
    std::FILE* file = why.empty() ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        // Takes errno before close can change it.
        if (why.empty()) why = WhyNotOpened(errno);
        ::close(fd);
        return refuse(why);
    }
    std::unique_ptr<Archive> ar(new Archive(Mode::Load, resolved));
    ar->file_ = file;
    // The window is the only buffer: each fread goes straight to the system.
    std::setvbuf(file, nullptr, _IONBF, 0);
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        ar->fileLength_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        std::fseek(file, 0, SEEK_SET);
    }
    return ar;
}

std::unique_ptr<Archive> Archive::FromMemory(std::vector<std::uint8_t> bytes, std::string path) {
    std::unique_ptr<Archive> ar(new Archive(Mode::Load, std::move(path)));
    ar->memory_ = std::move(bytes);
    // Only after the move does memory_ hold the buffer that next_ and end_ must point into.
    ar->SeekToBegin();
    return ar;
}

std::unique_ptr<Archive> Archive::ToMemory(std::string path) {
    return std::unique_ptr<Archive>(new Archive(Mode::Store, std::move(path)));
}

Archive::~Archive() {
    // A write that fails during this close is reported to nobody; Flush beforehand tells.
    if (file_) std::fclose(file_);
}

std::string Archive::GetFileName() const { return FileNameOf(path_); }

// Hands out what is left first, then fetches the rest: with 100 bytes at hand and 300 asked for,
// it copies 100, fills for 200 and copies those.
std::size_t Archive::ReadMore(void* buffer, std::size_t size) {
    if (!IsLoading() || size == 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = std::min(size, Available());
    if (done > 0) std::memcpy(out, next_, done);
    next_ += done;
    if (!file_) return done;
    // The bytes at hand are used up by now, so going around the window skips none of them.
    if (size - done >= kWindowSize) {
        // A large block goes straight into the caller's buffer.
        while (done < size) {
            const std::size_t n = std::fread(out + done, 1, size - done, file_);
            if (n == 0) break;
            done += n;
            // Counted although the window does not hold these bytes: Remaining stays right, and
            // SeekToBegin sees that it must really seek.
            windowEnd_ += n;
        }
        return done;
    }
    Fill(size - done);
    const std::size_t n = std::min(size - done, Available());
    if (n > 0) std::memcpy(out + done, next_, n);
    next_ += n;
    return done + n;
}

void Archive::Fill(std::size_t wanted) {
    if (!file_ || !IsLoading()) return;
    if (!window_) window_ = std::make_unique_for_overwrite<std::uint8_t[]>(kWindowSize);
    const std::size_t kept = Available();
    // Source and target may overlap, hence memmove. This also invalidates any view handed out
    // before.
    if (kept > 0) std::memmove(window_.get(), next_, kept);
    std::size_t filled = kept;
    while (filled < wanted && filled < kWindowSize) {
        // Asks for all the free room, not just the wanted bytes, so that the small reads that
        // follow need no system call.
        const std::size_t n = std::fread(window_.get() + filled, 1, kWindowSize - filled, file_);
        if (n == 0) break;
        filled += n;
        windowEnd_ += n;
    }
    next_ = window_.get();
    end_ = next_ + filled;
}

std::span<const std::uint8_t> Archive::ReadView(std::size_t size) {
    // A block that crosses the window's end is brought into one piece: 10 unread bytes move to the
    // front and the rest is read behind them.
    if (size > Available()) Fill(size);
    const std::size_t n = std::min(size, Available());
    const std::span<const std::uint8_t> view(next_, n);
    next_ += n;
    return view;
}

std::size_t Archive::Skip(std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // Reads through the data instead of seeking, since a seek past the end would succeed and
        // hide how much was really there.
        if (Available() == 0) Fill(std::min(size - done, kWindowSize));
        const std::size_t n = std::min(size - done, Available());
        if (n == 0) break;
        next_ += n;
        done += n;
    }
    return done;
}

void Archive::Write(const void* buffer, std::size_t size) {
    if (!IsStoring() || size == 0) return;
    if (file_) {
        if (std::fwrite(buffer, 1, size, file_) != size) writeFailed_ = true;
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    memory_.insert(memory_.end(), bytes, bytes + size);
}

std::size_t Archive::ReadHeader(void* buffer, std::size_t size) {
    std::memset(buffer, 0, size);
    SeekToBegin();
    const std::size_t n = Read(buffer, size);
    SeekToBegin();
    return n;
}

void Archive::SeekToBegin() {
    if (file_) {
        const std::uint8_t* start = window_.get();
        // Equal only while the window starts at file offset 0: after a first fill of 262144 bytes
        // both are 262144, after a second full one windowEnd_ is 524288.
        if (start && windowEnd_ == static_cast<std::uint64_t>(end_ - start)) {
            // The window still holds the file from its first byte.
            next_ = start;
            return;
        }
        std::fseek(file_, 0, SEEK_SET);
        windowEnd_ = 0;
        next_ = end_ = start;
        return;
    }
    next_ = memory_.data();
    end_ = next_ + (IsLoading() ? memory_.size() : 0);
}

std::uint64_t Archive::Length() const { return file_ ? fileLength_ : memory_.size(); }

std::uint64_t Archive::Remaining() const {
    if (IsStoring()) return 0;
    if (!file_) return Available();
    const std::uint64_t position = windowEnd_ - Available();
    // A file that has grown since it was opened can be read past fileLength_; the difference would
    // then wrap around.
    return position < fileLength_ ? fileLength_ - position : 0;
}

float Archive::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

double Archive::ReadDouble() {
    std::uint64_t v;
    ReadExact(&v, 8);
    return std::bit_cast<double>(v);
}

// Examples of the length: 05 is 5; FF 2C 01 is 300; FF FE FF 05 is a wide string of 5 characters,
// 10 bytes.
std::string Archive::ReadString() {
    bool wide = false;
    std::uint64_t length = 0;
    for (;;) {
        const std::uint8_t b = ReadUInt8();
        if (b < 0xFF) { length = b; break; }
        const std::uint16_t w = ReadUInt16();
        if (w == 0xFFFE) { wide = true; continue; }  // wide marker, the length follows
        length = w < 0xFFFF ? w : ReadUInt32();
        break;
    }
    // In 64 bits, doubling a 32-bit length cannot overflow.
    const std::uint64_t bytes = wide ? length * 2 : length;
    // A length beyond the data would end in an end-of-file error anyway: fail before allocating.
    if (bytes > Remaining()) throw ArchiveEndOfFile();
    std::string raw(static_cast<std::size_t>(bytes), '\0');
    ReadExact(raw.data(), raw.size());
    if (!wide) return raw;
    std::string narrow(static_cast<std::size_t>(length), '\0');
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        const unsigned code = static_cast<unsigned char>(raw[2 * i]) | (static_cast<unsigned char>(raw[2 * i + 1]) << 8);
        narrow[i] = code < 0x100 ? static_cast<char>(code) : '?';
    }
    return narrow;
}

void Archive::WriteUInt16(std::uint16_t v) { Write(&v, 2); }
void Archive::WriteUInt32(std::uint32_t v) { Write(&v, 4); }
void Archive::WriteFloat(float v) { WriteUInt32(std::bit_cast<std::uint32_t>(v)); }
void Archive::WriteDouble(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    Write(&bits, 8);
}

void Archive::WriteString(const std::string& s) {
    const std::uint64_t n = s.size();
    // 0xFF is the escape byte and 0xFFFE the wide marker, so 254 is the longest one-byte length
    // and 65533 the longest 16-bit one.
    if (n < 0xFF) {
        WriteUInt8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteUInt8(0xFF);
        WriteUInt16(static_cast<std::uint16_t>(n));
    } else {
        WriteUInt8(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(static_cast<std::uint32_t>(n));
    }
    Write(s.data(), s.size());
}

bool Archive::Flush() {
    if (file_ && std::fflush(file_) != 0) writeFailed_ = true;
    // A failure sticks: once a write has failed, every later call returns false too.
    return !writeFailed_;
}

}  // namespace platform
