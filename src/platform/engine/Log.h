#pragma once
// The game's log: levelled lines, echoed to stderr (or a file) and kept in memory
// with absolute line numbers so the driver can read them back.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
public:
    static void debug(std::string_view message) { write(LogLevel::Debug, message); }
    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }
    static void write(LogLevel level, std::string_view message);

    // Lines from number `since` on (numbers count from 0 since the process began).
    static std::vector<std::string> linesSince(size_t since, size_t* next = nullptr);
    static size_t nextLine();

    // Where echoed lines go: stderr by default; a file path; or nowhere (empty echo).
    static void echoToStderr(bool on);
    static bool echoToFile(const std::string& path);
    static void setEchoLevel(LogLevel level);

    static const char* levelName(LogLevel level);
};

}  // namespace engine
