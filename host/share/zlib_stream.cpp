// Deflate and inflate through zlib, inflating in pieces so that a bomb stops at its bound.
#include "host/share/zlib_stream.h"

#include <zlib.h>

#include <array>
#include <stdexcept>

namespace host {

std::vector<std::uint8_t> zlib_packed(std::string_view text) {
    z_stream z{};
    // Filtered: a recording's records are small random numbers, for which short matches cost
    // more than the bytes they stand for.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK)
        throw std::runtime_error("zlib: cannot pack the recording");
    std::vector<std::uint8_t> packed(deflateBound(&z, static_cast<uLong>(text.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));  // zlib does not write
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    const int rc = deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib: cannot pack the recording");
    return packed;
}

Parsed<std::string> zlib_unpacked(std::span<const std::uint8_t> packed, std::size_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("zlib: cannot start inflating");
    z.next_in = const_cast<Bytef*>(packed.data());  // zlib's interface; it does not write there
    z.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    std::array<char, 64 * 1024> chunk{};
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t got = chunk.size() - z.avail_out;
        if (got > limit - out.size()) {
            inflateEnd(&z);
            return {std::nullopt, unpacks_beyond(limit)};
        }
        out.append(chunk.data(), got);
    }
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (whole) return {std::move(out), {}};
    // Z_BUF_ERROR: it wants more than there is.
    return {std::nullopt, rc == Z_BUF_ERROR
                              ? "it is cut short"
                              : "it was changed or damaged (its data or checksum does not match)"};
}

}  // namespace host
