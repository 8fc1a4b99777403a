/*
 * Passes the collider, mover, rigid body, navigation agent and animator types to one registerTypes
 * call; a component type missing from that list is not registered by this function.
 */
#include "platform/engine/SimulationTypes.h"

#include "platform/engine/Reflection.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CapsuleCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/MeshCollider.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/physics/SphereCollider.h"

namespace engine {

void registerSimulationTypes() {
    registerTypes<BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, CharacterMover, RigidBody, NavAgent, Animator>();
}

}  // namespace engine
