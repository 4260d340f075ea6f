// SIGINT and SIGTERM under the headless host: noted by the handler, acted on at the next retrace.
#pragma once

#include <csignal>

namespace host {

// While it lives, SIGINT and SIGTERM only set a flag (a second one of them ends the process as
// usual); check() on the game's thread then ends the run cleanly, outputs finished.
class InterruptWatch {
  public:
    InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    ~InterruptWatch();  // the handlers from before are back

    // Throws RunEnd with status 128 + the signal's number once one came.
    void check() const;

  private:
    struct sigaction before_[2];  // SIGINT's and SIGTERM's handlers from before
};

}  // namespace host
