#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/engine/physics/SpatialGrid.h"

using namespace engine;

namespace {

// What the grid must agree with: a scan of the list front to back, strict range,
// the earlier of two at the same distance.
int scanNearest(const std::vector<Vec3>& pts, const std::vector<bool>& live, Vec3 c, float range,
                const std::vector<int>& kind, int not_) {
    int best = -1;
    float bestD2 = range * range;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (!live[i] || kind[i] == not_) continue;
        Vec3 d = pts[i] - c;
        float d2 = glm::dot(d, d);
        if (d2 < bestD2) best = int(i), bestD2 = d2;
    }
    return best;
}

struct GridCase {
    float cell, range, spread;
    int count;
};

class SpatialGridAgrees : public ::testing::TestWithParam<GridCase> {};

TEST_P(SpatialGridAgrees, WithAScanAfterAddsMovesAndRemovals) {
    GridCase c = GetParam();
    std::mt19937 rng(uint32_t(c.count * 31 + int(c.cell)));
    std::uniform_real_distribution<float> pos(-c.spread, c.spread), h(-1, 3);
    SpatialGrid grid(c.cell);
    std::vector<Vec3> pts;
    std::vector<bool> live;
    std::vector<int> kind;
    for (int i = 0; i < c.count; ++i) {
        Vec3 p(pos(rng), h(rng), pos(rng));
        // Ids come back in order while nothing was removed, so they index the list.
        ASSERT_EQ(grid.add(p), i);
        pts.push_back(p);
        live.push_back(true);
        kind.push_back(i % 3);
    }
    for (int round = 0; round < 3; ++round) {
        for (int q = 0; q < 200; ++q) {
            Vec3 at(pos(rng), h(rng), pos(rng));
            int skip = q % 3;
            int got = grid.nearest(at, c.range, [&](int id) { return kind[size_t(id)] != skip; });
            ASSERT_EQ(got, scanNearest(pts, live, at, c.range, kind, skip)) << "round " << round << " query " << q;
            int within = 0, expect = 0;
            grid.forEachWithin(at, c.range, [&](int id, float d2) {
                ++within;
                EXPECT_LT(d2, c.range * c.range);
                EXPECT_TRUE(live[size_t(id)]);
            });
            for (size_t i = 0; i < pts.size(); ++i)
                if (live[i] && glm::dot(pts[i] - at, pts[i] - at) < c.range * c.range) ++expect;
            ASSERT_EQ(within, expect);
        }
        // Walk some, teleport some, take some out.
        for (size_t i = 0; i < pts.size(); ++i) {
            if (!live[i]) continue;
            if (i % 7 == size_t(round)) {
                grid.remove(int(i));
                live[i] = false;
                continue;
            }
            pts[i] += (i % 5 == 0) ? Vec3(pos(rng), 0, pos(rng)) : Vec3(pos(rng) * 0.05f, 0, pos(rng) * 0.05f);
            grid.move(int(i), pts[i]);
        }
        int n = 0;
        for (bool l : live) n += l;
        ASSERT_EQ(grid.size(), n);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpatialGridAgrees,
                         ::testing::Values(GridCase{5, 30, 40, 400},  // a yard of soldiers
                                           GridCase{5, 3, 40, 400},   // short range: most queries find none
                                           GridCase{2, 100, 20, 60},  // range far past the cells
                                           GridCase{8, 30, 400, 50},  // sparse, far apart
                                           GridCase{5, 30, 0.5f, 40}),  // all in one cell
                         [](const ::testing::TestParamInfo<GridCase>& i) {
                             return "Cell" + std::to_string(int(i.param.cell)) + "Range" +
                                    std::to_string(int(i.param.range)) + "Count" + std::to_string(i.param.count) +
                                    "_" + std::to_string(i.index);
                         });

TEST(SpatialGrid, TiesGoToTheEarlierAndTheRangeIsStrict) {
    SpatialGrid grid(5);
    int a = grid.add({3, 0, 0});
    int b = grid.add({-3, 0, 0});   // same distance from the origin, added later
    int c = grid.add({0, 0, 10});   // exactly at the range
    EXPECT_EQ(grid.nearest({0, 0, 0}, 100, [](int) { return true; }), a);
    grid.remove(a);
    int a2 = grid.add({3, 0, 0});  // back again: now the later of the two
    EXPECT_EQ(grid.nearest({0, 0, 0}, 100, [](int) { return true; }), b);
    grid.remove(b);
    float d = 0;
    EXPECT_EQ(grid.nearest({0, 0, 0}, 100, [](int) { return true; }, &d), a2);
    EXPECT_FLOAT_EQ(d, 3);
    EXPECT_EQ(grid.nearest({0, 0, 7}, 3, [&](int id) { return id == c; }), -1);  // 3 away, range 3
    EXPECT_EQ(grid.nearest({0, 0, 7.01f}, 3, [&](int id) { return id == c; }), c);
}

TEST(SpatialGrid, OddInputFindsNothingRatherThanFailing) {
    SpatialGrid grid(0);  // clamped to a usable size
    EXPECT_EQ(grid.nearest({0, 0, 0}, 10, [](int) { return true; }), -1);
    int a = grid.add({1e9f, 0, -1e9f});
    grid.add({0, 0, 0});
    EXPECT_EQ(grid.nearest({0, 0, 0}, -1, [](int) { return true; }), -1);
    EXPECT_EQ(grid.nearest({0, 0, 0}, std::nanf(""), [](int) { return true; }), -1);
    EXPECT_EQ(grid.nearest({1e9f, 0, -1e9f}, 1, [](int) { return true; }), a);
    grid.move(99, {0, 0, 0});  // unknown ids are ignored
    grid.remove(-1);
    grid.remove(a);
    grid.remove(a);
    EXPECT_EQ(grid.size(), 1);
}

}  // namespace
