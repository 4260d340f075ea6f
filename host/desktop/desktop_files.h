// What a desktop needs to offer a program to its player: icons, a desktop entry, a manual page.
#pragma once

#include <string>

#include "host/base/program.h"

namespace host {

// The desktop entry (NAME.desktop) that starts the program in its window.
std::string desktop_entry(const Description& info);

// The manual page (section 6, games) with the same keys, options and script commands as --help.
std::string manual_page(const Description& info);

// Writes, below `dir`, icons/hicolor/NxN/apps/NAME.png for each of the icon sizes,
// applications/NAME.desktop and man/man6/NAME.6: the layout of a share folder. Throws RunEnd
// (status 2) when a file cannot be written.
void write_desktop_files(const std::string& dir, const Description& info, const Program& program);

}  // namespace host
