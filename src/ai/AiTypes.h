#pragma once
// Registers the soldier behaviour's types with the type table.
namespace sortie {
void registerAiTypes();
}
