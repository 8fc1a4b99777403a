/*
 * Hands the engine's own component classes to registerTypes as template arguments. The lists are
 * explicit, so a new engine component needs its declaration included above and an entry in one of
 * the three calls before this function registers it.
 */
#include "platform/engine/EngineTypes.h"

#include "platform/engine/SceneLink.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/GridLayout.h"
#include "platform/engine/ui/HorizontalLayout.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/LinearLayout.h"
#include "platform/engine/ui/ModelView.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/SafeArea.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextInput.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/VerticalLayout.h"

namespace engine {

void registerEngineTypes() {
    registerTypes<Transform, SceneLink, Button, Label, TextInput, Slider, Toggle>();
    registerTypes<Rect, Canvas, Image, Scrollbar, ScrollView, LinearLayout, VerticalLayout, HorizontalLayout, GridLayout,
                  ModelView, SafeArea>();
    // AudioListener has no include under its own name: one of the headers above brings it in, so
    // dropping an include whose name matches nothing in these lists can still break this call.
    registerTypes<Camera, MeshRenderer, ModelRenderer, Light, RenderSettings, AudioSource, AudioListener>();
}

}  // namespace engine
