// Icons taken from a program's own picture, and the failures that stop the build making them.
#include "host/desktop/icon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/base/errors.h"
#include "host/outputs/png.h"
#include "tests/host/demo_program.h"

namespace {

namespace fs = std::filesystem;

// At size 1 the one pixel covers equal parts of A and B: red 0xFF halves to 127.5 and rounds up to
// 0x80, blue 0xFE halves to exactly 0x7F. At size 4 the area has only two rows, so each is used
// twice.
TEST(Icon, EachPixelAveragesThePartOfTheAreaItCovers) {
    constexpr std::uint32_t A = 0xFF0000, B = 0x0000FE;
    const pc::Picture area{4, 2, {A, A, B, B, A, A, B, B}};
    const struct {
        int size;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {1, {0x80007F}},
        {2, {A, B, A, B}},
        {4, {A, A, B, B, A, A, B, B, A, A, B, B, A, A, B, B}},
    };
    for (const auto& c : cases) {
        const auto icon = host::icon_picture(area, c.size);
        EXPECT_EQ(icon.width, c.size);
        EXPECT_EQ(icon.height, c.size);
        EXPECT_TRUE(icon.pixels == c.pixels) << c.size;
    }
}

// Takes the same picture in two ways, a headless run whose script saves a shot and icon_area()
// with its empty script, and compares them pixel by pixel.
TEST(Icon, TheAreaIsTheSquareOfThePictureOnceTheScriptHasRun) {
    // The process number keeps test processes that run at the same time out of each other's files.
    const auto dir = fs::temp_directory_path() / ("host_icon_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto shot = (dir / "title.png").string();
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the run reads it.
    std::ofstream(dir / "s.txt") << "waitfor \"PRESS A KEY\"\nshot " << shot << "\n";
    std::string script = (dir / "s.txt").string();
    std::vector<std::string> args{"hostdemo", "--headless", "--script", script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ASSERT_EQ(
        host::run(static_cast<int>(argv.size()), argv.data(), hostdemo::kInfo, hostdemo::program),
        0);
    const auto picture = host::read_png(shot);
    fs::remove_all(dir);

    // 24 lines of a 320x200 picture are 29 pixels wide on a 4:3 monitor.
    const auto area = host::icon_area(hostdemo::kInfo, hostdemo::program);
    // A pixel is 5/6 as wide as it is high there, so 24 lines need 24 * 6 / 5 = 28.8 pixels
    // across. The sizes are asserted because the loops below index by them.
    ASSERT_EQ(area.width, 29);
    ASSERT_EQ(area.height, 24);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            ASSERT_EQ(area.at(x, y), picture.at(16 + x, 16 + y)) << x << "," << y;
}

// In the second case 300 plus the 29 pixels of width passes 320. In the third, Esc makes the
// program exit with 4, yet the error carries the usage status, not the program's own.
TEST(Icon, AScriptThatFailsOrAProgramThatEndsFirstIsReported) {
    const struct {
        host::IconSource icon;
        int status;
        const char* message;
    } cases[] = {
        {{"waitfor \"NEVER\" 1s\n", 16, 16, 24}, host::kStatusCheck, "hostdemo's icon script"},
        {{"", 300, 16, 24},
         host::kStatusUsage,
         "the icon's square lies outside the 320x200 picture"},
        {{"press Esc\nwait 5s\n", 16, 16, 24},
         host::kStatusUsage,
         "the program ended before the script did"},
        {{"", 0, 0, 0}, host::kStatusUsage, "hostdemo has no icon"},
    };
    for (const auto& c : cases) {
        // A copy, so that each case changes only the icon and the shared description stays as it
        // is.
        auto info = hostdemo::kInfo;
        info.icon = c.icon;
        try {
            host::icon_area(info, hostdemo::program);
            // Reached only when icon_area() did not throw.
            ADD_FAILURE() << c.message;
        } catch (const host::RunEnd& e) {
            EXPECT_EQ(e.status, c.status) << e.message;
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        }
    }
}

}  // namespace
