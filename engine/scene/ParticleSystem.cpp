/*
 * Runs a particle emitter described by an XML plist: loading turns the text into typed settings
 * and a picture, then each frame births, ages and moves particles, and drawing stamps the picture
 * once per visible particle. The data passes through readPlist, configFrom and the texture cache
 * before the node counts as loaded. Settings stay fixed after that, while the particle list and
 * the emission clocks change with time. A file that cannot be used still yields a node, which
 * stays unloaded, so update and draw return at once. Updates begin when the node enters the
 * running scene.
 */
#include "engine/scene/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Files.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// More particles than this in one system is not a real effect; it is capped.
constexpr int kMaxParticles = 5000;
// An embedded picture inflating past this is refused.
constexpr std::size_t kMaxInflated = std::size_t{32} * 1024 * 1024;
// A particle file is a few kilobytes, a few megabytes with a large embedded
// picture; larger or deeper ones are refused.
constexpr std::size_t kMaxPlistBytes = std::size_t{16} * 1024 * 1024;
constexpr int kMaxPlistDepth = 64;
constexpr double kPi = 3.14159265358979323846;

// Plain floats with no clamping of their own, because the same type also holds variances and
// per-second changes, which may be negative.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// The plist's scalar values by key; numbers and strings kept apart so a
// number where a string belongs (or the reverse) is caught.
struct PlistValues {
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> strings;
};

// Accepts a number only if it fills the whole text apart from surrounding whitespace: " 12 " gives
// 12, "12px" fails. On failure `out` is left as it was.
bool parseNumber(const char* text, bool integer, double& out) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    // Without this test an empty text would pass as 0, since the conversion would stop at once on
    // the terminating NUL that the later check takes for success.
    if (!*text) return false;
    char* end = nullptr;
    const double v = integer ? static_cast<double>(std::strtoll(text, &end, 10)) : std::strtod(text, &end);
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // The finite test refuses "nan", "inf" and overflows such as 1e999, so later arithmetic on
    // settings starts from finite values.
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The deepest element of the document, walked without recursion, up to `limit` + 1.
int xmlDepth(const pugi::xml_node& root, int limit) {
    // `depth` counts the levels above n, so n itself stands at depth + 1. Text nodes count as a
    // level too: a key with text inside plist and dict gives 4.
    int depth = 0, deepest = 0;
    pugi::xml_node n = root.first_child();
    // Stopping once the limit is passed keeps the walk short on a hostile depth; the caller only
    // needs to know that the limit was exceeded.
    while (n && deepest <= limit) {
        deepest = std::max(deepest, depth + 1);
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        // A leaf with no sibling climbs until some ancestor has one. Reaching the root means every
        // branch has been walked.
        while (n && !n.next_sibling() && n != root) {
            n = n.parent();
            --depth;
        }
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return deepest;
}

// Collects the scalar entries of the top dictionary. A repeated key of the same kind keeps its
// last value; the first malformed entry fails the whole file.
Result<PlistValues> readPlist(const std::vector<std::uint8_t>& bytes) {
    // Checked before parsing, so an oversized file costs no document tree.
    if (bytes.size() > kMaxPlistBytes) {
        return fail("larger than " + std::to_string(kMaxPlistBytes) + " bytes");
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) return fail(std::string("bad XML: ") + parsed.description());
    if (xmlDepth(doc, kMaxPlistDepth) > kMaxPlistDepth) {
        return fail("nested deeper than " + std::to_string(kMaxPlistDepth));
    }
    const pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return fail("no <plist><dict>");
    PlistValues values;
    // Each pass consumes a key and its value: n is moved onto the value at the bottom, and the
    // loop's own step then goes on to what follows it.
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (std::string(n.name()) != "key") return fail(std::string("<") + n.name() + "> without a key");
        const std::string key = n.child_value();
        // Steps over anything between key and value that is not an element, such as a comment.
        pugi::xml_node v = n.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        if (!v) return fail("no value for " + key);
        const std::string type = v.name();
        double number = 0;
        if (type == "real" || type == "integer") {
            if (!parseNumber(v.child_value(), false, number)) return fail("bad number for " + key);
            values.numbers[key] = number;
        } else if (type == "true" || type == "false") {
            // Booleans share the number map as 1 and 0, so they are read by the same lookups as
            // numbers.
            values.numbers[key] = type == "true" ? 1 : 0;
        } else if (type == "string") {
            values.strings[key] = v.child_value();
        } else if (type == "key") {
            // Two keys in a row mean the first has no value. Accepting the second as a value would
            // shift every later pair.
            return fail("no value for " + key);
        }
        // Arrays, dicts and data under keys we do not read are skipped.
        n = v;
    }
    return values;
}

