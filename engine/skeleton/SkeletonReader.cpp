/*
 * Turns the JSON text of a skeleton into a SkeletonFile: bones, slots, the default skin's
 * attachments, and animations whose lengths are scaled and whose names are resolved to indices.
 * One Reader is made per call; its read() checks the text's size and depth, parses it, then runs
 * bones, slots, skins and animations in that order, since each stage looks names up in what the
 * earlier ones stored. Failures go through bad(), which keeps the first message while false
 * travels back up to read(). Features that are recognised but not carried over are gathered by
 * note() in notApplied instead of failing the file. Counts are held against SkeletonLimits while
 * reading, so an oversized file stops early.
 */
#include "engine/skeleton/SkeletonReader.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/core/JsonDepth.h"

namespace engine {

namespace {

using nlohmann::json;

// The largest "time" found anywhere under an animation (its timelines' keys).
double lastKeyTime(const json& j, int depth = 0) {
    // Starts at 0, so an animation without keys, or with negative times alone, lasts 0 seconds.
    double t = 0;
    // Bounds the recursion on its own account; anything nested deeper adds nothing to the result.
    if (depth > SkeletonLimits::kMaxDepth) return t;
    if (j.is_object()) {
        // A "time" that is not a number is searched like any other value, so a bone or slot that
        // happens to be called "time" still has its keys counted.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "time" && it.value().is_number())
                t = std::max(t, it.value().get<double>());
            else
                t = std::max(t, lastKeyTime(it.value(), depth + 1));
        }
    } else if (j.is_array()) {
        for (const auto& e : j) t = std::max(t, lastKeyTime(e, depth + 1));
    }
    // An infinite result becomes 0, so the caller can clamp and convert it without a further test.
    return std::isfinite(t) ? t : 0;
}

// The names of the animations in the order the file gives them: the keys two
// levels down under the top-level "animations".
struct AnimationOrder : nlohmann::json_sax<json> {
    // May hold the same name twice when the file repeats a key; read() drops the repeats.
    std::vector<std::string> names;
    // Objects and arrays both count, so a key met at depth 1 belongs to the top-level object, and
    // one at depth 2 to an object held directly by it.
    int depth = 0;
    // True from the top-level key "animations" until the object under it closes or another
    // top-level key is met.
    bool inAnimations = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // The comma expression raises the depth and then yields true, which tells the parser to go on;
    // a false from any handler would end the pass.
    bool start_object(std::size_t) override { return ++depth, true; }
    bool end_object() override {
        // Being back at depth 1 means that a top-level value has just closed, so later depth 2
        // keys no longer name animations.
        if (--depth == 1) inAnimations = false;
        return true;
    }
    bool start_array(std::size_t) override { return ++depth, true; }
    bool end_array() override { return --depth, true; }
    bool key(string_t& k) override {
        // For {"bones": [...], "animations": {"walk": {"bones": {}}}}, "animations" arrives at
        // depth 1 and sets the flag, "walk" arrives at depth 2 and is stored, and the inner
        // "bones" arrives at depth 3 and is passed over.
        if (depth == 1) inAnimations = k == "animations";
        else if (depth == 2 && inAnimations) names.push_back(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

// Raw curve numbers of one key, normalised once the next key is known.
struct RawCurve {
    // Unit means that the four numbers are already fractions of the span between two keys.
    // Absolute means that the x numbers are in seconds and must be divided by the span, which
    // needs the next key's time. Linear is what a key without a "curve" gets.
    enum class Form { Linear, Stepped, Unit, Absolute } form = Form::Linear;
    // Two control points as x1, y1, x2, y2. The defaults put them on the ends of the span.
    float c[4] = {0, 0, 1, 1};
};

// Serves a single read(): the counters, the first error and the half-built file live in the
// members and are never reset, and read() moves the file out at the end. It keeps a reference to
// the atlas, so the atlas must outlive it.
class Reader {
public:
    Reader(const Atlas& atlas, float scale) : atlas_(atlas), scale_(scale) {}

    Result<SkeletonFile> read(std::string_view text);

private:
    // Always returns false, so a check can be written as `return bad(...)`. The first message
    // stays, because it was set closest to the cause and later calls on the way out would blur it.
    bool bad(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    // Records a feature once, however many slots or animations use it. The search is linear, which
    // suits the handful of fixed texts passed in.
    void note(const std::string& what) {
        if (std::find(file_.notApplied.begin(), file_.notApplied.end(), what) == file_.notApplied.end())
            file_.notApplied.push_back(what);
    }
    bool number(const json& o, const char* key, float& out, const std::string& where);
    bool integer(const json& o, const char* key, int& out, const std::string& where);
    bool string(const json& o, const char* key, std::string& out, const std::string& where);
    bool color(const json& o, const char* key, Color4F& out, const std::string& where);
    bool numbers(const json& o, const char* key, std::vector<float>& out, const std::string& where);

    // A null result has two meanings, absent or refused; callers tell them apart by whether error_
    // is empty.
    const json* namedList(const json& doc, const char* key, std::size_t limit, const char* what);
    bool readBones(const json& doc);
    bool readSlots(const json& doc);
    bool readSkins(const json& doc);
    bool readAttachment(int slot, const std::string& key, const json& a, const std::string& where);
    bool linkMeshes();
    bool readAnimation(const std::string& name, const json& a);
    bool readKeys(const json& list, int channels, const std::vector<std::pair<const char*, float>>& values,
                  float valueScale, bool colour, std::vector<Key>& out, const std::string& where);
    bool readCurve(const json& key, RawCurve& out, int channels, const std::string& where);
    bool takeKeys(std::size_t count, const std::string& where);
    bool takeNumbers(std::size_t count, const std::string& where);

    const Atlas& atlas_;
    float scale_;
    // Whether the version's major number is 4 or more. It decides how curves are read, so read()
    // sets it before any key is looked at.
    bool v4_ = false;
    std::string error_;
    SkeletonFile file_;
    // Running totals over the whole file, not per mesh or timeline, so many small pieces meet the
    // same limits as one large one.
    std::size_t vertices_ = 0;
    std::size_t keys_ = 0;
    std::size_t keyNumbers_ = 0;
    // A linked mesh waiting for its parent's geometry. Attachments are held by index and not by
    // pointer, because the attachment list still grows, and may move, while links are collected.
    struct Link {
        int attachment, slot;
        std::string parent;
        bool deform;
    };
    std::vector<Link> links_;
};

// An absent key succeeds and leaves `out` as it was, so the caller sets the default beforehand. A
// present key must be a finite number of at most 1e9 in size; the type is tested first because
// get<double>() throws on text or an object. On failure `out` is untouched.
bool Reader::number(const json& o, const char* key, float& out, const std::string& where) {
    const auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || std::fabs(it->get<double>()) > 1e9)
        return bad(where + ": \"" + key + "\" is not a number");
    out = static_cast<float>(it->get<double>());
    return true;
}

// Goes through number(), so the same range holds, and 1e9 still fits an int. Seeding `v` with the
// present value keeps the default when the key is absent. 3.0 passes as 3, while 2.5 is refused.
bool Reader::integer(const json& o, const char* key, int& out, const std::string& where) {
    float v = static_cast<float>(out);
    if (!number(o, key, v, where)) return false;
    if (v != std::floor(v)) return bad(where + ": \"" + key + "\" is not a whole number");
    out = static_cast<int>(v);
    return true;
}

// Null counts as absent and leaves the default standing, whereas a number or a list is an error.
// An empty text is accepted and overwrites the default.
bool Reader::string(const json& o, const char* key, std::string& out, const std::string& where) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_string()) return bad(where + ": \"" + key + "\" is not text");
    out = it->get<std::string>();
    return true;
}

bool Reader::color(const json& o, const char* key, Color4F& out, const std::string& where) {
    std::string hex;
    if (!string(o, key, hex, where)) return false;
    // Tells an absent key, which keeps the default colour, from one that is there but null or
    // empty, which falls through to the length test and is refused.
    if (hex.empty() && o.find(key) == o.end()) return true;
    if ((hex.size() != 8 && hex.size() != 6) ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return bad(where + ": \"" + key + "\" is not a colour rrggbbaa");
    // Each pair of hex digits fills one channel, in order. With six digits the loop stops after
    // blue and alpha keeps the value it came with: "ff8000" gives 1, 128/255 (about 0.502) and 0.
    // The digits were checked above, so stoi has no reason to throw.
    float* channels[4] = {&out.r, &out.g, &out.b, &out.a};
    for (std::size_t i = 0; i < hex.size() / 2; ++i)
        *channels[i] = static_cast<float>(std::stoi(hex.substr(i * 2, 2), nullptr, 16)) / 255.0f;
    return true;
}

// Replaces the list when the key is there and leaves it alone when it is not. Each element meets
// the same finite, 1e9 test as number(). After a failure `out` may hold the elements read so far,
// so callers give up instead of using it.
bool Reader::numbers(const json& o, const char* key, std::vector<float>& out, const std::string& where) {
    const auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_array()) return bad(where + ": \"" + key + "\" is not a list");
    out.clear();
    out.reserve(it->size());
    for (const json& v : *it) {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > 1e9)
            return bad(where + ": \"" + key + "\" holds something other than numbers");
        out.push_back(static_cast<float>(v.get<double>()));
    }
    return true;
}

// Called with a list's length before its keys are read, so that a huge list is refused before
// memory is spent on it.
bool Reader::takeKeys(std::size_t count, const std::string& where) {
    keys_ += count;
    if (keys_ > SkeletonLimits::kMaxKeys)
        return bad(where + ": more than " + std::to_string(SkeletonLimits::kMaxKeys) + " keys in the file");
    return true;
}

// Counts the numbers a key will occupy once expanded, not those written in the file: a deform key
// with two numbers still costs the mesh's full length, and a draw-order key with offsets costs one
// per slot.
bool Reader::takeNumbers(std::size_t count, const std::string& where) {
    keyNumbers_ += count;
    if (keyNumbers_ > SkeletonLimits::kMaxKeyNumbers)
        return bad(where + ": more than " + std::to_string(SkeletonLimits::kMaxKeyNumbers) +
                   " deform and draw-order numbers in the file");
    return true;
}

// The list under `key` of at most `limit` objects, each with a name; null
// when it is absent or (error_ set) is not such a list.
const json* Reader::namedList(const json& doc, const char* key, std::size_t limit, const char* what) {
    const auto list = doc.find(key);
    if (list == doc.end()) return nullptr;
    // The comma expression records the error and yields null, as bad() itself returns a bool.
    if (!list->is_array()) return bad("\"" + std::string(key) + "\" is not a list"), nullptr;
    if (list->size() > limit) return bad("more than " + std::to_string(limit) + " " + key), nullptr;
    // Checks the entries' shape up front, so the loops in readBones and readSlots can use
    // item["name"] without testing again. On a const json, operator[] needs the key to exist.
    for (const json& item : *list)
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
            return bad(std::string("a ") + what + " without a name"), nullptr;
    return &*list;
}

bool Reader::readBones(const json& doc) {
    const json* b = namedList(doc, "bones", SkeletonLimits::kMaxBones, "bone");
    // A file without bones is accepted, but a list that was refused is not; error_ tells the two
    // apart.
    if (!b) return error_.empty();
    SkeletonData& d = file_.data;
    for (const json& bone : *b) {
        BoneData out;
        out.name = bone["name"].get<std::string>();
        const std::string where = "bone " + out.name;
        std::string parent, inherit;
        if (!string(bone, "parent", parent, where)) return false;
        if (!parent.empty()) {
            // Looks among the bones read so far, so a parent must stand earlier in the list. That
            // keeps each parent's index below its child's, rules out cycles, and lets one pass
            // from front to back meet parents first. A bone naming itself as parent fails here as
            // well.
            const auto p = d.boneIndex.find(parent);
            if (p == d.boneIndex.end()) return bad(where + ": its parent " + parent + " does not come before it");
            out.parent = p->second;
        }
        if (!number(bone, "length", out.length, where) || !number(bone, "x", out.x, where) ||
            !number(bone, "y", out.y, where) || !number(bone, "rotation", out.rotation, where) ||
            !number(bone, "scaleX", out.scaleX, where) || !number(bone, "scaleY", out.scaleY, where) ||
            !number(bone, "shearX", out.shearX, where) || !number(bone, "shearY", out.shearY, where) ||
            !string(bone, "transform", inherit, where) || !string(bone, "inherit", inherit, where))
            return false;
        // Lengths and positions alone take the scale; rotation, scale and shear do not depend on
        // the unit of length.
        out.length *= scale_, out.x *= scale_, out.y *= scale_;
        // The mode may come under "transform" or "inherit"; both were read into the same text, so
        // "inherit" wins if both are given. With neither, or with "normal", the two older flags
        // below decide.
        if (inherit.empty() || inherit == "normal") {
            // 2.x: two flags, both true by default.
            const auto flag = [&](const char* key) {
                const auto it = bone.find(key);
                // A missing flag, or one that is not a boolean, counts as true.
                return it == bone.end() || !it->is_boolean() || it->get<bool>();
            };
            // For example, inheritRotation true with inheritScale false gives NoScale, and both
            // false gives OnlyTranslation.
            const bool rotation = flag("inheritRotation"), scale = flag("inheritScale");
            out.inherit = rotation && scale ? Inherit::Normal
                          : rotation        ? Inherit::NoScale
                          : scale           ? Inherit::NoRotationOrReflection
                                            : Inherit::OnlyTranslation;
        } else if (inherit == "onlyTranslation") {
            out.inherit = Inherit::OnlyTranslation;
        } else if (inherit == "noRotationOrReflection") {
            out.inherit = Inherit::NoRotationOrReflection;
        } else if (inherit == "noScale") {
            out.inherit = Inherit::NoScale;
        } else if (inherit == "noScaleOrReflection") {
            out.inherit = Inherit::NoScaleOrReflection;
        } else {
            return bad(where + ": unknown transform mode " + inherit);
        }
        // The index is the position the bone is about to take, so the emplace must come before the
        // push_back. emplace leaves an existing entry alone and reports it, which is how a second
        // bone of the same name is caught.
        if (!d.boneIndex.emplace(out.name, static_cast<int>(d.bones.size())).second)
            return bad("two bones named " + out.name);
        d.bones.push_back(std::move(out));
    }
    return true;
}

// Needs the bones to be in place, as each slot must name one. The list's order becomes the slot
// index, which animations and draw-order keys refer to.
bool Reader::readSlots(const json& doc) {
    const json* s = namedList(doc, "slots", SkeletonLimits::kMaxSlots, "slot");
    if (!s) return error_.empty();
    SkeletonData& d = file_.data;
    for (const json& slot : *s) {
        SlotData out;
        out.name = slot["name"].get<std::string>();
        const std::string where = "slot " + out.name;
        std::string bone, blend;
        if (!string(slot, "bone", bone, where) || !color(slot, "color", out.color, where) ||
            !string(slot, "attachment", out.attachment, where) || !string(slot, "blend", blend, where))
            return false;
        // The bone is required: a slot without one looks up the empty name and fails unless a bone
        // has that name.
        const auto b = d.boneIndex.find(bone);
        if (b == d.boneIndex.end()) return bad(where + ": no bone " + bone);
        out.bone = b->second;
        if (blend.empty() || blend == "normal")
            out.blend = SlotBlend::Normal;
        else if (blend == "additive")
            out.blend = SlotBlend::Additive;
        else if (blend == "multiply")
            out.blend = SlotBlend::Multiply;
        else if (blend == "screen")
            out.blend = SlotBlend::Screen;
        else
            return bad(where + ": unknown blend mode " + blend);
        // The second colour is not kept; the slot is read with its one colour and the file is
        // marked as using the feature.
        if (slot.contains("dark")) note("two-colour tint");
        if (!d.slotIndex.emplace(out.name, static_cast<int>(d.slots.size())).second)
            return bad("two slots named " + out.name);
        d.slots.push_back(std::move(out));
    }
    return true;
}

bool Reader::readSkins(const json& doc) {
    SkeletonData& d = file_.data;
    // One empty table per slot, made even when there are no skins, so that indexing `skin` by a
    // slot index stays in range.
    d.skin.assign(d.slots.size(), {});
    const auto skins = doc.find("skins");
    if (skins == doc.end()) return true;
    // 3.x and 2.x: {name: {slot: ...}}; 4.x: [{name, attachments: {slot: ...}}].
    const json* chosen = nullptr;
    // Both shapes are reduced to one pointer to the default skin's {slot: {key: attachment}}
    // object, so the loop below need not know which it came from. Other skins are passed over
    // without an error. In the list form, the last "default" entry with attachments is the one
    // taken.
    if (skins->is_object()) {
        if (const auto it = skins->find("default"); it != skins->end()) chosen = &*it;
    } else if (skins->is_array()) {
        for (const json& skin : *skins)
            if (skin.is_object() && skin.value("name", json()) == "default") {
                const auto a = skin.find("attachments");
                if (a != skin.end()) chosen = &*a;
            }
    } else {
        return bad("\"skins\" is neither an object nor a list");
    }
    // No default skin is valid and leaves the tables empty.
    if (!chosen) return true;
    if (!chosen->is_object()) return bad("the default skin is not an object");
    for (auto s = chosen->begin(); s != chosen->end(); ++s) {
        const auto slot = d.slotIndex.find(s.key());
        if (slot == d.slotIndex.end()) return bad("the default skin names no slot " + s.key());
        if (!s->is_object()) return bad("the default skin's slot " + s.key() + " is not an object");
        for (auto a = s->begin(); a != s->end(); ++a)
            if (!readAttachment(slot->second, a.key(), a.value(), "attachment " + s.key() + "/" + a.key()))
                return false;
    }
    // Runs once all attachments are stored, because a linked mesh may be read before the mesh it
    // borrows from.
    return linkMeshes();
}

// Builds one attachment, appends it and files its index under the slot and key. Type, names and
// colour are read for all kinds, then each kind takes its own fields. Nothing is stored if a check
// fails, apart from the vertex total, which no longer matters as the whole read is given up.
bool Reader::readAttachment(int slot, const std::string& key, const json& a, const std::string& where) {
    if (!a.is_object()) return bad(where + " is not an object");
    SkeletonData& d = file_.data;
    AttachmentData out;
    // Names fall back in a chain: "name" defaults to the key, and "path" defaults to the name. An
    // attachment keyed "hand" with neither field looks for the region "hand"; with "name": "fist"
    // it looks for "fist".
    out.name = key;
    std::string type = "region", path;
    if (!string(a, "type", type, where) || !string(a, "name", out.name, where) || !color(a, "color", out.color, where))
        return false;
    path = out.name;
    if (!string(a, "path", path, where)) return false;
    // The place the attachment will take when it is pushed at the end; nothing may be appended to
    // the list in between. By default a mesh is the source of its own deforms, and linkMeshes may
    // redirect that.
    const int index = static_cast<int>(d.attachments.size());
    out.deformSource = index;
    // Uses `path` by reference, so it must be called after the path is settled. The region is
    // stored as its distance from the start of atlas_.regions, which means the result goes with
    // this atlas and the present order of its regions.
    auto findRegion = [&]() {
        const AtlasRegion* r = atlas_.find(path);
        if (!r) return bad(where + ": no region " + path + " in the atlas");
        out.region = static_cast<int>(r - atlas_.regions.data());
        return true;
    };
    if (type == "region") {
        out.type = AttachmentData::Type::Region;
        if (!number(a, "x", out.x, where) || !number(a, "y", out.y, where) ||
            !number(a, "rotation", out.rotation, where) || !number(a, "scaleX", out.scaleX, where) ||
            !number(a, "scaleY", out.scaleY, where) || !number(a, "width", out.width, where) ||
            !number(a, "height", out.height, where) || !findRegion())
            return false;
        // The offset and size are lengths and take the scale; scaleX, scaleY and rotation stay as
        // read.
        out.x *= scale_, out.y *= scale_, out.width *= scale_, out.height *= scale_;
    } else if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
        out.type = AttachmentData::Type::Mesh;
        std::vector<float> triangles, vertices;
        if (!numbers(a, "uvs", out.uvs, where) || !numbers(a, "triangles", triangles, where) ||
            !numbers(a, "vertices", vertices, where) || !findRegion())
            return false;
        if (out.uvs.size() % 2) return bad(where + ": an odd count of uvs");
        // The uvs fix the vertex count, two numbers each, and triangles and vertices are then
        // checked against it.
        const std::size_t n = out.uvs.size() / 2;
        if (n > SkeletonLimits::kMaxMeshVertices)
            return bad(where + ": more than " + std::to_string(SkeletonLimits::kMaxMeshVertices) + " vertices");
        // The limit for one mesh is tested before this one for the file. Linked meshes do not add
        // to the total, as their geometry is copied later.
        vertices_ += n;
        if (vertices_ > SkeletonLimits::kMaxVertices)
            return bad(where + ": more than " + std::to_string(SkeletonLimits::kMaxVertices) +
                       " mesh vertices in the file");
        out.vertexCount = static_cast<int>(n);
        if (triangles.size() % 3) return bad(where + ": triangles not in threes");
        // Indices were read as floats, so each is checked for range and wholeness before it is
        // narrowed. The cast to 16 bits relies on kMaxMeshVertices keeping every index within that
        // range.
        for (float t : triangles) {
            if (t < 0 || t >= static_cast<float>(n) || t != std::floor(t))
                return bad(where + ": a triangle names no vertex");
            out.triangles.push_back(static_cast<std::uint16_t>(t));
        }
        // Nothing in the data marks a mesh as weighted; the length tells. Plain vertices take two
        // numbers each, as the uvs do, whereas a vertex with one bone already takes five.
        if (vertices.size() == out.uvs.size()) {
            for (float& v : vertices) v *= scale_;
            out.vertices = std::move(vertices);
        } else {
            // Weighted: per vertex a bone count, then (bone, x, y, weight) for each.
            out.weighted = true;
            // Walks the flat list; the inner loop advances it by four for each bone. With a scale
            // of 0.5, the run 1, 5, 10, 20, 1 means one bone, index 5: `bones` gains 1, 5 and
            // `vertices` gains 5, 10, 1.
            std::size_t i = 0;
            for (std::size_t v = 0; v < n; ++v) {
                if (i >= vertices.size()) return bad(where + ": fewer weighted vertices than uvs");
                const float count = vertices[i++];
                // The count is held to the number of bones before it is multiplied and added to
                // `i`, so a huge value cannot wrap the sum. The inner loop then reads four numbers
                // per bone without further length checks.
                if (count < 0 || count != std::floor(count) || count > static_cast<float>(d.bones.size()) ||
                    i + static_cast<std::size_t>(count) * 4 > vertices.size())
                    return bad(where + ": a weighted vertex out of its list");
                // `bones` interleaves counts and indices, so a reader must walk it from the start,
                // in step with the triples in `vertices`.
                out.bones.push_back(static_cast<int>(count));
                for (int g = 0; g < static_cast<int>(count); ++g, i += 4) {
                    const float bone = vertices[i];
                    if (bone < 0 || bone >= static_cast<float>(d.bones.size()) || bone != std::floor(bone))
                        return bad(where + ": a weighted vertex names no bone");
                    out.bones.push_back(static_cast<int>(bone));
                    // x and y are lengths and are scaled; the weight is not.
                    out.vertices.insert(out.vertices.end(),
                                        {vertices[i + 1] * scale_, vertices[i + 2] * scale_, vertices[i + 3]});
                }
            }
            // Numbers left over mean that the list and the uvs disagree about the vertex count.
            if (i != vertices.size()) return bad(where + ": more weighted vertices than uvs");
        }
    } else if (type == "linkedmesh") {
        out.type = AttachmentData::Type::Mesh;
        std::string parent, skin = "default";
        if (!string(a, "parent", parent, where) || !string(a, "skin", skin, where) || !findRegion()) return false;
        // Only the default skin is loaded, so a parent in another one cannot be found. The
        // attachment keeps its entry but becomes a kind without geometry, and the file is marked.
        if (skin != "default") {
            note("linked meshes of other skins");
            out.type = AttachmentData::Type::Other;
        } else {
            const auto deform = a.find("deform");
            // Deforms are shared with the parent unless "deform" is explicitly false. Geometry
            // stays empty, with a vertexCount of 0, until linkMeshes fills it.
            links_.push_back({index, slot, parent, deform == a.end() || !deform->is_boolean() || deform->get<bool>()});
        }
    } else if (type == "boundingbox" || type == "point" || type == "path" || type == "clipping") {
        out.type = AttachmentData::Type::Other;  // nothing to draw
        if (type == "clipping") note("clipping");
    } else {
        return bad(where + ": unknown attachment type " + type);
    }
    // Filed under the key in the skin, which is what findAttachment is given for links and deform
    // timelines; out.name may differ from it.
    d.skin[static_cast<std::size_t>(slot)][key] = index;
    d.attachments.push_back(std::move(out));
    return true;
}

