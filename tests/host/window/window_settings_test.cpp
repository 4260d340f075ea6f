// The window's settings file: where it lives, what a line says, and what is left out.
#include "host/window/window_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace {

using host::WindowSettings;

// The config folder counts only when it is an absolute path. Unset, empty or relative, it gives
// way to .config under the home folder, and a home that is missing or relative too leaves no path
// at all.
TEST(WindowSettings, LiveInTheConfigFolderOrUnderHome) {
    const struct {
        const char* config_home;
        const char* home;
        std::optional<std::string> path;
    } cases[] = {
        {"/x/conf", "/home/p", "/x/conf/arcade/trog.conf"},
        {nullptr, "/home/p", "/home/p/.config/arcade/trog.conf"},
        {"", "/home/p", "/home/p/.config/arcade/trog.conf"},
        {"relative/conf", "/home/p", "/home/p/.config/arcade/trog.conf"},  // not absolute
        {nullptr, nullptr, std::nullopt},
        {nullptr, "relative", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = host::settings_path("trog", c.config_home, c.home);
        EXPECT_EQ(p ? std::optional(p->string()) : std::nullopt, c.path)
            << (c.config_home ? c.config_home : "(unset)");
    }
}

// Each line is judged alone, so a bad one leaves its field unset without spoiling the others.
// Scale 16 is taken where 0 and 17 are not, and a second space before the number is enough to drop
// a line. A last line without a newline still counts.
TEST(WindowSettings, LinesOutOfRangeOrUnknownAreLeftOut) {
    const struct {
        const char* text;
        WindowSettings expected;
    } cases[] = {
        {"scale 4\nfullscreen yes\nvolume 30\n", {4, true, 30}},
        {"# a comment\nvolume 0\nfullscreen no", {std::nullopt, false, 0}},
        {"scale 0\nscale 17\nvolume 101\nvolume -1\nfullscreen 1\n", {}},
        {"scale 4x\nscale\nvolume  5\ncolour red\n\n", {}},
        {"scale 2\nscale 16\n", {16, std::nullopt, std::nullopt}},  // the last one
    };
    for (const auto& c : cases) EXPECT_EQ(host::parse_settings(c.text), c.expected) << c.text;
}

TEST(WindowSettings, WrittenAndReadBackInAFolderMadeForThem) {
    // The process id keeps runs going on at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("window_settings_" + std::to_string(::getpid()));
    const auto path = dir / "arcade" / "boxhops.conf";
    EXPECT_EQ(host::read_settings(path), WindowSettings{});  // no file yet
    // The second round writes over the first one's file with every field changed, so a value left
    // from the old file would show.
    for (const WindowSettings& s : {WindowSettings{5, false, 100}, WindowSettings{1, true, 0}}) {
        EXPECT_EQ(host::write_settings(path, s), std::nullopt);
        EXPECT_EQ(host::read_settings(path), s);
    }
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".new"));
    // A folder that cannot be made: the system's reason.
    std::filesystem::create_directories(dir);
    // A plain file stands where a folder is needed, so the folder below it cannot be made.
    const auto blocked = dir / "file";
    { std::ofstream(blocked) << "x"; }
    const auto failure = host::write_settings(blocked / "arcade" / "trog.conf", {2, false, 5});
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
