// Modules a program loads only when a run needs them (the window, the video writer), so that no
// other run maps the libraries they pull in.
#pragma once

#include <string>

namespace host {

// The C symbol `symbol` of the module `file`, looked for beside the program, then in the installed
// module folder relative to the program's (../lib/arcade for programs in games/), then by the
// system's library search. Null when none loads; `reasons` then says why.
void* module_symbol(const char* file, const char* symbol, std::string& reasons);

}  // namespace host
