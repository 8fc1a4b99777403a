#pragma once
#include <cstdint>

namespace engine {

// Game time as the runtime last stepped it. Times in seconds.
struct Time {
    double time = 0;               // scaled time since the first frame
    float deltaTime = 0;           // scaled time of this frame
    float smoothDeltaTime = 0;     // deltaTime smoothed over recent frames
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double sceneLoadTime = 0;      // `time` when the active scene was loaded
    uint64_t frameCount = 0;
    float maximumDeltaTime = 1.0f / 3.0f;  // long stalls do not become giant steps

    double timeSinceLevelLoad() const { return time - sceneLoadTime; }
};

}  // namespace engine
