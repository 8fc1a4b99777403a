/*
 * Reports the frame profiler in two forms: an answer map for the driver's command and a text table
 * for the command line. Both take a Summary from the profiler and walk its sections by index,
 * reading the mean time on the frame and the mean time on workers from parallel arrays. Shares are
 * measured against mean work time, not whole frame time, so the Idle section gets none. The
 * command can also change the profiler's state, and does so before it takes the summary.
 */
#include "app/ProfileCommands.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "app/Driver.h"
#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/window/Window.h"

namespace sortie {

using engine::FrameProfiler;
using engine::ProfileSection;
using engine::Value;

void addProfileCommands(Driver& driver, engine::Runtime& rt) {
    driver.addCommand("profile", [&rt](const Value& req) {
        FrameProfiler& p = rt.profiler();
        // Everything is checked before anything changes: a refused request does nothing.
        auto flag = [&](const char* key) -> const Value* {
            // An absent key gives null, which the code below reads as "leave this as it is"; a
            // present key has to be a bool.
            const Value* v = req.find(key);
            if (v && !v->isBool()) throw std::runtime_error(std::string("\"") + key + "\" must be true or false");
            return v;
        };
        const Value* on = flag("on");
        const Value* overlay = flag("overlay");
        const Value* clear = flag("clear");
        int frames = FrameProfiler::kHistory;
        if (const Value* f = req.find("frames")) {
            // The int test comes first, so asInt is reached only for whole numbers; 2.5 is
            // refused, not rounded.
            if (!f->isInt() || f->asInt() < 1 || f->asInt() > FrameProfiler::kHistory)
                throw std::runtime_error("\"frames\" must be a whole number from 1 to " +
                                         std::to_string(FrameProfiler::kHistory));
            frames = int(f->asInt());
        }
        if (on) p.setEnabled(on->asBool());
        if (overlay) p.setOverlayVisible(overlay->asBool());
        // "clear": false does nothing. Clearing comes before the summary, so a request that clears
        // gets an answer without the old frames.
        if (clear && clear->asBool()) p.clear();
        FrameProfiler::Summary s = p.summary(frames);
        Value::Map sections;
        // With no work time recorded this is 0, and the shares below become 0 instead of a
        // division by zero.
        float work = s.meanWorkMs > 0 ? s.meanWorkMs : 0;
        for (int k = 0; k < engine::kProfileSections; ++k) {
            float ms = s.meanSectionMs[size_t(k)];
            Value::Map one{{"ms", Value(double(ms))}};
            // The share is a fraction here: 2 ms out of 8 ms of work gives 0.25, where
            // profileSummary prints 25.0%.
            if (ProfileSection(k) != ProfileSection::Idle)
                one.emplace_back("share", Value(work > 0 ? double(ms / work) : 0.0));
            // Left out when there is none, so a reader has to take a missing "workerMs" as zero.
            if (float off = s.meanWorkerMs[size_t(k)]; off > 0) one.emplace_back("workerMs", Value(double(off)));
            sections.emplace_back(std::string(engine::profileSectionName(ProfileSection(k))), Value(std::move(one)));
        }
        Value::Map answer{{"ok", Value(true)},
                          {"recording", Value(p.enabled())},
                          {"overlay", Value(p.overlayVisible())},
                          {"frames", Value(s.frames)},
                          {"frameMs", Value(double(s.meanMs))},
                          {"medianMs", Value(double(s.medianMs))},
                          {"maxMs", Value(double(s.maxMs))},
                          {"workMs", Value(double(s.meanWorkMs))},
                          {"sections", Value(std::move(sections))}};
        // A windowed run also tells what the last frame drew and what it holds on the GPU.
        if (engine::Window* w = rt.findSystem<engine::Window>(); w && w->isOpen()) {
            const engine::RenderStats& r = w->renderer().stats();
            answer.emplace_back("render", Value(Value::Map{{"drawCalls", Value(r.drawCalls)},
                                                           {"triangles", Value(r.triangles)},
                                                           {"gpuTextures", Value(r.gpuTextures)},
                                                           {"gpuMeshes", Value(r.gpuMeshes)}}));
        }
        return Value(std::move(answer));
    });
}

// Builds the table row by row in one fixed buffer, copying it to the result before the next
// snprintf overwrites it. snprintf cuts a row that would pass 160 bytes, its ending zero included.
std::string profileSummary(const FrameProfiler& p) {
    FrameProfiler::Summary s = p.summary();
    std::string out;
    char buf[160];
    std::snprintf(buf, sizeof buf, "Frame profile over the last %d frames: mean %.3f ms, median %.3f ms, max %.3f ms, work %.3f ms\n",
                  s.frames, double(s.meanMs), double(s.medianMs), double(s.maxMs), double(s.meanWorkMs));
    out += buf;
    for (int k = 0; k < engine::kProfileSections; ++k) {
        std::string_view name = engine::profileSectionName(ProfileSection(k));
        float ms = s.meanSectionMs[size_t(k)];
        if (ProfileSection(k) == ProfileSection::Idle)
            std::snprintf(buf, sizeof buf, "  %-10.*s %8.3f ms\n", int(name.size()), name.data(), double(ms));
        else
            std::snprintf(buf, sizeof buf, "  %-10.*s %8.3f ms  %5.1f%%", int(name.size()), name.data(), double(ms),
                          s.meanWorkMs > 0 ? double(100 * ms / s.meanWorkMs) : 0.0);
        out += buf;
        if (float off = s.meanWorkerMs[size_t(k)]; off > 0) {
            std::snprintf(buf, sizeof buf, "   and %.3f ms on a worker thread", double(off));
            out += buf;
        }
        // The rows with a percentage are left open so the worker time can follow on the same line;
        // this ends them. Idle's format already has its newline.
        if (ProfileSection(k) != ProfileSection::Idle) out += "\n";
    }
    return out;
}

}  // namespace sortie
