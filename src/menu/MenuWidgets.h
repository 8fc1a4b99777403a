#pragma once
// Small helpers the menu and store share for filling rows built at run time.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"

namespace sortie::widgets {

void show(const engine::Ref<engine::GameObject>& object, bool on);
void setText(const engine::Ref<engine::Label>& label, std::string text);
// The first label under a button object (its caption).
engine::Label* childLabel(const engine::Ref<engine::GameObject>& object);
void setChildText(const engine::Ref<engine::GameObject>& object, std::string text);
std::string childText(const engine::Ref<engine::GameObject>& object);
engine::Button* button(const engine::Ref<engine::GameObject>& object);
// A reused button loses every action before it gets its one new action.
void setOnlyAction(const engine::Ref<engine::GameObject>& object, std::function<void()> action);
void addAction(const engine::Ref<engine::GameObject>& object, std::function<void()> action);
void setStat(const engine::Ref<engine::Slider>& slider, const engine::Ref<engine::Label>& label, float value);
// A float as default decimal text: 7.5 reads "7.5", 30 reads "30".
std::string floatText(float value);
// Whether `index` picks an entry of a list of `size`; logs a warning naming `what` when not.
bool inRange(int index, size_t size, std::string_view what);
// A stored position outside its table falls back to entry 0, with a warning.
int storedIndex(int stored, size_t size, std::string_view what);

}  // namespace sortie::widgets
