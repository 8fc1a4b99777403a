#include "platform/engine/EngineTypes.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextInput.h"
#include "platform/engine/ui/Toggle.h"

namespace engine {

void registerEngineTypes() { registerTypes<Transform, Button, Label, TextInput, Slider, Toggle>(); }

}  // namespace engine
