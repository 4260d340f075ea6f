// Writing output files through a buffer and reading input files whole, with the system's reasons.
#include "host/outputs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "host/base/errors.h"

namespace host {

namespace {

// Collects output in memory and hands it to the system in large pieces, keeping track of how much
// of the file is complete. When a write fails, the file is cut back to the last whole piece, a
// repair callback may fix up what is left, and the file is closed before the error is thrown;
// later writes then do nothing. The rest checks paths before a run, refuses one file used for two
// purposes, and reads input files with a size limit.
constexpr std::size_t kBufferBytes = 64 * 1024;

std::string reason(int error) {
    return std::strerror(error);
}

[[noreturn]] void cannot_write(const std::string& path, std::string_view what, int error,
                               std::string_view note = {}) {
    std::string message = path + ": cannot write the " + std::string(what) + " (" + reason(error);
    if (!note.empty()) message.append("; ").append(note);
    fail_usage(message + ")");
}

// Whole multiples of a MiB are shortened: 2097152 gives "2 MiB", 1500 gives "1500 bytes".
std::string size_text(std::size_t bytes) {
    constexpr std::size_t kMiB = 1024 * 1024;
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                             : std::to_string(bytes) + " bytes";
}

struct Written {
    int error = 0;          // 0 when all was written
    std::size_t bytes = 0;  // how much reached the file
};

// Writes all of `bytes` at the file's position (or at `offset` when it is not negative).
Written write_all(int fd, const char* bytes, std::size_t size, off_t offset = -1) {
    Written w;
    // The system may take only part of a request, so the loop goes on from what was written: if 6
    // of 10 bytes went out, the next call offers the last 4, at offset + 6 for pwrite. An
    // interrupted call is repeated. On an error `bytes` still counts what got through, which
    // write_buffer needs to find the cut.
    while (w.bytes < size) {
        const char* from = bytes + w.bytes;
        const std::size_t left = size - w.bytes;
        const ssize_t n = offset < 0
                              ? ::write(fd, from, left)
                              : ::pwrite(fd, from, left, offset + static_cast<off_t>(w.bytes));
        if (n < 0) {
            if (errno == EINTR) continue;
            w.error = errno;
            return w;
        }
        w.bytes += static_cast<std::size_t>(n);
    }
    return w;
}

// Where `name` leads: absolute, the links resolved, also a last link to a file not made yet (which
// writing through it would make).
std::filesystem::path resolved_path(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(name, ec);
    // weakly_canonical leaves a last link whose target is missing unresolved, so such links are
    // followed by hand. If /tmp/a is a link to "out/b" and b does not exist yet, the result is
    // /tmp/out/b, as a relative target counts from the link's folder.
    for (int links = 0; links < 40 && !ec; ++links) {  // 40: the system's own limit on a chain
        p = fs::weakly_canonical(p, ec);
        if (ec || !fs::is_symlink(fs::symlink_status(p, ec))) break;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p.lexically_normal();
}

}  // namespace

OutputFile::OutputFile(const std::string& path, std::string_view what, std::size_t unit)
    : path_(path), what_(what), unit_(unit) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) cannot_write(path_, what_, errno);
}

OutputFile::~OutputFile() {
    // Calls write_buffer and ignores its result, because flush would throw through fail, and an
    // exception leaving a destructor ends the process.
    if (fd_ >= 0) write_buffer();
    close_quietly();
}

// Returns 0 or the errno value and leaves throwing to the caller. The buffer is emptied even after
// an error, so that the same bytes are not sent twice.
int OutputFile::write_buffer() {
    const Written w = write_all(fd_, buffer_.data(), buffer_.size());
    if (w.error != 0) {
        // Back to the end of the last write that reached the file whole. A pipe cannot be cut.
        std::uint64_t length = position_ + w.bytes;
        if (unit_ > 0) {
            // With unit 4, position_ 4096 and 10 bytes written, 4106 is cut to 4104.
            length -= length % unit_;
        } else {
            // Without a unit, ends_ holds where each write() ended in the buffer. With ends 5, 12
            // and 20, 9 bytes written keep 5, and 12 keep 12.
            const auto whole = std::upper_bound(ends_.begin(), ends_.end(), w.bytes);
            length = position_ + (whole == ends_.begin() ? 0 : *std::prev(whole));
        }
        cut_back(length);
    }
    position_ += w.bytes;
    buffer_.clear();
    ends_.clear();
    return w.error;
}

void OutputFile::cut_back(std::uint64_t length) {
    // Also lengthens the file over a hole skipped just before: silence, on file. A cut that fails
    // shows in the size read back below.
    [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(length));
    struct stat st {};
    // Only a regular file has a size worth reading back; for others the length asked for is
    // reported to the repair.
    kept_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size)
                                                          : length;
}

