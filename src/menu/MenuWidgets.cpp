/*
 * Null-tolerant access to the labels, buttons and sliders of UI objects, plus index checks for
 * lists. The child-text and action helpers reach their widget through childLabel and button, which
 * give null for an empty reference or a missing component; the callers then do nothing or return
 * empty text. No state is kept between calls.
 */
#include "menu/MenuWidgets.h"

#include <cstdio>

#include "platform/engine/Log.h"

namespace sortie::widgets {

void show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (object) object->setActive(on);
}

void setText(const engine::Ref<engine::Label>& label, std::string text) {
    if (label) label->text = std::move(text);
}

engine::Label* childLabel(const engine::Ref<engine::GameObject>& object) {
    return object ? object->getComponentInChildren<engine::Label>(true) : nullptr;
}

void setChildText(const engine::Ref<engine::GameObject>& object, std::string text) {
    if (auto* l = childLabel(object)) l->text = std::move(text);
}

std::string childText(const engine::Ref<engine::GameObject>& object) {
    auto* l = childLabel(object);
    return l ? l->text : std::string();
}

engine::Button* button(const engine::Ref<engine::GameObject>& object) {
    return object ? object->getComponent<engine::Button>() : nullptr;
}

void setOnlyAction(const engine::Ref<engine::GameObject>& object, std::function<void()> action) {
    if (auto* b = button(object)) {
        b->onClick.removeAllListeners();
        b->onClick.addListener(std::move(action));
    }
}

// Listeners already on the button stay, so adding the same action twice runs it twice per click.
void addAction(const engine::Ref<engine::GameObject>& object, std::function<void()> action) {
    if (auto* b = button(object)) b->onClick.addListener(std::move(action));
}

std::string floatText(float value) {
    char buf[32];
    // %g keeps six significant digits, so 1234567 reads "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", double(value));
    return buf;
}

void setStat(const engine::Ref<engine::Slider>& slider, const engine::Ref<engine::Label>& label, float value) {
    setText(label, floatText(value));
    if (slider) slider->setValueWithoutNotify(value);
}

bool inRange(int index, size_t size, std::string_view what) {
    // With size 3, index 2 passes while 3 and -1 are refused; an empty list refuses everything.
    if (index >= 0 && size_t(index) < size) return true;
    engine::Log::warning(std::string(what) + ": " + std::to_string(index) + " is not one of its " +
                         std::to_string(size) + " entries; ignored");
    return false;
}

// Gives 0 for an empty table too, so callers must rule that out before indexing.
int storedIndex(int stored, size_t size, std::string_view what) {
    if (stored >= 0 && size_t(stored) < size) return stored;
    engine::Log::warning("Stored " + std::string(what) + " " + std::to_string(stored) + " is outside its " +
                         std::to_string(size) + " entries; using entry 0");
    return 0;
}

}  // namespace sortie::widgets
