// A machine with the drawing and music services over it, for the tests of those services.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "services/draw.h"
#include "services/music.h"
#include "services/shape.h"
#include "services/variables.h"

namespace services {
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << '(' << p.x << ',' << p.y << ')';
}
}  // namespace services

namespace services::test {

using services::Point;

struct Bench {
    Bench() { machine.video.set_mode(4); }  // 320x200 graphics, so error messages print as pixels

    // Every pixel that is not colour 0, row by row.
    std::vector<Point> lit() const {
        std::vector<Point> points;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (ctx.get_pixel(x, y) != 0) points.push_back({x, y});
            }
        }
        return points;
    }
    int count(int colour) const {
        int n = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) n += ctx.get_pixel(x, y) == colour;
        }
        return n;
    }

    pc::NullHost host;
    pc::Machine machine{pc::MachineConfig{}, host};
    services::Context ctx{machine};
    services::Variables vars;
    services::Draw draw{ctx};
    services::Shapes shapes{ctx, draw, vars};
    services::Music music{ctx, vars};
};

// Points in the order Bench::lit gives them.
inline std::vector<Point> in_rows(std::vector<Point> points) {
    std::sort(points.begin(), points.end(),
              [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// Runs f, which must end the program with exit status 1; gives what it wrote to standard error.
inline std::string failure(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        f();
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    }
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << "the program did not end with status 1";
    return text;
}

}  // namespace services::test
