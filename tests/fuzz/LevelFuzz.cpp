// The level format: any text as a level file. A bad line is a LevelError, nothing else.
#include <string_view>

#include "FuzzTarget.h"
#include "level/LevelParser.h"

namespace {

int fuzzLevel(const uint8_t* data, size_t size) {
    try {
        (void)sortie::LevelParser::parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                         "levels/fuzz.lvl");
    } catch (const sortie::LevelError&) {
    }
    return 0;
}

}  // namespace

SORTIE_FUZZ_TARGET("level", fuzzLevel)
