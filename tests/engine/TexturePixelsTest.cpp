// Pictures loaded while nothing draws are sized at once and decoded when first asked for:
// the same pixels as decoding at load, and a damaged file still says so once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/Texture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A content folder of its own with one picture, as shipped or damaged.
struct Folder {
    fs::path dir = fs::path(::testing::TempDir()) / "speed-textures";
    std::string oldRoot = ContentLoader::root();
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        ContentLoader::setRoot(dir.string());
    }
    ~Folder() {
        ContentLoader::setRoot(oldRoot);
        fs::remove_all(dir);
    }
    void put(const std::vector<uint8_t>& bytes) const {
        std::ofstream(dir / "pic.png", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST(TexturePixels, DecodedOnFirstUseAsAtLoadAndDamageSaysSoOnce) {
    const std::vector<uint8_t> shipped = bytesOf(ContentLoader::fullPath("textures/panel.png"));
    ASSERT_FALSE(shipped.empty());
    std::string error;
    auto eager = Texture::decode(shipped.data(), shipped.size(), "panel", &error);
    ASSERT_TRUE(eager) << error;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;   // the header reads: size known at load
        bool pixels;  // and the pixels decode
    };
    std::vector<uint8_t> header = shipped, body = shipped;
    for (size_t i = 0; i < 8; ++i) header[i] ^= 0xA5;           // not a PNG any more
    body.resize(std::min<size_t>(body.size(), 64));              // the header alone
    const Case cases[] = {{"as shipped", shipped, true, true}, {"its signature broken", header, false, false},
                          {"cut after its header", body, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        f.put(c.bytes);
        error.clear();
        auto t = Texture::read("pic.png", &error);
        ASSERT_EQ(t != nullptr, c.loads) << error;
        if (!t) {
            EXPECT_NE(error.find("pic.png"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(t->width, eager->width);
        EXPECT_EQ(t->height, eager->height);
        const size_t from = Log::nextLine();
        for (int ask = 0; ask < 2; ++ask) EXPECT_EQ(t->rgba() == eager->pixels, c.pixels);
        int said = 0;
        for (auto& l : Log::linesSince(from)) said += l.find("pic.png") != std::string::npos;
        EXPECT_EQ(said, c.pixels ? 0 : 1);
        if (!c.pixels) {
            EXPECT_TRUE(t->rgba().empty());
        }
    }
}

}  // namespace
