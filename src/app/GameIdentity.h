#pragma once
// Who the game is to the engine: its title and the folders it runs from, handed down at launch.
#include <string_view>

namespace sortie {

inline constexpr std::string_view kGameTitle = "Sortie";
// The folder progress goes in under the user's data folder.
inline constexpr std::string_view kDataFolderName = "sortie";
// The content that ships with the game, unless --content names another.
inline constexpr std::string_view kBuiltInContentDir = SORTIE_CONTENT_DIR;

}  // namespace sortie
