/*
 * Finds a widget's rect by searching its own object's components each time.
 */
#include "platform/engine/ui/Widget.h"

#include "platform/engine/Reflection.h"

#include "platform/engine/GameObject.h"

namespace engine {

Rect* Widget::rect() const { return gameObject().getComponent<Rect>(); }

}  // namespace engine