void OutputFile::fail(int error, std::string_view note) {
    // failed_ is set before the repair runs: write() and flush() then return at once and
    // write_at() ignores its errors, so fail cannot be entered again from there. The file must
    // still be open here, as the repair may use write_at.
    if (!failed_ && repair_) {
        failed_ = true;  // what the repair writes fails quietly
        repair_(kept_);
    }
    close_quietly();
    cannot_write(path_, what_, error, note);
}

void OutputFile::close_quietly() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    ends_.clear();
}

void OutputFile::write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return;  // failed before: said once
    buffer_.append(bytes);
    if (unit_ == 0) ends_.push_back(buffer_.size());
    if (buffer_.size() >= kBufferBytes) flush();
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void OutputFile::flush() {
    if (fd_ < 0 || failed_) return;
    if (int error = write_buffer()) fail(error);
}

void OutputFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // Buffered bytes go out first, so that an offset within them is already in the file.
    flush();
    if (fd_ < 0) return;
    const Written w = write_all(fd_, reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                static_cast<off_t>(offset));
    if (w.error != 0 && !failed_) {
        cut_back(position_);
        fail(w.error);
    }
}

void OutputFile::skip(std::uint64_t bytes) {
    flush();
    if (fd_ < 0 || failed_) return;
    if (::lseek(fd_, static_cast<off_t>(bytes), SEEK_CUR) < 0) {
        const int error = errno;
        cut_back(position_);
        fail(error);
    }
    position_ += bytes;
}

void OutputFile::truncate() {
    buffer_.clear();
    ends_.clear();
    // Goes back to the start before cutting; otherwise the next write would land at the old
    // position and leave a hole before it.
    if (fd_ < 0 || failed_ || ::lseek(fd_, 0, SEEK_SET) < 0) return;
    position_ = 0;
    if (::ftruncate(fd_, 0) != 0) fail(errno);
}

bool OutputFile::seekable() const {
    return fd_ >= 0 && ::lseek(fd_, 0, SEEK_CUR) >= 0;
}

void OutputFile::close() {
    flush();
    if (fd_ < 0) return;
    const int fd = fd_;
    // Forgotten before closing, so that the destructor does not close the same descriptor again if
    // this throws.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) cannot_write(path_, what_, errno);
}

BrokenPipeIsAnError::BrokenPipeIsAnError() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // With the signal ignored, a write to a closed pipe returns EPIPE. The setting holds for the
    // whole process, so the earlier one is kept for the destructor.
    sigaction(SIGPIPE, &ignore, &before_);
}

BrokenPipeIsAnError::~BrokenPipeIsAnError() {
    sigaction(SIGPIPE, &before_, nullptr);
}

void check_writable(const std::string& path, std::string_view what) {
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    // Opened without O_TRUNC, so existing content stays.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) cannot_write(path, what, errno);
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
}

void check_distinct(std::span<const RunFile> files) {
    struct Identity {
        bool device = false;
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        std::filesystem::path path;  // resolved_path
    };
    std::vector<Identity> ids;
    for (const auto& f : files) {
        Identity id;
        struct stat st {};
        if (::stat(f.path.c_str(), &st) == 0) {
            id.exists = true, id.dev = st.st_dev, id.ino = st.st_ino;
            id.device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
        }
        id.path = resolved_path(f.path);
        ids.push_back(std::move(id));
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const auto &a = ids[i], &b = ids[j];
            // Device and inode also reveal hard links, but need both files to exist; otherwise the
            // resolved paths decide. Two inputs may share a file.
            const bool same =
                a.exists && b.exists ? a.dev == b.dev && a.ino == b.ino : a.path == b.path;
            if (same && !a.device && !(files[i].read && files[j].read))
                fail_usage(files[i].path + ": the " + files[j].role + " and the " + files[i].role +
                           " are the same file; give each output a file of its own");
        }
}

std::string read_file(const std::string& path, std::string_view what, std::size_t limit) {
    auto cannot_read = [&](int error) {
        fail_usage(path + ": cannot read the " + std::string(what) + " (" + reason(error) + ")");
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) cannot_read(errno);
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, since close may change errno.
            const int error = errno;
            ::close(fd);
            cannot_read(error);
        }
        if (n == 0) break;
        // `bytes` never exceeds `limit`, so the subtraction cannot wrap round. Comparing before
        // appending keeps it so.
        if (static_cast<std::size_t>(n) > limit - bytes.size()) {
            ::close(fd);
            fail_usage(path + ": the " + std::string(what) + " is larger than " + size_text(limit) +
                       "; refused");
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace host
