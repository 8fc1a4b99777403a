/*
 * Builds trees of game objects from JSON scenes and templates, and turns a live object back into
 * the same form to copy it. ContentBuilder works in two passes: object() makes the whole tree and
 * queues the components' fields, then fill() sets them, so a field may name an object that comes
 * later in the file. In between, the caller must register the roots in the file's Resolver, or no
 * path is found. Loaded templates are shared through a cache, and the list of templates in
 * progress exposes those that include each other.
 */
#include "platform/engine/Content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectPath.h"

namespace engine {

namespace {

std::string& contentRoot() {
    static std::string root;  // the game says where its content is
    return root;
}

std::unordered_map<std::string, TemplateRef>& templateCache() {
    static std::unordered_map<std::string, TemplateRef> cache;
    return cache;
}

// Templates being built right now, outermost first: what an include cycle runs through.
std::vector<std::pair<std::string, TemplateRef>>& templatesInProgress() {
    static std::vector<std::pair<std::string, TemplateRef>> loading;
    return loading;
}

// Objects being built right now, templates' included: a tree deeper than the stack holds
// (templates nesting each other a long way down) stops with an error instead.
constexpr int kMaxObjectDepth = 100;
int& objectDepth() {
    static int depth = 0;
    return depth;
}
// Counts a level for as long as it lives, and takes it back also when an error is thrown out of
// the build.
struct Deeper {
    Deeper() { ++objectDepth(); }
    ~Deeper() { --objectDepth(); }
};

// Popped by the destructor, so a template whose trial build throws is not left marked as in
// progress.
struct InProgress {
    InProgress(const std::string& path, TemplateRef t) { templatesInProgress().emplace_back(path, std::move(t)); }
    ~InProgress() { templatesInProgress().pop_back(); }
};

// Looks at whole path parts: "maps/a..b.json" passes, "maps/../b.json" does not. An empty or
// absolute path is refused as well.
bool safeContentPath(const std::string& p) {
    if (p.empty() || p.front() == '/') return false;
    std::stringstream ss(p);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part == "..") return false;
    return true;
}

// An entry's authored name (what its paths use), "GameObject" when it has none.
std::string_view entryName(const Value& e) {
    // Static, because the returned view may point at it; otherwise the view points into the entry
    // and holds as long as that does.
    static const std::string fallback = "GameObject";
    const Value* n = e.isMap() ? e.find("name") : nullptr;
    return n && n->isString() ? std::string_view(n->asString()) : std::string_view(fallback);
}

// The roots that paths in one file resolve against.
struct Resolver {
    std::vector<ObjectPath::Root> roots;
};

class BuildContext : public LoadContext {
public:
    explicit BuildContext(const Resolver* r) : resolver_(r) {}
    // fail() does not return, so o is set when its handle is taken. During object() the roots are
    // still missing, which is why fields wait for fill().
    Handle resolveObject(const std::string& path) override {
        std::string error;
        GameObject* o = resolver_ ? ObjectPath::findIn(resolver_->roots, path, &error) : nullptr;
        if (!o) fail(error.empty() ? "no object at path '" + path + "'" : error);
        return o->handle();
    }

private:
    const Resolver* resolver_;
};

// fields points into the parsed JSON, which therefore has to outlive fill(); file, objectPath and
// resolver bring back the context in which the entry was read.
struct Pending {
    Component* component;
    const Value* fields;
    std::string file;
    std::string objectPath;
    const Resolver* resolver;
};

// Any other key is an error, so a misspelt one does not pass unnoticed. serializeWith() has to
// keep to these names too, since clone() feeds its result back through object().
const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                   "components", "children", "template"};
const char* const kComponentKeys[] = {"type", "enabled", "fields"};

}  // namespace

