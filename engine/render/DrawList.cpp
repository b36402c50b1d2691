#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"

namespace engine {

namespace {

// Bands of 16 rows: thin enough for eight threads to share a frame whose
// work sits in a few hundred rows, thick enough that pixman's set-up per
// call stays small beside the pixels. On one thread nothing is shared: bands
// of 32 rows set each command up half as often, their rows of the target
// still held in the core's cache from one command to the next.
constexpr int kBandRows = 16, kOneThreadBandRows = 32;
// Below this many pixels' work a flush runs on the calling thread.
constexpr double kPoolWork = 40000;

// What one thread keeps during a flush: its own pixman images over the shared
// pixels, since an image's transform is set per draw.
class Worker {
public:
    Worker(const DrawList& list, std::uint32_t* target, int width, int height, int bandRows)
        : list_(list), pictures_(list.sources.size(), nullptr), width_(width), bandRows_(bandRows) {
        target_ = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, width, height, target, width * 4);
    }
    ~Worker() {
        for (pixman_image_t* p : pictures_)
            if (p) pixman_image_unref(p);
        for (pixman_image_t* p : opacity_)
            if (p) pixman_image_unref(p);
        if (scratch_) pixman_image_unref(scratch_);
        if (target_) pixman_image_unref(target_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    pixman_image_t* target() const { return target_; }

    // Created on first use, so a thread pays only for pictures its bands draw. A failed creation
    // leaves the slot null and is tried again on the next call.
    pixman_image_t* picture(int index) {
        pixman_image_t*& p = pictures_[static_cast<std::size_t>(index)];
        if (!p) {
            const DrawSource& s = list_.sources[static_cast<std::size_t>(index)];
            p = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, s.width, s.height, s.bits, s.stride * 4);
            if (p) pixman_image_set_filter(p, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        }
        return p;
    }

    pixman_image_t* opacity(std::uint8_t alpha) {
        pixman_image_t*& p = opacity_[alpha];
        if (!p) {
            // Multiplying by 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 128 becomes
            // 32896 (0x8080).
            const pixman_color_t color{0, 0, 0, static_cast<std::uint16_t>(alpha * 257)};
            p = pixman_image_create_solid_fill(&color);
        }
        return p;
    }

    // A band-sized picture for the filtered source of an equation draw.
    pixman_image_t* scratch() {
        if (!scratch_) {
            scratchBits_.resize(static_cast<std::size_t>(width_) * bandRows_);
            scratch_ = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, width_, bandRows_,
                                                         scratchBits_.data(), width_ * 4);
        }
        return scratch_;
    }
    const std::uint32_t* scratchBits() const { return scratchBits_.data(); }
    std::vector<pixman_box32_t>& boxes() { return boxes_; }

private:
    const DrawList& list_;
    std::vector<pixman_image_t*> pictures_;
    pixman_image_t* opacity_[256] = {};
    pixman_image_t* target_ = nullptr;
    pixman_image_t* scratch_ = nullptr;
    std::vector<std::uint32_t> scratchBits_;
    std::vector<pixman_box32_t> boxes_;  // a triangle's runs, row by row
    int width_, bandRows_;
};

inline std::uint32_t channel(std::uint32_t p, int c) {
    return (p >> (8 * c)) & 0xff;
}

// One factor of GL's blend equation for channel c (0 blue .. 3 alpha), 0..255.
std::uint32_t factor(BlendFactor f, std::uint32_t s, std::uint32_t d, int c) {
    switch (f) {
        case BlendFactor::Zero:
            return 0;
        case BlendFactor::One:
            return 255;
        case BlendFactor::SrcColor:
            return channel(s, c);
        case BlendFactor::OneMinusSrcColor:
            return 255 - channel(s, c);
        case BlendFactor::SrcAlpha:
            return s >> 24;
        case BlendFactor::OneMinusSrcAlpha:
            return 255 - (s >> 24);
        case BlendFactor::DstAlpha:
            return d >> 24;
        case BlendFactor::OneMinusDstAlpha:
            return 255 - (d >> 24);
        case BlendFactor::DstColor:
            return channel(d, c);
        case BlendFactor::OneMinusDstColor:
            return 255 - channel(d, c);
    }
    return 0;
}

// source x srcFactor + destination x dstFactor, rounded once, clamped as GL clamps.
std::uint32_t blendEquation(BlendFunc blend, std::uint32_t s, std::uint32_t d) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        // With s 128 at factor 255 and d 200 at factor 127, the sum is 58040 and the result 228.
        // Two full products give 510, which the clamp brings to 255.
        const std::uint32_t v =
            channel(s, c) * factor(blend.src, s, d, c) + channel(d, c) * factor(blend.dst, s, d, c);
        out |= std::min<std::uint32_t>((v + 127) / 255, 255) << (8 * c);
    }
    return out;
}

