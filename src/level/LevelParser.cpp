/*
 * Turns level text into a LevelData, one line at a time. parse splits a line into tokens, wraps
 * them in a Line and hands it to the reader chosen by its first word, or to pieceLine when no
 * keyword matches. Readers pull words by index and options by key, then store the result in the
 * LevelData shared through Reading. Options nobody took are either refused or turned into field
 * overrides, so named takes must come first. Checks that need the whole text, such as patrol
 * names, wait until the last line. The first error ends the read with a LevelError.
 */
#include "level/LevelParser.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "level/PropRecipe.h"
#include "platform/engine/Content.h"

namespace sortie {

namespace {

// Whole numbers a line gives (a faction, a waypoint number) fit the game's int fields.
constexpr int64_t kMaxWhole = 2147483647;
// Past this a level's ground is more than anyone crosses on foot, and far corners lose
// the centimetre in a float.
constexpr float kMaxLevelSize = 2000;

struct Token {
    std::string text;
    // Set only when the token starts with a quote; Line then keeps an = inside it as plain text
    // instead of splitting an option there.
    bool quoted = false;
};

// One line of a level: its keyword, positional words and key=value options.
class Line {
public:
    // Needs at least one token, since the first becomes the keyword; parse skips empty lines for
    // this reason. Options may stand anywhere among the words, because they are moved to their own
    // list and do not shift the word indexes.
    Line(const std::string& file, int number, std::vector<Token> tokens) : file_(file), number_(number) {
        keyword_ = tokens.front().text;
        for (size_t i = 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            auto eq = t.quoted ? std::string::npos : t.text.find('=');
            // Splits at the first =, so a=b=c gives key a and value b=c. A token that begins with
            // = has no key and stays a word.
            if (eq != std::string::npos && eq > 0) options_.push_back({t.text.substr(0, eq), t.text.substr(eq + 1), false});
            else words_.push_back(t);
        }
    }

    // Builds messages like levels/a.lvl:12: npc: field 'x': missing. An empty field drops that
    // part, for errors about the line as a whole.
    [[noreturn]] void fail(const std::string& field, const std::string& message) const {
        std::string where = file_ + ":" + std::to_string(number_) + ": " + keyword_;
        if (!field.empty()) where += ": field '" + field + "'";
        throw LevelError(where + ": " + message);
    }

    const std::string& keyword() const { return keyword_; }
    int number() const { return number_; }
    size_t wordCount() const { return words_.size(); }

    // The label only names the field in the error when the word is absent; it does not affect
    // which word is returned.
    const std::string& word(size_t i, const char* what) const {
        if (i >= words_.size()) fail(what, "missing");
        return words_[i].text;
    }
    float number(size_t i, const char* what) const { return toNumber(word(i, what), what); }
    bool has(size_t i) const { return i < words_.size(); }

    float toNumber(const std::string& s, const std::string& what) const {
        float v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The number must use up the whole text, so 12m is refused, as is an empty string. The
        // finite test is needed because from_chars also reads inf and nan.
        if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
            fail(what, "'" + s + "' is not a number");
        return v;
    }

