/*
 * Builds a player, weapon and camera hierarchy in code and steps it frame by frame, so a test can
 * set one value and see what the camera does with it. A test calls build once, choosing the
 * pieces, then start, and from then on writes to the components and advances time with frames or
 * the toggle helpers. CameraControl stays enabled while the kit components around it are disabled,
 * so values a test writes hold until the test or the camera changes them. The object and component
 * pointers are borrowed from the runtime.
 */
#pragma once
// A camera rig built in code on the headless runtime at 60 frames a second. The kit's own
// components are switched off so each test sets the walker, the sights and the input itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/TypeCatalog.h"
#include "camera/CameraControl.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CameraAnimation.h"
#include "platform/kit/GunSway.h"
#include "platform/kit/IronSights.h"
#include "platform/kit/Layers.h"
#include "platform/kit/Look.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"
#include "platform/kit/WorldRecenter.h"

// False for NaN as well as for infinity in any component, which a plain comparison with a limit
// could miss.
inline bool finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Which pieces the rig gets; tests of a broken rig leave some out.
struct Pieces {
    bool player = true, walker = true, sights = true, input = true, weapons = true, sway = true, look = true,
         camAnim = true, animator = true, pivot = true, weaponObj = true;
};

class Rig : public ::testing::Test {
protected:

    void SetUp() override {
        sortie::registerAllTypes();
        logFrom = engine::Log::nextLine();
    }

    template <class T>
    T* add(engine::GameObject& o) {
        T* c = o.addComponent<T>();
        c->setEnabled(false);  // the test drives the kit's values itself
        return c;
    }

    // Pieces left out stay null, so a test must not touch their pointers. The toggle helpers, for
    // example, need the input piece.
    void build(Pieces p = {}) {
        player = nullptr, walker = nullptr, sights = nullptr, input = nullptr, weapons = nullptr, sway = nullptr;
        look = nullptr, camAnim = nullptr;
        root = &rt.createObject("Player");
        playerGo = &rt.createObject("FPS Player", root);
        if (p.player) player = add<kit::PlayerCharacter>(*playerGo);
        if (p.walker) walker = add<kit::Walker>(*playerGo);
        if (p.sights) sights = add<kit::IronSights>(*playerGo);
        if (p.input) input = add<kit::PlayerInput>(*playerGo);
        weaponGo = &rt.createObject("Weapon", root);
        if (p.weapons) weapons = add<kit::PlayerWeapons>(*weaponGo);
        if (p.sway) sway = add<kit::GunSway>(*weaponGo);
        gunGo = &rt.createObject("Rifle", weaponGo);
        gun = add<kit::WeaponBehaviour>(*gunGo);
        gun->readyTime = 0.3f;
        if (weapons) weapons->CurrentWeaponBehaviour = gun;
        // The link lives on the player component, so leaving out either the player or weaponObj
        // leaves the rig without it.
        if (player && p.weaponObj) player->weaponObj = weaponGo;
        pivotGo = &rt.createObject("Camera Pivot", root);
        if (p.look) look = add<kit::Look>(*pivotGo);
        if (p.camAnim) camAnim = add<kit::CameraAnimation>(*pivotGo);
        // Without the pivot piece the camera has no parent. The pivot object still exists and
        // still carries the look and the camera animation.
        camGo = &rt.createObject("Main Camera", p.pivot ? pivotGo : nullptr);
        // Added directly instead of through add, because this is the component under test and has
        // to run.
        cam = camGo->addComponent<sortie::CameraControl>();
        if (p.animator) camGo->addComponent<engine::Animator>();
        view = camGo->addComponent<engine::Camera>();
        view->cullingMask = int(kit::layers::kFirstPersonCulling);
        weaponView = rt.createObject("WeaponCamera", camGo).addComponent<engine::Camera>();
        weaponView->cullingMask = int(kit::layers::bit(kit::layers::kWeaponView));
        cam->playerObj = playerGo;
        cam->offset = {0.5f, 1.2f};
        cam->clipMask = int(engine::layerBit(0));
        if (walker) walker->mainObj = root;
    }

    // Runs the first frame (game time 0) and `more` frames after it.
    void start(int more = 1) {
        // With 90 more frames the last one runs at 90 / 60 = 1.5 s of game time.
        rt.stepFrame();
        rt.stepFrames(more);
    }
    void frames(int n) { rt.stepFrames(n); }
    float now() const { return float(rt.time().time); }

    // One frame with the toggle-camera button going down (and held when `hold`).
    void pressToggle(bool hold) {
        input->toggleCameraPress = true;
        // The button counts as held on the press frame even for a tap, since it is down during
        // that frame.
        input->toggleCameraHold = true;
        frames(1);
        // Lowered after one frame, otherwise each later frame would look like a new press.
        input->toggleCameraPress = false;
        input->toggleCameraHold = hold;
    }
    // After pressToggle(false) the hold flag is already down, and this frame is the one in which
    // the camera sees the release.
    void releaseToggle() {
        input->toggleCameraHold = false;
        frames(1);
    }

    // The position is the centre of the box, so the face toward the camera is half the depth
    // nearer.
    engine::GameObject& wall(engine::Vec3 at, engine::Vec3 size, const char* tag = "Untagged") {
        engine::GameObject& o = rt.createObject("Wall");
        o.setTag(tag);
        o.transform().setPosition(at);
        o.addComponent<engine::BoxCollider>()->setSize(size);
        return o;
    }

    // Counts lines logged since SetUp, not occurrences: a line holding the text twice adds one.
    int logged(const std::string& needle) const {
        int n = 0;
        for (auto& l : engine::Log::linesSince(logFrom)) n += l.find(needle) != std::string::npos;
        return n;
    }

    engine::Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    size_t logFrom = 0;
    engine::GameObject *root = nullptr, *playerGo = nullptr, *weaponGo = nullptr, *gunGo = nullptr,
                       *pivotGo = nullptr, *camGo = nullptr;
    kit::PlayerCharacter* player = nullptr;
    kit::Walker* walker = nullptr;
    kit::IronSights* sights = nullptr;
    kit::PlayerInput* input = nullptr;
    kit::PlayerWeapons* weapons = nullptr;
    kit::GunSway* sway = nullptr;
    kit::WeaponBehaviour* gun = nullptr;
    kit::Look* look = nullptr;
    kit::CameraAnimation* camAnim = nullptr;
    sortie::CameraControl* cam = nullptr;
    engine::Camera *view = nullptr, *weaponView = nullptr;
};
