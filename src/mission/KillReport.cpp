/*
 * Routes deaths from the kit's damage component to one listener slot shared by the whole program,
 * which each new listen call overwrites.
 */
#include "mission/KillReport.h"

#include "platform/engine/Object.h"
#include "platform/kit/NPCDamage.h"

namespace sortie {

namespace {

struct Listener {
    engine::Ref<engine::Object> owner;  // empty once the receiver's object is gone
    KillReceiver* receiver = nullptr;
};

Listener& listener() {
    static Listener l;
    return l;
}

}  // namespace

void KillReport::install() { kit::NPCDamage::setKillReport(&KillReport::report); }

void KillReport::listen(const engine::Object& owner, KillReceiver& receiver) {
    listener() = {engine::Ref<engine::Object>(const_cast<engine::Object*>(&owner)), &receiver};
}

void KillReport::stopListening(const KillReceiver& receiver) {
    // Compares addresses, so an old receiver stopping late cannot clear a newer one's slot.
    if (listener().receiver == &receiver) listener() = {};
}

void KillReport::report(kit::NPCDamage& dying, const kit::DamageInfo&) {
    const Listener& l = listener();
    // The raw receiver pointer is used only while owner still resolves; after that it could
    // dangle.
    if (l.receiver && l.owner) l.receiver->countKill(dying);
}

}  // namespace sortie