class ContentBuilder {
public:
    // Makes one entry and, by recursion, its children. With a "template" key the template's object
    // is made first and the entry's other keys are applied on top: a name or position replaces the
    // template's, while components and children are added to those it brought.
    std::unique_ptr<GameObject> object(const Value& e, const std::string& file, const std::string& path,
                                       const Resolver* resolver) {
        BuildContext ctx(resolver);
        ctx.file = file;
        ctx.objectPath = path;
        if (!e.isMap()) ctx.fail("expected an object entry, got " + std::string(e.kindName()));
        for (auto& [k, v] : e.asMap()) {
            bool known = false;
            for (const char* allowed : kObjectKeys) known = known || k == allowed;
            if (!known) ctx.fail("unknown key '" + k + "'");
        }

        std::unique_ptr<GameObject> go;
        if (const Value* t = e.find("template")) {
            if (!t->isString()) {
                FieldScope s(ctx, "template");
                failKind(ctx, "a template path", *t);
            }
            TemplateRef tmpl;
            {
                FieldScope s(ctx, "template");
                // A template that contains itself, directly or through others, would never end.
                auto& loading = templatesInProgress();
                // Has to run before loadTemplate(), which hands back a template still in progress
                // without complaint. With a, b and c being built and c including b, the match is
                // at i = 1 and the message reads "b -> c -> b".
                for (size_t i = 0; i < loading.size(); ++i) {
                    if (loading[i].first != t->asString()) continue;
                    std::string cycle;
                    for (size_t j = i; j < loading.size(); ++j) cycle += loading[j].first + " -> ";
                    ctx.fail("templates include each other in a circle: " + cycle + t->asString());
                }
                tmpl = ctx.loadTemplate(t->asString());
            }
            // Queued fields point into the template's JSON, so it is held until the builder goes,
            // whatever happens to the cache.
            keep_.push_back(tmpl);
            // The template's paths get a Resolver of their own and so are looked up within its
            // tree; two instances in a scene do not find each other's objects.
            Resolver* r = resolvers_.emplace_back(std::make_unique<Resolver>()).get();
            go = object(tmpl->root, tmpl->path, std::string(entryName(tmpl->root)), r);
            // Registered under the name written in the template, before the entry's own name is
            // applied, so renaming an instance does not break the paths inside it.
            r->roots.push_back({entryName(tmpl->root), go.get()});
        } else {
            go = std::make_unique<GameObject>(std::string(entryName(e)));
        }

        if (const Value* v = e.find("name")) {
            FieldScope s(ctx, "name");
            std::string n;
            FieldTraits<std::string>::load(n, *v, ctx);
            go->name_ = n;
            GameObject::hierarchyChanged();
        }
        if (const Value* v = e.find("tag")) {
            FieldScope s(ctx, "tag");
            FieldTraits<std::string>::load(go->tag_, *v, ctx);
        }
        if (const Value* v = e.find("layer")) {
            FieldScope s(ctx, "layer");
            int layer = 0;
            FieldTraits<int>::load(layer, *v, ctx);
            if (layer < 0 || layer > 31) ctx.fail("layer " + std::to_string(layer) + " is outside 0..31");
            go->layer_ = layer;
        }
        if (const Value* v = e.find("active")) {
            FieldScope s(ctx, "active");
            FieldTraits<bool>::load(go->active_, *v, ctx);
        }
        if (const Value* v = e.find("position")) {
            FieldScope s(ctx, "position");
            Vec3 p;
            FieldTraits<Vec3>::load(p, *v, ctx);
            go->transform().setLocalPosition(p);
        }
        if (const Value* v = e.find("rotation")) {
            FieldScope s(ctx, "rotation");
            Quat q;
            FieldTraits<Quat>::load(q, *v, ctx);
            go->transform().setLocalRotation(q);
        }
        if (const Value* v = e.find("scale")) {
            FieldScope s(ctx, "scale");
            Vec3 p;
            FieldTraits<Vec3>::load(p, *v, ctx);
            go->transform().setLocalScale(p);
        }
        if (const Value* list = e.find("components")) {
            if (!list->isList()) {
                FieldScope s(ctx, "components");
                failKind(ctx, "a list", *list);
            }
            for (size_t i = 0; i < list->asList().size(); ++i) component(*go, list->asList()[i], i, ctx, resolver);
        }
        if (const Value* list = e.find("children")) {
            if (!list->isList()) {
                FieldScope s(ctx, "children");
                failKind(ctx, "a list", *list);
            }
            // The depth is one count for the whole process, so children of a template built inside
            // a child add to it. A hundred nested lists pass; the next makes 101 and fails.
            Deeper deeper;
            if (objectDepth() > kMaxObjectDepth)
                ctx.fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            for (auto& ce : list->asList()) {
                std::string childPath = path + "/" + std::string(ce.isMap() ? entryName(ce) : "?");
                auto child = object(ce, file, childPath, resolver);
                child->parent_ = go.get();
                go->children_.push_back(std::move(child));
                GameObject::structureChanged();
            }
        }
        return go;
    }

    // Second pass, to be run after the roots are registered. Fields that the content leaves out
    // are not touched and keep the values their component was created with.
    void fill() {
        for (auto& p : pending_) {
            BuildContext ctx(p.resolver);
            ctx.file = p.file;
            ctx.objectPath = p.objectPath;
            const TypeInfo& type = p.component->type();
            for (auto& [key, value] : p.fields->asMap()) {
                FieldScope scope(ctx, type.name + "." + key);
                const FieldInfo* f = type.field(key);
                if (!f) ctx.fail(type.name + " has no field '" + key + "'");
                if (!f->set) ctx.fail("is read-only");
                f->set(p.component, value, ctx);
            }
        }
        pending_.clear();
    }

