// Finding and loading a module: beside the program, in the installed module folder, by name.
#include "host/base/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#ifndef ARCADE_MODULE_FROM_PROGRAMS  // set by host/base/CMakeLists.txt from the install layout
#define ARCADE_MODULE_FROM_PROGRAMS "../lib/arcade"
#endif

namespace host {

namespace {

// Where the module may be, in the order they are tried.
std::vector<std::string> module_places(const char* file) {
    std::vector<std::string> places;
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        places.push_back((program.parent_path() / file).string());
        // Installed, the module's folder relative to the programs' (cmake/install_layout.cmake).
        places.push_back((program.parent_path() / ARCADE_MODULE_FROM_PROGRAMS / file).string());
    }
    places.emplace_back(file);
    return places;
}

}  // namespace

void* module_symbol(const char* file, const char* symbol, std::string& reasons) {
    for (const std::string& place : module_places(file)) {
        if (place.find('/') != std::string::npos && !std::filesystem::exists(place)) continue;
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons.append(reasons.empty() ? "" : "; ").append(::dlerror());
            continue;
        }
        if (void* found = ::dlsym(handle, symbol)) return found;
        reasons.append(reasons.empty() ? "" : "; ").append(place + ": not the module asked for");
        ::dlclose(handle);
    }
    return nullptr;
}

}  // namespace host
