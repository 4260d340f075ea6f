// host::run: from the command line to a machine running the program under the chosen host.
#include "host/run.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/base/errors.h"
#include "host/desktop/desktop_files.h"
#include "host/headless/progress_line.h"
#include "host/outputs/output_file.h"
#include "host/outputs/picture_sink.h"
#include "host/script/recorder.h"
#include "host/script/script_player.h"
#include "host/share/share_link.h"
#include "host/session/host_factory.h"
#include "host/session/options.h"
#include "host/session/session.h"
#include "host/sound/sound_log.h"
#include "host/sound/wav.h"
#include "host/video/video.h"

namespace host {

namespace {

// Takes a program from its command line to an exit status. The options choose the host and perhaps
// a script; the output paths are checked for clashes, then the session, host and machine are put
// together and the program runs. Failures travel as RunEnd: run_machine holds back the one that
// ended the program until the outputs have been finished, and run turns it into a message on
// stderr and a status.
void print_stats(const pc::Machine& m, std::chrono::steady_clock::time_point start) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double virt = pc::seconds_from_clocks(m.now());
    std::fprintf(stderr, "virtual %.3f s in wall %.3f s: %.0fx real time\n", virt, wall,
                 wall > 0 ? virt / wall : 0.0);
}

// Writes `text` to standard output; 0, or RunEnd (status 2) when it did not all get there (a full
// device, a closed pipe), which a stream only tells once flushed.
int print_text(const std::string& text, std::string_view what) {
    errno = 0;
    std::cout << text << std::flush;
    if (std::cout) return 0;
    const int error = errno != 0 ? errno : EIO;
    std::cout.clear();
    fail_usage("standard output: cannot write the " + std::string(what) + " (" +
               std::strerror(error) + ")");
}

// Runs `f`; what it throws ends up in `failures`.
template <typename F>
void collect(std::vector<RunEnd>& failures, F&& f) {
    try {
        f();
    } catch (const RunEnd& e) {
        failures.push_back(e);
    } catch (const std::exception& e) {
        // Any other exception is turned into a RunEnd too, so the caller has one kind of failure
        // to report.
        failures.push_back({kStatusError, std::string("stopped by an error: ") + e.what()});
    }
}

// What the run writes besides the program's own doing, opened before it starts.
struct Outputs {
    SpeakerTap sound;
    PictureTap pictures;
    std::vector<std::unique_ptr<SpeakerSink>> sound_sinks;
    std::vector<std::unique_ptr<PictureSink>> picture_sinks;
    std::optional<Recorder> recorder;
    std::unique_ptr<VideoOutput> video;  // its sinks in the taps