// Runs c over rows [top, bottom), columns [left, right) of the target.
void runCommand(const DrawCommand& c, const TriangleClip* clip, Worker& worker, std::uint32_t* target,
                int width, int top, int bottom, int left, int right) {
    const int r0 = std::max(top, c.y0), r1 = std::min(bottom, c.y1);
    if (r0 >= r1) return;
    if (c.path == DrawCommand::Path::Clear) {
        const int x0 = std::max(left, c.x0), x1 = std::min(right, c.x1);
        if (x0 >= x1) return;
        for (int y = r0; y < r1; ++y)
            std::fill(target + static_cast<std::ptrdiff_t>(y) * width + x0,
                      target + static_cast<std::ptrdiff_t>(y) * width + x1, c.clearPixel);
        return;
    }
    int b = 0, e = 0;
    bandColumns(c, r0, r1, b, e);
    b = std::max(b, left);
    e = std::min(e, right);
    if (b >= e) return;
    // fn(begin, end, top, bottom) for each box of pixels to change: the whole
    // one, or for a triangle each row's run of pixels inside it.
    auto spans = [&](auto&& fn) {
        if (!clip) return fn(b, e, r0, r1);
        for (int y = r0; y < r1; ++y) {
            int rb = b, re = e;
            clip->row(y, rb, re);
            if (rb < re) fn(rb, re, y, y + 1);
        }
    };
    if (c.path == DrawCommand::Path::Span) {
        spans([&](int b, int e, int r0, int r1) { compositeSpans(c.span, target, width, b, e, r0, r1); });
        return;
    }
    pixman_image_t* picture = worker.picture(c.source);
    if (!picture || !worker.target()) return;
    pixman_image_set_transform(picture, &c.transform);
    pixman_image_t* mask = c.mask == DrawCommand::Mask::Opacity ? worker.opacity(c.opacity)
                           : c.mask == DrawCommand::Mask::Self  ? picture
                                                                : nullptr;
    if (c.path == DrawCommand::Path::Pixman) {
        if (!clip) {
            pixman_image_composite32(c.op, picture, mask, worker.target(), b, r0, b, r0, b, r0, e - b,
                                     r1 - r0);
            return;
        }
        // A triangle's runs as the target's clip: pixman sets the draw up once, not once a row.
        std::vector<pixman_box32_t>& boxes = worker.boxes();
        boxes.clear();
        spans([&](int b, int e, int r0, int r1) { boxes.push_back({b, r0, e, r1}); });
        if (boxes.empty()) return;
        pixman_region32_t runs;
        pixman_region32_init_rects(&runs, boxes.data(), static_cast<int>(boxes.size()));
        pixman_image_set_clip_region32(worker.target(), &runs);
        pixman_image_composite32(c.op, picture, mask, worker.target(), b, r0, b, r0, b, r0, e - b, r1 - r0);
        pixman_image_set_clip_region32(worker.target(), nullptr);
        pixman_region32_fini(&runs);
        return;
    }
    // The equation: pixman filters the picture into the scratch rows, then
    // every pixel of the footprint is blended as GL would.
    pixman_image_t* scratch = worker.scratch();
    if (!scratch) return;
    const std::uint32_t* filtered = worker.scratchBits();
    spans([&](int b, int e, int r0, int r1) {
        pixman_image_composite32(PIXMAN_OP_SRC, picture, mask, scratch, b, r0, b, r0, 0, 0, e - b, r1 - r0);
        for (int y = r0; y < r1; ++y) {
            int fb = b, fe = e;
            spanFootprint(c.span, y, fb, fe);
            std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * width;
            const std::uint32_t* s = filtered + static_cast<std::ptrdiff_t>(y - r0) * width;
            for (int x = fb; x < fe; ++x) row[x] = blendEquation(c.blend, s[x - b], row[x]);
        }
    });
}

