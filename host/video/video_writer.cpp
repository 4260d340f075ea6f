// The video writer on FFmpeg's libraries: each picture scaled by libswscale, encoded by libavcodec
// and laid into the file by libavformat, on a thread of its own; the sound as the WAV's samples.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "host/base/errors.h"
#include "host/outputs/output_file.h"
#include "host/sound/square_wave.h"
#include "host/sound/wav.h"
#include "host/video/video.h"
#include "pc/adapter.h"
#include "pc/clock.h"

namespace host {

namespace {

// The video's clock is the machine's: each picture at the exact retrace it was shown at.
constexpr AVRational kClockBase{1, static_cast<int>(pc::kTimerHz)};
constexpr AVRational kFrameRate{static_cast<int>(pc::kTimerHz),
                                static_cast<int>(pc::kClocksPerFrame)};
// Pictures handed over and not yet encoded; beyond this the game waits for the encoder.
constexpr std::size_t kMaxQueuedPictures = 16;
constexpr std::uint64_t kSoundEvery = pc::kTimerHz / 4;

// The encoders' settings: for these games' pixels about 200 kbit/s of picture, encoded ten times
// faster than real time on one core.
struct Settings {
    std::string_view extension;
    std::array<std::pair<const char*, const char*>, 4> video;  // the encoder's own options
    std::int64_t audio_bits;                                   // per second
};
constexpr std::array<Settings, 2> kSettings{{
    // extension, picture's encoder options, sound's bit rate
    {".mp4", {{{"preset", "ultrafast"}, {"crf", "24"}, {"tune", "animation"}, {"", ""}}}, 64'000},
    {".webm",
     {{{"deadline", "realtime"}, {"cpu-used", "8"}, {"crf", "32"}, {"row-mt", "1"}}},
     48'000},
}};

const Settings& settings_of(const VideoKind& kind) {
    for (const auto& s : kSettings)
        if (s.extension == kind.extension) return s;
    throw std::logic_error("no encoder settings for " + std::string(kind.extension));
}

struct FreeFormat {
    void operator()(AVFormatContext* f) const {
        if (f->pb) {
            av_freep(&f->pb->buffer);
            avio_context_free(&f->pb);
        }
        avformat_free_context(f);
    }
};
struct FreeCodec {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FreeFrame {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct FreePacket {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FreeScaler {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

std::string av_text(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(error, text.data(), text.size());
    return text.data();
}

// What the game's thread hands the encoder, in the order it happened.
struct Job {
    enum class Type { Picture, Sound, End } type;
    std::uint64_t now;
    std::vector<std::uint32_t> pixels;     // Picture: the monitor picture, 0xRRGGBB
    std::vector<pc::SpeakerEvent> events;  // Sound: since the last
};

class Writer final : public VideoOutput {
  public:
    Writer(const std::string& path, const VideoKind& kind);
    ~Writer() override;
    PictureSink& pictures() override { return pictures_; }
    SpeakerSink& sound() override { return sound_; }

  private:
    struct Pictures final : PictureSink {
        Writer& w;
        explicit Pictures(Writer& writer) : w(writer) {}
        void show(const pc::Picture& p, pc::Rect, std::uint64_t now) override { w.picture(p, now); }
        void finish(std::uint64_t now) override { w.finish_half(now); }
        void went_back(std::uint64_t to) override { w.went_back(to); }
    };
    struct Sound final : SpeakerSink {
        Writer& w;
        explicit Sound(Writer& writer) : w(writer) {}
        void play(std::span<const pc::SpeakerEvent> e, std::uint64_t now) override {
            w.sound_events(e, now);
        }
        void finish(std::uint64_t now) override { w.finish_half(now); }
        // The video is what was seen and heard: after a rewind, it goes on from the moment
        // reached, its time running on.
        bool live() const override { return true; }
    };

    // The game's thread.
    void picture(const pc::Picture& p, std::uint64_t now);
    void sound_events(std::span<const pc::SpeakerEvent> events, std::uint64_t now);
    void finish_half(std::uint64_t now);
    void went_back(std::uint64_t to);
    void hand_over(Job job);
    bool failed();  // mutex_ held

    // The encoder's thread.
    void work();
    void run(Job& job);
    void encode_picture(const std::vector<std::uint32_t>& pixels, std::int64_t pts);
    void encode_sound(std::uint64_t until, bool last);
    void send(AVCodecContext& codec, AVStream& stream, const AVFrame* frame);
    void end(std::uint64_t now);
    [[noreturn]] void fail(const std::string& what, int error);

    static int write_packet(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    std::string path_;
    OutputFile out_;
    std::uint64_t position_ = 0, size_ = 0;  // where the muxer writes, and the file's end
    std::optional<RunEnd> write_failure_;    // from out_, inside the muxer's call
    std::unique_ptr<AVFormatContext, FreeFormat> format_;
    std::unique_ptr<AVCodecContext, FreeCodec> video_, audio_;
    AVStream* video_stream_ = nullptr;
    AVStream* audio_stream_ = nullptr;
    std::unique_ptr<AVFrame, FreeFrame> frame_, samples_;
    std::unique_ptr<AVPacket, FreePacket> packet_;
    std::unique_ptr<SwsContext, FreeScaler> scaler_;
    SquareWave wave_{kWavRate, kWavAmplitude};
    std::vector<float> rendered_;  // samples not yet in a frame
    std::int64_t samples_sent_ = 0;
    std::int64_t last_pts_ = -1;       // of the last picture encoded
    std::vector<std::uint32_t> held_;  // the last picture, not yet encoded
    std::int64_t held_pts_ = -1;

    Pictures pictures_{*this};
    Sound sound_{*this};
    int finished_ = 0;  // of the two halves
    std::vector<pc::SpeakerEvent> pending_events_;
    std::uint64_t sound_handed_ = 0;    // virtual time of the last sound handed over
    std::uint64_t live_now_ = 0;        // the sound's time at its last call
    std::uint64_t picture_offset_ = 0;  // from the machine's time to the video's, after a rewind

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::size_t queued_pictures_ = 0;
    std::vector<std::vector<std::uint32_t>> spare_;  // picture buffers to fill again
    std::exception_ptr failure_;
    bool reported_ = false;
    bool done_ = false;
    std::thread thread_;
};

Writer::Writer(const std::string& path, const VideoKind& kind)
    : path_(path), out_(path, "video file") {
    const Settings& settings = settings_of(kind);
    av_log_set_level(AV_LOG_ERROR);  // the libraries' notes are not the run's
    AVFormatContext* f = nullptr;
    if (avformat_alloc_output_context2(&f, nullptr, kind.muxer, path.c_str()) < 0 || !f)
        throw std::runtime_error("libavformat: no muxer for " + std::string(kind.muxer));
    format_.reset(f);
    constexpr int kIoBuffer = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    if (!buffer) throw std::bad_alloc();
    format_->pb = avio_alloc_context(buffer, kIoBuffer, 1, this, nullptr, write_packet,
                                     out_.seekable() ? seek : nullptr);
    if (!format_->pb) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    format_->pb->seekable = out_.seekable() ? AVIO_SEEKABLE_NORMAL : 0;

    auto open_codec = [&](const char* name) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (!codec)
            fail_usage("--video: this build's libavcodec has no " + std::string(name) + " encoder");
        std::unique_ptr<AVCodecContext, FreeCodec> c(avcodec_alloc_context3(codec));
        if (!c) throw std::bad_alloc();
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return c;
    };
    video_ = open_codec(kind.video);
    video_->width = kVideoWidth;
    video_->height = kVideoHeight;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = kClockBase;
    video_->framerate = kFrameRate;
    video_->gop_size = 600;  // a key frame every 10 s at the least, for seeking
    video_->thread_count = 1;
    video_->bit_rate = 0;  // constant quality
    // Frames in the order shown: none waits for a later one, in the window too.
    video_->max_b_frames = 0;
    for (const auto& [key, value] : settings.video)
        if (*key && av_opt_set(video_->priv_data, key, value, 0) < 0)
            throw std::logic_error(std::string("the picture's encoder has no option ") + key);
    if (int e = avcodec_open2(video_.get(), video_->codec, nullptr); e < 0)
        fail("cannot start the picture's encoder", e);

    audio_ = open_codec(kind.audio);
    audio_->sample_rate = kWavRate;
    av_channel_layout_default(&audio_->ch_layout, 1);
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    if (const auto* formats = audio_->codec->sample_fmts) {
        // Mono: planar and packed floats are the same samples.
        bool planar = false;
        for (auto* s = formats; *s != AV_SAMPLE_FMT_NONE; ++s)
            planar = planar || *s == AV_SAMPLE_FMT_FLTP;
        audio_->sample_fmt = planar ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT;
    }
    audio_->bit_rate = settings.audio_bits;
    audio_->time_base = {1, kWavRate};
    if (int e = avcodec_open2(audio_.get(), audio_->codec, nullptr); e < 0)
        fail("cannot start the sound's encoder", e);

    auto add_stream = [&](const AVCodecContext& codec) {
        AVStream* stream = avformat_new_stream(format_.get(), nullptr);
        if (!stream) throw std::bad_alloc();
        avcodec_parameters_from_context(stream->codecpar, &codec);
        stream->time_base = codec.time_base;
        return stream;
    };
    video_stream_ = add_stream(*video_);
    audio_stream_ = add_stream(*audio_);
    video_stream_->avg_frame_rate = kFrameRate;
    video_stream_->r_frame_rate = kFrameRate;
    if (int e = avformat_write_header(format_.get(), nullptr); e < 0)
        fail("cannot begin the file", e);

    frame_.reset(av_frame_alloc());
    samples_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!frame_ || !samples_ || !packet_) throw std::bad_alloc();
    frame_->format = video_->pix_fmt;
    frame_->width = kVideoWidth;
    frame_->height = kVideoHeight;
    if (av_frame_get_buffer(frame_.get(), 0) < 0) throw std::bad_alloc();
    // Nearest neighbour: every dot and line a block of whole pixels, no blending.
    scaler_.reset(sws_getContext(pc::kDisplayWidth, pc::kDisplayHeight, AV_PIX_FMT_0RGB32,
                                 kVideoWidth, kVideoHeight, video_->pix_fmt, SWS_POINT, nullptr,
                                 nullptr, nullptr));
    if (!scaler_) throw std::runtime_error("libswscale: cannot scale the picture");
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // no thread: the game's thread encodes (hand_over runs each job at once)
    }
}

Writer::~Writer() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Writer::fail(const std::string& what, int error) {
    if (write_failure_) throw *write_failure_;
    fail_usage(path_ + ": " + what + " (" + av_text(error) + ")");
}

int Writer::write_packet(void* opaque, std::uint8_t* data, int size) {
    auto& w = *static_cast<Writer*>(opaque);
    if (w.write_failure_) return AVERROR(EIO);
    try {
        const std::span<const std::uint8_t> bytes(data, static_cast<std::size_t>(size));
        if (w.position_ == w.size_) {
            w.out_.write(bytes);
        } else {
            // Back in the file (the muxer's sizes and tables): nothing may pass its end there.
            const auto inside = std::min<std::uint64_t>(bytes.size(), w.size_ - w.position_);
            w.out_.write_at(w.position_, bytes.first(inside));
            if (inside < bytes.size()) w.out_.write(bytes.subspan(inside));
        }
        w.position_ += bytes.size();
        w.size_ = std::max(w.size_, w.position_);
        return size;
    } catch (const RunEnd& e) {
        w.write_failure_ = e;
        return AVERROR(EIO);
    }
}

std::int64_t Writer::seek(void* opaque, std::int64_t offset, int whence) {
    auto& w = *static_cast<Writer*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return static_cast<std::int64_t>(w.size_);
    const std::int64_t base = whence == SEEK_CUR   ? static_cast<std::int64_t>(w.position_)
                              : whence == SEEK_END ? static_cast<std::int64_t>(w.size_)
                                                   : 0;
    const std::int64_t to = base + offset;
    if (to < 0 || to > static_cast<std::int64_t>(w.size_)) return AVERROR(EINVAL);
    w.position_ = static_cast<std::uint64_t>(to);
    return to;
}

// A failure of the encoder's thread is thrown once; what is handed over after it is dropped.
bool Writer::failed() {
    if (!failure_) return false;
    if (!reported_) {
        reported_ = true;
        std::rethrow_exception(failure_);
    }
    return true;
}

void Writer::hand_over(Job job) {
    if (!thread_.joinable()) {
        run(job);
        return;
    }
    std::unique_lock lock(mutex_);
    const bool picture = job.type == Job::Type::Picture;
    // The encoder keeps up in real time; headless, the game waits for it when far ahead.
    changed_.wait(lock,
                  [&] { return !picture || queued_pictures_ < kMaxQueuedPictures || failure_; });
    if (failed()) return;
    if (picture) ++queued_pictures_;
    queue_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_all();
}

void Writer::picture(const pc::Picture& p, std::uint64_t now) {
    Job job{Job::Type::Picture, now + picture_offset_, {}, {}};
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            job.pixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    job.pixels.assign(p.pixels.begin(), p.pixels.end());
    hand_over(std::move(job));
}

void Writer::went_back(std::uint64_t to) {
    picture_offset_ = live_now_ - to;
}

void Writer::sound_events(std::span<const pc::SpeakerEvent> events, std::uint64_t now) {
    live_now_ = now;
    pending_events_.insert(pending_events_.end(), events.begin(), events.end());
    // Handed over with events, and through a silence a few times a second: the muxer holds the
    // pictures until the sound has reached them.
    if (pending_events_.empty() && now - sound_handed_ < kSoundEvery) return;
    sound_handed_ = now;
    hand_over({Job::Type::Sound, now, {}, std::exchange(pending_events_, {})});
}

void Writer::finish_half(std::uint64_t now) {
    if (++finished_ < 2) return;
    hand_over({Job::Type::End, now, {}, {}});
    if (thread_.joinable()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.empty() || failure_; });
        failed();
    }
}

void Writer::work() {
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !queue_.empty() || done_; });
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        lock.unlock();
        try {
            run(job);
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            queue_.clear();
            queued_pictures_ = 0;
            lock.unlock();
            changed_.notify_all();
            return;
        }
        lock.lock();
        queue_.pop_front();
        if (job.type == Job::Type::Picture) {
            --queued_pictures_;
            spare_.push_back(std::move(job.pixels));
        }
        lock.unlock();
        changed_.notify_all();
    }
}

void Writer::run(Job& job) {
    switch (job.type) {
        case Job::Type::Picture:
            // Each picture is encoded once the next one comes: the last one's time depends on
            // the end.
            if (held_pts_ >= 0) encode_picture(held_, held_pts_);
            held_.swap(job.pixels);
            held_pts_ = static_cast<std::int64_t>(job.now);
            break;
        case Job::Type::Sound:
            for (const auto& e : job.events) wave_.add(e);
            encode_sound(job.now, false);
            break;
        case Job::Type::End:
            end(job.now);
            break;
    }
}

void Writer::encode_picture(const std::vector<std::uint32_t>& pixels, std::int64_t pts) {
    // A picture at the retrace of a rewind's rejoining follows the one before it.
    if (pts <= last_pts_) pts = last_pts_ + static_cast<std::int64_t>(pc::kClocksPerFrame);
    if (int e = av_frame_make_writable(frame_.get()); e < 0) fail("cannot encode a picture", e);
    const auto* source = reinterpret_cast<const std::uint8_t*>(pixels.data());
    const int stride = pc::kDisplayWidth * 4;
    sws_scale(scaler_.get(), &source, &stride, 0, pc::kDisplayHeight, frame_->data,
              frame_->linesize);
    frame_->pts = pts;
    last_pts_ = pts;
    send(*video_, *video_stream_, frame_.get());
}

void Writer::encode_sound(std::uint64_t until, bool last) {
    wave_.render(until, rendered_);
    const auto size = static_cast<std::size_t>(audio_->frame_size > 0 ? audio_->frame_size : 1024);
    std::size_t at = 0;
    while (rendered_.size() - at >= size || (last && at < rendered_.size())) {
        const auto n = std::min(size, rendered_.size() - at);
        samples_->nb_samples = static_cast<int>(
            (audio_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) ? n : size);
        samples_->format = audio_->sample_fmt;
        samples_->sample_rate = kWavRate;
        av_channel_layout_copy(&samples_->ch_layout, &audio_->ch_layout);
        if (int e = av_frame_get_buffer(samples_.get(), 0); e < 0) fail("cannot encode sound", e);
        auto* out = reinterpret_cast<float*>(samples_->data[0]);
        std::fill_n(out, samples_->nb_samples, 0.0f);
        std::copy_n(rendered_.begin() + static_cast<std::ptrdiff_t>(at), n, out);
        samples_->pts = samples_sent_;
        samples_sent_ += samples_->nb_samples;
        at += n;
        send(*audio_, *audio_stream_, samples_.get());
        av_frame_unref(samples_.get());
    }
    rendered_.erase(rendered_.begin(), rendered_.begin() + static_cast<std::ptrdiff_t>(at));
}

void Writer::send(AVCodecContext& codec, AVStream& stream, const AVFrame* frame) {
    if (int e = avcodec_send_frame(&codec, frame); e < 0) fail("cannot encode", e);
    for (;;) {
        const int e = avcodec_receive_packet(&codec, packet_.get());
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return;
        if (e < 0) fail("cannot encode", e);
        // A picture stands until the next (the muxer takes that from the next one's time), the
        // last one for a frame.
        if (&codec == video_.get())
            packet_->duration = static_cast<std::int64_t>(pc::kClocksPerFrame);
        av_packet_rescale_ts(packet_.get(), codec.time_base, stream.time_base);
        packet_->stream_index = stream.index;
        if (int w = av_interleaved_write_frame(format_.get(), packet_.get()); w < 0)
            fail("cannot write the video file", w);
    }
}

void Writer::end(std::uint64_t now) {
    // The video lasts as the run did: its last frame ends at the end. A picture shown at the end
    // itself takes that frame; a picture that stood longer is there once more for it.
    const auto frame = static_cast<std::int64_t>(pc::kClocksPerFrame);
    const auto end_pts = static_cast<std::int64_t>(now + picture_offset_);
    if (held_pts_ >= 0) {
        encode_picture(held_, std::max(std::min(held_pts_, end_pts - frame), last_pts_ + 1));
        if (end_pts - frame > last_pts_) encode_picture(held_, end_pts - frame);
    }
    encode_sound(now, true);
    send(*video_, *video_stream_, nullptr);
    send(*audio_, *audio_stream_, nullptr);
    if (int e = av_write_trailer(format_.get()); e < 0) fail("cannot end the video file", e);
    avio_flush(format_->pb);
    if (format_->pb->error < 0) fail("cannot write the video file", format_->pb->error);
    out_.close();
}

}  // namespace

}  // namespace host

// What the module gives the program that loads it (host/video/video_loader.cpp): the writer.
extern "C" {
extern __attribute__((visibility("default"))) const host::VideoModule arcade_video_module;
const host::VideoModule arcade_video_module{
    .open = [](const std::string& path,
               const host::VideoKind& kind) -> std::unique_ptr<host::VideoOutput> {
        return std::make_unique<host::Writer>(path, kind);
    },
};
}