    // A whole number in [lo, hi]; a float beyond an integer's range must never be cast.
    int64_t toWhole(float v, const std::string& what, int64_t lo, int64_t hi) const {
        if (std::floor(v) != v) fail(what, "must be a whole number");
        // Compared as doubles because a float cannot hold every limit: 2147483647 read as a float
        // becomes 2147483648, which is above the limit and refused before the cast.
        if (!(double(v) >= double(lo) && double(v) <= double(hi)))
            fail(what, "'" + fmtNumber(v) + "' is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return int64_t(v);
    }
    static std::string fmtNumber(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }

    // A named option, taken (so leftovers can be reported or passed on).
    bool take(const std::string& key, std::string& out) {
        // Hands out the first unused option with this key and leaves out untouched when there is
        // none. With yaw=10 yaw=20 one take gets 10, and the second stays unused, so noOptionsLeft
        // then reports it.
        for (auto& o : options_)
            if (!o.used && o.key == key) {
                o.used = true;
                out = o.value;
                return true;
            }
        return false;
    }
    // When the option is absent the caller's value stands, so readers set their defaults first and
    // call this afterwards. An option that is present but not a number fails the line.
    bool takeNumber(const std::string& key, float& out) {
        std::string s;
        if (!take(key, s)) return false;
        out = toNumber(s, key);
        return true;
    }
    bool takeColor(const std::string& key, Color& out) {
        std::string s;
        if (!take(key, s)) return false;
        out = toColor(s, key);
        return true;
    }
    Color toColor(const std::string& s, const std::string& what) const {
        unsigned r = 0, g = 0, b = 0;
        // All three pairs of digits must be read, and the length test keeps out short forms such
        // as #fff. For #ff8000 the result is 1, 128/255 and 0, with alpha fixed at 1.
        if (s.size() != 7 || s[0] != '#' || std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
            fail(what, "'" + s + "' is not a colour #rrggbb");
        return {r / 255.f, g / 255.f, b / 255.f, 1};
    }

    // Options nobody took become fields set by name; a value reads as a number,
    // true/false, or else a string.
    std::vector<FieldOverride> restAsFields() {
        // Call this after every named take on the line, because it uses up all that is left, and a
        // missed option would end up as a field override.
        std::vector<FieldOverride> out;
        for (auto& o : options_) {
            if (o.used) continue;
            o.used = true;
            engine::Value v;
            // The comma is tested before anything else, so 1,2 becomes a list of two strings and
            // not numbers.
            if (o.value.find(',') != std::string::npos) {
                // "npcs=Ally1,Ally2": a list of names
                engine::Value::List items;
                size_t start = 0;
                // The bound includes the end of the text so that a trailing comma is noticed: for
                // "a," the second pass starts at 2, finds an empty item and fails.
                while (start <= o.value.size()) {
                    size_t comma = o.value.find(',', start);
                    std::string item = o.value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                    if (item.empty()) fail(o.key, "an empty name in the list '" + o.value + "'");
                    items.push_back(item);
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
                v = std::move(items);
            } else if (o.value == "true") v = true;
            else if (o.value == "false") v = false;
            else {
                double d = 0;
                auto [end, ec] = std::from_chars(o.value.data(), o.value.data() + o.value.size(), d);
                bool number = ec == std::errc() && end == o.value.data() + o.value.size();
                if (number && !std::isfinite(d)) fail(o.key, "'" + o.value + "' is not a finite number");
                // Whole numbers beyond 1e9 stay floats: the field they reach checks its range.
                if (number) v = (std::floor(d) == d && std::abs(d) < 1e9 && o.value.find('.') == std::string::npos)
                                    ? engine::Value(int64_t(d))
                                    : engine::Value(d);
                else v = o.value;
            }
            out.push_back({o.key, std::move(v)});
        }
        return out;
    }
    // Goes last in a reader, once every option it knows has been taken, so that a misspelt key
    // stops the level instead of being ignored.
    void noOptionsLeft() {
        for (auto& o : options_)
            if (!o.used) fail(o.key, "unknown option");
    }
    // Readers pass the number of words they understand; the word at index n is the first one too
    // many and is quoted in the error.
    void wordsAtMost(size_t n) const {
        if (words_.size() > n) fail("", "unexpected '" + words_[n].text + "'");
    }

private:
    struct Option {
        std::string key, value;
        bool used;
    };
    // A reference, not a copy, so the file name given to the constructor must outlive the Line. In
    // parse it is the caller's argument, which lasts for the whole loop.
    const std::string& file_;
    int number_;
    std::string keyword_;
    std::vector<Token> words_;
    std::vector<Option> options_;
};

// Splits on white space, except inside quotes. The line npc Ally 3 4 name="Gate Guard" gives five
// tokens, the last being name=Gate Guard. A blank line or one holding just a comment gives an
// empty list.
std::vector<Token> tokenize(const std::string& raw, const std::string& file, int number) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < raw.size()) {
        char c = raw[i];
        // Tested only where a token would start, so a # further inside a word is kept as text.
        if (c == '#') break;  // a comment; colours only come after '=' ("color=#ffcc88")
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            size_t close = raw.find('"', i + 1);
            if (close == std::string::npos)
                throw LevelError(file + ":" + std::to_string(number) + ": the quote is not closed");
            t.text = raw.substr(i + 1, close - i - 1);
            t.quoted = true;
            i = close + 1;
        } else {
            size_t j = i;
            // A quoted stretch is copied without its quotes, spaces included, and the token runs
            // on until white space outside quotes. The quoted flag stays false, so Line still
            // splits the token at its =.
            while (j < raw.size() && !std::isspace(static_cast<unsigned char>(raw[j]))) {
                if (raw[j] == '"') {  // key="quoted value"
                    size_t close = raw.find('"', j + 1);
                    if (close == std::string::npos)
                        throw LevelError(file + ":" + std::to_string(number) + ": the quote is not closed");
                    t.text += raw.substr(j + 1, close - j - 1);
                    j = close + 1;
                    continue;
                }
                t.text += raw[j++];
            }
            i = j;
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Kinds accepted besides the props. One added here without a branch in piece is read with the box
// layout: x z w d and an optional height.
const char* const kPieceKinds[] = {"box", "wall", "building", "cover", "ramp", "road", "water", "ground"};

// Props are known by their recipes, so a new recipe becomes a usable keyword without a change
// here, unless kLineKinds already claims the word.
bool isProp(const std::string& k) { return PropRecipe::find(k) != nullptr; }

// The skies a level can start from; day is the defaults themselves. A preset sets the
// light and the haze and leaves the rest as it was.
struct SkyPreset {
    const char* name;
    const char* also;  // another name for the same sky
    Color ambient;
    float fogStart, fogEnd;
    Color fogColor, top, horizon, bottom;
    float sunPitch, sunIntensity;
    Color sunColor;
    // Empty means the preset keeps the sun's current heading; of the skies below only night sets
    // one.
    std::optional<float> sunYaw;
};
const SkyPreset kSkies[] = {
    {"dusk", "dawn", {0.42f, 0.36f, 0.36f, 1}, 40, 220, {0.86f, 0.62f, 0.48f, 1}, {0.22f, 0.26f, 0.48f, 1},
     {0.96f, 0.62f, 0.4f, 1}, {0.3f, 0.24f, 0.22f, 1}, 12, 1.0f, {1, 0.72f, 0.48f, 1}, {}},
    {"overcast", nullptr, {0.5f, 0.52f, 0.55f, 1}, 30, 170, {0.66f, 0.68f, 0.7f, 1}, {0.5f, 0.53f, 0.57f, 1},
     {0.7f, 0.71f, 0.72f, 1}, {0.4f, 0.4f, 0.4f, 1}, 60, 0.55f, {0.92f, 0.94f, 1, 1}, {}},
    {"snow", nullptr, {0.55f, 0.58f, 0.64f, 1}, 25, 150, {0.8f, 0.84f, 0.9f, 1}, {0.55f, 0.62f, 0.72f, 1},
     {0.84f, 0.87f, 0.92f, 1}, {0.7f, 0.72f, 0.76f, 1}, 30, 0.7f, {0.95f, 0.97f, 1, 1}, {}},
    // The moon for a sun.
    {"night", nullptr, {0.13f, 0.15f, 0.24f, 1}, 20, 120, {0.04f, 0.05f, 0.09f, 1}, {0.01f, 0.015f, 0.05f, 1},
     {0.07f, 0.09f, 0.16f, 1}, {0.02f, 0.02f, 0.03f, 1}, 40, 0.28f, {0.6f, 0.7f, 1, 1}, -60.f},
};

// The preset is applied before the options, so an option on the same line overrides it: sky dusk
// fogEnd=300 keeps dusk's colours but moves the far fog from 220 to 300.
void air(Line& l, LevelAir& a) {
    const std::string& preset = l.word(0, "preset");
    a.sky = preset;
    const SkyPreset* sky = nullptr;
    for (const SkyPreset& s : kSkies)
        if (preset == s.name || (s.also && preset == s.also)) sky = &s;
    if (preset == "day") {
        // Day resets the whole record, fog switch and sun heading included, while the other
        // presets write only their own values over what an earlier sky line left.
        a = LevelAir{};
    } else if (sky) {
        a.ambient = sky->ambient;
        a.fogStart = sky->fogStart, a.fogEnd = sky->fogEnd;
        a.fogColor = sky->fogColor;
        a.skyTop = sky->top, a.skyHorizon = sky->horizon, a.skyBottom = sky->bottom;
        a.sunPitch = sky->sunPitch, a.sunIntensity = sky->sunIntensity, a.sunColor = sky->sunColor;
        if (sky->sunYaw) a.sunYaw = *sky->sunYaw;
    } else {
        l.fail("preset", "'" + preset + "' is not day, dawn, dusk, overcast, snow or night");
    }
    l.wordsAtMost(1);
    l.takeColor("ambient", a.ambient);
    l.takeColor("top", a.skyTop);
    l.takeColor("horizon", a.skyHorizon);
    l.takeColor("bottom", a.skyBottom);
    l.takeColor("fogColor", a.fogColor);
    l.takeNumber("fogStart", a.fogStart);
    l.takeNumber("fogEnd", a.fogEnd);
    std::string fog;
    if (l.take("fog", fog)) {
        if (fog != "on" && fog != "off") l.fail("fog", "'" + fog + "' is not on or off");
        a.fog = fog == "on";
    }
    l.takeNumber("sunPitch", a.sunPitch);
    l.takeNumber("sunYaw", a.sunYaw);
    l.takeNumber("sun", a.sunIntensity);
    l.takeColor("sunColor", a.sunColor);
    l.noOptionsLeft();
}

// "x z" or "x y z" after `first`; tells whether y was written.
Vec3 position(Line& l, size_t first, bool& groundY, size_t& next) {
    // The third word decides: if it starts like a number, the three are x y z. In npc Hunter 10 20
    // watch it is a flag, so 10 and 20 are x and z, and next points at watch. No flag that orders
    // knows begins with a digit, a minus or a point.
    if (l.has(first + 2) && !l.word(first + 2, "z").empty() &&
        (std::isdigit(static_cast<unsigned char>(l.word(first + 2, "z")[0])) || l.word(first + 2, "z")[0] == '-' ||
         l.word(first + 2, "z")[0] == '.')) {
        groundY = false;
        next = first + 3;
        return {l.number(first, "x"), l.number(first + 1, "y"), l.number(first + 2, "z")};
    }
    groundY = true;
    next = first + 2;
    return {l.number(first, "x"), 0, l.number(first + 1, "z")};
}

// Reads the options common to all kinds first, then the words in the layout of the kind. Expects a
// kind that pieceLine has already accepted, since unknown ones would fall into the last branch.
void piece(Line& l, LevelData& d) {
    LevelPiece p;
    p.line = l.number();
    p.kind = l.keyword();
    l.take("mat", p.material);
    l.takeNumber("yaw", p.yaw);
    float y = 0;
    bool hasY = l.takeNumber("y", y);
    if (p.kind == "wall" || p.kind == "road") {
        p.position = {l.number(0, "x1"), y, l.number(1, "z1")};
        p.end = {l.number(2, "x2"), y, l.number(3, "z2")};
        l.wordsAtMost(4);
        // Thickness or width and height by default; h and t, or w for a road, replace them below.
        // Depth stays 0 because the two ends give the length.
        p.size = {p.kind == "wall" ? 0.35f : 7.f, p.kind == "wall" ? 3.f : 0.04f, 0};
        l.takeNumber("h", p.size.y);
        l.takeNumber(p.kind == "wall" ? "t" : "w", p.size.x);
        if (p.size.x <= 0 || p.size.y <= 0) l.fail("h", "must be above 0");
        if (glm::length(p.end - p.position) < 0.1f) l.fail("x2", "the two ends are the same point");
    } else if (p.kind == "ramp") {
        p.position = {l.number(0, "x1"), l.number(1, "y1"), l.number(2, "z1")};
        p.end = {l.number(3, "x2"), l.number(4, "y2"), l.number(5, "z2")};
        l.wordsAtMost(6);
        p.size = {3, 0.3f, 0};
        l.takeNumber("w", p.size.x);
        Vec3 d3 = p.end - p.position;
        // Only the horizontal distance counts, so a vertical ramp has a run of 0 and is refused
        // here. For the slope, a rise of 4 over a run of 5 is about 38.7 degrees and passes, while
        // 4 over 4 is 45 and fails.
        float run = std::hypot(d3.x, d3.z);
        if (run < 0.5f) l.fail("x2", "a ramp needs some length");
        if (std::atan2(std::abs(d3.y), run) > glm::radians(40.f)) l.fail("y2", "the ramp is steeper than 40 degrees");
    } else if (isProp(p.kind)) {
        p.position = {l.number(0, "x"), y, l.number(1, "z")};
        l.wordsAtMost(2);
        l.takeNumber("s", p.scale);
        if (p.scale <= 0) l.fail("s", "must be above 0");
    } else {  // box, building, cover, water, ground: x z w d [h]
        p.position = {l.number(0, "x"), y, l.number(1, "z")};
        p.size = {l.number(2, "w"), 0, l.number(3, "d")};
        float h = p.kind == "cover" ? 1.0f : p.kind == "water" ? 0.f : p.kind == "ground" ? 1.f : 3.f;
        if (l.has(4)) {
            const std::string& w = l.word(4, "h");
            // Only cover takes a word for its height: cover 0 0 2 1 high is 1.9 tall. For other
            // kinds the same word fails as a number.
            if (p.kind == "cover" && (w == "low" || w == "high")) h = w == "low" ? 1.0f : 1.9f;
            else h = l.number(4, "h");
        }
        l.wordsAtMost(5);
        p.size.y = h;
        if (p.size.x <= 0 || p.size.z <= 0) l.fail(p.size.x <= 0 ? "w" : "d", "must be above 0");
        if (h <= 0 && p.kind != "water") l.fail("h", "must be above 0");
        if (p.kind == "ground" && !hasY) p.position.y = 0;
    }
    l.noOptionsLeft();
    d.pieces.push_back(std::move(p));
}

}  // namespace

// The first factionNum override decides, whatever the template: an Ally placed with faction=2
// counts as hostile. The template's name matters only when no such field was written.
bool NpcPlacement::ally() const {
    for (auto& f : fields)
        if (f.name == "factionNum") return f.value.isNumber() && f.value.asNumber() == 1;
    return templ == "Ally";
}

// Gives null when no group has the name. The pointer leads into the waypoints vector, so it must
// not be kept while groups are still being added.
const LevelWaypoints* LevelData::group(const std::string& name) const {
    for (auto& g : waypoints)
        if (g.name == name) return &g;
    return nullptr;
}

// The first entry for a kind wins, and an empty string means the level names no default for it.
std::string LevelData::materialFor(const std::string& kind) const {
    for (auto& [k, m] : materials)
        if (k == kind) return m;
    return {};
}

// Counts placed NPCs in every group, including teams that start switched off; spawners add
// nothing.
int LevelData::hostileCount() const {
    int n = 0;
    for (auto& npc : npcs) n += npc.ally() ? 0 : 1;
    return n;
}

namespace {

// A level part-way read: what the lines so far made, and what is checked at the end.
struct Reading {
    // Refers to the LevelData being filled, so it must not outlive it.
    LevelData& d;
    std::vector<std::pair<int, std::string>> patrols;  // checked once every group is known
};

// The orders soldiers and spawners share: a patrol, where on it to start, a side, flags,
// and any field of their component by name.
void orders(Line& l, Reading& r, size_t firstFlag, std::string& patrol, std::vector<FieldOverride>& fields,
            bool spawner) {
    // Callers take yaw, name and the like before coming here, because the last step turns every
    // option still left into a field. The patrol name is only noted with its line, as its group
    // may be defined further down.
    if (l.take("patrol", patrol)) {
        if (patrol.empty()) l.fail("patrol", "needs a waypoint group name");
        r.patrols.emplace_back(l.number(), patrol);
    }
    float n = 0;
    if (l.takeNumber("from", n)) {
        if (n < 1) l.fail("from", "a waypoint number counts from 1");
        // The number is passed on as written, counting from 1: from=3 sets firstWaypoint to 3, and
        // from=2.5 is refused.
        fields.push_back({"firstWaypoint", l.toWhole(n, "from", 1, kMaxWhole)});
    }
    if (l.takeNumber("faction", n)) fields.push_back({"factionNum", l.toWhole(n, "faction", -kMaxWhole, kMaxWhole)});
    // firstFlag is the index just after the position, so every remaining word must be a known
    // flag. A spawner accepts only hunt.
    for (size_t i = firstFlag; i < l.wordCount(); ++i) {
        const std::string& w = l.word(i, "flag");
        if (w == "watch" && !spawner) fields.push_back({"standWatch", true});
        else if (w == "hunt") fields.push_back({"huntPlayer", true});
        else if (w == "once" && !spawner) fields.push_back({"patrolOnce", true});
        else if (w == "run" && !spawner) fields.push_back({"walkOnPatrol", false});
        else if (w == "orders" && !spawner) fields.push_back({"followOnUse", true});
        else l.fail("flag", "unknown flag '" + w + "'");
    }
    auto rest = l.restAsFields();
    fields.insert(fields.end(), rest.begin(), rest.end());
}

void title(Line& l, Reading& r) {
    r.d.title = l.word(0, "text");
    l.wordsAtMost(1);
    l.noOptionsLeft();
}

void sky(Line& l, Reading& r) { air(l, r.d.air); }

void materials(Line& l, Reading& r) {
    l.wordsAtMost(0);
    for (auto& f : l.restAsFields()) {
        // restAsFields has already given each value a type, so ground=7, ground=true or a comma
        // list is refused here. Entries add to those of earlier materials lines.
        if (!f.value.isString()) l.fail(f.name, "needs a material name");
        r.d.materials.emplace_back(f.name, f.value.asString());
    }
}

// Shorthand for a ground piece at the origin, 1 thick. It joins the ordinary pieces, and so meets
// parse's demand for ground by itself.
void size(Line& l, Reading& r) {
    LevelPiece g;
    g.line = l.number();
    g.kind = "ground";
    g.size = {l.number(0, "w"), 1, l.number(1, "d")};
    if (g.size.x <= 0 || g.size.z <= 0) l.fail(g.size.x <= 0 ? "w" : "d", "must be above 0");
    if (g.size.x > kMaxLevelSize || g.size.z > kMaxLevelSize)
        l.fail(g.size.x > kMaxLevelSize ? "w" : "d",
               "at most " + std::to_string(int(kMaxLevelSize)) + " m (a level is fought on foot)");
    l.wordsAtMost(2);
    l.take("mat", g.material);
    l.noOptionsLeft();
    r.d.pieces.push_back(g);
}

void player(Line& l, Reading& r) {
    LevelData& d = r.d;
    // One start per level; parse later insists that there is one, so a finished LevelData has
    // exactly one.
    if (d.hasPlayer) l.fail("", "the level has a player start already");
    size_t next = 0;
    d.playerStart = position(l, 0, d.playerGroundY, next);
    l.wordsAtMost(next);
    l.takeNumber("yaw", d.playerYaw);
    l.noOptionsLeft();
    d.hasPlayer = true;
}

void view(Line& l, Reading& r) {
    LevelViewpoint v;
    v.line = l.number();
    v.position = {l.number(0, "x"), l.number(1, "y"), l.number(2, "z")};
    v.euler = {l.number(3, "pitch"), l.number(4, "yaw"), 0};
    l.wordsAtMost(5);
    l.noOptionsLeft();
    r.d.views.push_back(v);
}

void light(Line& l, Reading& r) {
    LevelLight p;
    p.line = l.number();
    p.position = {l.number(0, "x"), l.number(1, "y"), l.number(2, "z")};
    l.wordsAtMost(3);
    l.takeNumber("range", p.range);
    l.takeNumber("intensity", p.intensity);
    l.takeColor("color", p.color);
    std::string post;
    if (l.take("post", post)) p.post = post != "no";
    if (p.range <= 0) l.fail("range", "must be above 0");
    l.noOptionsLeft();
    r.d.lights.push_back(p);
}

void waypoints(Line& l, Reading& r) {
    LevelWaypoints g;
    g.line = l.number();
    g.name = l.word(0, "name");
    // Patrols refer to groups by name and group() returns the first match, so a second group with
    // the same name could never be reached.
    if (r.d.group(g.name)) l.fail("name", "a waypoint group '" + g.name + "' exists already");
    // A name plus pairs makes an odd count of at least 3: patrolA 0 0 10 0 is five words and two
    // points.
    if (l.wordCount() < 3 || (l.wordCount() - 1) % 2 != 0) l.fail("points", "needs x z pairs");
    // Lies below the -1000 mark that LevelWaypoints uses for points standing on whatever is
    // beneath them. A given y applies to every point of the group.
    float y = -10000;  // unless given: on the ground
    l.takeNumber("y", y);
    for (size_t i = 1; i + 1 < l.wordCount(); i += 2) g.points.push_back({l.number(i, "x"), y, l.number(i + 1, "z")});
    l.noOptionsLeft();
    r.d.waypoints.push_back(std::move(g));
}

void npc(Line& l, Reading& r) {
    NpcPlacement n;
    n.line = l.number();
    n.templ = l.word(0, "template");
    size_t next = 0;
    n.position = position(l, 1, n.groundY, next);
    l.takeNumber("yaw", n.yaw);
    l.take("name", n.name);
    l.take("group", n.group);
    // The group is looked up as a child object by name, and a slash separates the levels of an
    // object path.
    if (n.group.empty() || n.group.find('/') != std::string::npos) l.fail("group", "needs a plain name");
    orders(l, r, next, n.patrol, n.fields, false);
    // The number counts all NPCs so far, not those of this template: a Hunter placed third is
    // called Hunter3.
    if (n.name.empty()) n.name = n.templ + std::to_string(r.d.npcs.size() + 1);
    r.d.npcs.push_back(std::move(n));
}

void spawner(Line& l, Reading& r) {
    LevelSpawner s;
    s.line = l.number();
    s.name = l.word(0, "name");
    s.templ = l.word(1, "template");
    size_t next = 0;
    // The name and template take words 0 and 1, so the position starts at 2, one later than for an
    // npc.
    s.position = position(l, 2, s.groundY, next);
    l.takeNumber("yaw", s.yaw);
    orders(l, r, next, s.patrol, s.fields, true);
    r.d.spawners.push_back(std::move(s));
}

void trigger(Line& l, Reading& r) {
    LevelTrigger t;
    t.line = l.number();
    t.name = l.word(0, "name");
    t.position = {l.number(1, "x"), 0, l.number(2, "z")};
    t.size = {l.number(3, "w"), 3, l.number(4, "d")};
    l.takeNumber("h", t.size.y);
    l.wordsAtMost(5);
    // Comes after h is taken, so the height does not also turn up as a field.
    t.fields = l.restAsFields();
    r.d.triggers.push_back(std::move(t));
}

void point(Line& l, Reading& r) {
    LevelData::TeamPoint p;
    p.line = l.number();
    p.name = l.word(0, "name");
    p.position = {l.number(1, "x"), 0, l.number(2, "z")};
    l.wordsAtMost(3);
    l.takeNumber("yaw", p.yaw);
    l.noOptionsLeft();
    r.d.points.push_back(p);
}

// The keywords of a level line; any other is a piece of the level.
const std::pair<const char*, void (*)(Line&, Reading&)> kLineKinds[] = {
    {"title", title},   {"sky", sky},   {"materials", materials}, {"size", size},
    {"player", player}, {"view", view}, {"light", light},         {"waypoints", waypoints},
    {"npc", npc},       {"spawner", spawner}, {"trigger", trigger}, {"point", point},
};

// Checks the kind before any word is read, so a misspelt keyword is reported as such and not as a
// missing number.
void pieceLine(Line& l, Reading& r) {
    const std::string& k = l.keyword();
    bool known = isProp(k);
    for (const char* p : kPieceKinds) known = known || k == p;
    if (!known) l.fail("", "unknown kind '" + k + "'");
    piece(l, r.d);
}

}  // namespace

LevelData LevelParser::parse(std::string_view text, const std::string& file) {
    LevelData d;
    d.file = file;
    Reading reading{d, {}};
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the numbers in errors match those of the text.
        ++number;
        // getline stops at the newline and leaves the carriage return of Windows line ends in
        // place.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        auto tokens = tokenize(raw, file, number);
        if (tokens.empty()) continue;
        Line l(file, number, std::move(tokens));
        // Starts as the fallback; a matching keyword replaces it.
        auto read = pieceLine;
        for (auto& [keyword, reader] : kLineKinds)
            if (l.keyword() == keyword) read = reader;
        read(l, reading);
    }
    // Runs after the last line so that a patrol may name a group written below it. The stored line
    // number lets the error point at the soldier or spawner.
    for (auto& [line, name] : reading.patrols)
        if (!d.group(name))
            throw LevelError(file + ":" + std::to_string(line) + ": field 'patrol': no waypoint group '" + name + "'");
    if (!d.hasPlayer) throw LevelError(file + ": the level has no player start (a 'player x z' line)");
    bool ground = false;
    for (auto& p : d.pieces) ground = ground || p.kind == "ground";
    if (!ground) throw LevelError(file + ": the level has no ground (a 'size w d' or 'ground' line)");
    return d;
}

LevelData LevelParser::read(const std::string& contentPath) {
    // Refuses empty and absolute paths and any that contain two dots in a row, even within a file
    // name, before the content loader is asked.
    if (contentPath.empty() || contentPath.front() == '/' || contentPath.find("..") != std::string::npos)
        throw LevelError(contentPath + ": not a path inside the content folder");
    std::string text;
    try {
        text = engine::ContentLoader::readText(contentPath);
    } catch (const engine::ContentError& e) {
        // Rethrown with the same text as a LevelError, so callers meet one error type whether the
        // reading or the parsing failed.
        throw LevelError(e.what());
    }
    return parse(text, contentPath);
}

}  // namespace sortie
