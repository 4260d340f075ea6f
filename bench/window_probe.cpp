// Measures a window host from outside, as a player meets it: keys sent to the X server, the
// window's picture read back from it, and the sound as SDL's disk audio driver writes it.
//
//   window_probe keys PID COUNT         COUNT presses, a letter and Backspace in turn, to the
//   window
//                                       of process PID; a line each: milliseconds from the key to
//                                       the picture changing
//   window_probe sound PID AUDIO_FILE   one press of Space; a line "picture MS sound MS": from the
//                                       key to the picture changing and to its first sound
//   window_probe start COUNT PROGRAM    COUNT runs of PROGRAM --stats; a line each: milliseconds
//                                       from its exec to the first picture it says it showed, and
//                                       to the first that showed what the program drew
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSampleRate = 48'000;  // the window host's audio device
constexpr double kNoChangeMs = 500;  // a press that changes nothing this long is "none"
constexpr double kSettleMs = 60;     // after a change, until the picture is taken again

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void sleep_ms(double ms) {
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(ms * 1000)));
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "window_probe: %s\n", why.c_str());
    std::exit(1);
}

// The process that made window `w` (_NET_WM_PID), 0 when it does not say.
long pid_of(Display* d, Window w) {
    const Atom property = XInternAtom(d, "_NET_WM_PID", True);
    if (property == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// The viewable top-level window of process `pid`, waited for up to 10 s.
Window find_window(Display* d, long pid) {
    const double give_up = now_ms() + 10'000;
    while (now_ms() < give_up) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a{};
                if (pid_of(d, children[i]) == pid && XGetWindowAttributes(d, children[i], &a) &&
                    a.map_state == IsViewable) {
                    const Window w = children[i];
                    XFree(children);
                    return w;
                }
            }
            if (children) XFree(children);
        }
        sleep_ms(20);
    }
    fail("no window of process " + std::to_string(pid));
}

// The window's picture, read through shared memory so that a read costs about a millisecond.
class Grabber {
  public:
    Grabber(Display* d, Window w) : d_(d), w_(w) {
        XWindowAttributes a{};
        XGetWindowAttributes(d, w, &a);
        image_ =
            XShmCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &shm_,
                            static_cast<unsigned>(a.width), static_cast<unsigned>(a.height));
        if (!image_) fail("no shared-memory image");
        bytes_ = static_cast<std::size_t>(image_->bytes_per_line) *
                 static_cast<std::size_t>(image_->height);
        shm_.shmid = shmget(IPC_PRIVATE, bytes_, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        if (!XShmAttach(d, &shm_)) fail("cannot share memory with the X server");
        shmctl(shm_.shmid, IPC_RMID, nullptr);
    }
    ~Grabber() {
        XShmDetach(d_, &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    }
    std::vector<char> take() {
        XShmGetImage(d_, w_, image_, 0, 0, AllPlanes);
        return {image_->data, image_->data + bytes_};
    }
    bool differs(const std::vector<char>& before) {
        XShmGetImage(d_, w_, image_, 0, 0, AllPlanes);
        return std::memcmp(before.data(), image_->data, bytes_) != 0;
    }

  private:
    Display* d_;
    Window w_;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    std::size_t bytes_ = 0;
};

void press(Display* d, KeySym key, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), down ? True : False, CurrentTime);
    XFlush(d);
}

// Milliseconds from now to the picture changing, or nothing within kNoChangeMs.
std::optional<double> until_change(Grabber& g, const std::vector<char>& before, double from) {
    while (now_ms() - from < kNoChangeMs) {
        if (g.differs(before)) return now_ms() - from;
        sleep_ms(0.25);
    }
    return std::nullopt;
}

// The disk audio driver's file, read as it grows: 32-bit float samples, one channel. The file
// starts again each time the device opens. The benchmark preloads unbuffered_disk_audio.so into
// the host, so that each buffer reaches the file when the driver plays it.
class SoundWatch {
  public:
    explicit SoundWatch(const char* path) : path_(path) { skip_to_end(); }
    void skip_to_end() {
        struct stat st {};
        offset_ = ::stat(path_, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    }
    // The real time of the first audible sample that arrived since the last call, if any: the
    // driver writes a buffer as it plays it, so a sample sounds its place in the piece later.
    std::optional<double> audible() {
        const int fd = ::open(path_, O_RDONLY);
        if (fd < 0) return std::nullopt;
        const double seen = now_ms();
        struct stat st {};
        ::fstat(fd, &st);
        const auto size = static_cast<std::size_t>(st.st_size);
        if (size < offset_) offset_ = 0;  // opened again
        std::vector<float> samples((size - offset_) / sizeof(float));
        const ssize_t n = ::pread(fd, samples.data(), samples.size() * sizeof(float),
                                  static_cast<off_t>(offset_));
        ::close(fd);
        if (n <= 0) return std::nullopt;
        offset_ += static_cast<std::size_t>(n);
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof(float); ++i)
            if (std::fabs(samples[i]) > 1e-4f)
                return seen + 1000.0 * static_cast<double>(i) / kSampleRate;
        return std::nullopt;
    }

