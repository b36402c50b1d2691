// The readers' limits: a picture past 4096 on a side is refused from its
// header, the texture cache keeps to its budget by letting go of pictures no
// node shows, a particle file's embedded picture is decoded once, and files
// too deep or too large give an empty node and one log line.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SkeletonNode.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonReader.h"
#include "media_support.h"

namespace {

namespace fs = std::filesystem;
using media_test::LogCapture;

// The scratch directory is the only resource directory; the cache starts empty.
class MediaLimits : public media_test::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        engine::Files::instance().setResourceDirs({scratch.str()});
        engine::TextureCache::instance().clear();
    }
    void TearDown() override {
        engine::TextureCache::instance().clear();
        engine::TextureCache::instance().setBudget(engine::TextureCache::kBudgetBytes);
        MediaTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(scratch.path / name, std::ios::binary) << text;
    }
    void writePicture(const std::string& name, int w, int h) const {
        ASSERT_TRUE(engine::savePng((scratch.path / name).string(), media_test::solidImage(w, h, 10, 20, 30, 255)));
    }
};

// A PNG whose header claims w x h (with a good checksum) over a 1 x 1 picture.
std::vector<std::uint8_t> pngClaiming(std::uint32_t w, std::uint32_t h) {
    media_test::ScratchDir dir;
    const std::string path = dir.str() + "/one.png";
    (void)engine::savePng(path, media_test::solidImage(1, 1, 1, 2, 3, 255));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height, big-endian.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, w);
    put(20, h);
    put(29, static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17)));
    return bytes;
}

TEST_F(MediaLimits, APictureLargerThanPhonesDrawIsRefusedFromItsHeader) {
    LogCapture logs;
    writePicture("wide.png", 4097, 1);
    writePicture("tall.png", 1, 4097);
    writePicture("edge.png", 4096, 1);
    for (const char* file : {"wide.png", "tall.png"}) {
        SCOPED_TRACE(file);
        engine::RefPtr<engine::Sprite> sprite(engine::Sprite::create(file));
        ASSERT_NE(sprite.get(), nullptr);
        EXPECT_EQ(sprite->texture(), nullptr);
        EXPECT_EQ(sprite->contentSize(), engine::Size(0, 0));
        EXPECT_EQ(logs.mentioning(std::string(file) + " (a picture of"), 1);
    }
    EXPECT_EQ(logs.mentioning("larger than 4096 on a side"), 2);
    engine::RefPtr<engine::Sprite> edge(engine::Sprite::create("edge.png"));
    EXPECT_EQ(edge->contentSize(), engine::Size(4096, 1));

    // Claimed sizes far past the limit cost nothing: nothing of their size is allocated.
    for (std::uint32_t side : {4097u, 100000u, 0x7fffffffu}) {
        const auto image = engine::decodePng(pngClaiming(side, side));
        EXPECT_FALSE(image);
        EXPECT_FALSE(image.error().empty());
    }
    EXPECT_TRUE(engine::decodePng(pngClaiming(1, 1)));

    // A chunk that claims more bytes than the file holds (libpng would allocate what it claims).
    auto text = pngClaiming(1, 1);
    const std::uint8_t chunk[] = {0x7f, 0xff, 0xff, 0xf0, 'z', 'T', 'X', 't', 'k', 0, 0};
    text.insert(text.begin() + 33, std::begin(chunk), std::end(chunk));
    const auto image = engine::decodePng(text);
    EXPECT_FALSE(image);
    EXPECT_NE(image.error().find("claims more bytes than the file has"), std::string::npos) << image.error();
}

TEST_F(MediaLimits, TheCacheLetsGoOfPicturesNoNodeShowsToStayWithinItsBudget) {
    LogCapture logs;
    auto& cache = engine::TextureCache::instance();
    EXPECT_EQ(cache.budget(), std::size_t{256} << 20);
    // A budget of four pictures, so the test stays small.
    constexpr std::size_t kPicture = 512 * 512 * 4;
    constexpr int kFit = 4;
    cache.setBudget(kFit * kPicture);
    auto name = [](int i) { return "big" + std::to_string(i) + ".png"; };
    for (int i = 0; i <= kFit; ++i) writePicture(name(i), 512, 512);

    // Nothing shows them: the longest unused goes to make room, and the cache never holds more than its budget.
    for (int i = 0; i <= kFit; ++i) {
        ASSERT_NE(cache.get(name(i)), nullptr);
        engine::AutoreleasePool::instance().drain();
        EXPECT_LE(cache.bytes(), cache.budget());
    }
    EXPECT_EQ(cache.bytes(), cache.budget());

    // With every picture the budget holds on a node, one more is refused (logged once) and its sprite is empty.
    std::vector<engine::RefPtr<engine::Sprite>> shown;
    for (int i = 0; i < kFit; ++i) shown.emplace_back(engine::Sprite::create(name(i)));
    engine::AutoreleasePool::instance().drain();
    for (const auto& s : shown) ASSERT_NE(s->texture(), nullptr);
    engine::RefPtr<engine::Sprite> extra(engine::Sprite::create(name(kFit)));
    EXPECT_EQ(extra->texture(), nullptr);
    EXPECT_EQ(logs.mentioning(name(kFit) + " refused: the pictures in use fill"), 1);
    EXPECT_LE(cache.bytes(), cache.budget());

    // Once a node lets go of one, there is room again.
    shown.pop_back();
    engine::AutoreleasePool::instance().drain();
    engine::RefPtr<engine::Sprite> again(engine::Sprite::create(name(kFit)));
    EXPECT_NE(again->texture(), nullptr);
    EXPECT_LE(cache.bytes(), cache.budget());
}

