// Preloaded into a window host under measure: SDL's disk audio driver writes its file through
// stdio, whose 4 KiB buffer holds back up to two device buffers (20 ms) after the driver has
// played them. Unbuffered, the file grows as the driver plays, which is what window_probe reads.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Open = FILE* (*)(const char*, const char*);

FILE* unbuffered_if_audio(FILE* f, const char* path) {
    const char* audio = std::getenv("SDL_DISKAUDIOFILE");
    if (f && audio && std::strcmp(path, audio) == 0) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

Open next(const char* name) {
    return reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

FILE* fopen(const char* path, const char* mode) {
    static const Open real = next("fopen");
    return unbuffered_if_audio(real(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode) {
    static const Open real = next("fopen64");
    return unbuffered_if_audio(real(path, mode), path);
}
}
