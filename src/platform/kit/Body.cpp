/*
 * Finds a part's body by walking up its parents twice, since a Body higher up outranks a nearer
 * DamageReceiver.
 */
#include "platform/kit/Body.h"

#include "platform/kit/Hits.h"

namespace kit {

void Body::reflect(engine::TypeBuilder<Body>&) {}

engine::GameObject& bodyOf(engine::GameObject& part) {
    for (engine::GameObject* o = &part; o; o = o->parent())
        if (o->getComponent<Body>()) return *o;
    for (engine::GameObject* o = &part; o; o = o->parent())
        if (o->getComponent<DamageReceiver>()) return *o;
    return part;
}

}  // namespace kit
