// The capture interface over the PulseAudio asynchronous API. Every device query and every stream
// has a threaded main loop and a context of its own; a stream's loop thread is its capture thread.
// The server is never spawned: without one there is no default device.

#include <pulse/pulseaudio.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "audio/capture.h"
#include "core/log.h"

namespace zemlo::audio {

namespace {

// Bound on every wait for the server (connecting, queries, stream set-up, play).
constexpr pa_usec_t kWaitLimit = 10 * PA_USEC_PER_SEC;
constexpr pa_usec_t kFragment = 20 * PA_USEC_PER_MSEC;

class PulseConnection {
public:
    static Result<std::unique_ptr<PulseConnection>> open(const char* thread_name) {
        std::unique_ptr<PulseConnection> c(new PulseConnection());
        c->loop_ = pa_threaded_mainloop_new();
        if (c->loop_ == nullptr) return make_error("cannot create a PulseAudio main loop");
        pa_threaded_mainloop_set_name(c->loop_, thread_name);
        c->context_ = pa_context_new(pa_threaded_mainloop_get_api(c->loop_), "Zemlo");
        if (c->context_ == nullptr) return make_error("cannot create a PulseAudio context");
        pa_context_set_state_callback(c->context_, &PulseConnection::on_state, c.get());
        if (pa_context_connect(c->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return make_error(c->error_text());
        if (pa_threaded_mainloop_start(c->loop_) < 0)
            return make_error("cannot start the PulseAudio main loop");
        c->started_ = true;
        c->lock();
        auto ready = c->wait([&] { return pa_context_get_state(c->context_) == PA_CONTEXT_READY; });
        c->unlock();
        if (!ready) return ready.take_error();
        return c;
    }

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    ~PulseConnection() {
        if (context_ != nullptr) {
            if (started_) lock();
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            if (started_) unlock();
        }
        // Joins the loop thread: no callback of this connection runs after this line.
        if (started_) pa_threaded_mainloop_stop(loop_);
        if (context_ != nullptr) pa_context_unref(context_);
        if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
    }

    void lock() { pa_threaded_mainloop_lock(loop_); }
    void unlock() { pa_threaded_mainloop_unlock(loop_); }
    void signal() { pa_threaded_mainloop_signal(loop_, 0); }
    pa_context* context() const { return context_; }

    std::string error_text() const { return pa_strerror(pa_context_errno(context_)); }

    // With the loop locked: waits until `done` holds; fails when the connection is lost or the
    // server does not answer in time.
    Result<void> wait(const std::function<bool()>& done) {
        timed_out_ = false;
        pa_time_event* deadline = pa_context_rttime_new(context_, pa_rtclock_now() + kWaitLimit,
                                                        &PulseConnection::on_deadline, this);
        Result<void> result;
        for (;;) {
            if (done()) break;
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
                result = make_error(error_text());
                break;
            }
            if (timed_out_) {
                result = make_error("PulseAudio server did not answer in time");
                break;
            }
            pa_threaded_mainloop_wait(loop_);
        }
        if (deadline != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(deadline);
        return result;
    }

    // Called on the loop thread when the connection fails after it was ready.
    std::function<void(const std::string&)> on_lost;

private:
    PulseConnection() = default;

    static void on_state(pa_context* c, void* user) {
        auto* self = static_cast<PulseConnection*>(user);
        const pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_READY) self->was_ready_ = true;
        if ((state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) && self->was_ready_ &&
            self->on_lost)
            self->on_lost(self->error_text());
        self->signal();
    }

    static void on_deadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
        auto* self = static_cast<PulseConnection*>(user);
        self->timed_out_ = true;
        self->signal();
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool started_ = false;
    bool was_ready_ = false;
    bool timed_out_ = false;
};

// With the loop locked: runs `op` to its end.
Result<void> finish(PulseConnection& c, pa_operation* op) {
    if (op == nullptr) return make_error(c.error_text());
    auto done = c.wait([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    pa_operation_unref(op);
    return done;
}

InputConfig config_of(const pa_sample_spec& spec) {
    InputConfig config;
    config.sample_rate = spec.rate;
    config.channels = spec.channels;
    switch (spec.format) {
        case PA_SAMPLE_FLOAT32NE:
            config.format = SampleFormat::F32;
            break;
        case PA_SAMPLE_U8:
            config.format = SampleFormat::U8;
            break;
        case PA_SAMPLE_S32NE:
        case PA_SAMPLE_S24_32NE:
            config.format = SampleFormat::I32;
            break;
        // The server converts every other format; those are captured as S16.
        default:
            config.format = SampleFormat::I16;
            break;
    }
    return config;
}

// Turns the server's byte chunks into whole, aligned samples of the stream's type.
template <class T>
std::function<void(const void*, std::size_t)> sample_sink(SampleCallback<T> callback) {
    return [callback = std::move(callback), pending = std::vector<unsigned char>(),
            block = std::vector<T>()](const void* data, std::size_t size) mutable {
        const auto* bytes = static_cast<const unsigned char*>(data);
        pending.insert(pending.end(), bytes, bytes + size);
        const std::size_t count = pending.size() / sizeof(T);
        if (count == 0) return;
        block.resize(count);
        std::memcpy(block.data(), pending.data(), count * sizeof(T));
        pending.erase(pending.begin(),
                      pending.begin() + static_cast<std::ptrdiff_t>(count * sizeof(T)));
        callback(std::span<const T>(block));
    };
}

class PulseStream final : public InputStream {
public:
    PulseStream(std::unique_ptr<PulseConnection> connection,
                std::function<void(const void*, std::size_t)> sink, ErrorCallback error)
        : connection_(std::move(connection)), sink_(std::move(sink)), error_(std::move(error)) {
        connection_->on_lost = [this](const std::string& text) { report(text); };
    }

    ~PulseStream() override {
        connection_->lock();
        if (stream_ != nullptr) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        connection_->on_lost = nullptr;
        connection_->unlock();
        connection_.reset();  // the capture thread ends here
    }

    Result<void> connect(const std::string& source, const pa_sample_spec& spec,
                         const pa_channel_map& map) {
        PulseConnection& c = *connection_;
        c.lock();
        auto result = connect_locked(source, spec, map);
        c.unlock();
        return result;
    }

    Result<void> play() override {
        PulseConnection& c = *connection_;
        c.lock();
        struct Outcome {
            PulseConnection* c;
            int success = 0;
        } outcome{&c};
        auto done = finish(c, pa_stream_cork(
                                  stream_, 0,
                                  [](pa_stream*, int success, void* user) {
                                      auto* o = static_cast<Outcome*>(user);
                                      o->success = success;
                                      o->c->signal();
                                  },
                                  &outcome));
        if (done && outcome.success == 0) done = make_error(c.error_text());
        c.unlock();
        return done;
    }

private:
    Result<void> connect_locked(const std::string& source, const pa_sample_spec& spec,
                                const pa_channel_map& map) {
        PulseConnection& c = *connection_;
        stream_ = pa_stream_new(c.context(), "Zemlo 语音输入", &spec, &map);
        if (stream_ == nullptr) return make_error(c.error_text());
        pa_stream_set_state_callback(stream_, &PulseStream::on_state, this);
        pa_stream_set_read_callback(stream_, &PulseStream::on_read, this);
        pa_stream_set_overflow_callback(stream_, &PulseStream::on_overflow, this);
        // (uint32_t)-1 in every field leaves it to the server; only the fragment size is ours.
        pa_buffer_attr attr;
        std::memset(&attr, 0xff, sizeof attr);
        attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragment, &spec));
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_record(stream_, source.c_str(), &attr, flags) < 0)
            return make_error(c.error_text());
        auto ready = c.wait([this, &c]() {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
                failed_ = c.error_text();
                return true;
            }
            return state == PA_STREAM_READY;
        });
        if (!ready) return ready;
        if (!failed_.empty()) return make_error(failed_);
        return ok();
    }

