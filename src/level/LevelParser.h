#pragma once
// Reads our level text format into LevelData; every error names the file, the line
// and the field.
#include <string>
#include <string_view>

#include "level/LevelData.h"
#include "platform/engine/Reflection.h"

namespace sortie {

// A level that cannot be read or built: "levels/a.lvl:12: npc: field 'x': ...".
class LevelError : public engine::ContentError {
public:
    using engine::ContentError::ContentError;
};

class LevelParser {
public:
    // `file` names the text in errors (a content path).
    static LevelData parse(std::string_view text, const std::string& file);
    static LevelData read(const std::string& contentPath);  // LevelError when unreadable
};

}  // namespace sortie
