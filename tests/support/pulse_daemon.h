#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zemlo::test {

// A private PulseAudio daemon for one test: its own runtime folder and native socket, a null
// sink, and optionally a pipe source of the given format as the default source, fed with known
// samples through its FIFO. Stopped by its pid when the object goes.
class PulseDaemon {
public:
    struct PipeSource {
        std::string format;  // as the pipe source names it: "float32le", "s16le", "u8", ...
        std::uint32_t rate = 48000;
        std::uint16_t channels = 2;
    };

    static Result<std::unique_ptr<PulseDaemon>> start(std::optional<PipeSource> source);
    ~PulseDaemon();
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    // The value for PULSE_SERVER.
    std::string server() const;
    // Writes raw samples into the source's FIFO.
    [[nodiscard]] Result<void> feed(std::string_view bytes) const;
    // What the daemon wrote to standard error, for failure messages.
    std::string log() const;
    // Stops the daemon (SIGSTOP) and lets it go on (SIGCONT): a server that does not answer.
    void pause() const;
    void resume() const;

private:
    PulseDaemon() = default;
    std::string dir_;
    pid_t pid_ = -1;
};

}  // namespace zemlo::test
