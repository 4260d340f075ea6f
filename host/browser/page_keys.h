// The keys of a page's keyboard events by their position: KeyboardEvent.code names.
#pragma once

#include <optional>
#include <string_view>

#include "pc/scan_codes.h"

namespace host {

// The model's key at the position a KeyboardEvent.code names ("KeyA", "ArrowUp", "F1"), if any.
std::optional<pc::Scan> scan_of_code(std::string_view code);

}  // namespace host