bool clearsPiece(const DrawCommand& c, int top, int bottom, int left, int right) {
    return c.path == DrawCommand::Path::Clear && c.x0 <= left && c.x1 >= right && c.y0 <= top && c.y1 >= bottom;
}

}  // namespace

int DrawList::addSource(const Texture& texture) {
    // The index is taken before the push, so it equals the new entry's place. A texture already
    // listed keeps its first index and pixel pointer, so its pixels must stay where they are until
    // the list has run.
    auto [it, added] = sourceIndex.try_emplace(&texture, static_cast<int>(sources.size()));
    if (added) {
        DrawSource s;
        s.texture = const_cast<Texture*>(&texture);
        s.bits = pixman_image_get_data(texture.image_);
        s.width = texture.width();
        s.height = texture.height();
        // pixman reports the stride in bytes; here it is counted in 32-bit pixels.
        s.stride = pixman_image_get_stride(texture.image_) / 4;
        sources.push_back(std::move(s));
    }
    return it->second;
}

void DrawList::clear() {
    commands.clear();
    triangles.clear();
    sources.clear();
    sourceIndex.clear();
    samples.clear();
}

void bandColumns(const DrawCommand& c, int top, int bottom, int& begin, int& end) {
    begin = c.x0;
    end = c.x1;
    if (c.path == DrawCommand::Path::Clear) return;
    // An upright footprint meets every row of the box across all of it.
    const auto& k = c.corners;
    if ((k[0][1] == k[1][1] && k[1][0] == k[2][0] && k[2][1] == k[3][1] && k[3][0] == k[0][0]) ||
        (k[0][0] == k[1][0] && k[1][1] == k[2][1] && k[2][0] == k[3][0] && k[3][1] == k[0][1]))
        return;
    // The hull of the footprint within these rows and one either side.
    const double lo = top - 1.0, hi = bottom + 1.0;
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        double ax = c.corners[i][0], ay = c.corners[i][1], bx = c.corners[j][0], by = c.corners[j][1];
        if (ay > by) std::swap(ax, bx), std::swap(ay, by);
        if (by < lo || ay > hi) continue;
        auto xAt = [&](double y) { return by == ay ? ax : ax + (bx - ax) * (y - ay) / (by - ay); };
        const double e0 = xAt(std::max(ay, lo)), e1 = xAt(std::min(by, hi));
        minX = std::min({minX, e0, e1});
        maxX = std::max({maxX, e0, e1});
    }
    if (!(minX <= maxX)) {
        end = begin;
        return;
    }
    begin = static_cast<int>(std::clamp(std::floor(minX) - 1, double(c.x0), double(c.x1)));
    end = static_cast<int>(std::clamp(std::ceil(maxX) + 1, double(c.x0), double(c.x1)));
}

