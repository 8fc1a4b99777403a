#pragma once
#include "platform/engine/ui/TextCache.h"
#include "platform/engine/ui/Widget.h"

namespace engine {

// Places the active children (rows built at run time) one after another. With
// fitContent the group's own rect grows to hold them, as a scroll view's content must.
class LayoutGroup : public Widget {
public:
    static constexpr std::string_view kTypeName = "LayoutGroup";
    static void reflect(TypeBuilder<LayoutGroup>& t);

    Vec4 padding{0, 0, 0, 0};  // left, top, right, bottom
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool controlChildWidth = false;   // stretch children across (vertical lists)
    bool controlChildHeight = false;  // stretch children across (horizontal lists)
    bool fitContent = false;

    void layout(Rect& self, UISystem& ui) override;

protected:
    // Places the children in canvas units inside `inner` (own size minus padding);
    // returns the size the content needs, padding included.
    virtual Vec2 arrange(Rect& self, Vec2 own, bool place) = 0;
    virtual bool fitsWidth() const = 0;  // grows sideways rather than downwards
    void place(Rect& child, Vec2 topLeft, Vec2 size);
};

}  // namespace engine