    void add(std::unique_ptr<SpeakerSink> s) { sound.add(*sound_sinks.emplace_back(std::move(s))); }
    void add(std::unique_ptr<PictureSink> s) {
        pictures.add(*picture_sinks.emplace_back(std::move(s)));
    }
};

// How the file of an output option is opened, so that a bad one fails before anything runs.
struct OutputOpener {
    std::string Options::*field;
    void (*open)(Outputs& out, const std::string& path, std::uint32_t start_time);
};

// In the order they are opened.
// field, how its file is opened
constexpr std::array<OutputOpener, 5> kOutputOpeners{{
    // The window writes it at the end; here it is only checked.
    {&Options::window_shot, [](Outputs&, const std::string& path,
                               std::uint32_t) { check_writable(path, "window picture"); }},
    {&Options::wav, [](Outputs& out, const std::string& path,
                       std::uint32_t) { out.add(std::make_unique<WavWriter>(path)); }},
    {&Options::sound_log, [](Outputs& out, const std::string& path,
                             std::uint32_t) { out.add(std::make_unique<SoundLog>(path)); }},
    {&Options::record, [](Outputs& out, const std::string& path,
                          std::uint32_t start_time) { out.recorder.emplace(path, start_time); }},
    {&Options::video,
     [](Outputs& out, const std::string& path, std::uint32_t) {
         out.video = open_video(path);
         out.sound.add(out.video->sound());
         out.pictures.add(out.video->pictures());
     }},
}};

// Every output option is opened by a row above.
static_assert([] {
    for (const auto& option : kOptions) {
        if (option.kind != ValueKind::OutputFile) continue;
        bool opened = false;
        for (const auto& opener : kOutputOpeners)
            opened = opened || opener.field == std::get<std::string Options::*>(option.field);
        if (!opened) return false;
    }
    return true;
}());

int run_machine(const Options& o, const Description& info, const pc::MachineConfig& config,
                RunHost& h, Session& session, Outputs& out, ScriptPlayer* player,
                const Program& program) {
    const auto start = std::chrono::steady_clock::now();
    auto m = std::make_unique<pc::Machine>(config, h);
    int status = 0;
    std::optional<RunEnd> end;
    try {
        // A move back in time starts the program again on a fresh machine, which the session
        // brings to that moment: a loop, so that no rewind deepens the stack.
        for (;;) {
            try {
                program(*m);
                break;
            } catch (const RunRestart&) {
                m = std::make_unique<pc::Machine>(config, h);
            }
        }
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    } catch (const RunEnd& e) {
        end = e;
    } catch (const std::exception& e) {
        end = RunEnd{kStatusError, std::string("stopped by an error: ") + e.what()};
    } catch (...) {
        end = RunEnd{kStatusError, "stopped by an error that says nothing about itself"};
    }
    // Whatever ended the run, what was heard and played so far is kept: every output is finished,
    // also when another one fails.
    auto failures = out.sound.finish(*m);
    for (auto& f : out.pictures.finish(*m)) failures.push_back(std::move(f));
    collect(failures, [&] { h.finish(*m); });
    if (out.recorder)
        collect(failures, [&] {
            out.recorder->end_at(m->now());
            out.recorder->finish();
        });
    if (o.share_link)
        collect(failures, [&] {
            const auto text =
                recording_text(config.start_seconds, session.timeline().inputs(), m->now());
            print_text(share_link(info.name, text) + "\n", "share link");
        });
    if (o.stats) {
        print_stats(*m, start);
        for (const auto& r : session.replays())
            std::fprintf(stderr, "moved back: replayed %.3f s of play in %.1f ms\n",
                         pc::seconds_from_clocks(r.clocks), r.wall_ms);
    }
    if (!failures.empty()) {
        // An output that could not be written fails a run that would have succeeded; a run that
        // failed already keeps its own status and message.
        if (!end || end->status == 0) {
            end = failures.front();
            failures.erase(failures.begin());
        }
        for (const auto& f : failures) std::cerr << info.name << ": " << f.message << '\n';
    }
    if (end) throw *end;
    if (player) player->program_ended(status);
    return status;
}

const HostFactory& chosen_host(const Options& o) {
    // The first factory that accepts the options wins, so the order of the list matters.
    for (const HostFactory* f : host_factories())
        if (f->chosen(o)) return *f;
    fail_usage("this build has no window; run with --headless");
}

int run_options(const Options& o, const Description& info, const Program& program,
                std::chrono::steady_clock::time_point started) {
    const HostFactory& host = chosen_host(o);
    std::optional<ScriptPlayer> player;
    std::optional<std::uint32_t> script_start;
    std::optional<std::uint64_t> length;  // of the script or watched run, when known
    // A script or a watched run from a share link's text is no file of the run's.
    std::vector<RunFile> files;
    if (!o.script.empty()) {
        const auto source = read_script_source(o.script, info.name);
        if (!source.link) files.push_back({o.script, "--script", true});
        auto script = parse_script(source.text, source.file);
        script_start = script.start_time;
        length = script_length(script);
        player.emplace(std::move(script), o.update_golden);
    }
    std::optional<WatchedRun> watched;
    if (!o.watch.empty()) {
        const auto source = read_script_source(o.watch, info.name);
        if (!source.link) files.push_back({o.watch, "--watch", true});
        const auto recording = parse_script(source.text, source.file);
        watched = watched_run(recording);
        if (!player) length = watched->end;
        if (recording.start_time) script_start = recording.start_time;
    }
    const std::uint32_t start = o.time ? *o.time : script_start ? *script_start : host.start_time();
    const pc::MachineConfig config{o.start_mode, start, 1.0 / o.machine_speed};

    // Every file the run reads or writes is checked before anything is written: none that is
    // written may be another, nor a file that is read.
    for (const auto& option : kOptions)
        if (option.kind == ValueKind::OutputFile)
            if (auto path = file_of(o, option); !path.empty())
                files.push_back({std::move(path), std::string(option.name)});
    if (player)
        for (auto& f : player->files()) files.push_back(std::move(f));
    check_distinct(files);

    Outputs out;
    for (const auto& opener : kOutputOpeners)
        if (const auto& path = o.*opener.field; !path.empty()) opener.open(out, path, start);
    // Headless a video takes a while: on a terminal, how far it is.
    if (out.video && o.headless && ::isatty(STDERR_FILENO))
        out.add(std::make_unique<ProgressLine>("video", length));
    Session session(player ? &*player : nullptr, out.sound, out.pictures, o.max_time,
                    out.recorder ? &*out.recorder : nullptr, std::move(watched));
    auto h =
        host.make({o, info, session, out.recorder ? &*out.recorder : nullptr, &program, started});
    return run_machine(o, info, config, *h, session, out, player ? &*player : nullptr, program);
}

}  // namespace

int run(int argc, char** argv, const Description& info, const Program& program) {
    const auto started = std::chrono::steady_clock::now();
    const BrokenPipeIsAnError pipes;
    try {
        // The build's own request, not an option for players: the files to install, then stop.
        if (argc == 3 && std::string_view(argv[1]) == "--desktop-files") {
            write_desktop_files(argv[2], info, program);
            return 0;
        }
        auto o = parse_options(argc, argv);
        if (o.help) return print_text(help_text(info), "help text");
        if (o.version) return print_text(version_text(info), "version text");
        if (o.describe) return print_text(description_json(info), "description");
        if (auto notice = start_notice(o); !notice.empty())
            std::cerr << info.name << ": " << notice << '\n';
        return run_options(o, info, program, started);
    } catch (const RunEnd& e) {
        if (!e.message.empty()) std::cerr << info.name << ": " << e.message << '\n';
        return e.status;
    } catch (const std::exception& e) {
        std::cerr << info.name << ": stopped by an error: " << e.what() << '\n';
        return kStatusError;
    }
}

}  // namespace host
