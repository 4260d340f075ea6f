// Output files named on the command line or in a script: checked before the run starts.
#pragma once

#include <fstream>
#include <string>

namespace host {

// Opens `path` for writing (binary), or throws RunEnd (status 2) with a clear message.
std::ofstream open_output(const std::string& path, std::string_view what);
// Throws RunEnd (status 2) unless `path` can be written, without changing an existing file.
void check_writable(const std::string& path, std::string_view what);

}  // namespace host
