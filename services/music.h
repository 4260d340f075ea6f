// The music-string interpreter and the note queue played through timer channel 2 and port 61h.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "services/context.h"
#include "services/variables.h"

namespace services {

inline constexpr std::size_t kMusicQueueSize = 256;  // entries waiting in background mode
// "X" may nest this deep in a music string; one level more ends the program with a message.
inline constexpr int kMaxMusicNesting = 32;
// A duration unit: 1/32 of a clock tick, 2048 timer clocks.
inline constexpr std::uint64_t kClocksPerMusicUnit = pc::kClocksPerTick / 32;

struct MusicEntry {
    int frequency = 0;        // whole hertz; 0 = silence
    std::uint32_t units = 0;  // duration in 1/32 clock ticks
};

class Music final : public pc::TimedDevice {
  public:
    Music(Context& ctx, Variables& vars);
    ~Music() override;

    void play_music(std::string_view commands);
    void beep();  // 800 Hz for 4 clock ticks, queued by the same mode rules

    // The player, driven by the machine's clock.
    std::uint64_t next_due() const override;
    void fire(std::uint64_t now) override;
    void postpone(std::uint64_t clocks) override;
    std::size_t queued() const { return queue_.size(); }

  private:
    void queue_entry(MusicEntry e);
    void start(const MusicEntry& e, std::uint64_t at);  // sounds e from time `at` on
    void silence();
    void wait_for_next();  // until the sounding entry has ended and the next one started
    void note(int octave, int semitone, int length, int dots);
    void rest(int length, int dots);
    std::uint32_t duration(int length, int dots);
    // Reading a music string.
    int required_number(CommandReader& in, int low, int high);  // fails outside low..high
    static int read_dots(CommandReader& in);                    // the dots after a length
    void letter_note(CommandReader& in, int letter);
    void set_mode(CommandReader& in);

    Context& ctx_;
    Variables& vars_;
    int octave_ = 4;
    int length_ = 4;
    int tempo_ = 120;
    enum class Articulation { Normal, Legato, Staccato } articulation_ = Articulation::Normal;
    bool background_ = false;
    std::deque<MusicEntry> queue_;
    std::uint64_t sounding_until_ = 0;  // end of the entry now sounding
    bool sounding_ = false;
};

}  // namespace services
