// The walker: stance heights, jumping and landing, leaning out of cover.
#include "KitFixture.h"
#include "platform/kit/WaterZone.h"

// One player is carried through the whole table, so each row starts from the stance the row before
// it left. Reordering or removing a row changes what the next press does: "jump" gives a crouch in
// row four because row three ended prone, and standing in row five because row four ended
// crouched.
TEST_F(KitScene, StancesChangeTheCapsuleAndTheEyes) {
    ground();
    player();
    frames(5);
    struct Step {
        const char* action;
        float height, eye;
        bool crouched, prone;
    } steps[] = {
        {"crouch", 1.2f, 1.05f, true, false},
        {"crouch", 1.8f, 1.62f, false, false},  // the same press stands up again
        {"prone", 0.7f, 0.42f, false, true},
        {"jump", 1.2f, 1.05f, true, false},     // jump from prone rises to a crouch
        {"jump", 1.8f, 1.62f, false, false},
    };
    for (const auto& s : steps) {
        // The action is down for a single frame, so it counts as one press; the second that
        // follows lets capsule and eye height finish moving before they are compared.
        in().setAction(s.action, true);
        frames(1);
        in().setAction(s.action, false);
        seconds(1.0);
        EXPECT_NEAR(walker->capsuleHeight(), s.height, 1e-3f) << s.action;
        EXPECT_NEAR(walker->midPos, s.eye, 1e-3f) << s.action;
        EXPECT_EQ(walker->crouched, s.crouched) << s.action;
        EXPECT_EQ(walker->prone, s.prone) << s.action;
        EXPECT_NEAR(fps->transform().position().y, 0, 0.06f) << "feet stay on the ground: " << s.action;
    }
}

TEST_F(KitScene, NoStandingUpUnderALowCeiling) {
    ground();
    player();
    frames(2);
    walker->Crouch();
    seconds(0.5);
    // The underside is at 1.5 - 0.1 = 1.4 m, above a crouched capsule of 1.2 m and below a
    // standing one of 1.8 m. The box is added after the crouch because a standing player would
    // already overlap it.
    box("Ceiling", {0, 1.5f, 0}, {4, 0.2f, 4});
    walker->Stand();
    seconds(0.5);
    EXPECT_TRUE(walker->crouched);
    EXPECT_NEAR(walker->capsuleHeight(), walker->crouchHeight, 1e-3f);
}

TEST_F(KitScene, JumpReachesItsHeightAndLands) {
    ground();
    player();
    frames(10);
    ASSERT_TRUE(walker->grounded);
    float peak = 0;
    in().setAction("jump", true);
    frames(1);
    in().setAction("jump", false);
    bool wasJumping = false;
    // 120 frames are two seconds, enough to rise and land. Height and the jumping flag are
    // gathered on the way, since both are back at rest by the time of the checks.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        peak = std::max(peak, fps->transform().position().y);
        wasJumping = wasJumping || walker->jumping;
    }
    EXPECT_TRUE(wasJumping);
    EXPECT_NEAR(peak, walker->jumpHeight, 0.12f);
    EXPECT_TRUE(walker->grounded);
    EXPECT_FALSE(walker->jumping);
    EXPECT_NEAR(fps->transform().position().y, 0, 0.06f);
    EXPECT_GT(walker->lastLandTime, 0);
    EXPECT_FLOAT_EQ(pc->hitPoints, pc->maximumHitPoints) << "a jump does not hurt";
}

TEST_F(KitScene, LongFallsHurtAndReportTheirDistance) {
    ground();
    // The top of the tower is at 7.5 + 0.5 = 8 m and its edge at z = 1.5, so the player settles 5
    // cm and then walks off. The stick is let go past z = 2.5, clear of the edge.
    box("Tower", {0, 7.5f, 0}, {3, 1, 3});
    player(true, {0, 8.05f, 0});
    frames(10);
    ASSERT_TRUE(walker->grounded);
    in().setAxis("moveY", 1);
    float most = 0;
    for (int i = 0; i < 180; ++i) {
        frames(1);
        // Landing sets the distance back to zero, so the largest value has to be caught during the
        // fall.
        most = std::max(most, walker->fallingDistance);
        if (fps->transform().position().z > 2.5f) in().setAxis("moveY", 0);
    }
    EXPECT_GT(most, 6.5f);
    EXPECT_EQ(walker->fallingDistance, 0);
    EXPECT_LT(pc->hitPoints, pc->maximumHitPoints);
    EXPECT_GT(pc->hitPoints, 50);
}