// Decodes six bits per character, skipping whitespace so wrapped text works. For "QUI=", Q and U
// (16, 20) make 12 bits, giving 65 with 4 bits left; I (8) brings them to 10, giving 66 with 2
// left over.
std::optional<std::vector<std::uint8_t>> decodeBase64(const std::string& text) {
    // Built once on first use. The -1 entries mark characters outside the alphabet, which must be
    // told apart from 'A', whose value is 0.
    static const auto table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = i;
        return t;
    }();
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    int padding = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding || table[c] < 0) return std::nullopt;  // data after padding, or not base64
        // Bits already written out are pushed off the top of the unsigned accumulator; at most 12
        // bits are ever pending, so none still needed are lost.
        acc = (acc << 6) | static_cast<std::uint32_t>(table[c]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xff));
        }
    }
    // Six bits left over mean a lone final character, too little for a byte. Two or four leftover
    // bits are normal, so text whose padding was left off still decodes.
    if (padding > 2 || bits >= 6) return std::nullopt;
    return out;
}

// gzip or zlib, told apart by the header (15 + 32 window bits).
Result<std::vector<std::uint8_t>> inflateBytes(const std::vector<std::uint8_t>& in) {
    // Zeroing the struct leaves the allocator pointers null, which makes zlib use its default
    // ones.
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return fail("cannot start inflating");
    std::vector<std::uint8_t> out;
    zs.next_in = const_cast<Bytef*>(in.data());
    // The narrowing holds because the input was decoded from a plist no larger than
    // kMaxPlistBytes.
    zs.avail_in = static_cast<uInt>(in.size());
    std::uint8_t chunk[16384];
    int rc = Z_OK;
    bool tooLarge = false;
    // Each round fills at most one chunk. Every way out of the loop goes through inflateEnd below,
    // which frees zlib's state on errors too.
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        // Tested after each chunk, so a small input that expands enormously overshoots the limit
        // by less than one chunk before it is refused.
        if (out.size() > kMaxInflated) {
            tooLarge = true;
            break;
        }
        // Input used up with room left in the chunk means no more output can come, yet the end
        // marker was not seen. A full chunk is different: zlib may still hold output, so the loop
        // goes round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR;  // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    if (tooLarge) return fail("over the inflate limit of " + std::to_string(kMaxInflated) + " bytes");
    if (rc != Z_STREAM_END) return fail("bad compressed data");
    return out;
}

// A uniform value in [-1, 1] from the game's one random source.
float randomMinus1To1() {
    // Dividing by the largest 32-bit value makes both ends reachable: 0 gives -1 and 4294967295
    // gives 1.
    return static_cast<float>(effectRandom32() / 4294967295.0 * 2.0 - 1.0);
}

}  // namespace

// Settings shared by all particles of one system. A Var field is the greatest deviation either
// way: life 2 with lifeVar 0.5 gives lifetimes from 1.5 to 2.5. Angles and rotations are kept in
// degrees, as in the file.
struct EmitterConfig {
    int maxParticles = 0;
    // In seconds; -1 means emission has no time limit.
    double duration = -1;
    // 0 selects gravity mode and 1 radius mode; configFrom refuses other values.
    int emitterType = 0;
    double life = 0, lifeVar = 0;
    double angle = 0, angleVar = 0;
    // Gravity mode.
    double speed = 0, speedVar = 0;
    double gravityX = 0, gravityY = 0;
    double radialAccel = 0, radialAccelVar = 0;
    double tangentialAccel = 0, tangentialAccelVar = 0;
    // Radius mode.
    double maxRadius = 0, maxRadiusVar = 0, minRadius = 0;
    double rotatePerSecond = 0, rotatePerSecondVar = 0;

