// Share links: a run's recording carried in the address of the game's page, which replays it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/base/errors.h"

namespace host {

// GAME.html#run=VERSION.GAME.DATA, DATA the recording in zlib's format (deflate and its Adler-32)
// and the CRC-32 of those bytes (4 bytes, most significant first), base64url without padding.
// Version 1 deflates the script's text; version 2 first packs its lines as records
// (share_records.h). Later versions still read every earlier one.
inline constexpr int kShareLinkVersion = 2;
// A longer link is refused unread; what it unpacks to is bound as a script file is.
inline constexpr std::size_t kMaxShareLinkBytes = 8 * 1024 * 1024;

// The link of `script` for `game`'s page: "trog.html#run=2.trog.eNp...".
std::string share_link(std::string_view game, std::string_view script,
                       int version = kShareLinkVersion);

// A command line or file text that is a link rather than a script: one word holding "#run=".
bool is_share_link(std::string_view text);

// The script `link` carries, or why it is refused: too long, of another version or game, cut
// short or changed (the checksum), or unpacking beyond `max_script` bytes.
Parsed<std::string> decode_share_link(std::string_view link, std::string_view game,
                                      std::size_t max_script);

}  // namespace host
