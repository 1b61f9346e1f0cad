// The capture interface over the PulseAudio asynchronous API. Every device query and every stream
// has a threaded main loop and a context of its own; a stream's loop thread is its capture thread.
// The server is never spawned: without one there is no default device. The opening of the
// microphone runs on the event-loop thread, so all of it, from the device query to play, shares
// one deadline.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "audio/capture.h"
#include "audio/pulse_connection.h"
#include "core/log.h"

namespace zemlo::audio {

namespace {

// Length of the record fragment asked of the server. For 48000 Hz, two channels and 16-bit
// samples, 20 ms come to 48000 * 4 * 0.02 = 3840 bytes.
constexpr pa_usec_t kFragment = 20 * PA_USEC_PER_MSEC;

// The server converts any source format into the one a stream asks for, so every source is
// captured as signed 16-bit.
InputConfig config_of(const pa_sample_spec& spec) {
    return InputConfig{spec.rate, spec.channels, SampleFormat::I16};
}

// Turns the server's byte chunks into whole, aligned samples of the stream's type.
template <class T>
std::function<void(const void*, std::size_t)> sample_sink(SampleCallback<T> callback) {
    // Both vectors live in the closure and keep their capacity from one chunk to the next. The
    // span given to the callback points into block, which the next chunk overwrites.
    return [callback = std::move(callback), pending = std::vector<unsigned char>(),
            block = std::vector<T>()](const void* data, std::size_t size) mutable {
        const auto* bytes = static_cast<const unsigned char*>(data);
        pending.insert(pending.end(), bytes, bytes + size);
        // Only whole samples go out. With 2-byte samples and 7 pending bytes, count is 3: 6 bytes
        // are copied and erased, and the last one stays at the front of pending until the next
        // chunk completes it.
        const std::size_t count = pending.size() / sizeof(T);
        if (count == 0) return;
        block.resize(count);
        // Reading the byte buffer through a T pointer instead would break the alignment and
        // aliasing rules.
        std::memcpy(block.data(), pending.data(), count * sizeof(T));
        pending.erase(pending.begin(),
                      pending.begin() + static_cast<std::ptrdiff_t>(count * sizeof(T)));
        callback(std::span<const T>(block));
    };
}

// One recording stream on a connection of its own. It is constructed, connected while corked, and
// handed out; play uncorks it, and from then on on_read pushes chunks through sink_ on the loop
// thread. PulseAudio runs its callbacks with the main loop's lock held, so the other methods take
// that lock before they touch the shared members.
class PulseStream final : public InputStream {
public:
    // Capture must start by `deadline`, the end of the opening.
    PulseStream(std::unique_ptr<PulseConnection> connection,
                std::function<void(const void*, std::size_t)> sink, ErrorCallback error,
                const PulseDeadline& deadline)
        : connection_(std::move(connection)),
          sink_(std::move(sink)),
          error_(std::move(error)),
          deadline_(deadline) {
        // The connection's loop thread is already running here, so on_lost may only be set under
        // the lock.
        connection_->lock();
        connection_->on_lost = [this](const std::string& text) { report(text); };
        connection_->unlock();
    }