    double sourceVarX = 0, sourceVarY = 0;
    double startSize = 0, startSizeVar = 0, finishSize = 0, finishSizeVar = 0;
    double rotationStart = 0, rotationStartVar = 0, rotationEnd = 0, rotationEndVar = 0;
    Rgba startColor, startColorVar, finishColor, finishColorVar;
    BlendFunc blend = BlendFunc::premultiplied();
    // Births per second, derived in configFrom and not read from the file.
    double emissionRate = 0;
};

// One live particle, placed relative to the node's origin. The delta fields are changes per
// second, fixed at birth so that start values reach end values when timeToLive runs out.
struct Particle {
    Vec2 pos;
    Vec2 dir;  // gravity mode velocity
    float radialAccel = 0, tangentialAccel = 0;
    // Both `angle` and `degreesPerSecond` hold radians here, converted at birth, so update can add
    // them and pass the sum straight to sine and cosine.
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
    Rgba color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
};

// What changes while the system runs. Clearing `active` only ends births; particles already in the
// list live out their time. `elapsed` and `emitCounter` are in seconds.
struct ParticleState {
    std::vector<Particle> particles;
    bool active = true;
    double elapsed = 0;
    double emitCounter = 0;
};

namespace {

// Maps plist keys to settings, giving absent keys a default. Only maxParticles is required.
Result<EmitterConfig> configFrom(const PlistValues& v, const std::string& file) {
    EmitterConfig c;
    std::string wrongType;
    // A wrong type is noted here and reported at the end, since the lambda must return a number;
    // the fallback stands in until then.
    auto num = [&](const char* key, double fallback) {
        if (v.strings.count(key)) wrongType = key;  // a string where a number belongs
        auto it = v.numbers.find(key);
        return it == v.numbers.end() ? fallback : it->second;
    };
    // These keys are later looked up among the strings only, where a number would look like a
    // missing key, so the mix-up is caught here.
    for (const char* key : {"textureFileName", "textureImageData"})
        if (v.numbers.count(key)) return fail(std::string("a number where a string belongs: ") + key);
    if (!v.numbers.count("maxParticles")) return fail("no maxParticles");
    const double maxParticles = num("maxParticles", 0);
    if (maxParticles < 0) return fail("negative maxParticles");
    if (maxParticles > kMaxParticles) {
        logOnce("particle-cap:" + file, "particle file " + file + ": maxParticles " +
                                            std::to_string(maxParticles) + " capped at " +
                                            std::to_string(kMaxParticles));
        c.maxParticles = kMaxParticles;
    } else {
        c.maxParticles = static_cast<int>(maxParticles);
    }
    c.duration = num("duration", -1);
    const double type = num("emitterType", 0);
    if (type != 0 && type != 1) return fail("unknown emitterType");
    c.emitterType = static_cast<int>(type);
    // A negative lifespan becomes 0, which also makes the emission rate 0 below.
    c.life = std::max(0.0, num("particleLifespan", 0));
    c.lifeVar = num("particleLifespanVariance", 0);
    c.angle = num("angle", 0);
    c.angleVar = num("angleVariance", 0);
    c.speed = num("speed", 0);
    c.speedVar = num("speedVariance", 0);
    c.gravityX = num("gravityx", 0);
    c.gravityY = num("gravityy", 0);
    c.radialAccel = num("radialAcceleration", 0);
    // Two spellings are accepted; the shorter key wins when both are present, the longer serving
    // as its fallback.
    c.radialAccelVar = num("radialAccelVariance", num("radialAccelerationVariance", 0));
    c.tangentialAccel = num("tangentialAcceleration", 0);
    c.tangentialAccelVar = num("tangentialAccelVariance", num("tangentialAccelerationVariance", 0));
    c.maxRadius = num("maxRadius", 0);
    c.maxRadiusVar = num("maxRadiusVariance", 0);
    c.minRadius = num("minRadius", 0);
    c.rotatePerSecond = num("rotatePerSecond", 0);
    c.rotatePerSecondVar = num("rotatePerSecondVariance", 0);
    c.sourceVarX = num("sourcePositionVariancex", 0);
    c.sourceVarY = num("sourcePositionVariancey", 0);
    c.startSize = num("startParticleSize", 0);
    c.startSizeVar = num("startParticleSizeVariance", 0);
    // The default of -1 is the mark update tests for: the particle keeps its start size for life.
    c.finishSize = num("finishParticleSize", -1);
    c.finishSizeVar = num("finishParticleSizeVariance", 0);
    c.rotationStart = num("rotationStart", 0);
    c.rotationStartVar = num("rotationStartVariance", 0);
    c.rotationEnd = num("rotationEnd", 0);
    c.rotationEndVar = num("rotationEndVariance", 0);
    // Joins prefix and channel, so "startColorVariance" reads startColorVarianceRed and its three
    // companions.
    auto color = [&](const std::string& prefix) {
        return Rgba{static_cast<float>(num((prefix + "Red").c_str(), 0)),
                    static_cast<float>(num((prefix + "Green").c_str(), 0)),
                    static_cast<float>(num((prefix + "Blue").c_str(), 0)),
                    static_cast<float>(num((prefix + "Alpha").c_str(), 0))};
    };
    c.startColor = color("startColor");
    c.startColorVar = color("startColorVariance");
    c.finishColor = color("finishColor");
    c.finishColorVar = color("finishColorVariance");
    const double src = num("blendFuncSource", 1);
    // The defaults are OpenGL's numbers for ONE and ONE_MINUS_SRC_ALPHA, the usual pair for
    // premultiplied pictures.
    const double dst = num("blendFuncDestination", 0x303);
    auto factor = [](double gl) -> std::optional<BlendFactor> {
        // Range and wholeness are tested before the cast, since converting an out-of-range double
        // to int is undefined.
        if (!(gl >= 0 && gl <= 0xffff) || gl != std::floor(gl)) return std::nullopt;
        return blendFactorFromGL(static_cast<int>(gl));
    };
    const auto srcFactor = factor(src);
    const auto dstFactor = factor(dst);
    if (!srcFactor || !dstFactor) return fail("unknown blend factor");
    c.blend = {*srcFactor, *dstFactor};
    // Must come after the last call of num, or a wrong type in a later key would go unreported.
    if (!wrongType.empty()) return fail("a string where a number belongs: " + wrongType);
    // Sized so births balance deaths near the cap: 200 particles living 2 seconds need 100 births
    // a second. A lifespan of 0 gives no births and avoids dividing by zero.
    c.emissionRate = c.life > 0 ? c.maxParticles / c.life : 0;
    return c;
}

}  // namespace