// Gives each linked mesh a copy of its parent's geometry, while its own region, name and colour
// remain. The list does not grow here, so references into it hold.
bool Reader::linkMeshes() {
    SkeletonData& d = file_.data;
    for (const Link& link : links_) {
        const int parent = d.findAttachment(link.slot, link.parent);
        AttachmentData& out = d.attachments[static_cast<std::size_t>(link.attachment)];
        // A vertexCount of 0 also catches a parent that is itself a link not yet filled, and a
        // mesh linked to itself. Links are worked through in the order they were read.
        if (parent < 0 || d.attachments[static_cast<std::size_t>(parent)].type != AttachmentData::Type::Mesh ||
            d.attachments[static_cast<std::size_t>(parent)].vertexCount == 0)
            return bad("linked mesh " + out.name + ": no mesh " + link.parent + " in its slot");
        const AttachmentData& p = d.attachments[static_cast<std::size_t>(parent)];
        out.uvs = p.uvs;
        out.triangles = p.triangles;
        out.vertices = p.vertices;
        out.bones = p.bones;
        out.weighted = p.weighted;
        out.vertexCount = p.vertexCount;
        // Takes the parent's source and not the parent's index, so that in a chain of links the
        // last one points at the mesh where the chain began.
        if (link.deform) out.deformSource = p.deformSource;
    }
    return true;
}

