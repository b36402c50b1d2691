// PNG files: what is written reads back the same, and failures are clean.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/render/TextureCache.h"
#include "media_support.h"

namespace {

using namespace media_test;
using engine::Image;

// Round trips go through savePng and loadPng in a scratch directory of the test's own, or through
// a Texture, whose pixels are premultiplied; the last test asks the shared TextureCache instead.
// The pictures mostly come from gradient, which makes every pixel depend on its place, so swapped
// rows, columns or channels show up. Its first column has alpha 0 under a non-zero blue, and the
// other columns lose 20 of alpha per row: 255 in row 0, 115 in row 7. Beyond 13 rows the alpha
// would wrap around.
Image gradient(int w, int h) {
    Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    std::uint8_t* p = image.rgba.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(x * 40);
            p[1] = static_cast<std::uint8_t>(y * 30);
            p[2] = 77;
            p[3] = static_cast<std::uint8_t>(x == 0 ? 0 : 255 - y * 20);
        }
    return image;
}

TEST(MediaPng, SavedPictureReadsBackPixelForPixel) {
    ScratchDir dir;
    const std::string path = dir.str() + "/round.png";
    const Image image = gradient(5, 7);
    const engine::Status saved = engine::savePng(path, image);
    ASSERT_TRUE(saved) << saved.error();
    auto back = engine::loadPng(path);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 7);
    // Exact equality covers the first column too, so colour under zero alpha has to survive the
    // file, unlike the trip through a texture further down.
    EXPECT_EQ(back->rgba, image.rgba);
    // Nothing but the picture is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // A file created by mkstemp has mode 0600 and would fail here unless its mode is widened.
    EXPECT_TRUE(st.st_mode & S_IRGRP) << "the share dialog must be able to read it";
}

TEST(MediaPng, SaveReplacesAnOlderFile) {
    ScratchDir dir;
    const std::string path = dir.str() + "/Image_Save.png";
    { std::ofstream(path) << "old contents"; }
    ASSERT_TRUE(engine::savePng(path, gradient(3, 2)));
    auto back = engine::loadPng(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
}

TEST(MediaPng, TextureKeepsStraightColoursThroughPremultiplying) {
    const Image image = gradient(6, 4);
    engine::RefPtr<engine::Texture> t = engine::Texture::fromImage(image, "g.png");
    // Draining while t holds the texture shows that the RefPtr alone keeps it alive.
    engine::AutoreleasePool::instance().drain();
    ASSERT_TRUE(t);
    const Image back = t->toImage();
    ASSERT_EQ(back.rgba.size(), image.rgba.size());
    // A premultiplied channel is stored in 8 bits, so one step of it is worth 255 / a in straight
    // colour. At the lowest alpha here, 195 in row 3, the allowance is about 2.3.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const int a = image.rgba[i + 3];
        EXPECT_EQ(back.rgba[i + 3], a);
        if (a == 0) continue;  // colour under full transparency is not kept
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.rgba[i + c], image.rgba[i + c], 255.0 / a + 1) << "at " << i;
    }
    EXPECT_EQ(t->opaquePixels(), 6 * 4 - 4);  // the first column is transparent
}

