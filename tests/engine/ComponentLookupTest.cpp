// Looking components up by class: the answers are remembered per class of component,
// and must stay those of a dynamic_cast whatever order the questions come in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Runtime.h"

using namespace engine;

namespace {

struct Shape : Component {
    ENGINE_TYPE(Shape)
    static void reflect(TypeBuilder<Shape>&) {}
};
struct Box : Shape {
    ENGINE_TYPE(Box)
    static void reflect(TypeBuilder<Box>&) {}
};
struct Ball : Shape {
    ENGINE_TYPE(Ball)
    static void reflect(TypeBuilder<Ball>&) {}
};
struct Hurt {  // an interface beside Component
    virtual ~Hurt() = default;
    virtual int hurt() = 0;
};
struct Target : Component, Hurt {
    ENGINE_TYPE(Target)
    static void reflect(TypeBuilder<Target>&) {}
    int hurt() override { return 7; }
};

// What each object holds, as letters: S shape, X box, O ball, T target.
std::string kinds(const std::vector<Component*>& cs) {
    std::string s;
    for (Component* c : cs)
        s += dynamic_cast<Box*>(c) ? 'X' : dynamic_cast<Ball*>(c) ? 'O' : dynamic_cast<Target*>(c) ? 'T' : 'S';
    return s;
}
template <class T>
std::string found(GameObject& o) {
    std::vector<Component*> cs;
    for (T* t : o.getComponents<T>()) {
        if constexpr (std::is_base_of_v<Component, T>) cs.push_back(t);
        else cs.push_back(dynamic_cast<Component*>(t));
    }
    return kinds(cs);
}

TEST(ComponentLookup, EveryClassAnswersAsADynamicCastInAnyOrder) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    GameObject& a = rt.createObject("A");  // a box first: Shape is asked about a Box before any Shape
    a.addComponent<Box>();
    a.addComponent<Target>();
    GameObject& b = rt.createObject("B");
    b.addComponent<Shape>();
    b.addComponent<Ball>();
    b.addComponent<Box>();
    GameObject& c = rt.createObject("C");
    c.addComponent<Target>();

    struct Ask {
        GameObject* o;
        std::string (*look)(GameObject&);
        const char* expected;
    };
    const Ask asks[] = {
        {&a, found<Shape>, "X"}, {&b, found<Shape>, "SOX"}, {&b, found<Box>, "X"},  {&a, found<Ball>, ""},
        {&b, found<Ball>, "O"},  {&c, found<Shape>, ""},    {&a, found<Hurt>, "T"}, {&b, found<Hurt>, ""},
        {&c, found<Hurt>, "T"},  {&a, found<Target>, "T"},  {&a, found<Box>, "X"},  {&c, found<Box>, ""},
    };
    // Twice over: the second round reads what the first remembered.
    for (int round = 0; round < 2; ++round)
        for (const Ask& q : asks) EXPECT_EQ(q.look(*q.o), q.expected) << q.o->name() << " round " << round;

    EXPECT_EQ(a.getComponent<Hurt>()->hurt(), 7);
    EXPECT_EQ(b.getComponent<Shape>(), b.components()[1].get());  // the first, in order
    EXPECT_EQ(rt.createObject("D").getComponent<Shape>(), nullptr);
}

}  // namespace