    void report(const std::string& text) {
        if (reported_ || !error_) return;
        reported_ = true;  // one error per stream: after it nothing more arrives
        error_(text);
    }

    static void on_state(pa_stream* s, void* user) {
        auto* self = static_cast<PulseStream*>(user);
        const pa_stream_state_t state = pa_stream_get_state(s);
        if (state == PA_STREAM_READY) self->ready_ = true;
        if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && self->ready_)
            self->report(self->connection_->error_text());
        self->connection_->signal();
    }

    static void on_read(pa_stream* s, std::size_t, void* user) {
        auto* self = static_cast<PulseStream*>(user);
        while (pa_stream_readable_size(s) > 0) {
            const void* data = nullptr;
            std::size_t size = 0;
            if (pa_stream_peek(s, &data, &size) < 0) {
                self->report(self->connection_->error_text());
                return;
            }
            if (size == 0) return;
            if (data != nullptr) self->sink_(data, size);  // no data: a hole, skipped
            pa_stream_drop(s);
        }
    }

    static void on_overflow(pa_stream*, void* user) {
        static_cast<PulseStream*>(user)->error_("PulseAudio 输入缓冲溢出，部分声音丢失");
    }

    std::unique_ptr<PulseConnection> connection_;
    std::function<void(const void*, std::size_t)> sink_;
    ErrorCallback error_;
    pa_stream* stream_ = nullptr;
    bool ready_ = false;
    bool reported_ = false;
    std::string failed_;
};