TEST(MediaPng, ASavedFrameReadsBackAsTheSamePremultipliedPixels) {
    // Every alpha with colours up to it, as a frame holds them; tall enough
    // for the writer's bands of rows, the last one short.
    ScratchDir dir;
    engine::RefPtr<engine::Texture> frame = engine::Texture::create(256, 200);
    // The pointer runs through all 51200 pixels without a stride, so it relies on rows lying back
    // to back.
    std::uint32_t* p = frame->pixels();
    std::uint32_t seed = 12345;
    for (int y = 0; y < 200; ++y)
        for (int a = 0; a < 256; ++a) {
            // A premultiplied channel can't exceed its alpha, hence the range 0 to most. The fixed
            // seed repeats the same values on every run, and the higher bits are used because the
            // low bits of such a generator cycle quickly.
            auto upTo = [&](std::uint32_t most) {
                seed = seed * 1103515245u + 12345u;
                return most ? (seed >> 16) % (most + 1) : 0;
            };
            *p++ = (static_cast<std::uint32_t>(a) << 24) | (upTo(a) << 16) | (upTo(a) << 8) | upTo(a);
        }
    const std::string path = dir.str() + "/Image_Save.png";
    const engine::Status saved = engine::savePng(path, *frame);
    ASSERT_TRUE(saved) << saved.error();
    auto back = engine::loadPng(path);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->rgba, frame->toImage().rgba);
    engine::RefPtr<engine::Texture> again = engine::Texture::fromImage(*back);
    ASSERT_TRUE(again);
    // Stronger than the check on straight colours: premultiplying them again must restore each
    // pixel exactly. Rounding to nearest, channel 1 at alpha 2 becomes 128, and 128 * 2 / 255
    // rounds back to 1.
    EXPECT_TRUE(std::equal(frame->pixels(), frame->pixels() + 256 * 200, again->pixels()));
    engine::AutoreleasePool::instance().drain();
}

TEST(MediaPng, SaveWhereNothingCanBeWrittenFailsCleanly) {
    ScratchDir dir;
    { std::ofstream(dir.path / "plain-file") << "x"; }
    // One parent is a regular file and the other doesn't exist, so both fail whatever the user's
    // permissions, even for root.
    for (const std::string& path : {dir.str() + "/plain-file/inside.png", dir.str() + "/no/such/dir/x.png"}) {
        const engine::Status saved = engine::savePng(path, gradient(2, 2));
        EXPECT_FALSE(saved) << path;
        EXPECT_FALSE(saved.error().empty());
    }
    EXPECT_FALSE(engine::savePng(dir.str() + "/empty.png", Image{}));
    // The one entry is plain-file, so the refused empty.png must not exist either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1)
        << "no temporary left behind";
}

TEST(MediaPng, DamagedOrMissingFilesGiveNoPicture) {
    ScratchDir dir;
    const std::string path = dir.str() + "/cut.png";
    ASSERT_TRUE(engine::savePng(path, gradient(8, 8)));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // No bytes at all, seven bytes where a PNG signature needs eight, and a real file cut in half,
    // which starts well and fails later.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'n', 'o', 't', ' ', 'p', 'n', 'g'},
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)),
    };
    for (const auto& c : cases) {
        const auto image = engine::decodePng(c);
        EXPECT_FALSE(image) << c.size();
        EXPECT_FALSE(image.error().empty());
    }
    EXPECT_FALSE(engine::loadPng(dir.str() + "/absent.png"));
}

}  // namespace

namespace {

using CacheTest = media_test::MediaTest;

TEST_F(CacheTest, PicturesAreReadOnceAndMissingOnesLoggedOnce) {
    media_test::LogCapture logs;
    // Pictures cached by earlier tests would otherwise stand in for the first read.
    engine::TextureCache::instance().clear();
    engine::Texture* dot = engine::TextureCache::instance().get("media_dot.png");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->width(), 8);
    EXPECT_EQ(dot->file(), "media_dot.png");
    // The same pointer, not merely equal pixels: the second call must hand out the texture already
    // held.
    EXPECT_EQ(engine::TextureCache::instance().get("media_dot.png"), dot);

    EXPECT_EQ(engine::TextureCache::instance().get("media_cache_absent.png"), nullptr);
    EXPECT_EQ(engine::TextureCache::instance().get("media_cache_absent.png"), nullptr);
    EXPECT_EQ(logs.mentioning("media_cache_absent.png"), 1);
    // A file that is there but is no picture.
    EXPECT_EQ(engine::TextureCache::instance().get("media_girl.atlas"), nullptr);
    EXPECT_EQ(logs.mentioning("media_girl.atlas"), 1);
}

}  // namespace