// Constructor and destructor are defaulted here, after EmitterConfig and ParticleState are
// complete, because destroying the unique_ptr members needs the full types.
ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// Gives null only when the node itself could not be made. Any trouble with the file is logged once
// per file name and returns an unloaded node that callers can use like any other.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleSystem* ps = made(new (std::nothrow) ParticleSystem());
    if (!ps) return nullptr;
    ps->file_ = plistFile;
    ps->state_ = std::make_unique<ParticleState>();

    // Hides the engine's own fail inside this function and returns the node instead of an error,
    // which is why the loader lambda below has to write engine::fail.
    auto fail = [&](const std::string& why) {
        logOnce("particle:" + plistFile, "particle file " + plistFile + ": " + why);
        return ps;
    };
    const auto bytes = Files::instance().read(plistFile);
    if (!bytes) return fail(bytes.error());
    const auto values = readPlist(*bytes);
    if (!values) return fail(values.error());
    auto config = configFrom(*values, plistFile);
    if (!config) return fail(config.error());

    RefPtr<Texture> texture;
    auto data = values->strings.find("textureImageData");
    // Embedded data takes precedence over a file name; a blank entry counts as none and falls
    // through to the name.
    if (data != values->strings.end() && data->second.find_first_not_of(" \t\r\n") != std::string::npos) {
        // Cached like a picture file of its own, so a burst started again and
        // again decodes it once. The key cannot be a file name (they hold no NUL).
        const std::string key = std::string(1, '\0') + "embedded picture of " + plistFile;
        const Result<Texture*> embedded =
            TextureCache::instance().get(key, plistFile, [&]() -> Result<std::vector<std::uint8_t>> {
                const auto packed = decodeBase64(data->second);
                if (!packed) return engine::fail("bad base64");
                return inflateBytes(*packed);
            });
        // Unlike a missing picture file, an embedded picture that cannot be decoded leaves the
        // system unloaded.
        if (!embedded) return fail("textureImageData: " + embedded.error());
        texture = *embedded;
    } else {
        auto name = values->strings.find("textureFileName");
        // A missing picture is logged by the cache; the system runs without one.
        if (name != values->strings.end()) texture = TextureCache::instance().get(name->second);
    }

    // Settings, picture and the loaded flag are stored only after every failing step is past, so a
    // loaded node has both config_ and state_.
    ps->config_ = std::make_unique<EmitterConfig>(*config);
    ps->texture_ = texture;
    ps->loaded_ = true;
    // Reserves for at most 1000 particles up front; a larger system grows its list as it fills.
    ps->state_->particles.reserve(static_cast<std::size_t>(std::min(ps->config_->maxParticles, 1000)));
    return ps;
}