// Reads the shape between this key and the next without making it relative, since the next key is
// unknown at this point. No "curve", or "linear", leaves `out` as it came, which is Linear.
// `channels` is how many values the key has and serves to check the length of 4.x lists.
bool Reader::readCurve(const json& key, RawCurve& out, int channels, const std::string& where) {
    const auto c = key.find("curve");
    if (c == key.end()) return true;
    if (c->is_string()) {
        if (*c == "stepped") {
            out.form = RawCurve::Form::Stepped;
            return true;
        }
        if (*c == "linear") return true;
        return bad(where + ": unknown curve " + c->get<std::string>());
    }
    if (c->is_number()) {
        // 3.8: curve, c2, c3, c4.
        out.form = v4_ ? RawCurve::Form::Absolute : RawCurve::Form::Unit;
        out.c[0] = static_cast<float>(c->get<double>());
        // Missing numbers put the control points on the ends: curve 0.25 with c3 0.75 and nothing
        // else gives 0.25, 0, 0.75, 1.
        out.c[1] = 0, out.c[2] = 1, out.c[3] = 1;
        return number(key, "c2", out.c[1], where) && number(key, "c3", out.c[2], where) &&
               number(key, "c4", out.c[3], where) && std::isfinite(out.c[0]);
    }
    std::vector<float> n;
    if (!numbers(key, "curve", n, where)) return false;
    if (!v4_) {
        if (n.size() != 4) return bad(where + ": a curve of " + std::to_string(n.size()) + " numbers");
        out.form = RawCurve::Form::Unit;
        std::copy(n.begin(), n.end(), out.c);
        return true;
    }
    // 4.x: four numbers for each value the key has; here the first value's
    // stand for all (the caller reads the rest through `channels`).
    if (n.size() != static_cast<std::size_t>(channels) * 4)
        return bad(where + ": a curve of " + std::to_string(n.size()) + " numbers");
    out.form = RawCurve::Form::Absolute;
    std::copy(n.begin(), n.begin() + 4, out.c);
    return true;
}

