#pragma once
// The frame profiler's overlay (F2): frame time, a graph of the last seconds, each subsystem's share.

namespace engine {

class FrameProfiler;
class Font;
class UIDrawList;

// Drawn on top of every canvas, straight into the frame's quads; allocates
// nothing once the draw list has grown to hold it.
class ProfilerOverlay {
public:
    static void draw(const FrameProfiler& profiler, UIDrawList& out, const Font& font, float screenWidth,
                     float screenHeight);
};

}  // namespace engine