// Tells whether births may still happen, not whether anything is visible: after a stop it is false
// while old particles remain.
bool ParticleSystem::active() const {
    return loaded_ && state_->active;
}

int ParticleSystem::particleCount() const {
    return state_ ? static_cast<int>(state_->particles.size()) : 0;
}

BlendFunc ParticleSystem::blend() const {
    return config_ ? config_->blend : BlendFunc::premultiplied();
}

void ParticleSystem::stopSystem() {
    if (!state_) return;
    state_->active = false;
    state_->emitCounter = 0;
}

// Restarts from nothing: live particles vanish at once and the duration counts from zero again.
void ParticleSystem::resetSystem() {
    if (!state_) return;
    state_->active = true;
    state_->elapsed = 0;
    state_->emitCounter = 0;
    state_->particles.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Births come first, then every particle is advanced by dt, the new ones included. Written as !(dt
// > 0), the guard also turns away NaN.
void ParticleSystem::update(float dt) {
    if (!loaded_ || !(dt > 0)) return;
    const EmitterConfig& c = *config_;
    ParticleState& s = *state_;
    auto& list = s.particles;

    if (s.active && c.emissionRate > 0) {
        // Despite its name this is the interval between births, in seconds.
        const double rate = 1.0 / c.emissionRate;
        // Time is banked only while there is room, so a full system does not save up a burst for
        // when places free up. At 100 births a second, a dt of 0.035 makes 3 particles and carries
        // 0.005 over.
        if (static_cast<int>(list.size()) < c.maxParticles) s.emitCounter += dt;
        while (static_cast<int>(list.size()) < c.maxParticles && s.emitCounter > rate) {
            Particle p;
            p.timeToLive = std::max(0.0f, static_cast<float>(c.life + c.lifeVar * randomMinus1To1()));
            // Braced lists draw their random values left to right, so a seed replays.
            p.pos = Vec2{static_cast<float>(c.sourceVarX * randomMinus1To1()),
                         static_cast<float>(c.sourceVarY * randomMinus1To1())};
            auto clamp01 = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
            const Rgba start{clamp01(c.startColor.r + c.startColorVar.r * randomMinus1To1()),
                             clamp01(c.startColor.g + c.startColorVar.g * randomMinus1To1()),
                             clamp01(c.startColor.b + c.startColorVar.b * randomMinus1To1()),
                             clamp01(c.startColor.a + c.startColorVar.a * randomMinus1To1())};
            const Rgba end{clamp01(c.finishColor.r + c.finishColorVar.r * randomMinus1To1()),
                           clamp01(c.finishColor.g + c.finishColorVar.g * randomMinus1To1()),
                           clamp01(c.finishColor.b + c.finishColorVar.b * randomMinus1To1()),
                           clamp01(c.finishColor.a + c.finishColorVar.a * randomMinus1To1())};
            const float ttl = p.timeToLive > 0 ? p.timeToLive : 1;
            p.color = start;
            p.deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                            (end.a - start.a) / ttl};
            p.size = std::max(0.0f, static_cast<float>(c.startSize + c.startSizeVar * randomMinus1To1()));
            if (c.finishSize == -1) {
                p.deltaSize = 0;  // the designer's "same as the start size"
            } else {
                const float endSize =
                    std::max(0.0f, static_cast<float>(c.finishSize + c.finishSizeVar * randomMinus1To1()));
                p.deltaSize = (endSize - p.size) / ttl;
            }
            p.rotation = static_cast<float>(c.rotationStart + c.rotationStartVar * randomMinus1To1());
            const float endRotation =
                static_cast<float>(c.rotationEnd + c.rotationEndVar * randomMinus1To1());
            p.deltaRotation = (endRotation - p.rotation) / ttl;
            const float a = static_cast<float>((c.angle + c.angleVar * randomMinus1To1()) * kPi / 180);
            // Gravity mode takes three random values here and radius mode two. Adding, removing or
            // reordering draws changes what a given seed replays.
            if (c.emitterType == 0) {
                const float speed = static_cast<float>(c.speed + c.speedVar * randomMinus1To1());
                p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
                p.radialAccel = static_cast<float>(c.radialAccel + c.radialAccelVar * randomMinus1To1());
                p.tangentialAccel =
                    static_cast<float>(c.tangentialAccel + c.tangentialAccelVar * randomMinus1To1());
            } else {
                p.radius = static_cast<float>(c.maxRadius + c.maxRadiusVar * randomMinus1To1());
                // The radius moves evenly to minRadius over the lifetime: from 100 to 20 in 2
                // seconds is -40 a second.
                p.deltaRadius = (static_cast<float>(c.minRadius) - p.radius) / ttl;
                p.angle = a;
                p.degreesPerSecond = static_cast<float>(
                    (c.rotatePerSecond + c.rotatePerSecondVar * randomMinus1To1()) * kPi / 180);
            }
            list.push_back(p);
            s.emitCounter -= rate;
        }
        s.elapsed += dt;
        // Checked after the births, so even a duration of 0 emits during one update. stopSystem
        // changes the same state that `s` refers to.
        if (c.duration != -1 && c.duration < s.elapsed) stopSystem();
    }

    // Survivors are packed to the front in place. `kept` cannot pass i, so no unread particle is
    // overwritten, and birth order, which is also drawing order, is preserved.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Particle p = list[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        if (c.emitterType == 0) {
            Vec2 radial;
            const float len = p.pos.length();
            // A particle exactly at the origin has no outward direction; it keeps a zero vector
            // and feels gravity alone.
            if (len > 0) radial = p.pos * (1.0f / len);
            // The outward unit vector turned a quarter counterclockwise: (1, 0) becomes (0, 1). It
            // must be taken before the next line scales `radial`.
            const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            radial = radial * p.radialAccel;
            const Vec2 accel =
                radial + tangential + Vec2(static_cast<float>(c.gravityX), static_cast<float>(c.gravityY));
            // Velocity is updated before position, so the move already uses this frame's
            // acceleration.
            p.dir = p.dir + accel * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Position is worked out afresh from angle and radius, replacing the one drawn at
            // birth. The minus signs put angle 0 with radius 10 at (-10, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                   p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        list[kept++] = p;
    }
    list.resize(kept);
}

