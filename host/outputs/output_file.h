// Files the run reads and writes: every failure names the file and the system's reason.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// An output written through a buffer. Every failure throws RunEnd (status 2) naming the file and
// the system's reason, once: after a failure the file takes no more writes. Each write is a whole
// record (a line, an input, a run of samples): a full disk leaves the file cut back to the end of
// the last write that reached it whole, never part of one.
class OutputFile {
  public:
    // Creates or truncates `path`; `what` names the file in messages ("sound file"). Its records
    // are its writes, or, with `unit`, pieces of that many bytes each (a WAV's samples).
    OutputFile(const std::string& path, std::string_view what, std::size_t unit = 0);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // closes without a message; what was buffered is still written

    void write(std::string_view bytes);
    void write(std::span<const std::uint8_t> bytes);
    // Hands what is buffered to the system, so that it survives whatever ends the run.
    void flush();
    // Flushes, then moves on by `bytes` without writing them: a hole that reads back as zeros
    // once something is written after it.
    void skip(std::uint64_t bytes);
    // Flushes, then writes `bytes` at `offset` without moving the end of the file.
    void write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Empties the file to write it again from its start; a pipe or terminal, which cannot go
    // back, only loses what was buffered.
    void truncate();
    // Flushes and closes; throws if anything could not be written.
    void close();

    // False for a pipe or terminal: write_at cannot go back there.
    bool seekable() const;
    // Called when a write fails, once the file is cut back to `length` bytes of whole records and
    // before it is closed: the owner may still write_at what describes them (a header).
    void on_failure(std::function<void(std::uint64_t length)> repair) {
        repair_ = std::move(repair);
    }
    // Closes the file and throws RunEnd (status 2) with the system's reason for `error`, and
    // `note`.
    [[noreturn]] void fail(int error, std::string_view note = {});

  private:
    // Writes the buffer; on a failure cuts the file back to its last whole record. 0 or the error.
    int write_buffer();
    // Cuts the file to `length` after a failure; kept_ becomes what it holds.
    void cut_back(std::uint64_t length);
    void close_quietly();

    std::string path_;
    std::string what_;
    int fd_ = -1;
    std::string buffer_;
    std::size_t unit_ = 0;
    std::vector<std::size_t> ends_;  // where each write in buffer_ ends (without a unit)
    std::uint64_t position_ = 0;     // the file offset buffer_ goes to
    std::uint64_t kept_ = 0;         // the file's length of whole records after a failure
    bool failed_ = false;
    std::function<void(std::uint64_t)> repair_;
};

// While it lives, an output whose reader went away (a closed pipe) fails its write with the
// system's reason instead of ending the process, so that the other outputs are still finished.
class BrokenPipeIsAnError {
  public:
    BrokenPipeIsAnError();
    BrokenPipeIsAnError(const BrokenPipeIsAnError&) = delete;
    BrokenPipeIsAnError& operator=(const BrokenPipeIsAnError&) = delete;
    ~BrokenPipeIsAnError();

  private:
    struct sigaction before_ {};
};

// Throws RunEnd (status 2) unless `path` can be written, without changing an existing file.
void check_writable(const std::string& path, std::string_view what);

// A file the run reads or writes, named for messages ("--wav", "shot on line 4").
struct RunFile {
    std::string path;
    std::string role;
    bool read = false;  // only read by the run (the script, a golden picture), never written
};
// Throws RunEnd (status 2) before anything is written when two of `files` are the same file (the
// same path, or the same device and inode) and one of them is written. Devices (/dev/null) may be
// named more than once.
void check_distinct(std::span<const RunFile> files);

// The whole file, or RunEnd (status 2) naming the file and the system's reason; a file longer
// than `limit` bytes is refused without reading more of it.
std::string read_file(const std::string& path, std::string_view what,
                      std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace host
