// Number formatting and parsing, the random sequence and the joystick services.
#include <gtest/gtest.h>

#include <string>

#include "services/joystick.h"
#include "services/random.h"
#include "services/screen.h"
#include "text_fixture.h"

namespace {

using services::number_string;
using services::number_text;
using services::number_value;

// Checks the number, random and joystick services by their visible results. Number text and typed
// answers run through tables of inputs and exact outputs. The random tests scale each draw back to
// its whole seed, so the sequence is compared without rounding. The joystick tests change the
// machine's stick between reads to show which calls sample it, then check that bad arguments end
// the program.
TEST(TextNumbers, PrintFormatOfNumbers) {
    struct Case {
        double value;
        const char* text;
    };
    // Seven significant digits are kept: 9999999.6 rounds up to an eighth digit and so turns into
    // 1E+07. A value beyond single precision, such as -1e300, is held at the largest one.
    const Case cases[] = {
        {0, " 0 "},
        {3100, " 3100 "},
        {-5, "-5 "},
        {0.25, " .25 "},
        {-0.5, "-.5 "},
        {2.5, " 2.5 "},
        {1.0 / 3, " .3333333 "},
        {0.1, " .1 "},
        {1234567, " 1234567 "},
        {123456.7, " 123456.7 "},
        {9999999.6, " 1E+07 "},
        {12345678, " 1.234568E+07 "},
        {0.001, " .001 "},
        {1e-7, " .0000001 "},
        {1.5e-8, " 1.5E-08 "},
        {-32768, "-32768 "},
        {-1e300, "-3.402823E+38 "},
        {-0.0, " 0 "},
    };
    for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << "value " << c.value;
    EXPECT_EQ(number_string(35), " 35");
    EXPECT_EQ(number_string(-2.5), "-2.5");
}

TEST(TextNumbers, ValueOfTypedAnswers) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that does not fit, so "1e3" gives 1 and "1.2.3" gives
    // 1.2. Blanks are skipped only before the sign: " - 4" gives 0.
    const Case cases[] = {
        {"2.5", 2.5}, {"4x", 4},    {"  4", 4},     {"", 0},    {"abc", 0},
        {"-3", -3},   {"+.5", 0.5}, {"1.2.3", 1.2}, {"5.", 5},  {".", 0},
        {"-", 0},     {" - 4", 0},  {"1e3", 1},     {"007", 7}, {"\t12 5", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number_value(c.text), c.value) << "text \"" << c.text << '"';
}

// The sequence as seeds: each value is seed / 2^24, exactly representable in single precision.
TEST(TextRandom, SequenceFromTheStartSeedAndReseeding) {
    constexpr float kRange = 16777216.0f;
    services::Random r;
    EXPECT_EQ(r.random_number() * kRange, 2814644.0f);
    EXPECT_EQ(r.random_number(0) * kRange, 2814644.0f);  // repeats the last
    // Arguments 7 and -1 both just draw the next value; the negative one does not reseed.
    EXPECT_EQ(r.random_number(7) * kRange, 2987687.0f);
    EXPECT_EQ(r.random_number(-1) * kRange, 9123534.0f);
    EXPECT_EQ(r.random_number() * kRange, 7451225.0f);

    struct Case {
        int seed;
        float next;
    };
    // From the start seed 5 (low byte 5): seed n gives n x 256 + 5, wrapped to 24 bits.
    const Case cases[] = {{0, 2814644}, {1, 7270324}, {-1, 15136180}, {65536, 2814644}};
    for (const Case& c : cases) {
        // A new generator for each case, because reseeding keeps the low byte of the current seed.
        // Seed 65536 x 256 wraps to 0 and so matches seed 0.
        services::Random fresh;
        fresh.seed_random(c.seed);
        EXPECT_EQ(fresh.random_number() * kRange, c.next) << "seed " << c.seed;
    }
}

TEST(TextRandom, ValuesStayBelowOne) {
    services::Random r;
    for (int i = 0; i < 100000; ++i) {
        const float v = r.random_number();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

using TextStick = services::test::TextFixture;

TEST_F(TextStick, AxesComeFromOneSamplingAndButtonOnceEnabled) {
    services::Stick stick(ctx);
    machine.joystick = {10, 200, true};
    EXPECT_EQ(stick.read_trigger(1), 0);  // not enabled yet
    EXPECT_EQ(stick.read_stick(0), 10);
    machine.joystick.y = 50;
    EXPECT_EQ(stick.read_stick(1), 200);  // the y of that sampling
    EXPECT_EQ(stick.read_stick(0), 10);
    EXPECT_EQ(stick.read_stick(1), 50);

    stick.enable_trigger();
    EXPECT_EQ(stick.read_trigger(1), -1);
    machine.joystick.button1 = false;
    EXPECT_EQ(stick.read_trigger(1), 0);
}

TEST_F(TextStick, OutOfRangeArgumentsEndTheProgram) {
    services::Stick stick(ctx);
    // Enabled first, so that the refusals below come from the argument alone.
    stick.enable_trigger();
    EXPECT_EQ(services::test::exit_status([&] { stick.read_stick(2); }), 1);
    EXPECT_EQ(services::test::exit_status([&] { stick.read_stick(-1); }), 1);
    EXPECT_EQ(services::test::exit_status([&] { stick.read_trigger(0); }), 1);
    EXPECT_EQ(services::test::exit_status([&] { stick.read_trigger(2); }), 1);
}

}  // namespace
