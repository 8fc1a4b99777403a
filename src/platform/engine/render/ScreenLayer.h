#pragma once
// What the renderer draws over the cameras' pictures. The interface layer above registers
// itself with the render world, so drawing never needs to know the widgets.
namespace engine {

class GameObject;
class UIDrawList;

class ScreenLayer {
public:
    virtual ~ScreenLayer() = default;
    // This frame's quads and model views, laid out.
    virtual const UIDrawList& build() = 0;
    // Whether `object` belongs to the layer; world cameras leave such objects alone.
    virtual bool holds(const GameObject& object) const = 0;
};

}  // namespace engine
