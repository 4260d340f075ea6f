// Speaker tones through timer channel 2 and port 61h, the busy delay, and the game's sounds.
#include "rampartsmash/game.h"
#include "rampartsmash/tables.h"

namespace rampartsmash {

namespace {

constexpr std::uint32_t kTimerInputHz = 1193180;
constexpr std::uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr std::uint8_t kSpeakerBits = 0x03;         // timer-2 gate and speaker data

}  // namespace

// Clears just the two speaker bits and writes the port's other bits back as read.
void Game::speaker_off() {
    const std::uint8_t v = machine_.in(pc::port::kSystemControl);
    machine_.out(pc::port::kSystemControl, static_cast<std::uint8_t>(v & ~kSpeakerBits));
}

// A negative f toggles the sound and ignores d. Otherwise d = 0 silences the speaker, a negative d
// leaves the tone sounding, and a positive d plays it for that many delay units and stops.
void Game::play_tone(int f, int d) {
    if (f < 0) {
        sound_on = !sound_on;
        speaker_off();
        return;
    }
    // With the sound off the delay is skipped too, so tunes and sweeps take no tone time.
    if (!sound_on) return;
    if (d == 0) {
        speaker_off();
        return;
    }
    // The divisor has to fit the timer's 16 bits: 20 Hz gives 59659, while 18 Hz would give 66287.
    if (f < 20) return;
    const std::uint32_t divisor = kTimerInputHz / static_cast<std::uint32_t>(f);
    machine_.out(pc::port::kTimerControl, kChannel2SquareWave);
    // The control byte announces low byte first: 523 Hz gives 2281, sent as E9h and then 08h.
    machine_.out(pc::port::kTimerChannel2, static_cast<std::uint8_t>(divisor & 0xFF));
    machine_.out(pc::port::kTimerChannel2, static_cast<std::uint8_t>(divisor >> 8));
    const std::uint8_t v = machine_.in(pc::port::kSystemControl);
    machine_.out(pc::port::kSystemControl, static_cast<std::uint8_t>(v | kSpeakerBits));
    if (d < 0) return;
    busy_delay(d);
    machine_.out(pc::port::kSystemControl, static_cast<std::uint8_t>(v & ~kSpeakerBits));
}

void Game::busy_delay(int n) {
    if (n < 0) return;
    // A delay of 0 still lasts one unit.
    machine_.advance(static_cast<std::uint64_t>(n + 1) * kClocksPerDelayUnit);
}

void Game::wall_blip(int x) {
    // The pitch rises with the column, from 448 Hz at x 4 to 736 Hz at x 148. The retrace and
    // delay pace the building of the wall.
    tone_start(2 * x + 440);
    wait_retrace();
    tone_stop();
    busy_delay(15);
}

void Game::bounce_beep() {
    play_tone(523, 20);
}

void Game::ball_lost_sweep() {
    for (int f = 660; f >= 100; f -= 10) play_tone(f, 10);
}

void Game::marker_beeps() {
    for (int i = 0; i < 5; ++i) {
        play_tone(3136, 10);
        busy_delay(5);
    }
}

void Game::expiry_tone() {
    play_tone(200, 160);
}

void Game::wall_fanfare() {
    for (int i = 1; i <= 60; ++i) {
        // A rising and a falling scale alternate: 20, 1200, 40, 1180 and so on.
        play_tone(20 * i, 20);
        play_tone(20 * (61 - i), 20);
    }
}

void Game::final_tune() {
    for (int i = 1; i <= 2; ++i) {
        for (int n = 0; n < 32; ++n) {
            const int r = rng.below(6);
            if (r == 5) {
                busy_delay(180);
            } else {
                // Multiplying before halving matters: the first pass plays an octave low (784
                // becomes 392), the second at the table's pitch.
                play_tone(note_table[static_cast<std::size_t>(r)] * i / 2, 180);
            }
        }
    }
    play_tone(1568, 360);
}

// Up from 64 Hz in steps of 32 to 32 x top + 32 Hz, then down to 96 Hz.
void Game::rating_sweep(int top) {
    for (int i = 0; i < top; ++i) play_tone(32 * i + 64, 8);
    for (int i = top; i >= 1; --i) play_tone(32 * i + 64, 8);
}

void Game::at_max_tone() {
    play_tone(1568, 100);
    // This pause is outside play_tone(), so at_max_warning's text stays up for a while even with
    // the sound off.
    busy_delay(150);
}

}  // namespace rampartsmash
