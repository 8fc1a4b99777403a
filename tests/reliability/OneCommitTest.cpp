// A mission's win writes its reward (XP, diamonds, a level-up) and later the unlock of the
// next mission (current, furthest, unlock mark). Each lands in one commit, so a game killed
// at any moment keeps all of it or none: counted in the store file's write-ahead log.
#include <gtest/gtest.h>

#include "Reliability.h"
#include "mission/MissionFixture.h"

namespace {

// Commits in the log: frames that end a transaction, of the log's current generation.
int commitsInLog(const std::string& wal) {
    const std::string b = reliability::readFile(wal);
    if (b.size() < 32) return 0;
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
               (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
    };
    const uint32_t pageSize = be32(8);
    const std::string salt = b.substr(16, 8);
    int commits = 0;
    for (size_t at = 32; at + 24 + pageSize <= b.size(); at += 24 + pageSize) {
        if (b.compare(at + 8, 8, salt) != 0) break;
        if (be32(at + 4) != 0) ++commits;
    }
    return commits;
}

class WinCommits : public MissionScene {};

TEST_F(WinCommits, TheRewardAndTheUnlockAreOneCommitEach) {
    reliability::Scratch dir;
    std::string error;
    ASSERT_TRUE(store->open(dir.path, &error)) << error;
    const std::string wal = store->filePath() + "-wal";
    sortie::GlobalValue::playerscore(480);
    sortie::GlobalValue::totalscore(500);
    sortie::GlobalValue::TotalDaimonds(200);
    game->gamesMission[0].Xp = 50;
    game->gamesMission[0].Coins = 40;
    build();
    kills(kNeeded);
    const int before = commitsInLog(wal);
    rt->stepSeconds(sortie::LevelManager::kWinDelay + 0.05);
    const int afterReward = commitsInLog(wal);
    EXPECT_EQ(sortie::GlobalValue::playerlevel(), 1);
    EXPECT_EQ(sortie::GlobalValue::TotalDaimonds(), 240);
    EXPECT_EQ(afterReward - before, 1) << "the reward took more than one commit";
    rt->stepSeconds(sortie::LevelManager::kUnlockDelay + 0.05);
    EXPECT_EQ(pref(missionKey(1)), 1);
    EXPECT_EQ(sortie::GlobalValue::Assaultmission(), 1);
    EXPECT_EQ(commitsInLog(wal) - afterReward, 1) << "the unlock took more than one commit";
    store->close();
}

}  // namespace
