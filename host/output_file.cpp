// Opening and checking output files.
#include "host/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/errors.h"

namespace host {

namespace {
// Opens output files as binary streams, or tests beforehand that they can be opened, and turns a
// failure into a usage error carrying the text for errno.
[[noreturn]] void cannot_write(const std::string& path, std::string_view what) {
    fail_usage(path + ": cannot write the " + std::string(what) + " (" + std::strerror(errno) +
               ")");
}
}  // namespace

std::ofstream open_output(const std::string& path, std::string_view what) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) cannot_write(path, what);
    return out;
}

void check_writable(const std::string& path, std::string_view what) {
    std::error_code ec;
    // Asked before the opening below, which creates a missing file; only a file made by this test
    // is removed again.
    const bool existed = std::filesystem::exists(path, ec);
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) cannot_write(path, what);
    out.close();
    if (!existed) std::filesystem::remove(path, ec);
}

}  // namespace host
