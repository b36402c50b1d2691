/*
 * Reads a tab-separated manifest into a flat list with one entry per file. readManifest() splits
 * each line, checks the size and the kind, and has expandPattern() turn a bracketed range into
 * single names, which are then checked one by one. The first bad line ends the reading: the
 * entries gathered so far are dropped and only the error message comes back.
 */
#include "Manifest.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace pack {
namespace {

constexpr int kMaxSide = 8192;

// Empty fields are kept, so the result has one field more than the line has tabs and is never
// empty.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    auto end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12px" stops before the end, and a value too large for
    // int sets ec. A minus sign is accepted, so callers check the sign themselves.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<Kind> parseKind(const std::string& text) {
    static const std::map<std::string, Kind> kinds = {{"image", Kind::Image},
                                                      {"particle", Kind::Particle},
                                                      {"skeleton", Kind::Skeleton},
                                                      {"atlas", Kind::Atlas},
                                                      {"sound", Kind::Sound}};
    auto it = kinds.find(text);
    if (it == kinds.end()) return std::nullopt;
    return it->second;
}

// The pack is one flat directory: a name must stay inside it.
bool safeFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> expandPattern(const std::string& name) {
    auto open = name.find('[');
    auto close = name.find(']');
    if (open == std::string::npos && close == std::string::npos) return std::vector<std::string>{name};
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    if (name.find('[', open + 1) != std::string::npos || name.find(']', close + 1) != std::string::npos)
        return std::nullopt;
    auto range = name.substr(open + 1, close - open - 1);
    // The first dash splits the range, so "[-1-4]" has an empty start and is refused below.
    auto dash = range.find('-');
    if (dash == std::string::npos) return std::nullopt;
    auto from = parseInt(range.substr(0, dash));
    auto to = parseInt(range.substr(dash + 1));
    // The order of the tests matters: once from is known to be at least 0 and to no smaller, the
    // subtraction cannot overflow. A range may give up to 1001 names, as both ends count.
    if (!from || !to || *from < 0 || *to < *from || *to - *from > 1000) return std::nullopt;
    std::vector<std::string> names;
    // Numbers are written without leading zeros: "A[08-10].png" gives A8.png, A9.png and A10.png.
    for (int i = *from; i <= *to; ++i)
        names.push_back(name.substr(0, open) + std::to_string(i) + name.substr(close + 1));
    return names;
}

std::optional<std::vector<Entry>> readManifest(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::vector<Entry> entries;
    std::map<std::string, int> seen;  // file -> line
    std::string line;
    int number = 0;
    // Returns nullopt so that a check can end with `return fail(...)`. It reads `number` and
    // `line` when called, so the message shows the line being parsed.
    auto fail = [&](const std::string& why) {
        std::ostringstream msg;
        msg << path << ":" << number << ": " << why << ": \"" << line << "\"";
        error = msg.str();
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so the numbers match the file as an
        // editor shows it.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fields = splitTabs(line);
        if (number == 1 && !fields.empty() && fields[0] == "file") continue;  // the header
        if (fields.size() < 4 || fields.size() > 5)
            return fail("expected 5 tab-separated columns (file, width, height, kind, note), found " +
                        std::to_string(fields.size()));
        auto width = parseInt(fields[1]);
        auto height = parseInt(fields[2]);
        if (!width || !height || *width < 0 || *height < 0 || *width > kMaxSide || *height > kMaxSide)
            return fail("width and height must be whole numbers from 0 to " + std::to_string(kMaxSide));
        auto kind = parseKind(fields[3]);
        if (!kind)
            return fail("unknown kind \"" + fields[3] + "\" (image, particle, skeleton, atlas, sound)");
        // Particles and sounds may have a width and height of 0.
        bool needsSize = *kind == Kind::Image || *kind == Kind::Skeleton || *kind == Kind::Atlas;
        if (needsSize && (*width == 0 || *height == 0))
            return fail("a picture needs a width and a height above 0");
        auto names = expandPattern(fields[0]);
        if (!names) return fail("malformed name range (expected Name[from-to].ext)");
        for (auto& name : *names) {
            if (!safeFileName(name)) return fail("file name must be a plain name in the pack directory");
            // emplace leaves an existing entry alone, so it->second is the line that named the
            // file first. This also catches a single name that falls inside an earlier range, such
            // as A_2.png after A_[1-3].png.
            auto [it, fresh] = seen.emplace(name, number);
            if (!fresh) return fail(name + " is already listed on line " + std::to_string(it->second));
            entries.push_back({name, *width, *height, *kind, fields.size() > 4 ? fields[4] : "", number});
        }
    }
    return entries;
}

}  // namespace pack
