#pragma once
// Straight pixman, the yardstick of the renderer's frames: a frame's draws as
// recorded with pixman alone (tinted copies made beforehand), each composited
// by one pixman call over its box with its operator and mask (a triangle's
// clipped to its runs, worked out beforehand), on one thread.
#include <pixman.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/render/TriangleClip.h"

namespace bench {

class StraightPixman {
public:
    StraightPixman(const engine::DrawList& draws, engine::Texture* target) : draws_(draws), target_(target) {
        for (const engine::DrawSource& s : draws_.sources) {
            pictures_.push_back(
                pixman_image_create_bits(PIXMAN_a8r8g8b8, s.width, s.height, s.bits, s.stride * 4));
            pixman_image_set_filter(pictures_.back(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
        }
        runs_.resize(draws_.commands.size());
        for (std::size_t i = 0; i < draws_.commands.size(); ++i) {
            const engine::DrawCommand& c = draws_.commands[i];
            if (c.triangle < 0) continue;
            const engine::TriangleClip& clip = draws_.triangles[static_cast<std::size_t>(c.triangle)];
            std::vector<pixman_box32_t> boxes;
            for (int y = c.y0; y < c.y1; ++y) {
                int b = c.x0, e = c.x1;
                clip.row(y, b, e);
                if (b < e) boxes.push_back({b, y, e, y + 1});
            }
            runs_[i] = std::make_unique<pixman_region32_t>();
            pixman_region32_init_rects(runs_[i].get(), boxes.data(), static_cast<int>(boxes.size()));
        }
    }
    ~StraightPixman() {
        for (auto& r : runs_)
            if (r) pixman_region32_fini(r.get());
        for (pixman_image_t* p : pictures_) pixman_image_unref(p);
        for (auto& [o, m] : opacity_) pixman_image_unref(m);
    }
    StraightPixman(const StraightPixman&) = delete;
    StraightPixman& operator=(const StraightPixman&) = delete;

    // Every draw once, in order. A blend pair pixman has no operator for is
    // composited with the operator it was recorded with (OVER).
    void run() {
        pixman_image_t* out = target_->pixman();
        std::uint32_t* pixels = target_->pixels();
        const std::size_t size = static_cast<std::size_t>(target_->width()) * target_->height();
        for (std::size_t i = 0; i < draws_.commands.size(); ++i) {
            const engine::DrawCommand& c = draws_.commands[i];
            if (c.path == engine::DrawCommand::Path::Clear) {
                std::fill(pixels, pixels + size, c.clearPixel);
                continue;
            }
            pixman_image_t* picture = pictures_[static_cast<std::size_t>(c.source)];
            pixman_image_t* mask = nullptr;
            if (c.mask == engine::DrawCommand::Mask::Self) mask = picture;
            if (c.mask == engine::DrawCommand::Mask::Opacity) {
                pixman_image_t*& m = opacity_[c.opacity];
                const pixman_color_t alpha{0, 0, 0, static_cast<std::uint16_t>(c.opacity * 257)};
                if (!m) m = pixman_image_create_solid_fill(&alpha);
                mask = m;
            }
            pixman_image_set_transform(picture, &c.transform);
            pixman_region32_t* runs = runs_[i].get();
            if (runs) pixman_image_set_clip_region32(out, runs);
            pixman_image_composite32(c.op, picture, mask, out, c.x0, c.y0, c.x0, c.y0, c.x0, c.y0,
                                     c.x1 - c.x0, c.y1 - c.y0);
            if (runs) pixman_image_set_clip_region32(out, nullptr);
        }
    }

    int draws() const { return static_cast<int>(draws_.commands.size()); }
    // Draws whose blend pair pixman has no operator for.
    int equationDraws() const {
        return static_cast<int>(
            std::count_if(draws_.commands.begin(), draws_.commands.end(),
                          [](const auto& c) { return c.path == engine::DrawCommand::Path::Equation; }));
    }

private:
    engine::DrawList draws_;
    engine::Texture* target_;
    std::vector<pixman_image_t*> pictures_;
    std::map<int, pixman_image_t*> opacity_;
    std::vector<std::unique_ptr<pixman_region32_t>> runs_;  // a triangle draw's, else null
};

}  // namespace bench