    ~PulseStream() override {
        connection_->lock();
        if (stream_ != nullptr) {
            // With the lock held no callback is running, and once unhooked none can start on a
            // half-destroyed object. Left in place, on_state would also report the stream's own
            // orderly end as an error, since TERMINATED counts as a failure once ready_ is set.
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        connection_->on_lost = nullptr;
        connection_->unlock();
        // Must follow the unlock: the connection's destructor takes the lock itself and then joins
        // the loop thread, which needs the lock to finish. sink_ and error_ are destroyed only
        // after this, when no thread can call them.
        connection_.reset();  // the capture thread ends here
    }

    Result<void> connect(const std::string& source, const pa_sample_spec& spec,
                         const pa_channel_map& map) {
        PulseConnection& c = *connection_;
        c.lock();
        // connect_locked returns from several places; calling it from here keeps a single unlock
        // for them all.
        auto result = connect_locked(source, spec, map);
        c.unlock();
        return result;
    }

    Result<void> play() override {
        PulseConnection& c = *connection_;
        c.lock();
        // Reset before the request, so that only the server's confirmation can make it nonzero.
        // stream_ must be set by now, which holds because build_input_stream hands out connected
        // streams only.
        uncorked_ = 0;
        auto done = finish(c,
                           pa_stream_cork(
                               stream_, 0,
                               [](pa_stream*, int success, void* user) {
                                   auto* self = static_cast<PulseStream*>(user);
                                   self->uncorked_ = success;
                                   self->connection_->signal();
                               },
                               this),
                           deadline_);
        // finish reports only that the operation ended. If the server refused it, or a lost
        // connection cancelled it before the callback ran, uncorked_ is still 0.
        if (done && uncorked_ == 0) done = make_error(c.error_text());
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
        // Corked means that the stream connects but records nothing until play. ADJUST_LATENCY
        // asks the server to tune the source's latency to the fragment size above.
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_record(stream_, source.c_str(), &attr, flags) < 0)
            return make_error(c.error_text());
        auto ready = c.wait(
            [this, &c]() {
                const pa_stream_state_t state = pa_stream_get_state(stream_);
                // wait itself watches only the context, and a stream can fail while its context
                // stays up, for example when the source has vanished. Returning true ends the wait
                // at once instead of at the deadline, and failed_ then tells this outcome from
                // READY.
                if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
                    failed_ = c.error_text();
                    return true;
                }
                return state == PA_STREAM_READY;
            },
            deadline_);
        if (!ready) return ready;
        if (!failed_.empty()) return make_error(failed_);
        return ok();
    }

    // Reached from the stream's state and read callbacks and from on_lost. A dropped connection
    // can fail the stream and the context in turn; the first to arrive is passed on and the other
    // is swallowed.
    void report(const std::string& text) {
        if (reported_ || !error_) return;
        reported_ = true;  // one error per stream: after it nothing more arrives
        error_(text);
    }

    static void on_state(pa_stream* s, void* user) {
        auto* self = static_cast<PulseStream*>(user);
        const pa_stream_state_t state = pa_stream_get_state(s);
        if (state == PA_STREAM_READY) self->ready_ = true;
        // A failure before READY is returned by connect as its result, so it must not reach the
        // error callback as well.
        if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && self->ready_)
            self->report(self->connection_->error_text());
        // Wakes connect_locked, which sleeps until the stream's state has changed.
        self->connection_->signal();
    }

    static void on_read(pa_stream* s, std::size_t, void* user) {
        auto* self = static_cast<PulseStream*>(user);
        // Takes every fragment that is waiting, since one callback may stand for several.
        while (pa_stream_readable_size(s) > 0) {
            const void* data = nullptr;
            std::size_t size = 0;
            if (pa_stream_peek(s, &data, &size) < 0) {
                self->report(self->connection_->error_text());
                return;
            }
            // Size 0 means an empty buffer, and then there is nothing to drop. A hole has null
            // data but a nonzero size and must be dropped like a real fragment, otherwise the next
            // peek would return it again.
            if (size == 0) return;
            if (data != nullptr) self->sink_(data, size);  // no data: a hole, skipped
            pa_stream_drop(s);
        }
    }

    static void on_overflow(pa_stream*, void* user) {
        // Capture goes on after an overflow, so reported_ stays untouched and a later fatal error
        // still gets through.
        static_cast<PulseStream*>(user)->error_("PulseAudio 输入缓冲溢出，部分声音丢失");
    }

    std::unique_ptr<PulseConnection> connection_;
    std::function<void(const void*, std::size_t)> sink_;
    ErrorCallback error_;
    // One instant for both connect and play. With a limit of 5 s, if query and connect took 3 s,
    // play has 2 s left.
    PulseDeadline deadline_;
    pa_stream* stream_ = nullptr;
    int uncorked_ = 0;  // the server's answer to play
    bool ready_ = false;
    bool reported_ = false;
    std::string failed_;
};

