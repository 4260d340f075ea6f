// The playfield, the wall of bricks, the serve, scoring, the special brick and the end of a game.
#include <cstdio>

#include "rampartsmash/game.h"
#include "rampartsmash/tables.h"

namespace rampartsmash {

namespace {
// Builds the wall, starts each ball, breaks bricks, counts points and closes a game. hit_brick
// drives most of it: it turns a contact into a brick, erases and scores it, and uses bricks_hit to
// decide when a special brick appears or expires and when the wall is done. bonus_state is 0
// without a special brick, 1 while one is marked and 2 while its award is counted. The pen, fill
// colour and draw mode are shared and often left changed by a call, so they are set again before
// drawing, and hit_brick returns in exclusive-or mode for the ball.
constexpr int kWhite = 15;
constexpr int kBrown = 6;
constexpr int kGrey = 8;
constexpr std::uint8_t kInsSecondByte = 82;
constexpr std::uint8_t kEsc = 27;

// Bricks are 8 by 4 pixels with one pixel of background between them, hence steps of 9 across and
// 5 up; brick 16 spans x 148 to 155.
int brick_left(int k) {
    return 9 * k + 4;
}
int brick_top(int r) {
    return 39 - 5 * r;
}
}  // namespace

// Reverses the phase_mod column of levels, so the two must agree: 1, 3 and 2 stand for levels 1, 2
// and 3.
int Game::level_number() const {
    if (phase_mod == 1) return 1;
    if (phase_mod == 2) return 3;
    return 2;
}

void Game::draw_playfield() {
    draw_mode = kSet;
    fill_color = back_color;
    fill_box(1, 1, 158, 98);
    pen_color = kWhite;
    fill_color = kBrown;
    frame_box(2, 14, 157, 99);
    fill_box(158, 13, 159, 99);
    fill_box(0, 13, 1, 99);
    fill_color = kGrey;
    fill_box(0, 0, 159, 12);
    frame_box(0, 0, 159, 13);
    set_cursor(2, 2);
    put_string("Ball:1  score:00000");
    // The wall gauge: one segment per wall reached, the first one now.
    line_between(56, 1, 56, 12);
    line_between(62, 1, 62, 12);
    fill_color = 9;
    fill_box(57, 10, 61, 12);
    draw_wall();
}

void Game::draw_wall() {
    draw_mode = kSet;
    bricks_hit = 0;
    fill_color = kWhite;
    for (int r = 3; r >= 0; --r) {
        const int y = brick_rows[static_cast<std::size_t>(r)].top;
        pen_color = static_cast<int16>(brick_rows[static_cast<std::size_t>(r)].colour);
        for (int k = 0; k < kBricksPerRow; ++k) {
            const int x = brick_left(k);
            wall_blip(x);
            fill_box(x, y, x + 7, y + 3);
            line_between(x + 1, y + 1, x + 6, y + 1);
            line_between(x + 1, y + 2, x + 6, y + 2);
        }
    }
}

void Game::next_ball() {
    ++ball_no;
    if (ball_no > 5) {
        game_over();
        return;
    }
    draw_mode = kSet;
    pen_color = kWhite;
    fill_color = kGrey;
    set_cursor(12, 2);
    put_char(static_cast<std::uint8_t>('0' + ball_no));
    fill_color = back_color;
    if (ball_no == 1 && wall_no == 1) ask_challenge();
    set_cursor(8, 15);
    put_string("READY ");
    put_string(levels[static_cast<std::size_t>(level_number() - 1)].name);
    ++text_col;  // a half-character gap
    put_string("?", 1);
    set_cursor(10, 17);
    put_string("Press a key");
    draw_paddle();
    flush_keyboard();
    // A leftover "R", the second byte of the [Ins] paddle key, does not start the ball.
    while (wait_key() == kInsSecondByte) {
    }
    fill_color = back_color;
    fill_box(28, 56, 138, 71);
    busy_delay(400);
}

void Game::ask_challenge() {
    set_cursor(4, 13);
    put_string("Challenge ?", 1);
    set_cursor(12, 16);
    put_string("1 - Player", 1);
    set_cursor(12, 19);
    put_string("2 - Expert", 1);
    set_cursor(12, 22);
    put_string("3 - Master");
    flush_keyboard();
    std::uint8_t k = 0;
    do {
        k = wait_key();
    } while (k < '1' || k > '3');
    const Level& level = levels[static_cast<std::size_t>(k - '1')];
    phase_mod = static_cast<int16>(level.phase_mod);
    show_level_bar(level.bar_colour);
    fill_color = back_color;
    fill_box(4, 45, 154, 95);
    // level_number works from phase_mod, which therefore has to be stored first; the limit becomes
    // 6, 8 or 10.
    max_dx = static_cast<int16>(2 * level_number() + 4);
}

void Game::show_level_bar(int c) {
    const int16 saved_pen = pen_color;
    pen_color = kWhite;
    line_between(68, 1, 68, 2);
    line_between(68, 3, 105, 3);
    line_between(105, 1, 105, 2);
    pen_color = static_cast<int16>(c);
    line_between(69, 1, 104, 1);
    line_between(69, 2, 104, 2);
    pen_color = saved_pen;
}

int Game::hit_brick(int x, int y) {
    // The column of probe 2, at x + 2, counted from the wall's left edge at x = 4; the cases below
    // shift it towards the probe that touched.
    const int a = x - 2;
    const int s = ball_dx > 0 ? 1 : -1;
    int yoff = ball_dy < 0 ? 0 : -5;
    // The brick under the probe that touched.
    int col = 0;
    if (probes[1] || probes[2]) {
        col = a;
    } else if (probes[0]) {
        col = a - s;
    } else if (probes[4] || probes[5]) {
        col = a + 6 * s;
        yoff = -2;
    } else {
        col = a + 2 * s;
    }
    // Rows count upwards from the wall's lowest pixel line, 42. A ball rising at x 50, y 43
    // through probe 1 or 2 gives col 48 and row 0, so k 5 and r 0: the brick at 49, 39.
    const int row = 43 - y + yoff;
    // A point left of or below the wall counts as outside, like one beyond it.
    if (col < 0 || row < 0) return 1;
    // Division rounds towards zero, so without the test above a col of -3 would pick brick 0.
    const int k = col / 9;
    const int r = row / 5;
    if (r > 3 || k >= kBricksPerRow) return 1;
    const int bx = brick_left(k);
    const int by = brick_top(r);
    if (bonus_state == 1 && r == bonus_row && k == bonus_col) award_special(bx, by);
    draw_mode = kSet;
    pen_color = back_color;
    frame_box(bx, by, bx + 7, by + 3);
    add_score(r);
    // add_score leaves the pen white, so the background colour is set again to erase the brick's
    // centre.
    pen_color = back_color;
    line_between(bx + 1, by + 1, bx + 6, by + 1);
    line_between(bx + 1, by + 2, bx + 6, by + 2);
    draw_mode = kXor;
    ++bricks_hit;
    if (bricks_hit >= kBrickCount) {
        wall_cleared();
        bricks_hit = 0;
        bonus_state = 0;
    } else if (bricks_hit == kBrickCount / 2) {
        mark_special();
    } else if (bricks_hit == 51 && bonus_state == 1) {
        bonus_state = 0;
        expiry_tone();
        draw_mode = kSet;
        pen_color = kWhite;
        frame_box(brick_left(bonus_col), brick_top(bonus_row), brick_left(bonus_col) + 7,
                  brick_top(bonus_row) + 3);
    }
    if (bonus_state == 2) bonus_state = 0;
    draw_mode = kXor;
    return 0;
}

// The special brick's outline flashes with rising pitch while its 39 extra awards are counted.
void Game::award_special(int bx, int by) {
    bonus_state = 2;
    for (int f = 1000; f <= 3280; f += 60) {
        draw_mode = kXor;
        pen_color = kWhite;
        frame_box(bx, by, bx + 7, by + 3);
        tone_start(f);
        // Each call pays the rate of row 1, whatever row the brick is in; hit_brick adds the
        // brick's own points afterwards.
        add_score(1);
        draw_mode = kXor;
        pen_color = kWhite;
        frame_box(bx, by, bx + 7, by + 3);
    }
    tone_stop();
}

// A random brick still standing (its top-left corner not in the background) gets a black outline.
void Game::mark_special() {
    // bonus_state must be 0 on entry. At most 34 of the 68 bricks are gone by now, so a random
    // pick soon finds one standing.
    do {
        bonus_row = static_cast<int16>(rng.below(4));
        bonus_col = static_cast<int16>(rng.below(kBricksPerRow));
        draw_mode = kRead;
        if (put_pixel(brick_left(bonus_col), brick_top(bonus_row)) != back_color) bonus_state = 1;
    } while (bonus_state == 0);
    draw_mode = kSet;
    pen_color = 0;
    frame_box(brick_left(bonus_col), brick_top(bonus_row), brick_left(bonus_col) + 7,
              brick_top(bonus_row) + 3);
    marker_beeps();
}

void Game::add_score(int row) {
    set_cursor(30, 2);
    pen_color = kWhite;
    fill_color = kGrey;
    fill_box(116, 4, 147, 11);
    fill_color = -1;  // digits without cells
    // The value doubles with each row: on wall 2 at level 2 a top-row brick gives 2 * 8 * 2 = 32
    // points.
    score = static_cast<int16>(score + wall_no * (1 << row) * level_number());
    char digits[8];
    const int n = std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(score));
    for (int i = 0; i < n; ++i) {
        // During an award the tone belongs to award_special, and the paddle stands still.
        if (bonus_state != 2) {
            tone_start(note_table[static_cast<std::size_t>(row)]);
            // The paddle keeps moving while the score is printed.
            draw_mode = kXor;
            draw_paddle();
            move_paddle();
            draw_paddle();
        }
        draw_mode = kSet;
        put_char(static_cast<std::uint8_t>(digits[i]));
    }
    tone_stop();
    fill_color = back_color;
}

