// tap, input and screenshot through the real binary, headless and windowed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../e2e/DrivenGame.h"

using engine::Value;

namespace {

// A content folder with one scene: a menu with two overlapping buttons and a panel,
// and a component that reads the input the driver holds.
struct MenuContent {
    TempDir dir;
    MenuContent() {
        namespace fs = std::filesystem;
        // The folders come first, since neither copying a file nor opening a stream creates them.
        // Each stream below is a temporary that closes at the end of its statement, so the files
        // are complete before a game starts.
        fs::create_directories(dir.path + "/scenes");
        fs::create_directories(dir.path + "/fonts");
        fs::copy_file(std::string(SORTIE_CONTENT_DIR) + "/fonts/DejaVuSans.ttf", dir.path + "/fonts/DejaVuSans.ttf");
        std::ofstream(dir.path + "/build.json") << R"({"scenes":[{"name":"Menu","file":"scenes/Menu.json"}]})";
        std::ofstream(dir.path + "/settings.json") << "{}";
        // Back spans x 170 to 470 and Front 270 to 570 at the same height; Front comes later and
        // so lies on top. Its click sets the slider on Panel, in the bottom right corner, to 7.
        std::ofstream(dir.path + "/scenes/Menu.json") << R"({"objects":[
          {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
            {"name":"Back","components":[
              {"type":"Rect","fields":{"anchorMin":[0,0],"anchorMax":[0,0],"position":[320,360],"size":[300,200]}},
              {"type":"Image","fields":{"color":"#2040ff"}},
              {"type":"Button"}]},
            {"name":"Front","components":[
              {"type":"Rect","fields":{"anchorMin":[0,0],"anchorMax":[0,0],"position":[420,360],"size":[300,200]}},
              {"type":"Image","fields":{"color":"#ff4020"}},
              {"type":"Button","fields":{"onClick":[{"target":"Canvas/Panel","component":"Slider","method":"SetValue","argument":7}]}}]},
            {"name":"Panel","components":[
              {"type":"Rect","fields":{"anchorMin":[1,1],"anchorMax":[1,1],"pivot":[1,1],"size":[400,200]}},
              {"type":"Image","fields":{"color":"#20ff40"}},
              {"type":"Slider","fields":{"maxValue":10}}]}]}]})";
    }
};

TEST(DrivenPresentation, TapAnswersTheTopWidgetAndRunsItsActions) {
    MenuContent content;
    TempDir data;
    DrivenGame game({"--content", content.dir.path, "--data-dir", data.path});
    ASSERT_TRUE(isOk(game.send(R"({"cmd":"step","frames":1})")));
    // 0.3 of 1280 is x 384, inside both buttons. The 0.15 used further down is x 192, in Back
    // alone.
    Value t = game.send(R"({"cmd":"tap","x":0.3,"y":0.5})");  // where both buttons are
    ASSERT_TRUE(isOk(t)) << engine::toJson(t);
    EXPECT_EQ(t.find("hit")->asString(), "Canvas/Front");
    Value v = game.send(R"({"cmd":"get","path":"Canvas/Panel","component":"Slider","field":"value"})");
    EXPECT_EQ(v.find("value")->asNumber(), 7);
    t = game.send(R"({"cmd":"tap","x":0.15,"y":0.5})");
    EXPECT_EQ(t.find("hit")->asString(), "Canvas/Back");
    // Bare screen is a valid tap whose answer is a null hit, not an error.
    t = game.send(R"({"cmd":"tap","x":0.5,"y":0.1})");
    EXPECT_TRUE(t.find("hit")->isNull());
    // In turn: a position outside 0 to 1, a missing x, an unknown action, an axis without a value,
    // and a screenshot in a run without a window. Each must be refused without ending the game, as
    // the commands after them show.
    for (const char* bad : {R"({"cmd":"tap","x":2,"y":0.5})", R"({"cmd":"tap","y":0.5})",
                            R"({"cmd":"input","action":"dance","down":true})", R"({"cmd":"input","axis":"moveX"})",
                            R"({"cmd":"screenshot","file":"/tmp/x.png"})"})
        EXPECT_FALSE(isOk(game.send(bad))) << bad;
    EXPECT_TRUE(isOk(game.send(R"({"cmd":"input","action":"fire","down":true})")));
    EXPECT_TRUE(isOk(game.send(R"({"cmd":"input","axis":"scroll","value":0.5})")));
    EXPECT_TRUE(isOk(game.send(R"({"cmd":"step","frames":2})")));
    EXPECT_EQ(game.finish(), 0);
}

TEST(DrivenPresentation, WindowedRunsTakeScreenshots) {
    // Lets SDL open a window on a machine with no display. The variables are set before the game
    // is started so that its process inherits them.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The final 0 keeps a thread count already set in the environment; the variable limits Mesa's
    // software renderer.
    setenv("LP_NUM_THREADS", "2", 0);
    // Sanitizer builds: the GL driver's own leaks would turn the exit code into 1.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    MenuContent content;
    TempDir data;
    DrivenGame game({"--content", content.dir.path, "--data-dir", data.path}, true, false);
    ASSERT_TRUE(isOk(game.send(R"({"cmd":"step","frames":1})")));
    std::string file = data.path + "/menu.png";
    Value s = game.send(R"({"cmd":"screenshot","file":")" + file + R"("})");
    ASSERT_TRUE(isOk(s)) << engine::toJson(s) << game.stderrText();
    // A size check catches an empty or cut-off file; the picture's content is not compared.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    // A path that cannot be written gives an error answer, and the game still exits with 0
    // afterwards.
    EXPECT_FALSE(isOk(game.send(R"({"cmd":"screenshot","file":"/no/such/dir/x.png"})")));
    EXPECT_EQ(game.finish(), 0);
}

}  // namespace
