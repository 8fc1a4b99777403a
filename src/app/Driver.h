#pragma once
// The automation driver: one JSON command per line in, one JSON answer per line out.
#include <functional>
#include <iosfwd>
#include <string>
#include <unordered_map>

#include "platform/engine/Value.h"

namespace engine {
class Runtime;
}

namespace sortie {

class Driver {
public:
    explicit Driver(engine::Runtime& runtime);

    // Reads until end of input or quit; returns the process exit code.
    int run(std::istream& in, std::ostream& out);
    // One line in, one answer line out (without the newline).
    std::string handle(const std::string& line);
    bool quitRequested() const { return quit_; }
    bool fatal() const { return fatal_; }

    using Command = std::function<engine::Value(const engine::Value& request)>;
    // Lets other parts of the game add commands (the window adds tap, input and screenshot).
    void addCommand(const std::string& name, Command command);

private:
    engine::Runtime& runtime_;
    std::unordered_map<std::string, Command> commands_;
    bool quit_ = false;
    bool fatal_ = false;
};

}  // namespace sortie