// A snapshot of the default source as the query found it; name and default_input_config answer
// from it without asking the server. Building a stream opens a new connection, still under the
// deadline of the query, so a device kept beyond that time can no longer build one.
class PulseDevice final : public InputDevice {
public:
    PulseDevice(std::string source, std::string description, pa_sample_spec spec,
                pa_channel_map map, const PulseDeadline& deadline)
        : source_(std::move(source)),
          description_(std::move(description)),
          spec_(spec),
          map_(map),
          deadline_(deadline) {}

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
        // The channel count is checked in its full width because the cast above keeps only the low
        // 8 bits: 258 channels would turn into 2 and pass as a valid spec.
        if (config.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec))
            return make_error(fmt::format("invalid sample spec: {} Hz, {} channels",
                                          config.sample_rate, config.channels));
        pa_channel_map map = map_;
        // Map and spec must agree on the number of channels. The source's own positions are kept
        // when they do; for one channel asked of a stereo source, a default map for one channel is
        // made instead.
        if (map.channels != spec.channels)
            pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

        auto connection = PulseConnection::open("zemlo-capture", deadline_);
        if (!connection) return connection.take_error();
        auto stream = std::make_unique<PulseStream>(connection.take(), std::move(sink),
                                                    std::move(error), deadline_);
        // Returning here destroys the stream, which disconnects it and ends its loop thread.
        if (auto connected = stream->connect(source_, spec, map); !connected)
            return connected.take_error();
        return std::unique_ptr<InputStream>(std::move(stream));
    }

private:
    std::string source_;
    std::string description_;
    pa_sample_spec spec_;
    pa_channel_map map_;
    PulseDeadline deadline_;  // of the opening that found this device
};

// Gathers the answers to both requests of a query. Callbacks fill it on the loop thread, and query
// reads it after finish, both under the lock. Names are copied into strings because the server's
// structures are valid only during the callback.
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
    PulseHost(std::chrono::milliseconds opening_limit, const MonotonicClock& clock)
        : opening_limit_(opening_limit), clock_(clock) {}

    // Starts an opening: its deadline covers this query and the stream the device builds.
    std::unique_ptr<InputDevice> default_input_device() override {
        const auto deadline = PulseDeadline::after(opening_limit_, clock_);
        SourceQuery q;  // outlives the connection, whose end joins the loop thread
        auto connection = PulseConnection::open("zemlo-pa-query", deadline);
        if (!connection) {
            logf("[voice/audio] 无法连接 PulseAudio: {}", connection.error());
            return nullptr;
        }
        PulseConnection& c = *connection.value();
        q.c = &c;
        c.lock();
        // The lock is held across both requests and released only while waiting, so no reply can
        // slip in between starting an operation and waiting for it.
        auto device = query(c, q, deadline);
        c.unlock();
        return device;
    }

private:
    static std::unique_ptr<InputDevice> query(PulseConnection& c, SourceQuery& q,
                                              const PulseDeadline& deadline) {
        auto asked = finish(c,
                            pa_context_get_server_info(
                                c.context(),
                                [](pa_context*, const pa_server_info* info, void* user) {
                                    auto* q = static_cast<SourceQuery*>(user);
                                    // Null info means that the request failed; default_source then
                                    // stays empty and ends the query below.
                                    if (info != nullptr && info->default_source_name != nullptr)
                                        q->default_source = info->default_source_name;
                                    q->c->signal();
                                },
                                &q),
                            deadline);
        if (!asked) {
            logf("[voice/audio] 读取 PulseAudio 服务信息失败: {}", asked.error());
            return nullptr;
        }
        if (q.default_source.empty()) {
            log_line("[voice/audio] PulseAudio 没有默认输入源");
            return nullptr;
        }
        asked = finish(c,
                       pa_context_get_source_info_by_name(
                           c.context(), q.default_source.c_str(),
                           [](pa_context*, const pa_source_info* info, int eol, void* user) {
                               auto* q = static_cast<SourceQuery*>(user);
                               // The reply arrives as a list: a call with info and eol 0, then a
                               // closing call with eol above 0, or a call with eol below 0 on an
                               // error. Without done, a list that closed empty would yield a
                               // device with a zeroed sample spec.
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
                           &q),
                       deadline);
        if (!asked || q.failed || !q.done) {
            // asked carries a text only when the wait itself failed. If the server answered with
            // an error, the reason is in the context.
            logf("[voice/audio] 读取默认输入源 {} 失败: {}", q.default_source,
                 asked ? c.error_text() : asked.error());
            return nullptr;
        }
        return std::make_unique<PulseDevice>(q.default_source, q.description, q.spec, q.map,
                                             deadline);
    }

    const std::chrono::milliseconds opening_limit_;
    // Held by reference and passed on by address in each deadline, so the clock must outlive the
    // host and also its devices and streams.
    const MonotonicClock& clock_;
};

}  // namespace

std::shared_ptr<CaptureHost> make_pulse_capture_host(std::chrono::milliseconds opening_limit,
                                                     const MonotonicClock& clock) {
    return std::make_shared<PulseHost>(opening_limit, clock);
}

}  // namespace zemlo::audio
