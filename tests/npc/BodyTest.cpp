// The shipped soldiers' bodies: hit boxes sit on the skinned figure and go where it goes
// (kneeling, lying down, falling), and a death leaves the body and its weapon on the ground.
#include "npc/NpcWorld.h"
#include "platform/engine/Content.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/kit/BodyPart.h"

namespace npctest {
namespace {

struct Body {
    GameObject* soldier;
    ModelRenderer* renderer;
    Animator* animator;
};

Body place(NpcWorld& w, const std::string& kind, Vec3 at) {
    TemplateRef t = ContentLoader::loadTemplate("templates/npc/" + kind + ".json");
    GameObject& s = w.rt.instantiate(*t);
    s.transform().setPosition(at);
    GameObject* model = s.find("Model");
    EXPECT_NE(model, nullptr);
    // Left to itself the soldier would go off to fight: keep it where the test puts it.
    AI* ai = s.getComponent<AI>();
    ai->stopAllRoutines();
    ai->setEnabled(false);
    return {&s, model->getComponent<ModelRenderer>(), model->getComponent<Animator>()};
}

// The skinned figure's vertices where the GPU draws them this frame, in world space.
std::vector<Vec3> drawn(const Body& b) {
    std::vector<Vec3> out;
    const Model& m = *b.renderer->model;
    for (const auto& node : m.nodes)
        for (const auto& part : node.parts) {
            if (part.skin < 0) continue;
            std::vector<Mat4> palette(m.skins[size_t(part.skin)].joints.size());
            b.renderer->skinMatrices(part.skin, palette.data());
            const Mat4& world = b.renderer->transform().localToWorld();
            for (size_t v = 0; v < part.mesh->vertices.size(); ++v)
                out.push_back(Vec3(world * Vec4(ModelRenderer::skinPoint(part.mesh->skin[v], palette.data(),
                                                                         part.mesh->vertices[v].position), 1)));
        }
    return out;
}

// How many of the figure's vertices lie inside a hit part's collider (grown by 2 cm).
int inside(const std::vector<Vec3>& verts, const GameObject& part) {
    const Mat4& toLocal = part.transform().worldToLocal();
    int n = 0;
    for (const Vec3& v : verts) {
        Vec3 p = Vec3(toLocal * Vec4(v, 1));
        if (auto* s = part.getComponent<SphereCollider>()) n += glm::length(p) < s->radius() + 0.02f;
        if (auto* b = part.getComponent<BoxCollider>()) {
            Vec3 d = glm::abs(p) - b->size() * 0.5f;
            n += d.x < 0.02f && d.y < 0.02f && d.z < 0.02f;
        }
    }
    return n;
}

GameObject* findNamed(GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (auto& c : root.children())
        if (GameObject* f = findNamed(*c, name)) return f;
    return nullptr;
}

TEST(Bodies, HitBoxesCoverTheFigureStandingKneelingAndLyingDown) {
    NpcWorld w(60, false);
    struct Case {
        const char* kind;
        const char* param;
        int value;
        float headTop;  // the head's hit box below this height (metres)
    } cases[] = {
        {"Rifleman", "Stance", 0, 1.9f}, {"Heavy", "Stance", 0, 1.9f}, {"Sniper", "Stance", 0, 1.9f},
        {"Hunter", "Stance", 1, 1.4f}, {"Ally", "Stance", 2, 0.6f}, {"Sniper", "Stance", 2, 0.6f},
    };
    int x = 0;
    std::vector<std::pair<Body, const Case*>> bodies;
    for (const Case& c : cases) {
        Body b = place(w, c.kind, {float(x += 3), 0, 0});
        b.animator->setInteger(c.param, c.value);
        bodies.push_back({b, &c});
    }
    w.run(1.5);  // well past the blends
    for (auto& [b, c] : bodies) {
        std::vector<Vec3> verts = drawn(b);
        for (const char* part : {"HeadHit", "TorsoHit", "LegsHit"}) {
            GameObject* p = findNamed(*b.soldier, part);
            ASSERT_NE(p, nullptr) << c->kind << " " << part;
            // On the body, not beside it: a good share of the figure's vertices are in every box.
            EXPECT_GT(inside(verts, *p), 40) << c->kind << " " << c->param << "=" << c->value << ": " << part;
        }
        float head = findNamed(*b.soldier, "HeadHit")->transform().position().y;
        EXPECT_LT(head, c->headTop) << c->kind << " " << c->param << "=" << c->value;
        EXPECT_GT(head, 0.1f) << c->kind;
    }
}

TEST(Bodies, EveryDeathLeavesTheBodyAndItsWeaponOnTheGround) {
    NpcWorld w(60, false);
    int x = 0;
    for (int death = 1; death <= 3; ++death)
        for (const char* kind : {"Rifleman", "Heavy", "Sniper", "Hunter"}) {
            Body b = place(w, kind, {float(x += 4), 0, 0});
            b.animator->setInteger("Death", death);
            w.run(2.0);
            std::vector<Vec3> verts = drawn(b);
            float top = -1e9f, bottom = 1e9f;
            for (const Vec3& v : verts) top = std::max(top, v.y), bottom = std::min(bottom, v.y);
            EXPECT_LT(top, 0.75f) << kind << " death " << death << ": still up";
            EXPECT_GT(bottom, -0.08f) << kind << " death " << death << ": through the floor";
            // The weapon is out of the hands, lying flat beside the body.
            GameObject* weapon = findNamed(*b.soldier, "Weapon");
            ASSERT_NE(weapon, nullptr);
            EXPECT_LT(weapon->transform().position().y, 0.2f) << kind << " death " << death;
            GameObject* hand = findNamed(*b.soldier, "HandR");
            ASSERT_NE(hand, nullptr);
            EXPECT_GT(glm::length(hand->transform().position() - weapon->transform().position()), 0.15f)
                << kind << " death " << death << ": still in the hand";
        }
}

TEST(Bodies, ASoldierKilledFallsByItsDeathAndIsTakenAway) {
    NpcWorld w(60, true);
    Body b = place(w, "Rifleman", {0, 0, 6});
    auto* damage = b.soldier->getComponent<kit::NPCDamage>();
    w.run(0.2);
    kit::DamageInfo shot;
    shot.amount = 500;
    shot.attacker = kit::Attacker::Player;
    shot.direction = {0, 0, 1};
    damage->takeDamage(shot);
    w.run(0.1);
    EXPECT_NE(b.animator->getInteger("Death"), 0);
    w.run(2);
    EXPECT_TRUE(b.animator->isInState("DieForward") || b.animator->isInState("DieBackward") ||
                b.animator->isInState("DieCrumple"))
        << b.animator->currentState();
    // The body lies by its bones, the model upright under it.
    float top = -1e9f;
    for (const Vec3& v : drawn(b)) top = std::max(top, v.y);
    EXPECT_LT(top, 0.75f);
    EXPECT_LT(std::abs(b.renderer->transform().up().y - 1), 1e-3f);
    Ref<GameObject> body(*b.soldier);
    w.run(damage->removeBodyTime);
    EXPECT_FALSE(body);
}

}  // namespace
}  // namespace npctest