// Keys of up to four values. `values` names each value's key and default (for
// colour, one "color" key of rrggbbaa). 4.x curves come per value in seconds
// and the value's units; they are made fractions here.
bool Reader::readKeys(const json& list, int channels, const std::vector<std::pair<const char*, float>>& values,
                      float valueScale, bool colour, std::vector<Key>& out, const std::string& where) {
    // Must be a list; an empty one is accepted and leaves `out` empty, and callers then drop the
    // timeline.
    if (!list.is_array()) return bad(where + " is not a list of keys");
    if (!takeKeys(list.size(), where)) return false;
    std::vector<std::vector<float>> rawCurves;  // per key: 4 numbers per value
    std::vector<RawCurve::Form> forms;
    for (const json& k : list) {
        if (!k.is_object()) return bad(where + ": a key that is not an object");
        Key key;
        if (!number(k, "time", key.time, where)) return false;
        // Equal times are allowed, which lets a value jump at one instant; going backwards is
        // refused.
        if (!out.empty() && key.time < out.back().time) return bad(where + ": keys out of time order");
        if (colour) {
            // A key without the colour counts as opaque white. A six-digit colour leaves alpha at
            // 1.
            Color4F c{1, 1, 1, 1};
            if (!color(k, values[0].first, c, where)) return false;
            key.values[0] = c.r, key.values[1] = c.g, key.values[2] = c.b, key.values[3] = c.a;
        } else {
            for (int ch = 0; ch < channels; ++ch) {
                // `values` holds a full set of names per group of `channels`, so stepping by
                // `channels` tries the other names of the same value. Rotate passes "angle" and
                // "value" with one channel: both are tried for value 0. The default stays when
                // neither is there.
                key.values[ch] = values[static_cast<std::size_t>(ch)].second;
                // 3.x "angle", 4.x "value": the first name found.
                for (std::size_t alt = static_cast<std::size_t>(ch); alt < values.size(); alt += static_cast<std::size_t>(channels))
                    if (k.contains(values[alt].first)) {
                        if (!number(k, values[alt].first, key.values[ch], where)) return false;
                        break;
                    }
                key.values[ch] *= valueScale;
            }
        }
        RawCurve curve;
        if (!readCurve(k, curve, channels, where)) return false;
        std::vector<float> raw(static_cast<std::size_t>(channels) * 4, 0);
        // Absolute is only set when "curve" exists, so indexing it on the const key is allowed,
        // and readCurve has already checked that the list holds four finite numbers per value.
        if (curve.form == RawCurve::Form::Absolute && k["curve"].is_array()) {
            for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<float>(k["curve"][i].get<double>());
        } else {
            // One curve serves all of the key's values, so its four numbers are repeated for each.
            for (int ch = 0; ch < channels; ++ch) std::copy(curve.c, curve.c + 4, raw.begin() + ch * 4);
        }
        forms.push_back(curve.form);
        rawCurves.push_back(std::move(raw));
        out.push_back(key);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            Curve& c = out[i].curves[ch];
            const float* r = &rawCurves[i][static_cast<std::size_t>(ch) * 4];
            switch (forms[i]) {
                case RawCurve::Form::Linear:
                    break;
                case RawCurve::Form::Stepped:
                    c.kind = Curve::Kind::Stepped;
                    break;
                case RawCurve::Form::Unit:
                    c = {Curve::Kind::Bezier, r[0], r[1], r[2], r[3]};
                    break;
                case RawCurve::Form::Absolute: {
                    // The last key has no span after it, so its curve stays at the default.
                    if (i + 1 == out.size()) break;
                    const float t0 = out[i].time, dt = out[i + 1].time - t0;
                    // The value's own units: before the value's scale was applied.
                    const float v0 = out[i].values[ch] / valueScale, dv = out[i + 1].values[ch] / valueScale - v0;
                    // Two keys at the same time have no span to divide by, so the default curve
                    // stays.
                    if (!(dt > 0)) break;
                    const auto y = [&](float v) { return std::fabs(dv) > 1e-6f ? (v - v0) / dv : 0.0f; };
                    // With keys at 1 s and 2 s and values 10 and 30, a control point at 1.5 s and
                    // 15 becomes (1.5 - 1) / 1 = 0.5 and (15 - 10) / 20 = 0.25.
                    c = {Curve::Kind::Bezier, (r[0] - t0) / dt, y(r[1]), (r[2] - t0) / dt, y(r[3])};
                    // When both keys hold practically the same value, a height as a fraction of
                    // the change has no meaning, so the span is made linear.
                    if (!(std::fabs(dv) > 1e-6f)) c.kind = Curve::Kind::Linear;
                    break;
                }
            }
        }
    }
    return true;
}

