#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"

namespace engine {

// Decoded sound: 16-bit samples, mono or stereo. OGG Vorbis and WAV (PCM 8/16/24/32, float).
class AudioClip : public Asset {
public:
    static constexpr std::string_view kAssetKind = "sound";
    static std::shared_ptr<const AudioClip> load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<AudioClip> read(const std::string& path, std::string* error);
    static std::shared_ptr<AudioClip> decode(const uint8_t* bytes, size_t size, const std::string& name, std::string* error);
    static std::shared_ptr<AudioClip> fromSamples(std::vector<int16_t> samples, int channels, int rate, std::string name);

    int channels = 1;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // interleaved
    float length() const { return sampleRate > 0 && channels > 0 ? float(samples.size() / channels) / sampleRate : 0; }

    mutable unsigned alBuffer = 0;
    mutable uint32_t alGeneration = 0;
    mutable int alBank = -1;  // the mixer's first one-shot voice for it (same generation)
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
