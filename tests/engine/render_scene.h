/*
 * Builds a fixed scene once and draws it on demand into a texture the caller owns. Constructing a
 * SalonFrame makes the background, strands, items and particles in that order, with pictures
 * computed in code instead of loaded from assets. Only the particles pass through disk: their
 * files go into a scratch directory, are loaded back through the engine's file lookup, and the
 * directory is deleted with the object. After that, render() can be called with a target, while
 * the accessors hand out the scene and its sprites for a caller to work on directly.
 */
#pragma once
// A frame like the hair salon's busiest, for the renderer's tests and its
// benchmarks: a full-window background, 243 thin turned strands, a bottom
// panel of 25 items and two particle systems (one added with its own alpha,
// one added plainly), drawn at 768 x 1024 into a cleared target.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/Files.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace render_scene {

constexpr int kWidth = 768;
constexpr int kHeight = 1024;

// Straight RGBA: red and green run with x and y, so every texel differs from its neighbours.
inline engine::Image gradient(int w, int h, std::uint8_t alpha) {
    engine::Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    std::uint8_t* p = image.rgba.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            // The cast keeps the low eight bits, so a wide picture repeats its ramp every 256
            // texels: x = 300 gives 44.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 128;
            p[3] = alpha;
        }
    return image;
}

// A particle file: 100 discs for two seconds each, spread all round, `blend` as GL numbers.
inline std::string particleFile(int blendSource, int blendDestination, float red) {
    // std::to_string writes decimal, so a blend source of 0x302 reaches the file as 770.
    return "<plist><dict><key>maxParticles</key><integer>100</integer><key>duration</key><real>-1</real>"
           "<key>particleLifespan</key><real>2</real><key>angle</key><real>90</real><key>angleVariance</key>"
           "<real>180</real><key>speed</key><real>150</real><key>startParticleSize</key><real>32</real>"
           "<key>finishParticleSize</key><real>8</real><key>startColorRed</key><real>" +
           std::to_string(red) +
           "</real><key>startColorGreen</key><real>0.6</real><key>startColorAlpha</key><real>1</real>"
           "<key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>0.3</real>"
           "<key>rotationEnd</key><real>180</real><key>blendFuncSource</key><integer>" +
           std::to_string(blendSource) + "</integer><key>blendFuncDestination</key><integer>" +
           std::to_string(blendDestination) +
           "</integer><key>textureFileName</key><string>scene_disc.png</string></dict></plist>";
}

class SalonFrame {
public:
    SalonFrame() {
        add(engine::Texture::fromImage(gradient(kWidth, kHeight, 255)), kWidth / 2.0f, kHeight / 2.0f, 0);
        engine::RefPtr<engine::Texture> strand = engine::Texture::fromImage(gradient(10, 260, 220));
        // Nine rows of 27, x from 200 to 564 and y from 520 to 696. As 37 and 80 share no factor,
        // the angles run through all 80 whole degrees from -40 to 39 before repeating: i = 0, 1, 2
        // give -40, -3, 34.
        for (int i = 0; i < 243; ++i)
            strands_.push_back(
                add(strand.get(), 200 + (i % 27) * 14.0f, 520 + (i / 27) * 22.0f, -40 + (i * 37) % 80));
        engine::RefPtr<engine::Texture> item = engine::Texture::fromImage(gradient(80, 80, 230));
        // Rows of 9, 9 and 7; a step of 85 leaves 5 between pictures 80 wide.
        for (int i = 0; i < 25; ++i) add(item.get(), 40 + (i % 9) * 85.0f, 50 + (i / 9) * 90.0f, 0);
        addParticles();
    }
    ~SalonFrame() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // The destructor deletes the scratch directory, so two copies would share one directory and
    // the first to go would take it from the other.
    SalonFrame(const SalonFrame&) = delete;
    SalonFrame& operator=(const SalonFrame&) = delete;

    engine::Scene* scene() const { return scene_.get(); }
    // Background first, then the 243 strands, then the 25 items: 269 in all. The particle systems
    // are not among them.
    const std::vector<engine::Sprite*>& sprites() const { return sprites_; }
    const std::vector<engine::Sprite*>& strands() const { return strands_; }

    // The whole frame: cleared, drawn, executed.
    void render(engine::Texture* target) const {
        engine::Canvas canvas(target);
        canvas.clear({0, 0, 0, 1});
        scene_->visit(canvas, engine::AffineTransform::identity());
        canvas.flush();
    }

private:
    engine::Sprite* add(engine::Texture* t, float x, float y, float degrees) {
        engine::Sprite* s = engine::Sprite::createWithTexture(t);
        s->setPosition(x, y);
        s->setRotation(degrees);
        scene_->addChild(s);
        sprites_.push_back(s);
        return s;
    }

    void addParticles() {
        engine::Image disc{32, 32, {}};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const double d2 = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5);
                // Squared distance from the centre, 15.5, picks the alpha: opaque within 14, half
                // within 16, clear beyond. At (15, 0) it is 240.5, between 196 and 256, so 128.
                const auto a = static_cast<std::uint8_t>(d2 < 14 * 14 ? 255 : d2 < 16 * 16 ? 128 : 0);
                for (std::uint8_t v : {std::uint8_t{255}, std::uint8_t{255}, std::uint8_t{255}, a})
                    disc.rgba.push_back(v);
            }
        (void)engine::savePng(dir_ + "/scene_disc.png", disc);
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // create() reads it below.
        std::ofstream(dir_ + "/scene_glow.plist") << particleFile(0x302, 1, 1.0f);  // (SRC_ALPHA, ONE)
        std::ofstream(dir_ + "/scene_sparks.plist") << particleFile(1, 1, 0.4f);    // (ONE, ONE)
        // The lookup directories are shared by the whole process, so they are saved here and put
        // back once both systems are loaded.
        const std::vector<std::string> dirs = engine::Files::instance().resourceDirs();
        engine::Files::instance().setResourceDirs({dir_});
        const float at[2][2] = {{kWidth * 0.3f, kHeight * 0.6f}, {kWidth * 0.7f, kHeight * 0.45f}};
        int i = 0;
        for (const char* file : {"scene_glow.plist", "scene_sparks.plist"}) {
            engine::ParticleSystem* ps = engine::ParticleSystem::create(file);
            ps->setPosition(at[i][0], at[i][1]);
            ++i;
            // Three simulated seconds, longer than the two-second lifespan in the file, take the
            // system past its first particles before it is drawn.
            for (int frame = 0; frame < 180; ++frame) ps->update(1.0f / 60);
            scene_->addChild(ps);
        }
        engine::Files::instance().setResourceDirs(dirs);
    }

    static std::string scratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "render_scene.XXXXXX").string();
        return mkdtemp(tmpl.data()) ? tmpl : std::string(".");
    }

    // This and scene_ are initialised before the constructor's body runs, which needs both.
    std::string dir_ = scratchDir();
    engine::RefPtr<engine::Scene> scene_ = engine::Scene::create();
    std::vector<engine::Sprite*> sprites_;
    std::vector<engine::Sprite*> strands_;
};

}  // namespace render_scene
