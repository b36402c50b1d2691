/*
 * Reads atlas text in one pass over its lines: a line without a colon is a name, a line with one
 * is a key of what was named last. A blank line closes the open region, and a name straight after
 * it starts a page. The open region's fields are filled in place as keys come, and finishRegion
 * checks it and enters it in byName before the next name, at a blank line or at the end of the
 * text. The first error ends the reading, so a caller gets a whole atlas or none.
 */
#include "engine/skeleton/Atlas.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The result is a view into s, so it lasts no longer than the text. Stripping "\r" lets lines
// ending in "\r\n" read like the others.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Comma-separated integers; false unless exactly `count` of them. Editors of
// some versions write fractions for offsets: they are rounded.
bool numbers(std::string_view value, int* out, int count) {
    // On false, `out` may already hold the first few numbers. An empty item fails, so "1,2," is
    // refused, as is a third item when count is 2.
    int n = 0;
    while (true) {
        const auto comma = value.find(',');
        const std::string_view item = trimmed(value.substr(0, comma));
        if (n == count || item.empty()) return false;
        double v = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
        // The number must fill the whole item: "12px" stops at the p and fails. The 1e7 limit
        // keeps the rounded value, and later sums such as x + w, within an int.
        if (ec != std::errc() || end != item.data() + item.size() || !std::isfinite(v) || std::fabs(v) > 1e7)
            return false;
        // Halves round away from zero: 0.5 gives 1, -2.5 gives -3.
        out[n++] = static_cast<int>(std::lround(v));
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return n == count;
}

// Either kind of slash ends a folder: "a/b\c.png" gives "c.png".
std::string bareName(std::string_view line) {
    const auto slash = line.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? line : line.substr(slash + 1));
}

}  // namespace

// The pointer goes into `regions`, so it holds only until that vector grows or is destroyed.
const AtlasRegion* Atlas::find(const std::string& name) const {
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : &regions[it->second];
}

Result<Atlas> readAtlas(std::string_view text) {
    if (text.size() > Atlas::kMaxBytes)
        return fail("larger than " + std::to_string(Atlas::kMaxBytes) + " bytes");
    Atlas atlas;
    bool pageNext = true;  // at the start and after a blank line a name is a page's
    // Points into atlas.regions, which may move when it grows; finishRegion therefore runs before
    // the next region is pushed.
    AtlasRegion* region = nullptr;
    bool sizeGiven = false, origGiven = false;
    auto finishRegion = [&]() -> Status {
        if (!region) return {};
        AtlasRegion& r = *region;
        if (!sizeGiven) return fail("region " + r.name + " has no size");
        // Keys may come in any order, so the default waits until the region is complete: without
        // orig, nothing was stripped.
        if (!origGiven) r.origWidth = r.width, r.origHeight = r.height;
        // The orig size is compared first, so the subtractions give no negative room: width 40 in
        // orig 50 allows offsetX 0 to 10.
        if (r.width < 0 || r.height < 0 || r.x < 0 || r.y < 0 || r.origWidth < r.width ||
            r.origHeight < r.height || r.offsetX < 0 || r.offsetY < 0 ||
            r.offsetX > r.origWidth - r.width || r.offsetY > r.origHeight - r.height)
            return fail("region " + r.name + " has a bad size or place");
        const AtlasPage& p = atlas.pages[static_cast<std::size_t>(r.page)];
        // A turned region swaps its sides in the page: one 30 wide and 50 high at x 80 reaches
        // 130, too far for a page 128 wide.
        const int w = r.rotated ? r.height : r.width, h = r.rotated ? r.width : r.height;
        if (p.width > 0 && p.height > 0 && (r.x + w > p.width || r.y + h > p.height))
            return fail("region " + r.name + " lies outside its page");
        // emplace keeps an existing entry, so the first region of a name is the one found.
        atlas.byName.emplace(r.name, atlas.regions.size() - 1);
        region = nullptr;
        return {};
    };

    std::size_t pos = 0;
    int lineNo = 0;
    // With <=, empty text still reads as one blank line and then fails below for naming no page.
    while (pos <= text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        const std::string at = " (line " + std::to_string(lineNo) + ")";
        if (line.empty()) {
            if (auto done = finishRegion(); !done) return fail(done.error());
            pageNext = true;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (auto done = finishRegion(); !done) return fail(done.error());
            if (pageNext || atlas.pages.empty()) {
                if (atlas.pages.size() == Atlas::kMaxPages)
                    return fail("more than " + std::to_string(Atlas::kMaxPages) + " pages");
                atlas.pages.push_back({bareName(line)});
                pageNext = false;
            } else {
                if (atlas.regions.size() == Atlas::kMaxRegions)
                    return fail("more than " + std::to_string(Atlas::kMaxRegions) + " regions");
                atlas.regions.push_back({std::string(line)});
                region = &atlas.regions.back();
                region->page = static_cast<int>(atlas.pages.size() - 1);
                sizeGiven = origGiven = false;
            }
            continue;
        }
        if (atlas.pages.empty()) return fail("a key before the first page's name" + at);
        // A key after a blank line still belongs to the last page, so a name after it starts a
        // region.
        pageNext = false;
        const std::string_view key = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        int v[4] = {};
        const std::string bad = "bad " + std::string(key) + at;
        if (!region) {
            if (key == "size") {
                // A page given a size must have a positive one; 0 is kept for "not given". A
                // region may be 0 wide or high.
                if (!numbers(value, v, 2) || v[0] <= 0 || v[1] <= 0) return fail(bad);
                atlas.pages.back().width = v[0];
                atlas.pages.back().height = v[1];
            }
            continue;  // format, filter, repeat, pma, scale: the renderer has one way
        }
        AtlasRegion& r = *region;
        if (key == "rotate") {
            if (value == "true" || value == "90")
                r.rotated = true;
            else if (value == "false" || value == "0")
                r.rotated = false;
            else
                return fail(bad);
        } else if (key == "xy") {
            if (!numbers(value, v, 2)) return fail(bad);
            r.x = v[0], r.y = v[1];
        } else if (key == "size") {
            if (!numbers(value, v, 2)) return fail(bad);
            r.width = v[0], r.height = v[1];
            sizeGiven = true;
        } else if (key == "bounds") {
            if (!numbers(value, v, 4)) return fail(bad);
            r.x = v[0], r.y = v[1], r.width = v[2], r.height = v[3];
            sizeGiven = true;
        } else if (key == "orig") {
            if (!numbers(value, v, 2)) return fail(bad);
            r.origWidth = v[0], r.origHeight = v[1];
            origGiven = true;
        } else if (key == "offset") {
            if (!numbers(value, v, 2)) return fail(bad);
            r.offsetX = v[0], r.offsetY = v[1];
        } else if (key == "offsets") {
            if (!numbers(value, v, 4)) return fail(bad);
            r.offsetX = v[0], r.offsetY = v[1], r.origWidth = v[2], r.origHeight = v[3];
            origGiven = true;
        } else if (key == "index") {
            if (!numbers(value, v, 1)) return fail(bad);
            r.index = v[0];
        }
        // split, pad and anything newer: nine-patch data and the like, not drawn here
    }
    // The last region may have no blank line or name after it to close it.
    if (auto done = finishRegion(); !done) return fail(done.error());
    if (atlas.pages.empty()) return fail("names no page");
    return atlas;
}

}  // namespace engine