    // Held by pointer, since queued fields keep addresses of resolvers and the vector may move its
    // elements as templates add more.
    std::vector<std::unique_ptr<Resolver>> resolvers_;

private:
    void component(GameObject& go, const Value& c, size_t index, BuildContext& ctx, const Resolver* resolver) {
        FieldScope scope(ctx, "components[" + std::to_string(index) + "]");
        if (!c.isMap()) failKind(ctx, "a component entry", c);
        for (auto& [k, v] : c.asMap()) {
            bool known = false;
            for (const char* allowed : kComponentKeys) known = known || k == allowed;
            if (!known) ctx.fail("unknown key '" + k + "'");
        }
        const Value* typeName = c.find("type");
        if (!typeName || !typeName->isString()) ctx.fail("needs a \"type\" string");
        const TypeInfo* type = TypeRegistry::instance().find(typeName->asString());
        if (!type) ctx.fail("unknown component type '" + typeName->asString() + "'");
        if (!type->create) ctx.fail("component type '" + type->name + "' cannot be placed in content");
        Component* comp = go.attach(type->create(), *type);
        // enabled_ is written directly, not through setEnabled(); the entry's fields are merely
        // queued, because they may refer to objects not made yet.
        if (const Value* en = c.find("enabled")) FieldTraits<bool>::load(comp->enabled_, *en, ctx);
        if (const Value* fields = c.find("fields")) {
            if (!fields->isMap()) failKind(ctx, "an object of fields", *fields);
            pending_.push_back({comp, fields, ctx.file, ctx.objectPath, resolver});
        }
    }

    std::vector<Pending> pending_;
    std::vector<TemplateRef> keep_;
};

namespace {

// buildScene() relies on this check: afterwards it reads the "objects" list without testing it.
void checkedObjects(const Value& scene, const std::string& name) {
    if (!scene.isMap()) throw ContentError(name + ": expected a scene object");
    for (auto& [k, v] : scene.asMap())
        if (k != "objects" && k != "name") throw ContentError(name + ": unknown key '" + k + "'");
    const Value* objects = scene.find("objects");
    if (!objects || !objects->isList()) throw ContentError(name + ": expected an \"objects\" list");
}

}  // namespace

const std::string& ContentLoader::root() { return contentRoot(); }
void ContentLoader::setRoot(std::string dir) {
    contentRoot() = std::move(dir);
    // Cached templates are keyed by relative path, and the same path means another file under a
    // new root.
    clearCache();
}
std::string ContentLoader::fullPath(const std::string& p) {
    return contentRoot().empty() ? p : contentRoot() + "/" + p;
}

// On failure out is emptied and why gets the end of a sentence without a file name; readText()
// puts the path in front, as in "maps/a.json: was not found".
bool ContentLoader::readFile(const std::string& full, size_t limit, std::vector<uint8_t>& out, std::string* why) {
    auto fail = [&](std::string message) {
        if (why) *why = std::move(message);
        out.clear();
        return false;
    };
    // Non-blocking, so that opening a pipe returns at once (and is then refused).
    const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno == ENOENT ? std::string("was not found") : std::string("cannot be read (") + std::strerror(errno) + ")");
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
    const auto mib = [](double bytes) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f MB", bytes / (1 << 20));
        return std::string(buf);
    };
    // Compared before out is resized, so an oversized file costs no memory. A size equal to the
    // limit is accepted.
    if (uint64_t(st.st_size) > limit)
        return fail("is " + mib(double(st.st_size)) + ", over the " + mib(double(limit)) + " a content file may be");
    out.resize(size_t(st.st_size));
    size_t got = 0;
    // read() may deliver less than asked, so it repeats until the size taken above is reached; an
    // interrupted call is tried again, and 0 means the file ended early.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
        if (n == 0) break;
        got += size_t(n);
    }
    out.resize(got);  // cut short while read: what is there
    return true;
}

bool ContentLoader::readBytes(const std::string& p, std::vector<uint8_t>& out, std::string* why) {
    return readFile(fullPath(p), kMaxAssetBytes, out, why);
}

std::string ContentLoader::readText(const std::string& p) {
    if (!safeContentPath(p)) throw ContentError(p + ": not a path inside the content folder");
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readFile(fullPath(p), kMaxTextBytes, bytes, &why)) throw ContentError(p + ": " + why);
    return std::string(bytes.begin(), bytes.end());
}

Value ContentLoader::readJson(const std::string& p) {
    const std::string text = readText(p);
    try {
        return parseJson(text);
    } catch (const std::runtime_error& e) {
        throw ContentError(p + ": " + e.what());
    }
}

