/*
 * Starts a coroutine on the first frame that waits five seconds without blocking, then loads the
 * "MainMenu" scene by name.
 */
#include "core/SplashScript.h"

#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"

namespace sortie {

void SplashScript::reflect(engine::TypeBuilder<SplashScript>&) {}

void SplashScript::onFirstFrame() { startRoutine(showThenOpenMenu()); }

engine::Routine SplashScript::showThenOpenMenu() {
    co_await engine::WaitSeconds{kSplashSeconds};
    runtime().loadScene("MainMenu");
}

}  // namespace sortie
