// Tests of the shape-string interpreter: moves, scale, angle, flags, numbers, references, errors.
#include <string>
#include <vector>

#include "tests/services/draw_support.h"

namespace services::test {
namespace {

// Runs shape strings on a Bench and checks three outcomes: the pen left in the context, the pixels
// lit on the screen, and the message with which a bad string ends the program. Strings are carried
// out command by command, so position, colour, scale and angle build up and outlast the call.
// Tests therefore take a fresh Bench per case where leftover state would disturb the next one.
// Cases that name no starting point count on the pen starting at (160,100).
TEST(DrawShape, MovesThePenByTheCommands) {
    struct Case {
        std::vector<std::string> calls;
        Point pen;
    };
    // Scale counts in quarters and the product is cut to a whole number: at s10, R35 moves 35*10/4
    // = 87.5, so 87, and ends at 247. The quarter-turn factors round to the nearest instead:
    // 4*307/256 is about 4.8 and moves 5, while 4*213/256 is about 3.3 and moves 3.
    const Case cases[] = {
        {{""}, {160, 100}},
        {{"u"}, {160, 99}},
        {{"D14 37"}, {160, 1537}},         // blanks inside a number are skipped
        {{"U12345"}, {160, 100 - 12345}},  // five digits where the string ends
        {{"s10R1"}, {162, 100}},
        {{"s10R35"}, {247, 100}},
        {{"s12U1"}, {160, 97}},
        {{"s1d3d2"}, {160, 100}},  // each scales to 0
        {{"s1D5"}, {160, 101}},
        {{"S4", "S8", "R1"}, {162, 100}},  // scale stays for later calls
        {{"A1R4"}, {160, 97}},             // right turns up, shortened by 213/256
        {{"A1U4"}, {155, 100}},            // up turns left, lengthened by 307/256
        {{"A2R4"}, {156, 100}},
        {{"A3R4"}, {160, 103}},
        {{"A1", "R4"}, {160, 97}},
        {{"bm140,120"}, {140, 120}},
        {{"BM+5,-7"}, {165, 93}},
        {{"S8BM+5,-7"}, {170, 86}},  // relative M is scaled
        {{"S8A2BM5,7"}, {5, 7}},     // absolute M is neither scaled nor turned
        {{"A2BM+5,0"}, {155, 100}},
        {{"NU5R3"}, {163, 100}},
        {{"BM-170,0", "NR3"}, {0, 100}},  // back to the move's start as clamped
        {{"BM5,100", "L10"}, {-5, 100}},
        {{"BM5,100", "L10", "R10"}, {5, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.calls));
        Bench bench;
        // The strings of one case share a Bench, so R1 after "S4" and "S8" still sees scale 8 and
        // moves 2.
        for (const std::string& s : c.calls) bench.shapes.draw_shape(s);
        EXPECT_EQ(bench.ctx.pen, c.pen);
    }
}

TEST(DrawShape, SpellingsOfTheSameDrawingSetTheSamePixels) {
    // In the last pair L10 heads for x = -5 and can light only 5 down to 0. R10 then brings the
    // pen back to 5 over the same pixels, which R5 from 0 lights too.
    const std::pair<std::string, std::string> cases[] = {
        {"u", "U1"},
        {"d3d2", "D5"},
        {"NU5R3", "U5BD5R3"},
        {"D14 37", "D1437"},
        {"r;3 ;u 2", "R3U2"},
        {"bm140,120 r2", "BM 140 , 120R2"},
        {"e2f2g2h2", "M+2,-2 M+2,+2 M-2,+2 M-2,-2"},
        {"A1R4", "U3"},
        {"BM5,100 L10 C1 R10", "BM0,100 C1 R5 BM5,100"},
    };
    for (const auto& [a, b] : cases) {
        SCOPED_TRACE(a + " ~ " + b);
        Bench first;
        first.shapes.draw_shape(a);
        Bench second;
        second.shapes.draw_shape(b);
        EXPECT_EQ(first.lit(), second.lit());
        // Without this, two strings that both draw nothing would pass as equal.
        EXPECT_NE(first.lit(), std::vector<Point>{});
        EXPECT_EQ(first.ctx.pen, second.ctx.pen);
    }
}

TEST(DrawShape, ColourAndScaleCarryOverToLaterCalls) {
    Bench bench;
    // Scale 12 triples each move, so in the next call u1 climbs from row 120 to 117 and r3 runs
    // from column 140 to 149.
    bench.shapes.draw_shape("s12c2bm140,120");
    bench.shapes.draw_shape("u1r3");
    // The corner (140,117) is left to the loop below; listing it here too would make the expected
    // count 14 instead of 13.
    std::vector<Point> expected{{140, 118}, {140, 119}, {140, 120}};
    for (int x = 140; x <= 149; ++x) expected.push_back({x, 117});
    EXPECT_EQ(bench.lit(), in_rows(expected));
    EXPECT_EQ(bench.count(2), static_cast<int>(expected.size()));
    EXPECT_EQ(bench.ctx.pen, (Point{149, 117}));
}

TEST(DrawShape, LineStopsAtTheEdgeWhileThePenGoesOn) {
    Bench bench;
    // The move covers 1437 rows and would end at row 1537, so all but the rows down to 199 must be
    // clipped. The first test checks the pen's end for this same string.
    bench.shapes.draw_shape("D14 37");
    EXPECT_EQ(bench.count(3), 100);  // rows 100-199
    EXPECT_EQ(bench.ctx.get_pixel(160, 199), 3);
}

TEST(DrawShape, ReferencesGiveNumbersAndStrings) {
    Bench bench;
    std::int16_t seven = 7;
    float up = 2.5F;
    float down = -2.5F;
    double near_one = 1.4;
    std::string figure = "R5";
    auto& v = bench.vars;
    // A minus before the reference negates the value, so "U-=" with 7 moves down 7. A negative
    // variable turns the move as well: -2.5 rounds to -3, and U then goes down 3. BM with
    // references and no sign is absolute, hence (1,1).
    const std::pair<std::string, Point> cases[] = {
        {"U=" + v.ref(seven), {160, 93}},
        {"U-=" + v.ref(seven), {160, 107}},
        {"U=" + v.ref(up), {160, 97}},  // reals are rounded, halves away from zero
        {"U=" + v.ref(down), {160, 103}},
        {"BM=" + v.ref(near_one) + ",=" + v.ref(near_one), {1, 1}},
        {"X" + v.ref(figure) + "D2", {165, 102}},
        {"X" + v.ref(figure) + "X" + v.ref(figure), {170, 100}},
    };
    for (const auto& [commands, pen] : cases) {
        SCOPED_TRACE(testing::PrintToString(commands));
        // One Bench serves all cases because the references belong to its variables, so the pen
        // has to be put back by hand.
        bench.ctx.pen = {160, 100};
        bench.shapes.draw_shape(commands);
        EXPECT_EQ(bench.ctx.pen, pen);
    }
    EXPECT_EQ(v.ref(seven), v.ref(seven));  // registering again names the same variable
}

TEST(DrawShape, NestingIsBoundedAndEndsTheProgramPastTheBound) {
    for (int depth : {services::kMaxShapeNesting, services::kMaxShapeNesting + 1}) {
        SCOPED_TRACE(depth);
        Bench bench;
        // The strings are created at full length first, so filling in the links does not move any
        // string that is already referenced.
        std::vector<std::string> chain(static_cast<std::size_t>(depth), "R1");
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            chain[i].append("X").append(bench.vars.ref(chain[i + 1]));
        // The outer string adds the first level, so a chain of `depth` strings nests exactly
        // `depth` deep. Each contributes one R1, which puts the pen at 160 + depth when the bound
        // allows it.
        const std::string outer = std::string("X").append(bench.vars.ref(chain[0]));
        if (depth <= services::kMaxShapeNesting) {
            bench.shapes.draw_shape(outer);
            EXPECT_EQ(bench.ctx.pen, (Point{160 + depth, 100}));
        } else {
            EXPECT_EQ(failure([&] { bench.shapes.draw_shape(outer); }),
                      std::string(services::kNestingTooDeep) + "\n");
        }
    }
    Bench bench;  // a string that names itself
    std::string self = "R1";
    // The reference is taken before the text is complete and still leads to the finished string,
    // since it names the variable and not its contents at that moment.
    self += "X" + bench.vars.ref(self);
    EXPECT_EQ(failure([&] { bench.shapes.draw_shape(self); }),
              std::string(services::kNestingTooDeep) + "\n");
}

TEST(DrawShape, ImpossibleCommandsEndTheProgramWithTheirMessage) {
    const std::string illegal = "Illegal function call\n";
    const std::string mismatch = "Type mismatch\n";
    // Several entries sit just past a limit: C4, A4, S0 and S256. "M10 20" fails because the blank
    // is skipped, giving 1020 with no comma after it. Five digits pass only at the end of the
    // string, so "U12345R" is refused although "U12345" is legal.
    const std::pair<std::string, std::string> plain[] = {
        {"Z", illegal},
        {"C", illegal},
        {"CU", illegal},
        {"C4", illegal},
        {"C-1", illegal},
        {"S", illegal},
        {"S0", illegal},
        {"S256", illegal},
        {"A", illegal},
        {"A4", illegal},
        {"M10 20", illegal},
        {"M10,", illegal},
        {"M", illegal},
        {"MU", illegal},
        {"U12345R", illegal},
        {"U123456", illegal},
        {"X12", illegal},
        {"U=2", illegal},
        {"1", illegal},
        {"U,", illegal},
        {std::string("X\x03\x40\x00", 4), illegal},  // no such variable
    };
    for (const auto& [commands, message] : plain) {
        SCOPED_TRACE(testing::PrintToString(commands));
        Bench bench;
        EXPECT_EQ(failure([&] { bench.shapes.draw_shape(commands); }), message);
    }

    Bench bench;
    std::int16_t number = 3;
    std::string text = "R1";
    const std::string number_ref = bench.vars.ref(number);
    const std::string text_ref = bench.vars.ref(text);
    // An intact reference to the wrong kind of variable is a type mismatch; a damaged one, as in
    // the last check, is an illegal call.
    EXPECT_EQ(failure([&] { bench.shapes.draw_shape("X" + number_ref); }), mismatch);
    EXPECT_EQ(failure([&] { bench.shapes.draw_shape("U=" + text_ref); }), mismatch);
    // A reference whose type code does not match its variable is malformed.
    EXPECT_EQ(failure([&] { bench.shapes.draw_shape("X\x02" + text_ref.substr(1)); }), illegal);
}

TEST(DrawShape, WhatWasDrawnBeforeAnErrorStays) {
    Bench bench;
    bench.shapes.draw_shape("BM100,100");
    // R5 is drawn before Z is read, so both its six pixels and the pen's move must survive the
    // error.
    failure([&] { bench.shapes.draw_shape("R5Z"); });
    for (int x = 100; x <= 105; ++x) EXPECT_EQ(bench.ctx.get_pixel(x, 100), 3) << x;
    EXPECT_EQ(bench.ctx.pen, (Point{105, 100}));
}

}  // namespace
}  // namespace services::test