void Game::wall_cleared() {
    const int16 saved_fill = fill_color;
    // Erases the paddle while back_color still has the value it was drawn with; the next serve
    // draws it again.
    draw_paddle();
    wall_fanfare();
    draw_mode = kSet;
    pen_color = kWhite;
    max_dx = static_cast<int16>(max_dx + level_number() + 2);
    if (wall_no < 4) {
        ++wall_no;
    } else {
        set_cursor(3, 8);
        put_string("Congratulations");
        text_col = 34;
        put_string("!!!");
        final_tune();
        game_over();
        return;
    }
    back_color = wall_no;
    fill_color = back_color;
    fill_box(3, 15, 156, 98);
    fill_color = static_cast<int16>(wall_no + 8);
    fill_box(57, 13 - 3 * wall_no, 61, 15 - 3 * wall_no);
    draw_wall();
    --ball_no;  // the serve that follows does not use up a ball
    fill_color = saved_fill;
}

void Game::game_over() {
    ball_no = 0;
    bonus_state = 0;
    back_color = 1;
    draw_mode = kSet;
    pen_color = kWhite;
    set_cursor(3, 12);
    if (score >= 3000) {
        put_string("*** Great Game ***");
        rating_sweep(120);
    } else if (score >= 1000) {
        text_col = 4;
        put_string("*** Good Game ***");
        rating_sweep(80);
    }
    score = 0;
    set_cursor(8, 15);
    put_string("* GAME OVER *", 1);
    set_cursor(3, 18);
    put_string("press:", 1);
    set_cursor(7, 20);
    put_string("[Esc] to quit", 1);
    set_cursor(7, 22);
    put_string("[N] for new game", 1);
    std::uint8_t k = 0;
    do {
        k = wait_key();
    } while (k != 'n' && k != 'N' && k != kEsc);
    if (k == kEsc) quit_game();
    // After the last ball serve sees this flag, after the last wall handle_contact does; either
    // way play_game returns.
    game_ended = true;  // the main routine starts the next game
}

}  // namespace rampartsmash
