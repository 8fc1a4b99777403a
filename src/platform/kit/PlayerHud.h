#pragma once
// What the player sees of the fight: the crosshair that spreads while moving and firing, the
// hit marker, the red flash and the mark pointing at whoever hit, low health, ammunition.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Rect.h"

namespace kit {

class PlayerCharacter;
class PlayerWeapons;

class PlayerHud : public engine::Component {
    ENGINE_TYPE(PlayerHud)
    static void reflect(engine::TypeBuilder<PlayerHud>& t);

    engine::Ref<engine::Rect> crossTop, crossBottom, crossLeft, crossRight;
    engine::Ref<engine::Image> hitMarker;
    engine::Ref<engine::Image> damageFlash;
    engine::Ref<engine::Image> dirTop, dirBottom, dirLeft, dirRight;
    engine::Ref<engine::Image> lowHealth;
    engine::Ref<engine::Image> healthFill;
    engine::Ref<engine::Label> ammoText;
    engine::Ref<engine::Label> grenadeText;
    engine::Ref<engine::Label> healthText;
    engine::Ref<engine::GameObject> scopeOverlay;  // shown while looking through a scope
    engine::Ref<engine::Label> pickupText;         // "+30" rising by the ammunition count
    float pickupTime = 1.3f;

    float crossGap = 10;          // canvas units at no spread
    float crossPerDegree = 7;
    float hitMarkerTime = 0.18f;
    float flashTime = 0.45f;
    float directionTime = 1.2f;

    float crossOffset = 0;  // current gap, read by tests
    bool hitMarkerShown = false;
    bool lowHealthShown = false;
    int directionShown = -1;  // 0 front, 1 right, 2 back, 3 left, -1 none
    bool scopeShown = false;

    void onFrame() override;

    // The player looks through a scope (in first person): the overlay is up.
    static bool lookingThroughScope();

private:
    engine::Vec2 pickupAt_{0};
    bool pickupKnown_ = false;
};

}  // namespace kit
