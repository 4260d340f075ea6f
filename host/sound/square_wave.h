// A band-limited square wave that follows the speaker's timeline, for the audio device and WAV
// files.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "pc/speaker.h"

namespace host {

// `count` samples in a row of the same value.
struct SampleRun {
    float value;
    std::uint64_t count;
};

// Tones at or above this are beyond hearing.
inline constexpr double kHearingLimit = 20'000;

// Each edge of the wave is a step smoothed over two samples (polyBLEP), so tones do not alias
// harshly. Tones beyond hearing (or too high for the sample rate) are silent, as the band-limited
// wave would be, apart from the click of each start or restart of their wave: no sample has to
// follow 40,000 edges a second of a wave nobody hears.
class SquareWave {
  public:
    SquareWave(int sample_rate, double amplitude);

    void add(const pc::SpeakerEvent& e);  // in time order
    // Appends every sample that is settled by virtual time `until`: samples run one behind, since
    // a sample also depends on the edge just after it.
    void render(std::uint64_t until, std::vector<float>& out);
    // The same samples as runs of equal values: a silence or the flat between two edges is one
    // run, computed at once instead of sample by sample.
    void render_runs(std::uint64_t until, std::vector<SampleRun>& out);
    void set_amplitude(double a) { amplitude_ = a; }
    std::uint64_t samples_done() const { return cursor_; }

  private:
    double sample_time(std::uint64_t clocks) const;
    void edges_before(double t);
    void apply(const pc::SpeakerEvent& e);
    void step(double t, double level);
    double settle(std::uint64_t until);  // events and edges up to `until`; its sample time
    void drop_handed_out();
    void take_delta();  // the next sample's change of value

    int rate_;
    double amplitude_;
    std::deque<pc::SpeakerEvent> events_;
    double level_ = 0;             // -1, 0 or +1: the unsmoothed wave now
    double frequency_ = 0;         // 0 when silent
    bool beyond_hearing_ = false;  // a tone sounds, too high to be heard
    double half_ = 0;              // half a period, in samples
    double next_edge_ = 0;         // absolute sample time of the next edge
    std::uint64_t cursor_ = 0;     // index of the next sample to hand out
    double value_ = 0;             // value of the last sample handed out
    // Changes of value for samples cursor_, cursor_ + 1, ... from deltas_[head_] on.
    std::vector<double> deltas_;
    std::size_t head_ = 0;
};

}  // namespace host