TemplateRef ContentLoader::loadTemplate(const std::string& p) {
    auto& cache = templateCache();
    if (auto it = cache.find(p); it != cache.end()) return it->second;
    // A field naming a template still being built (a spawner of its own kind) gets it as it
    // will be; including it is the cycle the builder refuses.
    for (auto& [path, building] : templatesInProgress())
        if (path == p) return building;
    Value root = readJson(p);
    if (!root.isMap()) throw ContentError(p + ": a template is one object entry");
    auto t = std::make_shared<Template>(Template{p, std::move(root)});
    {
        // Build once now so a broken template fails where it is named, not on first use.
        InProgress guard(p, t);
        build(*t);
    }
    // Stored after the trial build has passed, so a broken template is read afresh at the next
    // request.
    templateCache()[p] = t;
    return t;
}

void ContentLoader::clearCache() { templateCache().clear(); }

std::vector<std::unique_ptr<GameObject>> ContentLoader::buildScene(const std::string& p) {
    return buildScene(readJson(p), p);
}

std::vector<std::unique_ptr<GameObject>> ContentLoader::buildScene(const Value& scene, const std::string& name) {
    checkedObjects(scene, name);
    ContentBuilder b;
    Resolver* r = b.resolvers_.emplace_back(std::make_unique<Resolver>()).get();
    std::vector<std::unique_ptr<GameObject>> roots;
    for (auto& entry : scene.find("objects")->asList()) {
        roots.push_back(b.object(entry, name, std::string(entryName(entry)), r));
    }
    // The finished object's name is used, because an entry that takes a template and gives no name
    // carries the template's. All roots share one Resolver, so a field under one root can name an
    // object under another.
    for (auto& root : roots) r->roots.push_back({root->name(), root.get()});
    b.fill();
    return roots;
}

std::unique_ptr<GameObject> ContentLoader::build(const Template& t) {
    ContentBuilder b;
    Resolver* r = b.resolvers_.emplace_back(std::make_unique<Resolver>()).get();
    std::string_view rootName = entryName(t.root);
    auto go = b.object(t.root, t.path, std::string(rootName), r);
    r->roots.push_back({rootName, go.get()});
    b.fill();
    return go;
}

namespace {

class CloneSave : public SaveContext {
public:
    explicit CloneSave(const GameObject& root) : root_(root) {}
    // Inside the copied tree a path (so the copy points into itself); outside, the live handle.
    Value objectRef(Handle h) override {
        auto* o = dynamic_cast<GameObject*>(ObjectTable::get(h));
        if (!o) return {};
        // Given the root's name, which is also the name build() registers the copy's root under,
        // so these paths resolve there.
        std::string rel = ObjectPath::relative(root_, *o, root_.name());
        return rel.empty() ? Value(h) : Value(rel);
    }

private:
    const GameObject& root_;
};

Value serializeWith(const GameObject& o, SaveContext& save) {
    Value e;
    e.set("name", o.name());
    e.set("tag", o.tag());
    e.set("layer", o.layer());
    e.set("active", o.activeSelf());
    e.set("position", FieldTraits<Vec3>::save(o.transform().localPosition(), save));
    e.set("rotation", FieldTraits<Quat>::save(o.transform().localRotation(), save));
    e.set("scale", FieldTraits<Vec3>::save(o.transform().localScale(), save));
    Value::List comps;
    for (auto& c : o.components()) {
        // A transform is already covered by position, rotation and scale above, and a component on
        // its way out is not copied.
        if (dynamic_cast<const Transform*>(c.get()) || c->isBeingDestroyed()) continue;
        Value ce;
        ce.set("type", c->type().name);
        ce.set("enabled", c->enabled());
        // An empty map and not a null value, which component() would refuse for a type without
        // fields to save.
        Value fields = Value::Map{};
        // A field without a setter is skipped: written out, it would make fill() stop with "is
        // read-only" when the copy is built.
        for (auto& f : c->type().fields)
            if (f.get && f.set) fields.set(f.name, f.get(c.get(), save));
        ce.set("fields", std::move(fields));
        comps.push_back(std::move(ce));
    }
    e.set("components", std::move(comps));
    Value::List kids;
    for (auto& ch : o.children()) kids.push_back(serializeWith(*ch, save));
    e.set("children", std::move(kids));
    return e;
}

}  // namespace

Value ContentLoader::serialize(const GameObject& object) {
    CloneSave save(object);
    return serializeWith(object, save);
}

// The copy goes through the content form, so it carries what reflected fields can save; other
// state starts as in a new component. The made-up path serves as the file name in errors.
std::unique_ptr<GameObject> ContentLoader::clone(const GameObject& original) {
    Template t{"(copy of " + original.name() + ")", serialize(original)};
    return build(t);
}

}  // namespace engine
