// The menu's screens: instructions, colour chart, picture shift and comments.
#include "rampartsmash/game.h"
#include "rampartsmash/tables.h"

namespace rampartsmash {

namespace {
// Paints the screens that main_menu opens, inside the frame it has drawn: the wipes from (1, 1) to
// (158, 98) spare the border pixels. Each screen clears that area, places its lines with
// set_cursor and types them, then returns on a key for main_menu to wipe and redraw.
// adjust_display instead keeps taking keys until 5, passing the others to shift_picture.
constexpr int kLightGrey = 7;
constexpr int kWhite = 15;
}  // namespace

void Game::show_instructions() {
    fill_color = back_color;
    fill_box(1, 1, 158, 98);
    set_cursor(3, 2);
    type_string(" * Instructions *", 2);
    draw_key_label(6, "[Ins]");
    set_cursor(4, 8);
    type_string("moves paddle right", 1);
    draw_key_label(11, "[Caps Lock]");
    set_cursor(4, 13);
    type_string("moves paddle left", 1);
    set_cursor(2, 16);
    // Nineteen characters is the limit from column 2: they end at pixel 155, and a twentieth would
    // run off the right edge.
    type_string(" Ends of paddle de-", 1);
    set_cursor(2, 18);
    type_string("flect the ball away", 1);
    set_cursor(2, 20);
    type_string("from normal path.", 1);
    set_cursor(2, 23);
    type_string("  - Press a key -");
    wait_key();
}

// A key name in background-coloured letters on white cells at column 2, a white line along its
// top one pixel above it, then " key -".
void Game::draw_key_label(int row, std::string_view label) {
    set_cursor(2, row);
    fill_color = kWhite;
    pen_color = back_color;
    type_string(label);
    // The usual colours must be back before the line is drawn, as line_between uses the pen.
    fill_color = back_color;
    pen_color = kWhite;
    // For "[Ins]" at row 6 the letters start at pixel row 20, so the line lies at 19, from x 4 to
    // 43.
    const int top = (row - 1) * 4 - 1;
    line_between(4, top, 4 + 8 * static_cast<int>(label.size()) - 1, top);
    type_string(" key -", 1);
}

void Game::show_color_chart() {
    fill_color = kLightGrey;
    fill_box(1, 1, 158, 98);
    set_cursor(2, 2);
    type_string("  * COLOR CHART *", 2);
    for (std::size_t i = 0; i < color_chart_lines.size(); ++i) {
        set_cursor(2, 6 + 2 * static_cast<int>(i));
        type_string(color_chart_lines[i], 1);
    }
    for (int i = 0; i < 8; ++i) {
        // Text row 6 + 2 * i starts at this same pixel row, so each swatch sits level with its
        // chart line.
        const int y = 8 * i + 20;
        fill_color = static_cast<int16>(i);
        fill_box(45, y, 59, y + 7);
        fill_color = static_cast<int16>(i + 8);
        fill_box(141, y, 155, y + 7);
    }
    fill_color = kLightGrey;
    set_cursor(4, 23);
    type_string(" - Press a key -");
    wait_key();
    fill_color = 1;
    fill_box(1, 1, 158, 98);
}

void Game::adjust_display() {
    fill_color = back_color;
    fill_box(1, 1, 158, 98);
    set_cursor(3, 3);
    type_string("* ADJUST DISPLAY *", 2);
    for (const MenuItem& item : adjust_items) draw_menu_item(15, 5, item.key, item.text);
    for (;;) {
        // at_max_warning prints at the current row, which the menu items have moved.
        text_row = 22;
        std::uint8_t k = 0;
        do {
            k = wait_key();
        } while (k < '1' || k > '5');
        if (k == '5') return;
        // Only keys 1 to 4 get here, so false can only mean the limit.
        if (!shift_picture(static_cast<char>(k))) at_max_warning();
    }
}

void Game::at_max_warning() {
    for (int i = 0; i < 2; ++i) {
        text_col = 9;
        put_string("- At Max -");
        at_max_tone();
        // Ten blanks from the same column erase the ten characters, as put_char fills each cell
        // with fill_color.
        text_col = 9;
        put_string("          ");
    }
    // Keys pressed during the warning are dropped.
    flush_keyboard();
}

void Game::show_comments() {
    fill_color = back_color;
    fill_box(1, 1, 158, 98);
    set_cursor(3, 3);
    type_string("  Product  &", 1);
    set_cursor(12, 5);
    type_string(" Submissions ", 2);
    set_cursor(3, 10);
    type_string("Send them to:", 1);
    for (const TextLine& line : publisher_lines) {
        set_cursor(line.column, line.row);
        type_string(line.text, 1);
    }
    set_cursor(4, 22);
    type_string(" - Press a key -");
    wait_key();
}

}  // namespace rampartsmash