void DrawList::execute(std::uint32_t* target, int width, int height, const std::vector<PixelBox>* region) {
    if (commands.empty() || !target) return;
    const std::vector<PixelBox> whole{{0, 0, width, height}};
    const std::vector<PixelBox>& boxes = region ? *region : whole;
    // fn(box, command, y0, y1, perRow) for each command meeting a box, in
    // rows [y0, y1) of it, perRow the work of each of them.
    const auto meetings = [&](auto&& fn) {
        for (int k = 0; k < static_cast<int>(boxes.size()); ++k) {
            const PixelBox& box = boxes[static_cast<std::size_t>(k)];
            if (box.empty()) continue;
            for (int i = 0; i < static_cast<int>(commands.size()); ++i) {
                const DrawCommand& c = commands[static_cast<std::size_t>(i)];
                if (c.y1 <= c.y0 || c.x1 <= c.x0 || c.x1 <= box.x0 || c.x0 >= box.x1) continue;
                const int y0 = std::max(c.y0, box.y0), y1 = std::min(c.y1, box.y1);
                if (y0 >= y1) continue;
                // Only the part of its rows inside the box is work.
                fn(k, i, y0, y1, c.weightPerRow * std::min(1.0, static_cast<double>(box.x1 - box.x0) / (c.x1 - c.x0)));
            }
        }
    };
    double total = 0;
    meetings([&](int, int, int y0, int y1, double perRow) { total += (y1 - y0) * perRow; });
    WorkerPool& pool = WorkerPool::instance();
    const int threads = total < kPoolWork ? 1 : pool.threads();
    const int bandRows = threads == 1 ? kOneThreadBandRows : kBandRows;
    // The work is cut into pieces: a band's rows of one box, with the
    // commands that meet both.
    struct Piece {
        int box, top, bottom;
        std::vector<int> commands;
        double work = 0;
    };
    std::vector<Piece> pieces;
    std::vector<int> firstPiece(boxes.size(), 0);
    for (int k = 0; k < static_cast<int>(boxes.size()); ++k) {
        const PixelBox& box = boxes[static_cast<std::size_t>(k)];
        firstPiece[static_cast<std::size_t>(k)] = static_cast<int>(pieces.size());
        if (box.empty()) continue;
        for (int band = box.y0 / bandRows; band <= (box.y1 - 1) / bandRows; ++band)
            pieces.push_back({k, std::max(box.y0, band * bandRows), std::min(box.y1, (band + 1) * bandRows), {}});
    }
    meetings([&](int k, int i, int y0, int y1, double perRow) {
        const int first = firstPiece[static_cast<std::size_t>(k)] - boxes[static_cast<std::size_t>(k)].y0 / bandRows;
        for (int band = y0 / bandRows; band <= (y1 - 1) / bandRows; ++band) {
            Piece& p = pieces[static_cast<std::size_t>(first + band)];
            p.commands.push_back(i);
            p.work += (std::min(y1, p.bottom) - std::max(y0, p.top)) * perRow;
        }
    });
    // Heaviest pieces first, so no thread is left with a big one at the end;
    // one thread goes down the rows, reading each picture on from where it was.
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i)
        if (!pieces[static_cast<std::size_t>(i)].commands.empty()) order.push_back(i);
    if (threads > 1)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return pieces[static_cast<std::size_t>(a)].work > pieces[static_cast<std::size_t>(b)].work;
        });

    std::vector<std::unique_ptr<Worker>> workers(static_cast<std::size_t>(std::max(threads, 64)));
    auto runPiece = [&](int worker, int index) {
        auto& w = workers[static_cast<std::size_t>(worker)];
        if (!w) w = std::make_unique<Worker>(*this, target, width, height, bandRows);
        const Piece& p = pieces[static_cast<std::size_t>(order[static_cast<std::size_t>(index)])];
        const PixelBox& box = boxes[static_cast<std::size_t>(p.box)];
        const std::vector<int>& run = p.commands;
        for (std::size_t k = 0; k < run.size(); ++k) {
            const DrawCommand& c = commands[static_cast<std::size_t>(run[k])];
            // A clear of the piece and the picture drawn first onto it, in one pass.
            if (k + 1 < run.size() && clearsPiece(c, p.top, p.bottom, box.x0, box.x1)) {
                const DrawCommand& next = commands[static_cast<std::size_t>(run[k + 1])];
                if (next.path == DrawCommand::Path::Span && next.triangle < 0) {
                    compositeSpansOntoFill(next.span, c.clearPixel, target, width, box.x0, box.x1, p.top, p.bottom);
                    ++k;
                    continue;
                }
            }
            const TriangleClip* clip =
                c.triangle >= 0 ? &triangles[static_cast<std::size_t>(c.triangle)] : nullptr;
            runCommand(c, clip, *w, target, width, p.top, p.bottom, box.x0, box.x1);
        }
    };
    if (threads == 1) {
        for (int i = 0; i < static_cast<int>(order.size()); ++i) runPiece(0, i);
    } else {
        pool.run(static_cast<int>(order.size()), runPiece);
    }
}

}  // namespace engine
