// PNG files on disk, whichever encoder the build has.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/base/errors.h"
#include "host/outputs/output_file.h"
#include "host/outputs/png.h"

namespace host {

// Carries pictures between disk and memory: writing encodes the whole picture into one buffer for
// the output file, while reading loads the file, decodes it within the caller's limits and turns a
// decoding error into a usage failure that names the path.
void write_png(const std::string& path, const pc::Picture& p) {
    OutputFile out(path, "picture");
    out.write(encode_png(p));
    out.close();
}

pc::Picture read_png(const std::string& path, std::size_t max_bytes, int max_side) {
    struct stat st {};
    // Only a missing file gets this hint; other stat failures go on to read_file.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        fail_usage(path + ": cannot read the picture (" + std::strerror(errno) +
                   "); make it with --update-golden");
    const auto file = read_file(path, "picture", max_bytes);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    std::string error;
    auto p = decode_png(bytes, error, max_side);
    if (!p) fail_usage(path + ": " + error);
    return std::move(*p);
}

}  // namespace host
