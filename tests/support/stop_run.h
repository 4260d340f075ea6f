// What a test's host or device throws to leave a loop of the game that would otherwise run on.
#pragma once

namespace test_support {

// Not a std::exception, so that game code that catches those does not stop it by accident.
struct StopRun {};

}  // namespace test_support
