/*
 * Starts microphone recording and later turns it into text. The start command answers its call
 * itself, with null or the error; the stop command returns the transcript as a JSON string.
 */
#include "commands/voice.h"

#include <nlohmann/json.hpp>

#include "asr/transcribe.h"
#include "audio/recorder.h"
#include "core/clock.h"
#include "core/log.h"

namespace zemlo::commands {

void start_voice_input(InvokeCall& call) {
    log_line("[voice] start_voice_input CALLED");
    auto started = audio::start_recording();
    if (started) {
        call.resolver.resolve_json("null");
    } else {
        call.resolver.reject(started.error());
    }
}

Result<std::string> stop_voice_input(const InvokeCall&) {
    const std::string sentence = ZTRY(asr::stop_and_transcribe(system_clock()));
    return json::compact(nlohmann::json(sentence));
}

}  // namespace zemlo::commands
