#pragma once

namespace engine {
class Runtime;
}

namespace sortie {

class Driver;

// The driver commands that act as a player's hands and eyes: tap, input, screenshot.
void addPresentationCommands(Driver& driver, engine::Runtime& runtime);

}  // namespace sortie
