// Ending the program on an impossible argument: the message on screen and on standard error.
#include "services/errors.h"

#include <iostream>

#include "pc/dos.h"
#include "services/screen.h"

namespace services {

void fail(Context& ctx, std::string_view message) {
    // A screen of our own picks up the mode and cursor the machine shows; printing through it is
    // no check point, so no key handler runs on the way out.
    Screen screen(ctx);
    if (screen.cursor_column() > 1) screen.new_line();
    for (char c : message) screen.put_char(c);
    screen.new_line();
    std::cerr << message << '\n';
    throw pc::ProgramExit{1};
}

}  // namespace services
