// The smaller levels of a mipmapped picture, made on the CPU before the upload.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// The GL's own mipmap generation draws every level with a blit, and on a software GL the
// first blits of a run cost more in shader compiling than the whole menu costs to draw.
// The filter here is the one that blit applies (bilinear at each smaller level's texel
// centres, 8-bit weights, rounded), so a picture looks the same whoever made its levels.
class MipChain {
public:
    // GL's size of the level below one of `n` texels: half, rounded down, at least 1.
    static int below(int n) { return n > 1 ? n / 2 : 1; }
    // The level below an RGBA8 picture of w x h (rows in order, 4 bytes a texel) into
    // `out`, which is resized to below(w) x below(h).
    static void halve(const uint8_t* src, int w, int h, std::vector<uint8_t>& out);
    // How many levels a full chain has, the picture itself included (1024 x 1024: 11).
    static int levels(int w, int h);
};

}  // namespace engine
