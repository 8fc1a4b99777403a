/*
 * Checks that a font read back from the on-disk cache equals the freshly baked one, and that a
 * damaged cache file is replaced. Font::read is given no store, so it depends on the active Prefs,
 * a global pointer that each test sets first and clears before its Prefs object goes away. The
 * fixture gives every test its own data directory and compares fonts glyph by glyph and pixel by
 * pixel. The last test runs without the fixture, on a store that has no directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/ui/Font.h"

using namespace engine;

namespace {

// Baked fonts are kept beside the progress store: a second launch reads what the first baked.
struct FontCache : ::testing::Test {
    std::filesystem::path dir;
    Prefs prefs;
    void SetUp() override {
        // The run's seed and the test's name keep tests from sharing a directory. Leftovers are
        // removed next, because the tests count on finding exactly one cache file.
        dir = std::filesystem::temp_directory_path() /
              ("sortie-fontcache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::string error;
        ASSERT_TRUE(prefs.open(dir.string(), &error)) << error;
        Prefs::setActive(&prefs);
    }
    void TearDown() override {
        // The pointer has to be cleared while prefs still exists, since the fixture destroys it
        // right after this.
        Prefs::setActive(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> out;
        // A directory_iterator on a missing folder would throw, so no folder yet simply means no
        // files.
        if (std::filesystem::exists(dir / "fontcache"))
            for (auto& e : std::filesystem::directory_iterator(dir / "fontcache")) out.push_back(e.path());
        return out;
    }
    static void expectSame(const Font& a, const Font& b) {
        for (uint32_t cp = 0; cp < 0x2716; ++cp) {
            // Both pointers are read without a check, so glyph() has to return a glyph even for
            // code points the font lacks.
            const Font::Glyph *x = a.glyph(cp), *y = b.glyph(cp);
            ASSERT_EQ(std::memcmp(x, y, sizeof(Font::Glyph)), 0) << "glyph " << cp;
        }
        EXPECT_EQ(a.ascent, b.ascent);
        EXPECT_EQ(a.solidUv, b.solidUv);
        ASSERT_TRUE(a.atlas && b.atlas);
        EXPECT_TRUE(a.atlas->pixels == b.atlas->pixels);
        EXPECT_TRUE(b.atlas->distanceField);
    }
};

TEST_F(FontCache, ASecondReadGivesTheSameFontFromTheCache) {
    std::string error;
    auto baked = Font::read("fonts/DejaVuSans.ttf", &error);
    ASSERT_TRUE(baked) << error;
    ASSERT_EQ(files().size(), 1u);
    auto cached = Font::read("fonts/DejaVuSans.ttf", &error);
    ASSERT_TRUE(cached) << error;
    expectSame(*baked, *cached);
}

TEST_F(FontCache, ADamagedCacheIsBakedAgainAndRewritten) {
    auto baked = Font::read("fonts/DejaVuSans.ttf", nullptr);
    ASSERT_TRUE(baked);
    ASSERT_EQ(files().size(), 1u);
    const auto file = files()[0];
    // Taken while the file is whole, both to place the damage and to prove later that the rewrite
    // is complete.
    const auto size = std::filesystem::file_size(file);
    using Damage = void (*)(const std::filesystem::path&, uintmax_t);
    const Damage damages[] = {
        [](const std::filesystem::path& f, uintmax_t n) { std::filesystem::resize_file(f, n / 2); },  // cut short
        [](const std::filesystem::path& f, uintmax_t n) {  // a flipped byte in the atlas
            // Opening for both in and out keeps the contents, so a single byte changes and the
            // length stays the same; a check of size alone would miss it.
            std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
            io.seekp(std::streamoff(n - 100));
            io.put(char(0x7f));
        },
        [](const std::filesystem::path& f, uintmax_t) { std::ofstream(f, std::ios::trunc) << "not a font cache"; },
    };
    for (Damage damage : damages) {
        // Each round damages the file that the previous round rewrote, so the order works only if
        // every repair succeeds.
        damage(file, size);
        // Marks the place in the log, so that a message from an earlier round cannot satisfy this
        // one.
        size_t from = Log::nextLine();
        auto again = Font::read("fonts/DejaVuSans.ttf", nullptr);
        auto lines = Log::linesSince(from);
        ASSERT_TRUE(again);
        expectSame(*baked, *again);
        bool said = false;
        for (auto& l : lines) said |= l.find("damaged") != std::string::npos;
        EXPECT_TRUE(said);
        EXPECT_EQ(std::filesystem::file_size(file), size);  // written whole again
    }
}

TEST(FontCacheOff, AStoreInMemoryKeepsNoCache) {
    Prefs memory;  // never opened: nowhere to write
    Prefs::setActive(&memory);
    EXPECT_TRUE(memory.dataDir().empty());
    EXPECT_TRUE(Font::read("fonts/DejaVuSans.ttf", nullptr));
    Prefs::setActive(nullptr);
}

}  // namespace