// The real disk, counting its reads.
class CountingDisk : public engine::DiskReader {
public:
    int reads = 0;
    engine::Result<std::vector<std::uint8_t>> read(const std::string& path, std::uintmax_t limit) override {
        ++reads;
        return DiskReader::read(path, limit);
    }
};

// A picture the budget cannot hold costs its header only, and only once until there is room.
TEST_F(MediaLimits, APictureTheBudgetCannotHoldIsNotDecodedNorReadAgain) {
    LogCapture logs;
    auto& cache = engine::TextureCache::instance();
    auto disk = std::make_shared<CountingDisk>();
    engine::Files::instance().setDiskReader(disk);
    // Its header claims 1024 x 1024 (4 MiB) over a body of one pixel: decoded, it would be unreadable.
    const auto claim = pngClaiming(1024, 1024);
    std::ofstream(scratch.path / "claims.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(claim.data()), static_cast<std::streamsize>(claim.size()));
    cache.setBudget(std::size_t{1} << 20);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cache.get("claims.png"), nullptr);
    EXPECT_EQ(disk->reads, 1);
    EXPECT_EQ(logs.mentioning("picture claims.png refused"), 1);
    EXPECT_EQ(logs.mentioning("unreadable"), 0);
    EXPECT_EQ(cache.bytes(), 0u);

    // Room at last: read and decoded once more, found unreadable, and remembered so.
    cache.setBudget(std::size_t{8} << 20);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cache.get("claims.png"), nullptr);
    EXPECT_EQ(disk->reads, 2);
    EXPECT_EQ(logs.mentioning("unreadable picture: claims.png"), 1);
    engine::Files::instance().setDiskReader(nullptr);
}

