// WAV files: the RIFF chunks and the sample formats.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    WavInfo info;
    sound_wav_parse(std::string_view((const char*)data, n), &info);
    return 0;
}
