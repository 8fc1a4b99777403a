/*
 * Turns each message into a "[level] text" line, stores it in a bounded deque and, when its level
 * reaches the threshold, hands the bare message to one spdlog logger. Storage and echo share a
 * single LogState built on first use, which starts out echoing to stderr. A reader keeps up by
 * passing the number it got through next back in as since.
 */
#include "platform/engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <deque>

namespace engine {

namespace {

// Old lines are dropped past this many; numbering stays absolute.
constexpr size_t kKeptLines = 50000;

struct LogState {
    std::deque<std::string> lines;
    size_t first = 0;  // absolute number of lines.front()
    std::shared_ptr<spdlog::logger> echo;
    LogLevel echoLevel = LogLevel::Info;

    LogState() { useStderr(); }
    void useStderr() {
        echo = std::make_shared<spdlog::logger>("echo", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        echo->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        // spdlog loggers start at info and would swallow debug lines; with this one fully open,
        // echoLevel in write() is the filter that decides.
        echo->set_level(spdlog::level::trace);
    }
};

LogState& state() {
    static LogState s;
    return s;
}

spdlog::level::level_enum toSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view message) {
    auto& s = state();
    std::string line = "[";
    line += levelName(level);
    line += "] ";
    line += message;
    s.lines.push_back(std::move(line));
    if (s.lines.size() > kKeptLines) {
        s.lines.pop_front();
        ++s.first;
    }
    if (s.echo && level >= s.echoLevel) {
        s.echo->log(toSpd(level), "{}", message);
        if (level >= LogLevel::Warning) s.echo->flush();
    }
}

std::vector<std::string> Log::linesSince(size_t since, size_t* next) {
    auto& s = state();
    std::vector<std::string> out;
    // A reader that fell behind resumes at the oldest kept line; a number past the end yields an
    // empty list.
    size_t start = since < s.first ? s.first : since;
    for (size_t i = start; i < s.first + s.lines.size(); ++i) out.push_back(s.lines[i - s.first]);
    if (next) *next = s.first + s.lines.size();
    return out;
}

size_t Log::nextLine() { return state().first + state().lines.size(); }

void Log::echoToStderr(bool on) {
    if (on) state().useStderr();
    else state().echo.reset();
}

bool Log::echoToFile(const std::string& path) {
    try {
        // The false appends to an existing file instead of truncating it.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        auto logger = std::make_shared<spdlog::logger>("file", sink);
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::info);
        // Reached only once the file has opened, so a failure leaves the earlier echo running.
        state().echo = logger;
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

void Log::setEchoLevel(LogLevel level) { state().echoLevel = level; }

}  // namespace engine
