#pragma once
// Registers the NPC side of the kit with the type table.
namespace kit {
void registerNpcKitTypes();
}
