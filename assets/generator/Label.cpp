/*
 * Lays a name out in a built-in bitmap font and paints it into a picture with a thin rim.
 * drawLabel() asks layoutLabel() for the lines, scale and direction; that runs fit() over the
 * scales and directions and keeps the best result. printable() first reduces the name to one byte
 * a glyph, so from there on string lengths count glyphs. The text is drawn upright into a mask,
 * and any turning happens only as the mask is copied to the picture.
 */
#include "Label.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

namespace pack {
namespace {

constexpr int kGlyphWidth = 5, kGlyphHeight = 9;  // rows 0-6 down to the baseline, 7-8 descenders
// One blank unit follows each glyph and each line, so n glyphs span n * 6 - 1 units once the last
// gap is dropped: three glyphs take 17.
constexpr int kAdvance = kGlyphWidth + 1, kLineAdvance = kGlyphHeight + 1;

// Rows from the top, '#' ink; rows left out at the end are blank.
// Index 0 is ' ', 94 is '~', 95 the ellipsis.
constexpr const char* kFont[96] = {
    "",                                                       // ' '
    "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#..",              // !
    ".#.#. .#.#. .#.#.",                                      // "
    ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#.",              // #
    "..#.. .#### #.#.. .###. ..#.# ####. ..#..",              // $
    "##... ##..# ...#. ..#.. .#... #..## ...##",              // %
    ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#",              // &
    "..#.. ..#.. .#...",                                      // '
    "...#. ..#.. .#... .#... .#... ..#.. ...#.",              // (
    ".#... ..#.. ...#. ...#. ...#. ..#.. .#...",              // )
    "..... ..#.. #.#.# .###. #.#.# ..#..",                    // *
    "..... ..#.. ..#.. ##### ..#.. ..#..",                    // +
    "..... ..... ..... ..... ..... .##.. ..#.. .#...",        // ,
    "..... ..... ..... #####",                                // -
    "..... ..... ..... ..... ..... .##.. .##..",              // .
    "..... ....# ...#. ..#.. .#... #....",                    // /
    ".###. #...# #..## #.#.# ##..# #...# .###.",              // 0
    "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",              // 1
    ".###. #...# ....# ...#. ..#.. .#... #####",              // 2
    "##### ...#. ..#.. ...#. ....# #...# .###.",              // 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#.",              // 4
    "##### #.... ####. ....# ....# #...# .###.",              // 5
    "..##. .#... #.... ####. #...# #...# .###.",              // 6
    "##### ....# ...#. ..#.. .#... .#... .#...",              // 7
    ".###. #...# #...# .###. #...# #...# .###.",              // 8
    ".###. #...# #...# .#### ....# ...#. .##..",              // 9
    "..... .##.. .##.. ..... .##.. .##..",                    // :
    "..... .##.. .##.. ..... .##.. ..#.. .#...",              // ;
    "...#. ..#.. .#... #.... .#... ..#.. ...#.",              // <
    "..... ..... ##### ..... #####",                          // =
    ".#... ..#.. ...#. ....# ...#. ..#.. .#...",              // >
    ".###. #...# ....# ...#. ..#.. ..... ..#..",              // ?
    ".###. #...# ....# .##.# #.#.# #.#.# .###.",              // @
    ".###. #...# #...# ##### #...# #...# #...#",              // A
    "####. #...# #...# ####. #...# #...# ####.",              // B
    ".###. #...# #.... #.... #.... #...# .###.",              // C
    "###.. #..#. #...# #...# #...# #..#. ###..",              // D
    "##### #.... #.... ####. #.... #.... #####",              // E
    "##### #.... #.... ####. #.... #.... #....",              // F
    ".###. #...# #.... #.### #...# #...# .####",              // G
    "#...# #...# #...# ##### #...# #...# #...#",              // H
    ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",              // I
    "..### ...#. ...#. ...#. ...#. #..#. .##..",              // J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...#",              // K
    "#.... #.... #.... #.... #.... #.... #####",              // L
    "#...# ##.## #.#.# #.#.# #...# #...# #...#",              // M
    "#...# #...# ##..# #.#.# #..## #...# #...#",              // N
    ".###. #...# #...# #...# #...# #...# .###.",              // O
    "####. #...# #...# ####. #.... #.... #....",              // P
    ".###. #...# #...# #...# #.#.# #..#. .##.#",              // Q
    "####. #...# #...# ####. #.#.. #..#. #...#",              // R
    ".#### #.... #.... .###. ....# ....# ####.",              // S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",              // T
    "#...# #...# #...# #...# #...# #...# .###.",              // U
    "#...# #...# #...# #...# #...# .#.#. ..#..",              // V
    "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",              // W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...#",              // X
    "#...# #...# #...# .#.#. ..#.. ..#.. ..#..",              // Y
    "##### ....# ...#. ..#.. .#... #.... #####",              // Z
    ".###. .#... .#... .#... .#... .#... .###.",              // [
    "..... #.... .#... ..#.. ...#. ....#",                    // backslash
    ".###. ...#. ...#. ...#. ...#. ...#. .###.",              // ]
    "..#.. .#.#. #...#",                                      // ^
    "..... ..... ..... ..... ..... ..... ..... #####",        // _
    ".#... ..#..",                                            // `
    "..... ..... .###. ....# .#### #...# .####",              // a
    "#.... #.... #.##. ##..# #...# #...# ####.",              // b
    "..... ..... .###. #.... #.... #...# .###.",              // c
    "....# ....# .##.# #..## #...# #...# .####",              // d
    "..... ..... .###. #...# ##### #.... .###.",              // e
    "..##. .#..# .#... ###.. .#... .#... .#...",              // f
    "..... ..... .#### #...# #...# .#### ....# #...# .###.",  // g
    "#.... #.... #.##. ##..# #...# #...# #...#",              // h
    "..#.. ..... .##.. ..#.. ..#.. ..#.. .###.",              // i
    "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##..",  // j
    "#.... #.... #..#. #.#.. ##... #.#.. #..#.",              // k
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",              // l
    "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.#",              // m
    "..... ..... #.##. ##..# #...# #...# #...#",              // n
    "..... ..... .###. #...# #...# #...# .###.",              // o
    "..... ..... ####. #...# #...# #...# ####. #.... #....",  // p
    "..... ..... .#### #...# #...# #...# .#### ....# ....#",  // q
    "..... ..... #.##. ##..# #.... #.... #....",              // r
    "..... ..... .#### #.... .###. ....# ####.",              // s
    ".#... .#... ###.. .#... .#... .#..# ..##.",              // t
    "..... ..... #...# #...# #...# #..## .##.#",              // u
    "..... ..... #...# #...# #...# .#.#. ..#..",              // v
    "..... ..... #...# #...# #.#.# #.#.# .#.#.",              // w
    "..... ..... #...# .#.#. ..#.. .#.#. #...#",              // x
    "..... ..... #...# #...# #...# #...# .#### ....# .###.",  // y
    "..... ..... ##### ...#. ..#.. .#... #####",              // z
    "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#.",              // {
    "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",              // |
    ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#...",              // }
    "..... ..... .#... #.#.# ...#.",                          // ~
    "..... ..... ..... ..... ..... ..... #.#.#",              // ellipsis
};

using Glyph = std::array<std::uint8_t, kGlyphHeight>;  // a row's bit 4 is its leftmost unit

// Parses kFont on the first call and keeps the result, so later lookups only index the table. A
// '#' in column 0 sets bit 4 and one in column 4 sets bit 0: the row "..#.." becomes 4 and "#...#"
// becomes 17.
const std::array<Glyph, 96>& glyphs() {
    static const std::array<Glyph, 96> table = [] {
        // Starts all zero, which is what makes the rows left out of a pattern blank.
        std::array<Glyph, 96> out{};
        for (std::size_t g = 0; g < out.size(); ++g) {
            int row = 0, col = 0;
            // The row test keeps a long pattern inside the glyph. Columns have no such test, so a
            // row in kFont must hold at most kGlyphWidth characters, or the shift below would go
            // negative.
            for (const char* p = kFont[g]; *p && row < kGlyphHeight; ++p) {
                if (*p == ' ') {
                    // A space ends the row, so a blank column has to be written as '.'.
                    ++row, col = 0;
                    continue;
                }
                if (*p == '#') out[g][row] |= static_cast<std::uint8_t>(1u << (kGlyphWidth - 1 - col));
                ++col;
            }
        }
        return out;
    }();
    return table;
}

const Glyph& glyphOf(char c) {
    auto u = static_cast<unsigned char>(c);
    // 0x7f is let through because it is kEllipsis: 0x7f - 0x20 = 95, the last entry. Every other
    // byte outside the range takes the glyph of '?', so the index stays within 0 to 95.
    return glyphs()[u >= 0x20 && u <= 0x7f ? u - 0x20 : '?' - 0x20];
}

// One byte a glyph: a UTF-8 character and anything unprintable become '?'.
std::string printable(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // The lead byte still comes through below as '?', so a two-byte character gives one '?'
        // and not two.
        if (c >= 0x80 && c < 0xc0) continue;  // the rest of a UTF-8 character
        // 0x7f is shut out here, so such a byte in a name cannot be mistaken for kEllipsis later
        // on.
        out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    return out;
}

bool isSeparator(char c) {
    return c == '_' || c == '-' || c == '.' || c == ' ';
}

// Where a line may end: after a separator, or between "aB".
bool breaksAfter(const std::string& text, std::size_t i) {
    // The last character closes a piece, so wrap() has no tail to collect after its loop. The test
    // also keeps text[i + 1] below inside the string.
    if (i + 1 >= text.size()) return true;
    if (isSeparator(text[i])) return true;
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    // Digits and runs of capitals give no break: "bigBox2" splits into "big" and "Box2".
    return lower(text[i]) && upper(text[i + 1]);
}

// Greedy lines of at most `cols` glyphs; a piece longer than a line is cut.
std::vector<std::string> wrap(const std::string& text, std::size_t cols, bool& cut) {
    cut = false;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (breaksAfter(text, i)) {
            // A separator stays at the end of the piece before it, so joining the pieces gives the
            // text back.
            pieces.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    std::vector<std::string> lines;
    std::string line;
    for (auto piece : pieces) {
        // Each pass places the piece, closes the current line or cuts `cols` glyphs off, so the
        // loop ends as long as cols is at least 1, which fit() checks first. With cols 8,
        // "Big_Red_Button" has the pieces "Big_", "Red_" and "Button" and becomes the lines
        // "Big_Red_" and "Button".
        while (!piece.empty()) {
            if (line.size() + piece.size() <= cols) {
                line += piece;
                piece.clear();
            } else if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            } else {
                // Reached only while the line is empty, so an overlong piece starts on a line of
                // its own. With cols 5, "abcdefgh" gives "abcde", and "fgh" stays open for the
                // next piece to join.
                lines.push_back(piece.substr(0, cols));
                piece.erase(0, cols);
                cut = true;
            }
        }
    }
    if (!line.empty()) lines.push_back(line);
    // A space that ends or starts a line is not worth a glyph.
    for (auto& l : lines) {
        while (l.size() > 1 && l.back() == ' ') l.pop_back();
        while (l.size() > 1 && l.front() == ' ') l.erase(0, 1);
    }
    return lines;
}

// The head and the tail of `text` around an ellipsis, in `cols` glyphs.
std::string shortened(const std::string& text, std::size_t cols) {
    if (text.size() <= cols) return text;
    // One column has no room for a letter and an ellipsis, so the first letter stands alone.
    if (cols == 1) return text.substr(0, 1);
    // The ellipsis takes one column and an odd column goes to the head. With cols 8, keep is 7,
    // head 4 and tail 3, so "BackgroundTile" becomes "Back", the ellipsis and "ile".
    std::size_t keep = cols - 1, head = (keep + 1) / 2, tail = keep / 2;
    return text.substr(0, head) + kEllipsis + text.substr(text.size() - tail);
}

// Ellipses are not counted, so two shortened layouts compare by how much of the name itself they
// show.
int shownCount(const LabelLayout& l) {
    int n = 0;
    for (const auto& line : l.lines)
        n += static_cast<int>(line.size() - std::count(line.begin(), line.end(), kEllipsis));
    return n;
}

// The layout at one scale and orientation, shortened if the whole does not fit.
LabelLayout fit(const std::string& text, int width, int height, int scale, bool upward, bool& cut) {
    // Upward text reads along the box's height, so after the swap width is the reading direction
    // in both cases.
    if (upward) std::swap(width, height);
    LabelLayout l;
    cut = false;
    // The last glyph needs no gap after it, hence the added scale. At width 35 and scale 1, 36 / 6
    // gives 6 columns, and six glyphs take exactly 35 pixels; without it only 5 would be found.
    // The rows work the same way.
    int cols = (width + scale) / (kAdvance * scale);
    int rows = (height + scale) / (kLineAdvance * scale);
    // Returns the layout with scale 0, which the callers take as "nothing fits"; an empty name
    // ends here too.
    if (cols < 1 || rows < 1 || text.empty()) return l;
    l.scale = scale;
    l.upward = upward;
    l.lines = wrap(text, static_cast<std::size_t>(cols), cut);
    // Complete only means that no text is dropped. A name with a piece cut across lines still
    // counts, and `cut` lets the caller rank it lower.
    l.complete = l.lines.size() <= static_cast<std::size_t>(rows);
    if (!l.complete) {
        // Keep the lines that fit but the last, which holds the rest, shortened.
        std::size_t kept = static_cast<std::size_t>(rows) - 1;
        std::string rest;
        for (std::size_t i = kept; i < l.lines.size(); ++i) rest += l.lines[i];
        // rows is at least 1 here, so kept may be 0: with room for a single line, the whole text
        // goes through shortened().
        l.lines.resize(kept);
        l.lines.push_back(shortened(rest, static_cast<std::size_t>(cols)));
    }
    return l;
}

}  // namespace

// Tries the scales from maxScale down to 1, upright first and then upward if the box is taller
// than wide. If no layout is complete, it returns a shortened one at scale 1, or one with scale 0
// if not even a letter fits.
LabelLayout layoutLabel(const std::string& name, int width, int height, int maxScale) {
    const std::string text = printable(name);
    // Of the layouts that show the whole name: one that cuts no word, then
    // upright, then in the fewest lines, then the largest.
    auto rank = [](const LabelLayout& l, bool cut) {
        // Tuples compare from left to right, and the line count is negated so that fewer lines
        // rank higher. An uncut name on one line at scale 1 therefore beats the same name on two
        // lines at scale 3.
        return std::make_tuple(!cut, !l.upward, -static_cast<int>(l.lines.size()), l.scale);
    };
    LabelLayout best, shortest;
    bool found = false, bestCut = false;
    for (bool upward : {false, true}) {
        if (upward && height <= width) break;
        bool cut = false;
        for (int scale = std::max(maxScale, 1); scale >= 1; --scale) {
            LabelLayout l = fit(text, width, height, scale, upward, cut);
            if (l.complete && (!found || rank(l, cut) > rank(best, bestCut))) {
                best = l, bestCut = cut, found = true;
            }
        }
        // The fallback uses scale 1, where the box has the most columns and rows. The strict
        // comparison below keeps the upright layout when both directions show equally many
        // characters.
        LabelLayout small = fit(text, width, height, 1, upward, cut);
        if (small.scale && (!shortest.scale || shownCount(small) > shownCount(shortest))) shortest = small;
    }
    return found ? best : shortest;  // else the one that shows more
}

void drawLabel(Picture& pic, const std::string& name, Area area, int maxScale) {
    // One pixel of the area all round is for the rim.
    LabelLayout l = layoutLabel(name, area.width - 2, area.height - 2, maxScale);
    // With the rim taken off, the smallest area that holds a letter is 7 x 11 pixels.
    if (!l.scale) return;
    const int u = l.scale;
    std::size_t longest = 0;
    for (const auto& line : l.lines) longest = std::max(longest, line.size());
    // The label upright in a mask of its own with room for the rim: 2 ink, 1 rim.
    const int inkW = (static_cast<int>(longest) * kAdvance - 1) * u;
    // The gap after the last line is left out, as is the one after the last glyph. Two lines, the
    // longest of 8 glyphs, at scale 2 make 47 * 2 = 94 by 19 * 2 = 38 pixels of ink.
    const int inkH = (static_cast<int>(l.lines.size()) * kLineAdvance - 1) * u;
    const int maskW = inkW + 2, maskH = inkH + 2;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskW) * maskH, 0);
    auto cell = [&](int x, int y) -> std::uint8_t& { return mask[static_cast<std::size_t>(y) * maskW + x]; };
    for (std::size_t row = 0; row < l.lines.size(); ++row) {
        const std::string& line = l.lines[row];
        // Centres a shorter line on the longest. At scale 1, six glyphs (35) beside eight (47)
        // start at 1 + 12 / 2 = 7, where the 1 is the rim's column.
        int x0 = 1 + (inkW - (static_cast<int>(line.size()) * kAdvance - 1) * u) / 2;
        int y0 = 1 + static_cast<int>(row) * kLineAdvance * u;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Glyph& g = glyphOf(line[i]);
            for (int gy = 0; gy < kGlyphHeight; ++gy)
                for (int gx = 0; gx < kGlyphWidth; ++gx) {
                    // Column 0 is the highest of the five bits, matching the way glyphs() packs a
                    // row.
                    if (!(g[gy] >> (kGlyphWidth - 1 - gx) & 1)) continue;
                    int px = x0 + (static_cast<int>(i) * kAdvance + gx) * u, py = y0 + gy * u;
                    for (int dy = 0; dy < u; ++dy)
                        for (int dx = 0; dx < u; ++dx) cell(px + dx, py + dy) = 2;
                }
        }
    }
    // Runs once all the ink is down and looks only for 2, so rim cells set in this pass do not
    // grow a rim of their own. Diagonal neighbours count, which closes the rim at corners.
    for (int y = 0; y < maskH; ++y)
        for (int x = 0; x < maskW; ++x) {
            if (cell(x, y)) continue;
            bool nearInk = false;
            for (int dy = -1; dy <= 1 && !nearInk; ++dy)
                for (int dx = -1; dx <= 1 && !nearInk; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    nearInk = nx >= 0 && ny >= 0 && nx < maskW && ny < maskH && cell(nx, ny) == 2;
                }
            if (nearInk) cell(x, y) = 1;
        }
    // Centred in the area; upward turns the mask a quarter left.
    const int outW = l.upward ? maskH : maskW, outH = l.upward ? maskW : maskH;
    const int left = area.x + (area.width - outW) / 2, top = area.y + (area.height - outH) / 2;
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            // Turned, the top output row reads the mask's right edge and the bottom row its left
            // edge, so the text starts at the bottom and its lines run from left to right.
            std::uint8_t v = l.upward ? cell(maskW - 1 - y, x) : cell(x, y);
            int px = left + x, py = top + y;
            // Empty cells leave the picture as it was. The bounds are tested for each pixel
            // because nothing above ties the area to the picture's size.
            if (!v || px < 0 || py < 0 || px >= pic.width || py >= pic.height) continue;
            pic.set(px, py, v == 2 ? kLabelInk : kLabelHalo, 255);
        }
}

}  // namespace pack
