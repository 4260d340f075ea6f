// Screen services: modes, colours, clearing, the soft-key line, the text cursor and printing.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "services/context.h"

namespace services {

enum class ScreenMode {
    Graphics,  // 320x200 four colours, 40x25 text cells
    Text,      // text, keeping the last text width (40 after graphics)
    Text40,
    Text80,
};

// How print_text ends: a new line, nothing (";"), or the next 14-column zone (",").
enum class End { Newline, Stay, Zone };

// One item of print_text: a text as it stands, or a number with its leading blank or "-" and a
// trailing blank; Zone() moves to the next 14-column zone between items.
class PrintItem {
  public:
    PrintItem(std::string_view text) : value_(std::string(text)) {}
    PrintItem(const char* text) : value_(std::string(text)) {}
    PrintItem(const std::string& text) : value_(text) {}
    PrintItem(double number) : value_(number) {}
    PrintItem(float number) : value_(static_cast<double>(number)) {}
    PrintItem(int number) : value_(static_cast<double>(number)) {}
    static PrintItem zone() { return PrintItem(ZoneTag{}); }

    struct ZoneTag {};
    const std::variant<std::string, double, ZoneTag>& value() const { return value_; }

  private:
    explicit PrintItem(ZoneTag z) : value_(z) {}
    std::variant<std::string, double, ZoneTag> value_;
};

// A number as print_text shows it: " 5 ", "-3 ", " 3100 ", " .5 " (single precision, up to 7
// digits).
std::string number_text(double v);
// A number as its decimal text with the leading blank or "-" and no trailing blank: " 35".
std::string number_string(double v);
// The value of a typed answer: leading blanks skipped, stops at the first character that does not
// fit a number, 0 when there is none.
double number_value(std::string_view s);

// Text rows scroll when output passes the bottom row: row 25 while the soft-key line is off, row 24
// while it is on (row 25 then shows the key texts). A line filled to its last column wraps when the
// next character comes, so a full line followed by a new line moves down once and a full bottom row
// does not scroll by itself; cursor_column() is columns() + 1 in that state.
class Screen {
  public:
    // Takes the mode, text width and cursor the machine has now; changes nothing.
    explicit Screen(Context& ctx);

    void set_graphics_mode(ScreenMode mode);  // clears; pen to (160,100); cursor to row 1, column 1
    // Graphics: (background 0-15, palette 0/1). Text: (foreground 0-31, background 0-15, border
    // 0-15); -1 keeps. A mode change sets white on black with a black border again.
    void set_colors(int first, int second = -1, int third = -1);
    void clear_screen();
    void show_key_line(bool on);
    void set_key_text(int key, std::string_view text);  // key 1-10

    void locate(int row, int column);                    // rows 1-25, columns 1-40 (1-80)
    void set_cursor(bool visible);                       // text-mode cursor
    void set_cursor(bool visible, int start, int stop);  // with its scan lines 0-31
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

    void print_text(std::initializer_list<PrintItem> items = {}, End end = End::Newline);
    // One character at the cursor, advancing it, wrapping and scrolling (used by input_line). Not a
    // check point.
    void put_char(char c);
    // To column 1 of the next row, scrolling at the bottom. Not a check point.
    void new_line();
    // Moves the cursor back one cell (to the end of the row above from column 1) and blanks it.
    void back_char();
    int columns() const { return columns_; }
    bool graphics() const { return graphics_; }

  private:
    void put(unsigned char c);
    void draw_cell(int row, int column, unsigned char c);
    void blank_rows(int first, int last);
    void scroll_up();
    void draw_key_line();
    void move_to_zone();
    void sync_cursor();
    int bottom_row() const { return key_line_ ? 24 : 25; }
    std::uint8_t attribute() const;

    Context& ctx_;
    int row_ = 1;
    int column_ = 1;
    int columns_ = 40;
    bool graphics_ = false;
    bool key_line_ = false;
    int foreground_ = 7, background_ = 0, border_ = 0;
    std::array<std::string, 10> key_texts_{};
};

}  // namespace services