  private:
    const char* path_;
    std::size_t offset_ = 0;
};

int probe(Display* d, Window w, const std::string& mode, const char* arg) {
    Grabber grab(d, w);
    sleep_ms(200);  // the window's first pictures

    if (mode == "keys") {
        std::mt19937 random(1);
        const int count = std::atoi(arg);
        for (int i = 0; i < count; ++i) {
            // At every phase of the frame: a pause of 50 to 150 ms before each press.
            sleep_ms(50 + static_cast<double>(random() % 100'000) / 1000.0);
            const auto before = grab.take();
            const KeySym key = i % 2 == 0 ? XK_a : XK_BackSpace;
            const double sent = now_ms();
            press(d, key, true);
            const auto ms = until_change(grab, before, sent);
            press(d, key, false);
            if (ms) {
                std::printf("%.2f\n", *ms);
            } else {
                std::printf("none\n");
            }
            std::fflush(stdout);
            sleep_ms(kSettleMs);
        }
    } else if (mode == "sound") {
        SoundWatch sound(arg);
        const auto before = grab.take();
        sound.skip_to_end();
        const double sent = now_ms();
        press(d, XK_space, true);
        std::optional<double> picture, heard;
        while (now_ms() - sent < 1000 && (!picture || !heard)) {
            if (!picture && grab.differs(before)) picture = now_ms() - sent;
            if (!heard)
                if (auto t = sound.audible()) heard = *t - sent;
            sleep_ms(0.25);
        }
        press(d, XK_space, false);
        if (!picture || !heard) fail("no picture or no sound after the key");
        std::printf("picture %.2f sound %.2f\n", *picture, *heard);
    } else {
        fail("no mode " + mode);
    }
    return 0;
}

struct FirstPictures {
    double any;  // milliseconds from the exec to the first picture
    double own;  // and to the first of the program's own
};

// From the exec of `program` (in a window, for 300 ms) to its first pictures.
FirstPictures first_pictures(const char* program) {
    char script[] = "/tmp/window_probe_XXXXXX";
    const int fd = mkstemp(script);
    if (fd < 0 || write(fd, "wait 300ms\n", 11) != 11) fail("cannot write a script");
    ::close(fd);
    int out[2];
    if (pipe(out) != 0) fail("no pipe");
    const double start = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(program, program, "--script", script, "--stats", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(out[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    waitpid(pid, nullptr, 0);
    ::unlink(script);
    // The exec is before the program's own start: the time on the monotonic clock counts it.
    const auto shown = [&](const std::string& what) {
        const auto at = said.find(what + " shown ");
        const auto clock = at == std::string::npos ? at : said.find("(at ", at);
        if (clock == std::string::npos)
            fail(std::string(program) + " showed no " + what + ": " + said);
        return std::strtod(said.c_str() + clock + 4, nullptr) - start;
    };
    return {shown("first picture"), shown("first picture of the program's own")};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        fail("usage: window_probe keys PID COUNT | sound PID AUDIO_FILE | start COUNT PROGRAM");
    const std::string mode = argv[1];
    if (mode == "start") {
        // Connected all along, as a desktop's own clients are: an X server that loses its last
        // client starts afresh (about 30 ms, its keyboard compiled again), which no player meets.
        Display* d = XOpenDisplay(nullptr);
        if (!d) fail("no display");
        for (int i = 0; i < std::atoi(argv[2]); ++i) {
            const FirstPictures p = first_pictures(argv[3]);
            std::printf("%.2f %.2f\n", p.any, p.own);
        }
        XCloseDisplay(d);
        return 0;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) fail("no display");
    const Window w = find_window(d, std::atol(argv[2]));
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    const int status = probe(d, w, mode, argv[3]);
    XCloseDisplay(d);
    return status;
}
