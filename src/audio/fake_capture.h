#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/capture.h"

// A scriptable capture host for tests: any device configuration (every sample format), each
// failure of the interface, a step that throws, and sample blocks and stream errors delivered on
// the stream's own thread, as a real backend does.
namespace zemlo::audio {

using FakeBlock =
    std::variant<std::vector<float>, std::vector<std::int16_t>, std::vector<std::uint16_t>>;

class FakeCaptureHost final : public CaptureHost {
public:
    enum class Step { DefaultDevice, Name, Config, Build, Play };

    struct Script {
        bool has_device = true;
        Result<std::string> name = std::string("Fake Microphone");
        Result<InputConfig> config = InputConfig{48000, 2, SampleFormat::F32};
        std::optional<std::string> build_error;
        std::optional<std::string> play_error;
        std::optional<Step> throw_at;
        // The fault thrown at `throw_at`: a std::runtime_error with this text, or, when empty, a
        // value that carries no text at all.
        std::string throw_text = "fake fault";
    };

    FakeCaptureHost();
    ~FakeCaptureHost() override;

    void set_script(Script script);

    std::unique_ptr<InputDevice> default_input_device() override;

    // Delivers one block on the playing stream's capture thread and returns once the data
    // callback has run; false when no stream plays.
    bool deliver(FakeBlock block);
    // Reports a stream error on the capture thread; false when no stream plays.
    bool fail_stream(std::string error);

    int streams_built() const;
    int streams_alive() const;  // built and not yet destroyed

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace zemlo::audio
