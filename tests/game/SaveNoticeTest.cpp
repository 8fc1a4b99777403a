// The save strip over the game's scenes when the device will not keep the progress (a
// browser whose storage refused it): said once, shown while it lasts, gone when it keeps again.
#include <gtest/gtest.h>

#include "game/SpineFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectPath.h"

namespace {

class DeviceWillNotKeep : public Spine {
protected:
    bool stripShown() {
        engine::GameObject* strip = engine::ObjectPath::find(*rt, "SaveNotice/Strip");
        EXPECT_NE(strip, nullptr);
        return strip && strip->activeInHierarchy();
    }
};

TEST_F(DeviceWillNotKeep, TheStripSaysSoOverEveryScreenAndGoesWhenTheDeviceKeepsItAgain) {
    start("MainMenu");
    rt->stepSeconds(0.2);
    EXPECT_FALSE(stripShown());

    prefs.setKeptByDevice(false, "storage is off in this window");
    rt->stepSeconds(0.2);
    EXPECT_TRUE(stripShown()) << "nothing on screen says the progress is not kept";
    // Writes still go on, from memory; the device saying it again is not said twice.
    prefs.setInt("Total_Daimonds", 40);
    prefs.setKeptByDevice(false, "storage is off in this window");
    EXPECT_EQ(prefs.getInt("Total_Daimonds"), 40);
    EXPECT_EQ(logged("will not keep the progress"), 1);
    EXPECT_EQ(logged("storage is off in this window"), 1);

    // Into a mission: the strip comes along.
    start("Gameplay");
    rt->stepSeconds(0.2);
    EXPECT_TRUE(stripShown());

    prefs.setKeptByDevice(true);
    rt->stepSeconds(0.2);
    EXPECT_FALSE(stripShown()) << "the strip stayed once the device kept the progress";
    EXPECT_EQ(logged("keeps the progress again"), 1);
    // Refused once more later in the run: shown again, the log having said it already.
    prefs.setKeptByDevice(false, "full");
    rt->stepSeconds(0.2);
    EXPECT_TRUE(stripShown());
    EXPECT_EQ(logged("will not keep the progress"), 1);
}

}  // namespace
