// Going to the background: the clock stops, held input lets go, unsaved progress is written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/window/Window.h"

using namespace engine;

namespace {

TEST(Background, PausesTheClockReleasesInputAndFlushesProgress) {
    char tmpl[] = "/tmp/sortie-bg-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    Prefs prefs;
    ASSERT_TRUE(prefs.open(dir, nullptr));
    Prefs::setActive(&prefs);
    // A write that failed (a full disk) waits in memory for the next chance.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit none = old;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    prefs.setInt("TotalDaimonds", 750);
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_EQ(prefs.unsavedCount(), 1u);

    Runtime rt;  // on the clock, as a player's run is
    Window& window = rt.system<Window>();
    Input& in = rt.system<Input>();
    in.keyEvent(Key::W, true);
    rt.stepFrame();
    rt.stepFrame();
    EXPECT_EQ(in.axis("moveY"), 1);

    window.enterBackground(rt);
    EXPECT_TRUE(window.inBackground());
    EXPECT_EQ(prefs.unsavedCount(), 0u);
    uint64_t frames = rt.time().frameCount;
    window.runFrame(rt);  // waits instead of stepping
    EXPECT_EQ(rt.time().frameCount, frames);

    window.leaveBackground(rt);
    rt.stepFrame();
    EXPECT_EQ(rt.time().unscaledDeltaTime, 0.0f);  // the time away is not game time
    EXPECT_EQ(in.axis("moveY"), 0);                 // the key let go while away

    Prefs::setActive(nullptr);
    Prefs reader;
    ASSERT_TRUE(reader.open(dir, nullptr));
    EXPECT_EQ(reader.getInt("TotalDaimonds"), 750);
    std::filesystem::remove_all(dir);
}

}  // namespace

#include "platform/engine/Log.h"
#include "platform/engine/UrlOpener.h"

namespace {

TEST(UrlOpener, HeadlessRunsLogTheAddressAndRefuseWhatIsNotAWebAddress) {
    Runtime rt;
    size_t from = Log::nextLine();
    EXPECT_TRUE(UrlOpener::open("https://example.org/sortie"));
    EXPECT_EQ(UrlOpener::last(), "https://example.org/sortie");
    EXPECT_FALSE(UrlOpener::open("file:///etc/passwd"));
    auto lines = Log::linesSince(from);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Would open https://example.org/sortie"), std::string::npos);
    EXPECT_NE(lines[1].find("not a web address"), std::string::npos);
}

}  // namespace
