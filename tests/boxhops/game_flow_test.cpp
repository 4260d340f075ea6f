// The main loop's pace and order, the key waits and the typeahead.
#include <algorithm>

#include "rig.h"

namespace boxhops::test {
namespace {

double seconds_since(const Rig& rig, std::uint64_t t) {
    return pc::seconds_from_clocks(rig.machine.now() - t);
}

TEST(Spine, LevelOneRunsAtEightToFifteenFramesASecondAndAHopTakesTwo) {
    Rig rig;
    rig.start_level();
    const auto start = rig.machine.now();
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(rig.game.frame(), Phase::Play);  // standing, status shown
    const double fps = 12 / seconds_since(rig, start);
    EXPECT_GE(fps, 8.0);
    EXPECT_LE(fps, 15.0);

    rig.stand(3, 6);
    rig.press(pc::Scan::X);
    const auto hop = rig.machine.now();
    rig.game.frame();
    EXPECT_EQ(rig.game.player_row, 3.5f);
    rig.game.frame();
    EXPECT_EQ(rig.game.player_row, 4);
    EXPECT_LE(seconds_since(rig, hop), 0.3);
}

TEST(Spine, ContinuousHoppingKeepsTheNoteQueueShort) {
    // Hopping up and down without a pause, with the rock bouncing: the notes must keep up with the
    // picture. The creature is kept still, and a hit by the rock starts the level again.
    Rig rig;
    rig.start_level();
    rig.game.creature_speed = 0;
    rig.stand(3, 6);
    std::size_t deepest = 0;
    for (int hop = 0; hop < 80; ++hop) {
        rig.press(hop % 2 == 0 ? pc::Scan::X : pc::Scan::U);
        for (int f = 0; f < 2; ++f) {
            if (rig.game.frame() != Phase::Play) {
                rig.game.game_ended = 0;
                rig.game.start_game();
                rig.stand(3, 6);
                hop = hop % 2;  // the next press goes from (3,6) again
            }
            deepest = std::max(deepest, rig.services.music.queued());
        }
    }
    EXPECT_LE(deepest, 12u) << "entries waiting in the note queue";
}

TEST(Spine, KeyWaitsLeaveTheBufferSoTwoQuickKeysPassTitleAndLegend) {
    Rig rig;
    rig.press(pc::Scan::K);
    rig.press(pc::Scan::L);
    rig.game.title_screen();
    rig.game.legend_screen();  // would wait for ever without the second key
    EXPECT_EQ(rig.services.keys.read_key(), "");
    EXPECT_EQ(rig.text(22, 8, 24), "PRESS ANY KEY TO PLAY...");
}

TEST(Spine, LevelSetUpEmptiesTheBufferAndALandingReadsOneKeyTypedDuringTheHop) {
    Rig rig;
    rig.press(pc::Scan::Space);
    rig.game.legend_screen();
    rig.press(pc::Scan::X);  // typed ahead: dropped by the set-up
    rig.game.start_game();
    rig.game.creature_speed = 0;  // out of the way
    ASSERT_EQ(rig.game.frame(), Phase::Play);
    EXPECT_EQ(rig.game.player_row, 1);

    rig.press(pc::Scan::Z);
    rig.game.frame();  // first half to (1.5, 5.5)
    rig.press(pc::Scan::X);
    rig.press(pc::Scan::I);
    rig.game.frame();  // lands on (2,5) and takes off again with X at once
    EXPECT_EQ(rig.game.player_row, 2.5f);
    EXPECT_EQ(rig.game.player_col, 5.5f);
    rig.game.frame();  // lands on (3,6); I was dropped
    rig.game.frame();
    EXPECT_EQ(rig.game.player_row, 3);
    EXPECT_EQ(rig.game.player_col, 6);
    EXPECT_EQ(rig.game.filled_count, 2);
}

TEST(Spine, WholeRunsEndInAHitThenAFallAndYStartsANewGameWithoutTheScreens) {
    // A player who passes both screens and waits is caught by the creature; "Y" starts the next
    // game at once; that one ends in a fall; "N" ends the program and run() returns.
    Rig rig;
    int legend_screens = 0, results = 0, frames = 0;
    bool on_legend = false, on_result = false, timed_out = false;
    std::vector<std::string> scores;
    rig.host.on = [&](pc::Machine& m) {
        if (pc::seconds_from_clocks(m.now()) > 300.0) {
            // Stuck: N passes every screen, is no hop and ends the program at the result screen.
            if (!timed_out) ADD_FAILURE() << "the run does not end";
            timed_out = true;
            rig.press(pc::Scan::N);
            return;
        }
        ++frames;
        const bool legend =
            rig.services.screen.graphics() && rig.text(22, 8, 24) == "PRESS ANY KEY TO PLAY...";
        const bool result = rig.services.screen.graphics() &&
                            rig.text(18, 4, 32) == "DO YOU WISH TO PLAY AGAIN (Y/N)?";
        if (legend && !on_legend) ++legend_screens;
        if (result && !on_result) {
            ++results;
            scores.push_back(rig.text(8, 9, 21));
            rig.press(results == 1 ? pc::Scan::Y : pc::Scan::N);
            frames = 0;
        }
        on_legend = legend;
        on_result = result;
        if (results == 0 && (frames == 30 || frames == 90)) rig.press(pc::Scan::Space);
        if (results == 1 && frames == 60) rig.press(pc::Scan::Z);  // to (2,5)
        if (results == 1 && frames == 80) rig.press(pc::Scan::U);  // onto the air at (1,4)
    };
    rig.game.run();
    EXPECT_EQ(results, 2);
    EXPECT_EQ(legend_screens, 1);
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0], "YOU SCORED 0 POINTS  ");
    EXPECT_EQ(scores[1], "YOU SCORED 100 POINTS");
    EXPECT_EQ(rig.game.game_ended, 1);
    EXPECT_EQ(rig.game.player_col < 4, true) << "the second game ended in a fall to the left";
}

}  // namespace
}  // namespace boxhops::test
