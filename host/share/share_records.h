// A recording's lines as compact records, what a version 2 share link deflates: any text packs,
// and unpacks to the same text byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/errors.h"

namespace host {

// Records, each led by a byte:
//   0x00-0xEF  an input at D retraces after the one at or after the replay's time (D the byte),
//              then its input byte; the wait before it, if any, is the one the recorder writes
//   0xF0       the same with D = 0xF0 + a varint
//   0xF1       "time HH:MM:SS", a varint of its seconds
//   0xF2       "wait Nms", a varint of N
//   0xF3       any other line: its bytes, up to and including its '\n'
//   0xF4       a last line without '\n': its bytes to the end
// An input byte: 0x00-0x53 the key at that place of a move-to-front list of the first 84 key
// names (host/base/key_names.h), down when it is up and up when down; 0x54-0xA7 the same key
// the other way; 0xA8 a stick, its x and y bytes; 0xA9 the button down, 0xAA up.
// Varints are base 128, low group first, below 2^32.
std::vector<std::uint8_t> pack_records(std::string_view text);

// The text of `records`, or why not: damaged, or beyond `max_text` bytes.
Parsed<std::string> unpack_records(std::span<const std::uint8_t> records, std::size_t max_text);

}  // namespace host
