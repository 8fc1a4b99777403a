/*
 * Turns sound data into interleaved 16-bit samples in mono or stereo. The bytes of a named sound
 * go to decode, which looks at the first four to choose between Ogg Vorbis and WAV, and both
 * routes build the clip in fromSamples. Failure gives a null clip, with the reason written as the
 * end of a sentence that starts with the sound's name.
 */
#include "platform/engine/audio/AudioClip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/Content.h"

namespace engine {

// Collects the message in a local string, so the caller's one is written only on failure and may
// be null.
std::shared_ptr<const AudioClip> AudioClip::load(const std::string& path, std::string* error) {
    std::string e;
    auto c = AssetCache<AudioClip>::get(path, &e);
    if (!c && error) *error = e;
    return c;
}

std::shared_ptr<AudioClip> AudioClip::read(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ContentLoader::readBytes(path, bytes, &why)) {
        if (error) *error = "sound '" + path + "' " + why;
        return nullptr;
    }
    return decode(bytes.data(), bytes.size(), path, error);
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<int16_t> samples, int channels, int rate, std::string name) {
    auto c = std::make_shared<AudioClip>();
    c->samples = std::move(samples);
    c->channels = channels;
    c->sampleRate = rate;
    c->path_ = std::move(name);
    return c;
}

namespace {
// The top byte is widened before its shift: as a plain int, 0x80 << 24 would run into the sign
// bit.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

std::shared_ptr<AudioClip> decodeWav(const uint8_t* b, size_t n, const std::string& name, std::string& why) {
    if (n < 12 || std::memcmp(b, "RIFF", 4) || std::memcmp(b + 8, "WAVE", 4)) {
        why = "is not a WAV file";
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Walks the chunks in whatever order they come and skips unknown ones; each pass needs a full
    // 8-byte chunk header.
    for (size_t at = 12; at + 8 <= n;) {
        uint32_t size = u32(b + at + 4);
        const uint8_t* body = b + at + 8;
        size_t avail = n - (at + 8);
        if (!std::memcmp(b + at, "fmt ", 4) && size >= 16 && avail >= 16) {
            format = u16(body);
            channels = u16(body + 2);
            rate = int(u32(body + 4));
            bits = u16(body + 14);
            // The real format code is the first two bytes of the sub-format at offset 24, hence
            // the 26 bytes.
            if (format == 0xFFFE && size >= 26 && avail >= 26) format = u16(body + 24);  // extensible
        } else if (!std::memcmp(b + at, "data", 4)) {
            data = body;
            // A file cut short still plays the part that is there.
            dataSize = std::min<size_t>(size, avail);
        }
        // Chunks are padded to even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size_t(size) + (size & 1);
    }
    if (!data || channels < 1 || channels > 2 || rate <= 0) {
        why = "has no playable mono or stereo data";
        return nullptr;
    }
    std::vector<int16_t> out;
    if (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
        size_t step = bits / 8, count = dataSize / step;
        out.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = data + i * step;
            // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
            // Wider ones keep their top two bytes; for 24 bits that is p + 1.
            out[i] = bits == 8 ? int16_t((int(p[0]) - 128) << 8) : int16_t(u16(p + step - 2));
        }
    } else if (format == 3 && bits == 32) {
        size_t count = dataSize / 4;
        out.resize(count);
        for (size_t i = 0; i < count; ++i) {
            float f;
            std::memcpy(&f, data + i * 4, 4);
            f = f > 1 ? 1 : f < -1 ? -1 : f;
            out[i] = int16_t(f * 32767);
        }
    } else {
        why = "uses an unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
        return nullptr;
    }
    // Drops an incomplete last frame: 7 stereo samples become 6.
    out.resize(out.size() - out.size() % channels);
    return AudioClip::fromSamples(std::move(out), channels, rate, name);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::decode(const uint8_t* bytes, size_t size, const std::string& name, std::string* error) {
    std::string why;
    std::shared_ptr<AudioClip> clip;
    if (size >= 4 && !std::memcmp(bytes, "OggS", 4)) {
        int channels = 0, rate = 0;
        short* out = nullptr;
        int frames = stb_vorbis_decode_memory(bytes, int(size), &channels, &rate, &out);
        if (frames < 0 || !out) why = "is not a playable Ogg Vorbis stream";
        else if (channels < 1 || channels > 2) why = "has " + std::to_string(channels) + " channels (mono or stereo only)";
        else clip = fromSamples(std::vector<int16_t>(out, out + size_t(frames) * channels), channels, rate, name);
        // The decoder allocates this buffer with malloc; the clip has its own copy by now, and
        // freeing null does nothing.
        std::free(out);
    } else {
        clip = decodeWav(bytes, size, name, why);
    }
    if (!clip && error) *error = "sound '" + name + "' " + why;
    return clip;
}

}  // namespace engine
