// Tests of the music strings and the note queue, heard on the speaker's timeline of the model.
#include <string>
#include <vector>

#include "tests/services/draw_support.h"

namespace services::test {
namespace {

constexpr std::uint64_t kUnit = services::kClocksPerMusicUnit;

// One stretch of the speaker's timeline: what it sounded and for how many music units.
struct Sound {
    double hz;
    std::uint64_t units;
    bool operator==(const Sound&) const = default;
};
void PrintTo(const Sound& s, std::ostream* os) {
    *os << s.hz << " Hz x " << s.units;
}

// What the speaker sounds for a note of f Hz: the timer divides its clock by a whole divisor.
double heard(int f) {
    return static_cast<double>(pc::kTimerHz) / (pc::kTimerHz / f);
}

std::vector<Sound> sounds(const pc::Speaker& speaker) {
    const auto& events = speaker.timeline();
    std::vector<Sound> out;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const std::uint64_t clocks = events[i + 1].time - events[i].time;
        EXPECT_EQ(clocks % kUnit, 0u) << "stretch " << i << " is not whole units";
        out.push_back({events[i].frequency, clocks / kUnit});
    }
    return out;
}

// "@1" and "@2" in a string stand for references to 1.4 and 2.5, "@i" to the integer 4, "@s" to
// a string variable.
struct Refs {
    explicit Refs(services::Variables& v)
        : values{{"@1", v.ref(one_four)},
                 {"@2", v.ref(two_half)},
                 {"@i", v.ref(four)},
                 {"@s", v.ref(text)}} {}
    std::string operator()(std::string s) const {
        for (const auto& [mark, ref] : values) {
            for (std::size_t at = s.find(mark); at != std::string::npos; at = s.find(mark)) {
                s.replace(at, mark.size(), ref);
            }
        }
        return s;
    }
    double one_four = 1.4;
    float two_half = 2.5F;
    std::int16_t four = 4;
    std::string text = "C";
    std::vector<std::pair<std::string, std::string>> values;
};

void play_all(Bench& bench, const std::string& commands) {
    bench.music.play_music(commands);
    bench.machine.advance(pc::clocks_from_ms(60'000));
}

TEST(PlayMusic, NotesSoundAtTheirPitchForTheirDuration) {
    const double rest = 0;
    const std::pair<std::string, std::vector<Sound>> cases[] = {
        // Normal articulation: 7/8 sounds, 1/8 is silence (291 = 254 + 36 units, one lost).
        {"AA", {{heard(1760), 254}, {rest, 36}, {heard(1760), 254}}},
        {"T150 D4.D", {{heard(1175), 304}, {rest, 43}, {heard(1175), 203}}},
        {"mfmll32n 35n35", {{heard(466), 36}, {heard(466), 36}}},
        {"MS A A", {{heard(1760), 218}, {rest, 72}, {heard(1760), 218}}},
        {"MF O=@1 L64 C C", {{heard(131), 15}, {rest, 2}, {heard(131), 15}}},
        {"ML O2 C A O4 C A",
         {{heard(262), 291}, {heard(440), 291}, {heard(1047), 291}, {heard(1760), 291}}},
        {"ML O=@2 C", {{heard(523), 291}}},  // 2.5 rounds to octave 3
        {"ML C# D- C+ O0 C O6 B A",
         {{heard(1109), 291},
          {heard(1109), 291},
          {heard(1109), 291},
          {heard(65), 291},
          {heard(7902), 291},
          {heard(7040), 291}}},
        {"ML N1 N84 N0 N35",
         {{heard(65), 291}, {heard(7902), 291}, {rest, 291}, {heard(466), 291}}},
        {"ML A8 A16. A", {{heard(1760), 145}, {heard(1760), 108}, {heard(1760), 291}}},
        {"ML A P4 A", {{heard(1760), 291}, {rest, 291}, {heard(1760), 291}}},
        {"ML A P4. A", {{heard(1760), 291}, {rest, 436}, {heard(1760), 291}}},
        {"ML A P0 A", {{heard(1760), 291}, {heard(1760), 291}}},
        {"ML L320 A A", {{heard(1760), 18}, {heard(1760), 18}}},  // only the low 8 bits: L64
        {"MLA;;a 4 ;A", {{heard(1760), 291}, {heard(1760), 291}, {heard(1760), 291}}},
    };
    for (const auto& [commands, expected] : cases) {
        SCOPED_TRACE(commands);
        Bench bench;
        const Refs refs(bench.vars);
        play_all(bench, refs(commands));
        EXPECT_EQ(sounds(bench.machine.speaker), expected);
        EXPECT_FALSE(bench.machine.speaker.sounding());
    }
}

TEST(PlayMusic, BeepIsAnEntryOfTheSameQueue) {
    Bench bench;
    bench.music.beep();
    play_all(bench, "ML A");
    EXPECT_EQ(sounds(bench.machine.speaker),
              (std::vector<Sound>{{heard(800), 128}, {heard(1760), 291}}));
}

TEST(PlayMusic, ForegroundReturnsWhenTheLastNoteStartsAndTheNextCallWaits) {
    Bench bench;
    bench.music.play_music("ML AAA");
    std::vector<std::uint64_t> starts;
    for (const pc::SpeakerEvent& e : bench.machine.speaker.timeline()) starts.push_back(e.time);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1] - starts[0], 291 * kUnit);
    EXPECT_EQ(bench.machine.now(), starts[2]);
    EXPECT_TRUE(bench.machine.speaker.sounding());

    bench.music.play_music("A");
    ASSERT_EQ(bench.machine.speaker.timeline().size(), 4u);
    EXPECT_EQ(bench.machine.speaker.timeline()[3].time, starts[2] + 291 * kUnit);
}

TEST(PlayMusic, BackgroundQueueMakesTheCallerWaitOnceFull) {
    // 128 notes are 256 entries: one sounds and 255 wait. One note more fills the queue, and its
    // second entry waits until the first entry has ended.
    for (int notes : {128, 129}) {
        SCOPED_TRACE(notes);
        Bench bench;
        bench.music.play_music("MB");
        bench.music.play_music(std::string(static_cast<std::size_t>(notes), 'A'));
        const std::uint64_t first = bench.machine.speaker.timeline().front().time;
        const std::uint64_t first_end = first + 254 * kUnit;
        if (notes == 128) {
            EXPECT_EQ(bench.music.queued(), 255u);
            EXPECT_LT(bench.machine.now(), first_end);
        } else {
            EXPECT_EQ(bench.music.queued(), 256u);
            EXPECT_GE(bench.machine.now(), first_end);
        }
    }

    // A foreground note waits for the whole background queue.
    Bench bench;
    bench.music.play_music("MB AA");
    EXPECT_EQ(bench.music.queued(), 3u);
    bench.music.play_music("MF A");
    const auto& events = bench.machine.speaker.timeline();
    ASSERT_EQ(events.size(), 6u);  // the last is the start of the new note's silence
    EXPECT_EQ(events[4].time, events[0].time + 2 * 290 * kUnit);
    EXPECT_EQ(bench.music.queued(), 0u);
}

TEST(PlayMusic, ImpossibleCommandsEndTheProgramWithTheirMessage) {
    const std::string illegal = "Illegal function call\n";
    const std::string mismatch = "Type mismatch\n";
    const std::pair<std::string, std::string> cases[] = {
        {"H", illegal},    {"N", illegal},     {"N85", illegal}, {"O", illegal},
        {"O7", illegal},   {"O-1", illegal},   {"L0", illegal},  {"L65", illegal},
        {"T31", illegal},  {"T256", illegal},  {"P", illegal},   {"P65", illegal},
        {"M", illegal},    {"MX", illegal},    {"C-", illegal},  {"F-", illegal},
        {"B#", illegal},   {"E#", illegal},    {"E+", illegal},  {"A65", illegal},
        {"X12", illegal},  {"A=@i", illegal},  // no reference for a note's length
        {"X@i", mismatch}, {"O=@s", mismatch},
    };
    for (const auto& [commands, message] : cases) {
        SCOPED_TRACE(commands);
        Bench bench;
        const Refs refs(bench.vars);
        EXPECT_EQ(failure([&] { bench.music.play_music(refs(commands)); }), message);
    }

    Bench bench;  // what was queued before the error still plays
    EXPECT_EQ(failure([&] { bench.music.play_music("MB ML A Z"); }), illegal);
    bench.machine.advance(pc::clocks_from_ms(10'000));
    EXPECT_EQ(sounds(bench.machine.speaker), (std::vector<Sound>{{heard(1760), 291}}));

    std::string self = "C";
    self.append("X").append(bench.vars.ref(self));
    EXPECT_EQ(failure([&] { bench.music.play_music("MB" + self); }),
              std::string(services::kNestingTooDeep) + "\n");
}

}  // namespace
}  // namespace services::test
