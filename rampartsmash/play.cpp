// The play loop: serve, flight one frame per retrace, contacts, bounces and the paddle.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "rampartsmash/game.h"

namespace rampartsmash {

namespace {
// Plays a game ball by ball. Each serve is followed by flights that last until the ball touches
// something, and the contact then decides between flying on, serving again and ending. A flight
// leaves the touched colour in hit_color and the touched points in probes, and the contact step
// reads both to break a brick and turn the ball. Ball and paddle are drawn by exclusive-or, so
// drawing one again at the same place erases it.
constexpr std::uint16_t kBiosSegment = 0x0040;
constexpr std::uint8_t kInsSecondByte = 82;  // "R": what DOS gives after the 0 of [Ins]
constexpr int kPaddleRow = 95;
}  // namespace

void Game::play_game() {
    while (serve()) {
        for (;;) {
            hit_color = 0;
            // The paddle key [Ins] reaches the console as 0 and then "R"; any other key quits.
            if (polled_key != 0 && polled_key != kInsSecondByte) quit_game();
            fly();
            const Contact c = handle_contact();
            if (c == Contact::GameEnded) return;
            if (c == Contact::Serve) break;
        }
    }
}

bool Game::serve() {
    paddle_x = 77;
    // next_ball draws the paddle, so paddle_x is set first. It may also end the game, hence the
    // test before a ball is set up.
    next_ball();
    if (game_ended) return false;
    draw_mode = kXor;
    pen_color = 15;
    fill_color = back_color;
    ball_x = 77;
    ball_y = 46;
    dx_accum = 0;
    x_step = 0;
    ball_dx = static_cast<int16>(2 - rng.below(5));
    ball_dy = 1;
    return true;
}

void Game::fly() {
    wait_retrace();
    while (hit_color == 0) {
        if (frame_phase == 1) ball_y = static_cast<int16>(ball_y + ball_dy);
        ball_y = static_cast<int16>(ball_y + ball_dy);
        ball_x = static_cast<int16>(ball_x + x_step);
        draw_ball(ball_x, ball_y);
        draw_paddle();
        move_paddle();
        draw_paddle();
        // With phase_mod 3 the phase runs 0, 1, 2, so one frame in three moves the ball two rows;
        // with 1 it returns to 0 and adds no extra row.
        frame_phase = static_cast<int16>((frame_phase + 1) % phase_mod);
        step_dx_accum();
        // The ball is still on the screen here, but the probes lie just outside its outline, so it
        // does not touch itself.
        hit_color = static_cast<int16>(probe_ball(ball_x, ball_y));
        wait_retrace();
        draw_ball(ball_x, ball_y);
    }
}

// Fifteenths of a pixel add up; at most one pixel a frame is taken out of them.
void Game::step_dx_accum() {
    x_step = 0;
    int accum = dx_accum;
    if (ball_dx > 0) {
        accum += ball_dx;
        // From 0 with ball_dx 6 the sums run 6, 12, 18: the third takes out 15, keeps 3 and moves
        // the ball on the next frame.
        if (accum > 15) {
            accum -= 15;
            x_step = 1;
        }
    } else {
        accum -= ball_dx;
        if (accum > 15) {
            accum -= 15;
            x_step = -1;
        }
    }
    dx_accum = static_cast<int16>(std::min(accum, kDxAccumLimit));
}

Contact Game::handle_contact() {
    polled_key = poll_key();
    if (ball_y > 94) {
        ball_lost_sweep();
        draw_paddle();
        return Contact::Serve;
    }
    const int16 wall_before = wall_no;
    // hit_brick returns 0 for a broken brick, which has had its own tones, and 1 for a miss, which
    // beeps below.
    if (hit_color != 0 && ball_y < 49) hit_color = static_cast<int16>(hit_brick(ball_x, ball_y));
    if (game_ended) return Contact::GameEnded;
    if (hit_color != 0) bounce_beep();
    if (wall_no != wall_before) return Contact::Serve;
    bounce();
    return Contact::Fly;
}

void Game::bounce() {
    bool deflect = true;
    // The order decides mixed contacts: a flat face or trailing corner wins over a side, and only
    // a lone leading corner reverses both directions.
    if (probes[0] || probes[1] || probes[2]) {
        ball_dy = static_cast<int16>(-ball_dy);
    } else if (probes[4] || probes[5]) {
        ball_dx = static_cast<int16>(-ball_dx);
        x_step = static_cast<int16>(-x_step);
        deflect = false;
    } else if (probes[3]) {
        ball_dx = static_cast<int16>(-ball_dx);
        x_step = static_cast<int16>(-x_step);
        ball_dy = static_cast<int16>(-ball_dy);
    }
    // The ends of the paddle throw the ball sideways; its middle leaves the angle alone.
    if (hit_color == 15 && deflect && ball_y > 90) {
        // The division drops the fraction, so one pixel off paddle_x gives 0. With max_dx 6 and
        // the ball 5 pixels to the right, d is 2 and ball_dx gains 6.
        const int d = (ball_x - paddle_x) / 2;
        ball_dx = static_cast<int16>(ball_dx + (max_dx / 2) * d);
    }
    ball_dx = static_cast<int16>(ball_dx + 1 - rng.below(3));
    while (ball_dx > max_dx) --ball_dx;
    while (ball_dx < -max_dx) ++ball_dx;
}

void Game::draw_ball(int x, int y) {
    pen_color = static_cast<int16>(back_color ^ 15);
    put_pixel(x + 1, y);
    put_pixel(x + 2, y);
    put_pixel(x + 3, y + 1);
    put_pixel(x + 3, y + 2);
    put_pixel(x + 2, y + 3);
    put_pixel(x + 1, y + 3);
    put_pixel(x, y + 2);
    put_pixel(x, y + 1);
}

void Game::draw_paddle() {
    const int16 saved_pen = pen_color;
    const int16 saved_mode = draw_mode;
    // On a background of back_color this pen gives 15, the colour bounce looks for, whatever the
    // wall's background is.
    pen_color = static_cast<int16>(back_color ^ 15);
    draw_mode = kXor;
    line_between(paddle_x - 4, kPaddleRow, paddle_x + 7, kPaddleRow);
    pen_color = saved_pen;
    draw_mode = saved_mode;
}

void Game::move_paddle() {
    // Num Lock off, so that the keypad's Ins always acts as Ins.
    const std::uint8_t flags = machine_.peek(kBiosSegment, pc::bda::kKbdFlags);
    machine_.poke(kBiosSegment, pc::bda::kKbdFlags,
                  static_cast<std::uint8_t>(flags & ~pc::kbd_flag::kNumLock));
    const std::uint8_t held = machine_.peek(kBiosSegment, pc::bda::kKbdFlags2) &
                              (pc::kbd_flag2::kInsHeld | pc::kbd_flag2::kCapsLockHeld);
    int step = 0;
    if (held == pc::kbd_flag2::kInsHeld) step = 1;
    if (held == pc::kbd_flag2::kCapsLockHeld) step = -1;
    flush_keyboard();
    if (frame_phase == 1) step *= 2;
    if (step == 0) {
        paddle_run = 0;
    } else if (paddle_run < INT16_MAX) {
        ++paddle_run;
    }
    // The tenth call in a row with one key held starts the fast run; together with the frame_phase
    // doubling a step reaches 4 pixels.
    if (paddle_run > 9) step *= 2;
    // The paddle reaches from paddle_x - 4 to paddle_x + 7, so it stays within 3 to 156, clear of
    // the frame lines at 2 and 157.
    paddle_x = static_cast<int16>(std::clamp(paddle_x + step, 7, 149));
}

int Game::probe_ball(int x, int y) {
    draw_mode = kRead;
    const bool down = ball_dy > 0;
    const bool right = ball_dx > 0;
    probes[0] = static_cast<int16>(down ? put_pixel(x, y + 3) : put_pixel(x, y));
    probes[1] = static_cast<int16>(down ? put_pixel(x + 1, y + 4) : put_pixel(x + 1, y - 1));
    probes[2] = static_cast<int16>(down ? put_pixel(x + 2, y + 4) : put_pixel(x + 2, y - 1));
    probes[3] = static_cast<int16>(down ? put_pixel(x + 3, y + 3) : put_pixel(x + 3, y));
    probes[4] = static_cast<int16>(right ? put_pixel(x + 4, y + 1) : put_pixel(x - 1, y + 1));
    probes[5] = static_cast<int16>(right ? put_pixel(x + 4, y + 2) : put_pixel(x - 1, y + 2));
    // Probe 3 is always the leading corner, probe 0 the trailing one.
    if (!right) std::swap(probes[0], probes[3]);
    int hit = 0;
    for (int16& p : probes) {
        if (p == back_color) p = 0;
        hit = std::max<int>(hit, p);
    }
    draw_mode = kXor;
    return hit;
}

}  // namespace rampartsmash