// Reads one animation's timelines for bones, slots, deforms and draw order, checking each name
// against the skeleton, so what is stored refers to valid indices. An unknown bone, slot or
// timeline type fails the file. The animation is appended once all of it has been read.
bool Reader::readAnimation(const std::string& name, const json& a) {
    SkeletonData& d = file_.data;
    const std::string where = "animation " + name;
    if (!a.is_object()) return bad(where + " is not an object");
    AnimationData anim;
    anim.name = name;
    // The last key gives the length, unless the file states a "duration", which wins even when it
    // is shorter.
    double seconds = lastKeyTime(a);
    if (const auto du = a.find("duration"); du != a.end()) {
        if (!du->is_number() || !std::isfinite(du->get<double>()) || du->get<double>() < 0)
            return bad("bad duration of " + where);
        seconds = du->get<double>();
    }
    anim.duration = static_cast<float>(std::min(seconds, 1e9));  // kept in the clock's range

    if (const auto bones = a.find("bones"); bones != a.end()) {
        if (!bones->is_object()) return bad(where + ": \"bones\" is not an object");
        for (auto b = bones->begin(); b != bones->end(); ++b) {
            const auto bone = d.boneIndex.find(b.key());
            if (bone == d.boneIndex.end()) return bad(where + " keys no bone " + b.key());
            if (!b->is_object()) return bad(where + ": bone " + b.key() + " is not an object");
            for (auto t = b->begin(); t != b->end(); ++t) {
                // One row per timeline type: its name in the file, how many values a key has, the
                // value of a missing number, and whether the values are lengths and so take the
                // scale.
                struct Kind {
                    const char* name;
                    BoneProperty property;
                    int channels;
                    float fallback;
                    bool length;
                };
                // 4.x gives scale's missing values as 1, 3.x too.
                static const Kind kinds[] = {
                    {"rotate", BoneProperty::Rotate, 1, 0, false},
                    {"translate", BoneProperty::Translate, 2, 0, true},
                    {"translatex", BoneProperty::TranslateX, 1, 0, true},
                    {"translatey", BoneProperty::TranslateY, 1, 0, true},
                    {"scale", BoneProperty::Scale, 2, 1, false},
                    {"scalex", BoneProperty::ScaleX, 1, 1, false},
                    {"scaley", BoneProperty::ScaleY, 1, 1, false},
                    {"shear", BoneProperty::Shear, 2, 0, false},
                    {"shearx", BoneProperty::ShearX, 1, 0, false},
                    {"sheary", BoneProperty::ShearY, 1, 0, false},
                };
                const Kind* kind = nullptr;
                for (const Kind& k : kinds)
                    if (t.key() == k.name) kind = &k;
                // Names are matched exactly, including case.
                if (!kind) return bad(where + ": unknown bone timeline " + t.key());
                BoneTimeline timeline;
                timeline.bone = bone->second;
                timeline.property = kind->property;
                std::vector<std::pair<const char*, float>> values;
                if (kind->channels == 2)
                    values = {{"x", kind->fallback}, {"y", kind->fallback}};
                else if (kind->property == BoneProperty::Rotate)
                    values = {{"angle", 0}, {"value", 0}};
                else
                    values = {{"value", kind->fallback}};
                // The row's `length` flag picks the scale: translations are multiplied by scale_,
                // while angles, scale factors and shears pass through with 1.
                if (!readKeys(*t, kind->channels, values, kind->length ? scale_ : 1.0f, false, timeline.keys,
                              where + " " + b.key() + " " + t.key()))
                    return false;
                // Empty timelines are left out, so each stored one has at least one key.
                if (!timeline.keys.empty()) anim.bones.push_back(std::move(timeline));
            }
        }
    }

    if (const auto slots = a.find("slots"); slots != a.end()) {
        if (!slots->is_object()) return bad(where + ": \"slots\" is not an object");
        for (auto s = slots->begin(); s != slots->end(); ++s) {
            const auto slot = d.slotIndex.find(s.key());
            if (slot == d.slotIndex.end()) return bad(where + " keys no slot " + s.key());
            if (!s->is_object()) return bad(where + ": slot " + s.key() + " is not an object");
            for (auto t = s->begin(); t != s->end(); ++t) {
                const std::string tw = where + " " + s.key() + " " + t.key();
                // Attachment keys hold a name and no curve, so they are read here and not through
                // readKeys. The name is kept as text and is not checked against the skin; a null
                // or missing one is stored as empty.
                if (t.key() == "attachment") {
                    if (!t->is_array()) return bad(tw + " is not a list of keys");
                    if (!takeKeys(t->size(), tw)) return false;
                    AttachmentTimeline timeline;
                    timeline.slot = slot->second;
                    for (const json& k : *t) {
                        if (!k.is_object()) return bad(tw + ": a key that is not an object");
                        float time = 0;
                        std::string attachment;
                        if (!number(k, "time", time, tw) || !string(k, "name", attachment, tw)) return false;
                        if (!timeline.times.empty() && time < timeline.times.back())
                            return bad(tw + ": keys out of time order");
                        timeline.times.push_back(time);
                        timeline.names.push_back(std::move(attachment));
                    }
                    if (!timeline.times.empty()) anim.attachments.push_back(std::move(timeline));
                    continue;
                }
                ColorTimeline timeline;
                timeline.slot = slot->second;
                // How many values each 4.x curve list covers: 4 for rgba and 3 for rgb. The wrong
                // count would make readCurve refuse the list.
                int channels = 4;
                const char* colourKey = "color";
                if (t.key() == "color" || t.key() == "rgba") {
                    timeline.channels = ColorTimeline::Channels::Rgba;
                } else if (t.key() == "rgb") {
                    timeline.channels = ColorTimeline::Channels::Rgb;
                    channels = 3;
                } else if (t.key() == "rgba2" || t.key() == "rgb2") {
                    note("two-colour tint");
                    timeline.channels = t.key() == "rgba2" ? ColorTimeline::Channels::Rgba : ColorTimeline::Channels::Rgb;
                    channels = t.key() == "rgba2" ? 4 : 3;
                    // Of the two colours in these keys, the light one is read as the slot's colour
                    // and the other is left out.
                    colourKey = "light";
                } else if (t.key() == "alpha") {
                    timeline.channels = ColorTimeline::Channels::Alpha;
                    // Alpha comes as a plain number and not as hex, so it takes the non-colour
                    // path, and its value lands in values[0] of the key, not in values[3].
                    if (!readKeys(*t, 1, {{"value", 1}}, 1, false, timeline.keys, tw)) return false;
                    if (!timeline.keys.empty()) anim.colors.push_back(std::move(timeline));
                    continue;
                } else {
                    return bad(where + ": unknown slot timeline " + t.key());
                }
                if (!readKeys(*t, channels, {{colourKey, 0}}, 1, true, timeline.keys, tw)) return false;
                if (!timeline.keys.empty()) anim.colors.push_back(std::move(timeline));
            }
        }
    }

    // 2.x "ffd", later "deform": {skin: {slot: {attachment: [keys]}}}; the default skin's apply.
    for (const char* deformKey : {"deform", "ffd"}) {
        const auto deform = a.find(deformKey);
        if (deform == a.end()) continue;
        if (!deform->is_object()) return bad(where + ": \"" + deformKey + "\" is not an object");
        const auto skin = deform->find("default");
        if (skin == deform->end()) continue;
        if (!skin->is_object()) return bad(where + ": the default skin's deform is not an object");
        for (auto s = skin->begin(); s != skin->end(); ++s) {
            const auto slot = d.slotIndex.find(s.key());
            if (slot == d.slotIndex.end()) return bad(where + " deforms in no slot " + s.key());
            if (!s->is_object()) return bad(where + ": deform slot " + s.key() + " is not an object");
            for (auto m = s->begin(); m != s->end(); ++m) {
                const std::string tw = where + " deform " + s.key() + "/" + m.key();
                // The attachments must be loaded by now, as the mesh's size decides how long each
                // key is.
                const int attachment = d.findAttachment(slot->second, m.key());
                if (attachment < 0 || d.attachments[static_cast<std::size_t>(attachment)].type != AttachmentData::Type::Mesh)
                    return bad(tw + ": no such mesh");
                const AttachmentData& mesh = d.attachments[static_cast<std::size_t>(attachment)];
                // One x, y pair per vertex, or per bone of each vertex when weighted. Weighted
                // vertices are stored as x, y, weight, so two bone entries take 6 numbers in the
                // mesh and 4 in a deform.
                const std::size_t length = mesh.weighted ? mesh.vertices.size() / 3 * 2 : mesh.vertices.size();
                if (!m->is_array()) return bad(tw + " is not a list of keys");
                if (!takeKeys(m->size(), tw)) return false;
                DeformTimeline timeline;
                timeline.slot = slot->second;
                timeline.attachment = attachment;
                for (const json& k : *m) {
                    if (!k.is_object()) return bad(tw + ": a key that is not an object");
                    float time = 0;
                    int offset = 0;
                    std::vector<float> numbers;
                    if (!number(k, "time", time, tw) || !integer(k, "offset", offset, tw) ||
                        !this->numbers(k, "vertices", numbers, tw))
                        return false;
                    if (!timeline.times.empty() && time < timeline.times.back())
                        return bad(tw + ": keys out of time order");
                    // `offset` counts numbers, not vertices. The sign is tested before the cast to
                    // an unsigned type, where a negative value would turn huge.
                    if (offset < 0 || static_cast<std::size_t>(offset) + numbers.size() > length)
                        return bad(tw + ": more numbers than the mesh has");
                    if (!takeNumbers(length, tw)) return false;
                    // A key lists only the stretch that moves, and the rest is 0, meaning no
                    // change. With a length of 8, offset 2 and two numbers, places 2 and 3 are
                    // filled. Full-length keys can be combined number by number.
                    std::vector<float> full(length, 0);
                    for (std::size_t i = 0; i < numbers.size(); ++i)
                        full[static_cast<std::size_t>(offset) + i] = numbers[i] * scale_;
                    RawCurve raw;
                    // One channel, since a single curve drives all the numbers of a deform key.
                    if (!readCurve(k, raw, 1, tw)) return false;
                    Curve curve;
                    if (raw.form == RawCurve::Form::Stepped) curve.kind = Curve::Kind::Stepped;
                    if (raw.form == RawCurve::Form::Unit) curve = {Curve::Kind::Bezier, raw.c[0], raw.c[1], raw.c[2], raw.c[3]};
                    // 4.x: x in seconds, y already the fraction; made relative once the next key is read.
                    if (raw.form == RawCurve::Form::Absolute) curve = {Curve::Kind::Bezier, raw.c[0], raw.c[1], raw.c[2], raw.c[3]};
                    timeline.times.push_back(time);
                    timeline.offsets.push_back(std::move(full));
                    timeline.curves.push_back(curve);
                }
                if (v4_)
                    for (std::size_t i = 0; i + 1 < timeline.times.size(); ++i) {
                        Curve& c = timeline.curves[i];
                        // Only the x numbers are divided by the span; with keys at 2 s and 4 s, a
                        // control point at 3 s becomes (3 - 2) / 2 = 0.5. A span of no length is
                        // made linear to avoid dividing by 0.
                        const float t0 = timeline.times[i], dt = timeline.times[i + 1] - t0;
                        if (c.kind != Curve::Kind::Bezier) continue;
                        if (!(dt > 0)) c.kind = Curve::Kind::Linear;
                        else c.cx1 = (c.cx1 - t0) / dt, c.cx2 = (c.cx2 - t0) / dt;
                    }
                if (!timeline.times.empty()) anim.deforms.push_back(std::move(timeline));
            }
        }
    }

    for (const char* orderKey : {"drawOrder", "draworder"}) {
        const auto order = a.find(orderKey);
        if (order == a.end()) continue;
        const std::string tw = where + " " + orderKey;
        if (!order->is_array()) return bad(tw + " is not a list of keys");
        if (!takeKeys(order->size(), tw)) return false;
        DrawOrderTimeline timeline;
        const std::size_t n = d.slots.size();
        for (const json& k : *order) {
            if (!k.is_object()) return bad(tw + ": a key that is not an object");
            float time = 0;
            if (!number(k, "time", time, tw)) return false;
            if (!timeline.times.empty() && time < timeline.times.back()) return bad(tw + ": keys out of time order");
            // Stays empty when the key gives no offsets, so a reader of the timeline must treat an
            // empty order as a case of its own.
            std::vector<int> slotsInOrder;
            const auto offsets = k.find("offsets");
            if (offsets != k.end() && !offsets->is_null()) {
                if (!offsets->is_array()) return bad(tw + ": \"offsets\" is not a list");
                // The listed slots move by their offsets; the others keep their order in the gaps.
                if (!takeNumbers(n, tw)) return false;
                // -1 marks a place not yet taken, which serves both the clash test below and the
                // filling of the gaps.
                slotsInOrder.assign(n, -1);
                std::vector<bool> moved(n, false);
                for (const json& o : *offsets) {
                    if (!o.is_object()) return bad(tw + ": an offset that is not an object");
                    std::string name;
                    int offset = 0;
                    if (!string(o, "slot", name, tw) || !integer(o, "offset", offset, tw)) return false;
                    const auto slot = d.slotIndex.find(name);
                    if (slot == d.slotIndex.end()) return bad(tw + ": no slot " + name);
                    // The offset counts from the slot's set-up index, not from where earlier
                    // entries left it, so the order of the entries does not matter. Naming a slot
                    // twice, landing outside the list or landing on a taken place is refused.
                    const long target = static_cast<long>(slot->second) + offset;
                    if (moved[static_cast<std::size_t>(slot->second)] || target < 0 || target >= static_cast<long>(n) ||
                        slotsInOrder[static_cast<std::size_t>(target)] != -1)
                        return bad(tw + ": slot " + name + " moves out of the order");
                    slotsInOrder[static_cast<std::size_t>(target)] = slot->second;
                    moved[static_cast<std::size_t>(slot->second)] = true;
                }
                // Each move takes one place and marks one slot, so gaps and unmoved slots are
                // equal in number and `next` stays in range. With four slots and slot 0 moved by
                // 2, the places start as -1, -1, 0, -1 and end as 1, 2, 0, 3.
                std::size_t next = 0;
                for (int& place : slotsInOrder) {
                    if (place != -1) continue;
                    while (moved[next]) ++next;
                    place = static_cast<int>(next++);
                }
            }
            timeline.times.push_back(time);
            timeline.orders.push_back(std::move(slotsInOrder));
        }
        if (!timeline.times.empty()) anim.drawOrder.push_back(std::move(timeline));
    }
    // Constraint timelines are not read; a non-empty one just marks the file.
    for (const char* constraint : {"ik", "transform", "path"})
        if (const auto it = a.find(constraint); it != a.end() && !it->empty()) note(std::string(constraint) + " constraints");
    // The index is the size before the push_back, so the two lines must keep their order.
    d.animationIndex.emplace(name, d.animations.size());
    d.animations.push_back(std::move(anim));
    return true;
}

