// Key names of the script language and the keys that type each character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pc/scan_codes.h"

namespace host {

// The scan code a script key name stands for ("A", "F1", "Enter", "LShift"...), any case.
std::optional<pc::Scan> key_from_name(std::string_view name);
// The script name of a key, empty when scripts cannot name it.
std::string_view key_name(pc::Scan s);
// The name numbered i in the table of names, empty past its end; share links carry keys by these
// numbers, so names are only ever added at the end.
std::string_view key_name_at(std::size_t i);
// Every key name, runs of them shortened ("A-Z, 0-9, F1-F10, Up, ..."), for --help and messages.
std::string key_names_text();

struct TypedKey {
    pc::Scan scan = pc::Scan::None;
    bool shift = false;  // typed with LShift held
};
// The key that types character c on the machine's keyboard ('\n' is Enter), if any.
std::optional<TypedKey> key_for_char(char c);

}  // namespace host