TEST_F(KitScene, LeaningShiftsTheHeadAndStopsAtWalls) {
    ground();
    player();
    frames(5);
    in().setAction("leanRight", true);
    seconds(0.1);
    EXPECT_GT(walker->leanAmt, 0.2f);
    EXPECT_LT(walker->leanAmt, 0.8f) << "a lean takes its time";
    seconds(0.5);
    EXPECT_FLOAT_EQ(walker->leanAmt, 1);
    EXPECT_NEAR(walker->leanPos, walker->leanDistance, 1e-4f);
    engine::Vec3 head = walker->leanObj->transform().position();
    EXPECT_NEAR(head.x, walker->leanDistance, 0.02f);
    EXPECT_NEAR(head.y, walker->midPos, 0.02f);
    in().setAction("leanRight", false);
    seconds(0.5);
    EXPECT_FLOAT_EQ(walker->leanAmt, 0);

    // A wall close on the left: the head stops short of it.
    box("Wall", {-0.55f, 1.5f, 0}, {0.2f, 3, 3});
    // The wall's near face is at x = -0.55 + 0.1 = -0.45. leanAmt still reaches the full -1, while
    // leanPos, the distance the head really moves, is held back.
    in().setAction("leanLeft", true);
    seconds(0.5);
    EXPECT_FLOAT_EQ(walker->leanAmt, -1);
    EXPECT_GT(walker->leanPos, -0.25f);
    // Sprinting stands the player up straight.
    in().setAction("leanLeft", false);
    seconds(0.5);
    // Lean and sprint are held together. Without the sprint, 0.1 s was enough to pass 0.2, so a
    // zero after 0.3 s shows that sprinting wins.
    in().setAction("leanRight", true);
    in().setAction("sprint", true);
    in().setAxis("moveY", 1);
    seconds(0.3);
    EXPECT_TRUE(walker->sprintActive);
    EXPECT_FLOAT_EQ(walker->leanAmt, 0);
}

TEST_F(KitScene, WalkAndSprintSpeeds) {
    ground();
    player();
    frames(5);
    in().setAxis("moveY", 1);
    seconds(1);
    EXPECT_NEAR(walker->velocity.z, walker->walkSpeed, 0.05f);
    EXPECT_TRUE(walker->moving);
    in().setAction("sprint", true);
    seconds(1);
    EXPECT_NEAR(walker->velocity.z, walker->sprintSpeed, 0.05f);
    in().setAction("sprint", false);
    in().setAxis("moveY", 0);
    seconds(1);
    // The multiplication drops the vertical part, leaving speed over the ground.
    EXPECT_NEAR(glm::length(walker->velocity * engine::Vec3(1, 0, 1)), 0, 0.01f);
    EXPECT_FALSE(walker->moving);
}

TEST_F(KitScene, WaterMakesThePlayerSwimAndTheViewGoUnder) {
    // A path that ends at a pool three metres deep.
    box("Path", {0, -0.5f, -6}, {8, 1, 28}, kit::layers::kGround);
    // The floor's top is at -3 and the water fills the space from there up to 0, level with the
    // path, which ends at z = 8. From z = -10 the player has 18 m to walk, and the loop below
    // allows six seconds for it.
    box("PoolFloor", {0, -3.5f, 12}, {8, 1, 8}, kit::layers::kGround);
    auto& water = box("Water", {0, -1.5f, 12}, {8, 3, 8}, kit::layers::kTrigger);
    water.setTrigger(true);
    auto* zone = water.gameObject().addComponent<kit::WaterZone>();
    player(true, {0, 0.02f, -10});
    frames(5);
    in().setAxis("moveY", 1);
    bool swam = false, under = false;
    for (int i = 0; i < 60 * 6 && !swam; ++i) {
        frames(1);
        swam = walker->swimming;
    }
    ASSERT_TRUE(swam);
    EXPECT_TRUE(zone->playerInside);
    seconds(0.5);
    EXPECT_LE(glm::length(walker->velocity * engine::Vec3(1, 0, 1)), walker->swimSpeed + 0.05f) << "swimming is slow";
    in().setAxis("moveY", 0);
    // Held down in water, crouch keeps the player diving; letting go is what brings the view back
    // above the surface.
    in().setAction("crouch", true);  // dive
    for (int i = 0; i < 120 && !under; ++i) {
        frames(1);
        under = zone->viewUnderwater;
    }
    EXPECT_TRUE(under);
    in().setAction("crouch", false);
    seconds(4);
    EXPECT_FALSE(zone->viewUnderwater) << "the player floats back up";
    EXPECT_TRUE(walker->swimming);
    EXPECT_FLOAT_EQ(pc->hitPoints, pc->maximumHitPoints) << "dropping into water does not hurt";
}