// Runs the whole reading and turns the first error into the failed result. Call it once per
// Reader.
Result<SkeletonFile> Reader::read(std::string_view text) {
    // Size and depth are checked on the raw text, before a document is built from it.
    if (text.size() > SkeletonLimits::kMaxBytes)
        return fail("larger than " + std::to_string(SkeletonLimits::kMaxBytes) + " bytes");
    if (!jsonDepthWithin(text, SkeletonLimits::kMaxDepth))
        return fail("nested deeper than " + std::to_string(SkeletonLimits::kMaxDepth));
    // A plain (sorted) document: an order-keeping one looks every key up in a
    // list, and a parse with a callback copies as it goes, either of them
    // minutes for an object of many keys. The animations' order in the file
    // comes from a second pass that only notes their names.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    AnimationOrder order;
    json::sax_parse(text.begin(), text.end(), &order);
    const std::vector<std::string>& animationOrder = order.names;

    SkeletonData& d = file_.data;
    if (const auto sk = doc.find("skeleton"); sk != doc.end()) {
        if (!sk->is_object()) return fail("\"skeleton\" is not an object");
        // The set-up pose's bounds are the editor's note; the pose's own corners count.
        float x = 0, y = 0, w = 0, h = 0;
        // The bounds are checked but not stored; a negative width or height is refused.
        if (!number(*sk, "x", x, "skeleton") || !number(*sk, "y", y, "skeleton") ||
            !number(*sk, "width", w, "skeleton") || !number(*sk, "height", h, "skeleton") || w < 0 || h < 0)
            return fail("bad skeleton bounds");
        // The version is the value shaped like one ("3.8.99"), whatever its key.
        for (auto it = sk->begin(); it != sk->end(); ++it)
            if (it->is_string() && it.key() != "hash" && it.key() != "images" && it.key() != "audio") {
                const std::string v = it->get<std::string>();
                if (!v.empty() && std::isdigit(static_cast<unsigned char>(v[0])) &&
                    v.find_first_not_of("0123456789.-") == std::string::npos)
                    d.version = v;
            }
        // atoi stops at the first dot, so "3.8.99" gives 3 and "4.1" gives 4. Without a version
        // the file is read by the older rules.
        v4_ = !d.version.empty() && std::atoi(d.version.c_str()) >= 4;
        d.rotateShortWay = !v4_;
    }
    // The order matters: slots look up bones, and skins look up slots and, for weighted meshes,
    // check bone indices.
    if (!readBones(doc) || !readSlots(doc) || !readSkins(doc)) return fail(error_);
    for (const char* constraint : {"ik", "transform", "path"})
        if (const auto it = doc.find(constraint); it != doc.end() && !it->empty())
            note(std::string(constraint) + " constraints");

    if (const auto a = doc.find("animations"); a != doc.end()) {
        if (!a->is_object()) return fail("\"animations\" is not an object");
        // Names come from the second pass, which keeps the file's order, and values from `doc`,
        // which is sorted by name.
        std::unordered_set<std::string> seen;
        seen.reserve(animationOrder.size());
        for (const std::string& name : animationOrder) {
            // A name given twice counts once, where it came first (its value is the last one given).
            if (!seen.insert(name).second) continue;
            const auto it = a->find(name);
            // A name can be missing from the parsed object if "animations" itself is given twice,
            // since the second pass notes the names under both.
            if (it == a->end()) continue;
            if (!readAnimation(name, *it)) return fail(error_);
        }
    }
    // Moves the result out, leaving the Reader spent.
    return std::move(file_);
}

}  // namespace

// A scale that is infinite or not a number falls back to 1, as it would otherwise spread into
// every length. The Reader exists for this call alone, so the atlas need only live until it
// returns.
Result<SkeletonFile> readSkeleton(std::string_view text, const Atlas& atlas, float scale) {
    return Reader(atlas, std::isfinite(scale) ? scale : 1.0f).read(text);
}

}  // namespace engine
