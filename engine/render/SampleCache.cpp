#include "engine/render/SampleCache.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "engine/render/SpanCompositor.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Below this many texels a draw costs more in set-up than in filtering.
constexpr long kFewestTexels = 4096;
// Fractions a picture remembers being asked for, per generation.
constexpr std::size_t kSightings = 16;

struct Kept {
    std::uint32_t weights = 0;  // wx << 8 | wy
    std::shared_ptr<const FilteredSamples> samples;
    std::uint64_t lastUse = 0;
};

struct Picture {
    std::uint64_t generation = 0;
    std::vector<Kept> kept;
    // Weights asked for and not kept, oldest first, with the round they were asked in.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> asked;
};

std::size_t bytesOf(const FilteredSamples& s) {
    return s.pixels.size() * sizeof(std::uint32_t);
}

struct Cache {
    std::mutex mutex;
    std::unordered_map<const Texture*, Picture> pictures;
    std::size_t budget = std::size_t{24} << 20;
    std::size_t bytes = 0;
    std::uint64_t uses = 0;
    std::uint64_t round = 0;

    void drop(Picture& p) {
        for (const Kept& k : p.kept) bytes -= bytesOf(*k.samples);
        p.kept.clear();
    }
    // Least recently used first, until what is kept fits the budget.
    void shrink() {
        while (bytes > budget) {
            Picture* oldest = nullptr;
            std::size_t at = 0;
            for (auto& [texture, p] : pictures)
                for (std::size_t i = 0; i < p.kept.size(); ++i)
                    if (!oldest || p.kept[i].lastUse < oldest->kept[at].lastUse) oldest = &p, at = i;
            if (!oldest) return;
            bytes -= bytesOf(*oldest->kept[at].samples);
            oldest->kept.erase(oldest->kept.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
};

// Never destroyed: textures may go after static destruction has begun.
Cache& cache() {
    static Cache* const c = new Cache;
    return *c;
}

// The filter run over every tap position, onto transparent pixels: each pixel the sample itself.
std::shared_ptr<const FilteredSamples> filter(const Texture& texture, std::uint32_t wx, std::uint32_t wy) {
    auto out = std::make_shared<FilteredSamples>();
    out->width = texture.width() + 1;
    out->height = texture.height() + 1;
    out->pixels.assign(static_cast<std::size_t>(out->width) * out->height, 0);
    SpanDraw d;
    d.bits = texture.pixelsForReading();
    d.width = texture.width();
    d.height = texture.height();
    d.stride = texture.width();
    d.xx = d.yy = 0x10000;
    // Pixel i samples at column i - 1 and weight wx: (i << 16) + x0 - 0x8000 = ((i - 1) << 16) + (wx << 9).
    d.x0 = 0x8000 - 0x10000 + (std::int64_t{wx} << 9);
    d.y0 = 0x8000 - 0x10000 + (std::int64_t{wy} << 9);
    d.op = SpanDraw::Op::Over;
    d.ontoTransparent = true;
    if (!d.bits) return nullptr;
    compositeSpans(d, out->pixels.data(), out->width, 0, out->width, 0, out->height);
    return out;
}

}  // namespace

std::shared_ptr<const FilteredSamples> filteredSamples(const Texture& texture, std::uint32_t wx,
                                                       std::uint32_t wy) {
    if (wx > 127 || wy > 127 || (wx == 0 && wy == 0)) return nullptr;
    // A small picture (a stroke's stamp) is turned away before the lock.
    const long texels = static_cast<long>(texture.width()) * texture.height();
    if (texels < kFewestTexels) return nullptr;
    Cache& c = cache();
    const std::size_t bytes = static_cast<std::size_t>(texture.width() + 1) * (texture.height() + 1) * 4;
    std::lock_guard<std::mutex> lock(c.mutex);
    if (bytes > c.budget / 2) return nullptr;
    Picture& p = c.pictures[&texture];
    if (p.generation != texture.generation()) {
        c.drop(p);
        p.asked.clear();
        p.generation = texture.generation();
    }
    const std::uint32_t weights = wx << 8 | wy;
    for (Kept& k : p.kept)
        if (k.weights == weights) {
            k.lastUse = ++c.uses;
            return k.samples;
        }
    const auto asked =
        std::find_if(p.asked.begin(), p.asked.end(), [&](const auto& a) { return a.first == weights; });
    if (asked == p.asked.end()) {
        if (p.asked.size() == kSightings) p.asked.erase(p.asked.begin());
        p.asked.emplace_back(weights, c.round);
        return nullptr;
    }
    // Asked twice in one round is a picture drawn twice in one frame, which
    // may be a target that changes every frame: only a later round makes samples.
    if (asked->second == c.round) return nullptr;
    p.asked.erase(asked);
    std::shared_ptr<const FilteredSamples> samples = filter(texture, wx, wy);
    // Reading the pixels settles the texture, which changes nothing of its generation.
    if (!samples || p.generation != texture.generation()) return samples;
    p.kept.push_back({weights, samples, ++c.uses});
    c.bytes += bytesOf(*samples);
    c.shrink();
    return samples;
}

void nextFilteredSampleRound() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    ++c.round;
}

void setFilteredSampleBudget(std::size_t bytes) {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.budget = bytes;
    c.shrink();
}

std::size_t filteredSampleBudget() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.budget;
}

std::size_t filteredSampleBytes() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.bytes;
}

void forgetFilteredSamples(const Texture* texture) {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    const auto it = c.pictures.find(texture);
    if (it == c.pictures.end()) return;
    c.drop(it->second);
    c.pictures.erase(it);
}

}  // namespace engine