// draw relies on this test before it dereferences the picture, the settings and the state.
bool ParticleSystem::drawsNothing() const {
    return !loaded_ || !texture_ || state_->particles.empty();
}

void ParticleSystem::draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    if (drawsNothing()) return;
    const Texture& t = *texture_;
    const float w = static_cast<float>(t.width());
    const float h = static_cast<float>(t.height());
    const Color3B nodeColor = color();
    const float nodeAlpha = opacity() / 255.0f;
    // Clamps because colours advance by steps and may slip slightly outside 0..1; 0.5 becomes 128.
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    for (const Particle& p : state_->particles) {
        if (!(p.size > 0)) continue;
        // Applied right to left: centre the picture on the origin, scale it, turn it, move it to
        // the particle, then into the canvas. Size is the side of a square whatever the picture's
        // shape: 64 by 32 at size 16 scales by 0.25 and 0.5.
        const AffineTransform m = nodeToCanvas * AffineTransform::translation(p.pos.x, p.pos.y) *
                                  AffineTransform::rotationClockwise(p.rotation) *
                                  AffineTransform::scaling(p.size / w, p.size / h) *
                                  AffineTransform::translation(-w / 2, -h / 2);
        // The node's colour and opacity multiply each particle's own at draw time, so changing
        // them affects particles already in flight.
        const Color3B tint{byte(p.color.r * nodeColor.r / 255.0f), byte(p.color.g * nodeColor.g / 255.0f),
                           byte(p.color.b * nodeColor.b / 255.0f)};
        canvas.drawTexture(t, m, tint, byte(p.color.a * nodeAlpha), config_->blend);
    }
}

void ParticleSystem::describe(nlohmann::json& out) const {
    Node::describe(out);
    // The name is stored before loading begins, so a system whose file failed still reports it.
    out["file"] = file_;
}

}  // namespace engine
