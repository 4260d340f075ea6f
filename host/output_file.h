// Files the run reads and writes: every failure names the file and the system's reason.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace host {

// An output written through a buffer. Every failure throws RunEnd (status 2) naming the file and
// the system's reason, once: after a failure the file takes no more writes.
class OutputFile {
  public:
    // Creates or truncates `path`; `what` names the file in messages ("sound file").
    OutputFile(const std::string& path, std::string_view what);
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
    // Flushes and closes; throws if anything could not be written.
    void close();

    // False for a pipe or terminal: write_at cannot go back there.
    bool seekable() const;
    // Closes the file and throws RunEnd (status 2) with the system's reason for `error`, and
    // `note`.
    [[noreturn]] void fail(int error, std::string_view note = {});

  private:
    void close_quietly();

    std::string path_;
    std::string what_;
    int fd_ = -1;
    std::string buffer_;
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
};
// Throws RunEnd (status 2) before anything is written when two of `files` are the same file: the
// same path, or the same device and inode. Devices (/dev/null) may be named more than once.
void check_distinct(std::span<const RunFile> files);

// The whole file, or RunEnd (status 2) naming the file and the system's reason; a file longer
// than `limit` bytes is refused without reading more of it.
std::string read_file(const std::string& path, std::string_view what,
                      std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace host
