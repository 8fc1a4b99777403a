/*
 * Hands the kit's NPC component types to the engine's type registration in one call, so a program
 * using them has a single function to run.
 */
#include "platform/kit/NpcKitTypes.h"

#include "platform/engine/Reflection.h"
#include "platform/kit/BodyPart.h"
#include "platform/kit/MoveTrigger.h"
#include "platform/kit/NPCAttack.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRecord.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/NPCSpawner.h"
#include "platform/kit/WaypointGroup.h"

namespace kit {

void registerNpcKitTypes() {
    engine::registerTypes<NPCRecord, NPCDamage, BodyPart, NPCAttack, NPCRegistry, NPCSpawner, WaypointGroup,
                          MoveTrigger>();
}

}  // namespace kit