class PulseDevice final : public InputDevice {
public:
    PulseDevice(std::string source, std::string description, pa_sample_spec spec,
                pa_channel_map map)
        : source_(std::move(source)),
          description_(std::move(description)),
          spec_(spec),
          map_(map) {}

    Result<std::string> name() const override {
        if (description_.empty()) return make_error("the source has no description");
        return description_;
    }

    Result<InputConfig> default_input_config() const override {
        if (!pa_sample_spec_valid(&spec_)) return make_error("the source's sample spec is invalid");
        return config_of(spec_);
    }

    Result<std::unique_ptr<InputStream>> build_input_stream(const StreamConfig& config,
                                                            DataCallback data,
                                                            ErrorCallback error) override {
        pa_sample_spec spec{PA_SAMPLE_S16NE, config.sample_rate,
                            static_cast<std::uint8_t>(config.channels)};
        std::function<void(const void*, std::size_t)> sink;
        if (auto* f = std::get_if<SampleCallback<float>>(&data)) {
            spec.format = PA_SAMPLE_FLOAT32NE;
            sink = sample_sink<float>(std::move(*f));
        } else if (auto* s = std::get_if<SampleCallback<std::int16_t>>(&data)) {
            sink = sample_sink<std::int16_t>(std::move(*s));
        } else {
            return make_error("PulseAudio has no unsigned 16-bit sample format");
        }
        if (config.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec))
            return make_error(fmt::format("invalid sample spec: {} Hz, {} channels",
                                          config.sample_rate, config.channels));
        pa_channel_map map = map_;
        if (map.channels != spec.channels)
            pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

        auto connection = PulseConnection::open("zemlo-capture");
        if (!connection) return connection.take_error();
        auto stream =
            std::make_unique<PulseStream>(connection.take(), std::move(sink), std::move(error));
        if (auto connected = stream->connect(source_, spec, map); !connected)
            return connected.take_error();
        return std::unique_ptr<InputStream>(std::move(stream));
    }

private:
    std::string source_;
    std::string description_;
    pa_sample_spec spec_;
    pa_channel_map map_;
};

struct SourceQuery {
    PulseConnection* c = nullptr;
    bool done = false;
    bool failed = false;
    std::string default_source;
    std::string description;
    pa_sample_spec spec{};
    pa_channel_map map{};
};

class PulseHost final : public CaptureHost {
public:
    std::unique_ptr<InputDevice> default_input_device() override {
        auto connection = PulseConnection::open("zemlo-pa-query");
        if (!connection) {
            logf("[voice/audio] 无法连接 PulseAudio: {}", connection.error());
            return nullptr;
        }
        PulseConnection& c = *connection.value();
        c.lock();
        auto device = query(c);
        c.unlock();
        return device;
    }

private:
    static std::unique_ptr<InputDevice> query(PulseConnection& c) {
        SourceQuery q;
        q.c = &c;
        auto asked = finish(c, pa_context_get_server_info(
                                   c.context(),
                                   [](pa_context*, const pa_server_info* info, void* user) {
                                       auto* q = static_cast<SourceQuery*>(user);
                                       if (info != nullptr && info->default_source_name != nullptr)
                                           q->default_source = info->default_source_name;
                                       q->c->signal();
                                   },
                                   &q));
        if (!asked) {
            logf("[voice/audio] 读取 PulseAudio 服务信息失败: {}", asked.error());
            return nullptr;
        }
        if (q.default_source.empty()) {
            log_line("[voice/audio] PulseAudio 没有默认输入源");
            return nullptr;
        }
        asked = finish(c, pa_context_get_source_info_by_name(
                              c.context(), q.default_source.c_str(),
                              [](pa_context*, const pa_source_info* info, int eol, void* user) {
                                  auto* q = static_cast<SourceQuery*>(user);
                                  if (eol < 0) q->failed = true;
                                  if (info != nullptr) {
                                      q->done = true;
                                      q->description =
                                          info->description != nullptr ? info->description : "";
                                      q->spec = info->sample_spec;
                                      q->map = info->channel_map;
                                  }
                                  q->c->signal();
                              },
                              &q));
        if (!asked || q.failed || !q.done) {
            logf("[voice/audio] 读取默认输入源 {} 失败: {}", q.default_source,
                 asked ? c.error_text() : asked.error());
            return nullptr;
        }
        return std::make_unique<PulseDevice>(q.default_source, q.description, q.spec, q.map);
    }
};

}  // namespace

std::shared_ptr<CaptureHost> make_pulse_capture_host() {
    return std::make_shared<PulseHost>();
}

}  // namespace zemlo::audio
