/*
 * Gives the media tests a known starting point and the means to check what they drew or logged.
 * The fixture resets the shared director and the file directories before a test, then resets the
 * director and empties the autorelease pool after it. Pictures made from solidImage go through the
 * engine, and pixelAt and near compare what comes out.
 */
#pragma once
// Shared bits of the media tests: a log capture, a scratch directory, the
// fixture directory as the only resource directory, and pixel reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/Files.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"

namespace media_test {

// The sink keeps a pointer to this object, so it must stay where it was made. There is one sink,
// and the destructor clears it rather than restoring an earlier one, so captures are not to be
// nested.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink({}); }
    // Counts lines, not occurrences: a line that has the text twice adds one.
    int mentioning(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
};

struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        // mkdtemp writes the unique name over the six X characters, so it needs a buffer it can
        // change.
        std::string tmpl = (std::filesystem::temp_directory_path() / "media_test.XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~ScratchDir() {
        // The overload with an error code does not throw for file system errors, which matters in
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
};

// Fixture directory as the only resource directory, a fresh director, a
// scratch writable directory.
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        engine::Files::instance().setResourceDirs({MAKEOVER_TEST_DATA});
        engine::Files::instance().setWritableDir(scratch.str());
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::AutoreleasePool::instance().drain();
    }
    // As a member it outlives TearDown, so the directory is still there while the director and the
    // pool let go of their objects.
    ScratchDir scratch;
};

// A picture of one straight colour.
inline engine::Image solidImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                std::uint8_t a) {
    // Widening w first makes the whole product std::size_t, so a large picture does not overflow
    // int.
    engine::Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r;
        image.rgba[i + 1] = g;
        image.rgba[i + 2] = b;
        image.rgba[i + 3] = a;
    }
    return image;
}

// Premultiplied channels of the target at canvas point (x, y), y up.
struct Pixel {
    int a, r, g, b;
};
inline Pixel pixelAt(const engine::Texture& t, int x, int yUp) {
    // Rows are stored from the top, so y is flipped: in a 16 x 16 texture (3, 3) is row 12, index
    // 195. There is no range check; the point must lie inside.
    const std::uint32_t p = t.pixels()[static_cast<std::size_t>(t.height() - 1 - yUp) * t.width() + x];
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
            static_cast<int>(p & 0xff)};
}
// The tolerance applies to each channel separately. Tests pass 0 where the colours must match
// exactly.
inline ::testing::AssertionResult near(Pixel got, Pixel want, int tolerance = 2) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    if (d(got.a, want.a) <= tolerance && d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance &&
        d(got.b, want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "argb (" << got.a << ", " << got.r << ", " << got.g << ", " << got.b << "), wanted (" << want.a
           << ", " << want.r << ", " << want.g << ", " << want.b << ")";
}

}  // namespace media_test
