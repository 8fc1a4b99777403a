// Every test and benchmark program starts on the game's shipped content, as the game's own
// launch does; suites that need other content set their own root.
#include "platform/engine/Content.h"

namespace {
const bool kShippedContent = (engine::ContentLoader::setRoot(SORTIE_CONTENT_DIR), true);
}  // namespace
