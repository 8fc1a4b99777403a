// Replays the kept corpus of every fuzz target (the inputs libFuzzer found worth keeping,
// crashes it found included) so a fault once found stays fixed in the ordinary build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "FuzzTarget.h"

namespace fs = std::filesystem;

TEST(FuzzCorpus, EveryKeptInputRunsCleanThroughItsTarget) {
    const fs::path corpus = fs::path(__FILE__).parent_path() / "corpus";
    ASSERT_FALSE(fuzzTargets().empty());
    for (auto& target : fuzzTargets()) {
        const fs::path dir = corpus / target.name;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        std::vector<fs::path> files;
        for (auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        EXPECT_FALSE(files.empty()) << "no corpus for " << target.name;
        size_t bytes = 0;
        for (auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes += data.size();
            SCOPED_TRACE(f.string());
            EXPECT_EQ(target.run(data.data(), data.size()), 0);
        }
        std::cout << "fuzz replay: " << target.name << ": " << files.size() << " inputs, " << bytes
                  << " bytes, no fault\n";
    }
}
