#pragma once
// The frame profiler for automation and the command line: the driver's `profile` and the exit summary.
#include <string>

namespace engine {
class FrameProfiler;
class Runtime;
}  // namespace engine

namespace sortie {

class Driver;

// `profile`: switches recording ("on") and the F2 overlay ("overlay"), forgets what
// was kept ("clear") and answers
// the split of the last `frames` frames (all kept by default).
void addProfileCommands(Driver& driver, engine::Runtime& runtime);
// A table of the kept frames: frame time and each subsystem's mean and share.
std::string profileSummary(const engine::FrameProfiler& profiler);

}  // namespace sortie
