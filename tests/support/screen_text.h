// The text a machine shows, for tests, read by the same reader as the scripts' waitfor and expect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/script/screen_text.h"
#include "pc/machine.h"

namespace test_support {

// Reads again, at each call, only what changed on the picture since the last one.
class ScreenText {
  public:
    explicit ScreenText(const pc::Machine& m) : machine_(m) {}

    // `count` cells of the reader's row `row` from cell `first` on (both counted from 0); a blank
    // cell is ' ', a cell that holds no character host::kUnreadable. Cut short past the picture.
    std::string cells(std::size_t row, std::size_t first, std::size_t count) const {
        const auto& rows = reader_.rows(machine_);
        if (row >= rows.size() || first >= rows[row].size()) return {};
        return rows[row].substr(first, count);
    }
    // Whether the text stands anywhere in one row of cells.
    bool shows(std::string_view text) const {
        return host::rows_contain(reader_.rows(machine_), text);
    }

  private:
    const pc::Machine& machine_;
    mutable host::ScreenReader reader_;  // a cache of what was read: looking changes nothing
};

}  // namespace test_support