// What other formats and an embedded picture past the inflate limit are called in the log.
TEST_F(MediaLimits, APictureThatIsNoPngOrInflatesPastTheLimitIsCalledSo) {
    LogCapture logs;
    write("animated.gif", "GIF89a\x01\x00\x01\x00\x80\x00\x00");
    EXPECT_EQ(engine::TextureCache::instance().get("animated.gif"), nullptr);
    EXPECT_EQ(logs.mentioning("unreadable picture: animated.gif (not a PNG)"), 1);

    // 33 MiB of zeros deflate to a few kilobytes.
    std::vector<std::uint8_t> zeros(std::size_t{33} << 20, 0);
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(zeros.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, zeros.data(), static_cast<uLong>(zeros.size()), 9), Z_OK);
    packed.resize(packedSize);
    static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < packed.size(); i += 3) {
        std::uint32_t v = std::uint32_t{packed[i]} << 16;
        if (i + 1 < packed.size()) v |= std::uint32_t{packed[i + 1]} << 8;
        if (i + 2 < packed.size()) v |= packed[i + 2];
        const std::size_t n = std::min<std::size_t>(3, packed.size() - i);
        for (std::size_t k = 0; k < 4; ++k) text.push_back(k <= n ? kBase64[(v >> (18 - 6 * k)) & 63] : '=');
    }
    std::ifstream in(std::string(MAKEOVER_TEST_DATA) + "/media_embedded.plist");
    std::string plist((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = plist.find("<string>", plist.find("textureImageData")) + 8;
    plist.replace(at, plist.find("</string>", at) - at, text);
    write("bomb.plist", plist);
    engine::RefPtr<engine::ParticleSystem> bomb(engine::ParticleSystem::create("bomb.plist"));
    EXPECT_FALSE(bomb->loaded());
    EXPECT_EQ(logs.mentioning("bomb.plist: textureImageData: over the inflate limit of 33554432 bytes"), 1)
        << logs.lines.back();
}

TEST_F(MediaLimits, AnEmbeddedParticlePictureIsDecodedOnce) {
    engine::Files::instance().setResourceDirs({MAKEOVER_TEST_DATA});
    auto& cache = engine::TextureCache::instance();
    engine::RefPtr<engine::ParticleSystem> first(engine::ParticleSystem::create("media_embedded.plist"));
    ASSERT_NE(first->texture(), nullptr);
    const std::size_t held = cache.bytes();
    EXPECT_GT(held, 0u);
    for (int burst = 0; burst < 5; ++burst) {
        engine::RefPtr<engine::ParticleSystem> again(engine::ParticleSystem::create("media_embedded.plist"));
        EXPECT_EQ(again->texture(), first->texture());
    }
    EXPECT_EQ(cache.bytes(), held);
}

TEST_F(MediaLimits, FilesTooDeepOrTooLargeGiveAnEmptyNodeAndOneLogLine) {
    const std::string deepJson = std::string(5000, '[') + std::string(5000, ']');
    write("deep.json", "{\"skeleton\": {\"width\": 10, \"height\": 10}, \"animations\": {\"Tap\": " + deepJson + "}}");
    write("girl.atlas", "girl.png\nsize: 8,8\n");
    std::string deepPlist = "<?xml version=\"1.0\"?><plist><dict><key>maxParticles</key><integer>5</integer>"
                            "<key>extra</key>";
    for (int i = 0; i < 200; ++i) deepPlist += "<dict><key>k</key>";
    deepPlist += "<true/>";
    for (int i = 0; i < 200; ++i) deepPlist += "</dict>";
    write("deep.plist", deepPlist + "</dict></plist>");
    // Sparse: past the size limit of any file the game reads, at no cost of disk.
    { std::ofstream(scratch.path / "huge.json"); }
    fs::resize_file(scratch.path / "huge.json", engine::Files::kMaxFileBytes + 1);

    LogCapture logs;
    engine::RefPtr<engine::SkeletonNode> deep(engine::SkeletonNode::create("deep.json", "girl.atlas"));
    EXPECT_FALSE(deep->loaded());
    EXPECT_EQ(logs.mentioning("deep.json: nested deeper than 64"), 1);
    engine::RefPtr<engine::ParticleSystem> plist(engine::ParticleSystem::create("deep.plist"));
    EXPECT_FALSE(plist->loaded());
    EXPECT_EQ(logs.mentioning("deep.plist: nested deeper than 64"), 1);
    engine::RefPtr<engine::SkeletonNode> huge(engine::SkeletonNode::create("huge.json", "girl.atlas"));
    EXPECT_FALSE(huge->loaded());
    EXPECT_EQ(logs.mentioning("huge.json: larger than"), 1);
    EXPECT_EQ(logs.lines.size(), 3u);
}

TEST_F(MediaLimits, AnimationsKeepTheirOrderInTheFile) {
    // The last value of a name given twice, in the place where it came first.
    write("order.json", R"({"skeleton": {"width": 10, "height": 10}, "animations": {
        "Zed": {"duration": 1}, "Alpha": {"duration": 2}, "Zed": {"duration": 3}, "Mid": {}}})");
    write("girl.atlas", "girl.png\n");
    engine::RefPtr<engine::SkeletonNode> node(engine::SkeletonNode::create("order.json", "girl.atlas"));
    ASSERT_TRUE(node->loaded());
    EXPECT_EQ(node->animationNames(), (std::vector<std::string>{"Zed", "Alpha", "Mid"}));
    EXPECT_FLOAT_EQ(*node->animationDuration("Zed"), 3);
}

}  // namespace

namespace {

// Each animation's name looked up once by hash: a check of every name against
// those before it would compare 5e9 pairs here and take minutes.
TEST_F(MediaLimits, AHundredThousandAnimationsLoadInOnePass) {
    constexpr int kCount = 100000;
    std::string json = R"({"bones": [{"name": "root"}], "animations": {)";
    for (int i = 0; i < kCount; ++i)
        json += (i ? ", \"a" : "\"a") + std::to_string(i) +
                (i % 1000 ? R"(": {"duration": 1})" : R"(": {"bones": {"root": {"rotate": [{"time": 2, "angle": 5}]}}})");
    json += R"(, "a7": {"duration": 3}}})";
    ASSERT_LT(json.size(), engine::SkeletonLimits::kMaxBytes);
    write("many.json", json);
    write("girl.atlas", "girl.png\n");
    engine::RefPtr<engine::SkeletonNode> node(engine::SkeletonNode::create("many.json", "girl.atlas"));
    ASSERT_TRUE(node->loaded());
    const auto names = node->animationNames();
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(names[7], "a7");
    EXPECT_FLOAT_EQ(*node->animationDuration("a7"), 3) << "the last value of a name given twice";
    EXPECT_FLOAT_EQ(*node->animationDuration("a99000"), 2);
    EXPECT_TRUE(node->addAnimation(0, "a99999", false));
}

}  // namespace
