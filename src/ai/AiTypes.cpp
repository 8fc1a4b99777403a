/*
 * Hands the AI class to the engine's reflected type table.
 */
#include "ai/AiTypes.h"

#include "ai/AI.h"
#include "platform/engine/Reflection.h"

namespace sortie {

void registerAiTypes() { engine::registerTypes<AI>(); }

}  // namespace sortie
