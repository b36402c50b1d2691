// Textured triangles: a quad drawn as two is the picture drawn whole, over
// the pixels whose centres it holds; a mesh covers each pixel once; the span
// compositor and pixman give the same pixels for every blend pair, map and
// thread count; what lies off the canvas or has no area draws nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"
#include "engine/scene/Director.h"
#include "render_sheet.h"

namespace {

using engine::AffineTransform;
using engine::BlendFactor;
using engine::BlendFunc;
using engine::Canvas;
using engine::Color3B;
using engine::RefPtr;
using engine::Texture;
using engine::TexturedVertex;
using namespace render_sheet;

using RenderTriangles = RendererTest;

// Indexed triangles in the layout drawTriangles takes: three indices to a triangle, and vertices
// that pair a canvas point (x, y) with a picture point (u, v) measured in texels, not in fractions
// from 0 to 1.
struct Mesh {
    std::vector<TexturedVertex> vertices;
    std::vector<std::uint16_t> indices;

    // The defaults lay the picture down as it is: no tint, full opacity, premultiplied blending.
    // The arrays are handed over as pointers with int counts, so the mesh has to stay alive for
    // the call.
    void draw(Canvas& canvas, const Texture& t, Color3B tint = Color3B::white(), std::uint8_t opacity = 255,
              BlendFunc blend = BlendFunc::premultiplied()) const {
        canvas.drawTriangles(t, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                             static_cast<int>(indices.size()), tint, opacity, blend);
    }
    // For a grid's mesh: some triangle turned over by its corners' moves, so
    // that it overlaps its neighbours.
    bool folded(int columns) const {
        // The sum of the cross products of the corners is twice the triangle's signed area. It is
        // taken once at the moved corners and once at the grid places they came from. Winding
        // alone cannot make the signs differ, because both sums go round the corners in the same
        // order; a difference means the moves turned the triangle over.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            double moved = 0, even = 0;
            for (std::size_t k = 0; k < 3; ++k) {
                const int j0 = indices[i + k], j1 = indices[i + (k + 1) % 3];
                const TexturedVertex &p = vertices[static_cast<std::size_t>(j0)],
                                     &q = vertices[static_cast<std::size_t>(j1)];
                // Widened before multiplying: a product of two floats fits a double exactly, so
                // the sign of a thin triangle is not lost to rounding in the products.
                moved += double{p.x} * q.y - double{q.x} * p.y;
                // The grid place is read back from the index, column j % (columns + 1) and row j /
                // (columns + 1). With 7 columns, vertex 10 is column 2, row 1. This holds only for
                // the vertex order that grid() makes.
                even += double(j0 % (columns + 1)) * (j1 / (columns + 1)) -
                        double(j1 % (columns + 1)) * (j0 / (columns + 1));
            }
            if ((moved > 0) != (even > 0)) return true;
        }
        return false;
    }
    // Corner i of the grid is vertices[i]; each cell two triangles, wound either way.
    static Mesh grid(int columns, int rows, std::mt19937& rng,
                     const std::function<TexturedVertex(int column, int row)>& corner) {
        // Corners are made first, row by row, and the cells' coin flips come after, so a corner
        // function that draws from the same rng gets its numbers before any flip. A mesh depends
        // on the seed and on this order. Indices are 16 bits, so (columns + 1) * (rows + 1) must
        // not pass 65536.
        Mesh m;
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) m.vertices.push_back(corner(c, r));
        std::bernoulli_distribution flip(0.5);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const auto at = [&](int dc, int dr) {
                    return static_cast<std::uint16_t>((r + dr) * (columns + 1) + c + dc);
                };
                // Split along either diagonal.
                const bool other = flip(rng);
                // The cell's corners in order round it. With 7 columns, the cell at column 2, row
                // 1 has a = 10, b = 11, cc = 19 and d = 18. One split shares the edge a-cc, the
                // other the edge b-d.
                const std::uint16_t a = at(0, 0), b = at(1, 0), cc = at(1, 1), d = at(0, 1);
                std::vector<std::uint16_t> two = other ? std::vector<std::uint16_t>{a, b, cc, a, cc, d}
                                                       : std::vector<std::uint16_t>{a, b, d, b, cc, d};
                // Swapping two corners of a triangle reverses its winding and leaves its area
                // where it was, so the drawing must not depend on winding. The two halves are
                // flipped separately and may end up wound opposite ways.
                if (flip(rng)) std::swap(two[1], two[2]);
                if (flip(rng)) std::swap(two[4], two[5]);
                m.indices.insert(m.indices.end(), two.begin(), two.end());
            }
        return m;
    }
};

// The picture's rectangle as two triangles under t.
Mesh quadUnder(const AffineTransform& t, int w, int h, bool otherDiagonal) {
    // The four corners go in order round the rectangle, and (u, v) is the point before t while (x,
    // y) is the point after it. Both triangles therefore carry the same map, t itself, whichever
    // diagonal they share: 1-3 when otherDiagonal is set, 0-2 when not.
    Mesh m;
    for (auto [u, v] : {std::pair{0, 0}, {w, 0}, {w, h}, {0, h}}) {
        const engine::Vec2 p = t.apply({static_cast<float>(u), static_cast<float>(v)});
        m.vertices.push_back({p.x, p.y, static_cast<float>(u), static_cast<float>(v)});
    }
    m.indices = otherDiagonal ? std::vector<std::uint16_t>{0, 1, 3, 1, 2, 3}
                              : std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3};
    return m;
}

TEST_F(RenderTriangles, AQuadAsTwoTrianglesIsThePictureOverThePixelsItHolds) {
    constexpr int kW = 40, kH = 32, kTexW = 12, kTexH = 9;
    const Sheet sheet(5, kW, kH, kTexW, kTexH);
    const Pixels& background = sheet.background;
    const Texture& texture = *sheet.texture;
    // Maps whose corners are exact in floats, so both ways sample the same
    // points; no edge runs through a pixel centre. Two reach off the canvas.
    const AffineTransform maps[] = {
        {1, 0, 0, 1, 5, 7},
        {1, 0, 0, 1, 3.25f, 6.75f},
        {2, 0, 0, 2, 4.25f, 3.25f},
        {0, 1, -1, 0, 30, 4},
        {-1, 0, 0, 1, 20, 3},
        {0.5f, 0, 0, 1.5f, 2.25f, 1.75f},
        {-1.25f, 0, 0, -1.25f, 30, 20},
        {0, -2, -1.5f, 0, 36.25f, 30.75f},
        {1, 0, 0, 1, -5, -4},
        {2, 0, 0, 2, 30.25f, 21.25f},
    };
    struct Look {
        Color3B tint;
        std::uint8_t opacity;
    };
    // Plain, tinted at part opacity, and part opacity without a tint, so colour and opacity are
    // tried both together and apart.
    const Look looks[] = {{Color3B::white(), 255}, {{200, 120, 40}, 170}, {Color3B::white(), 90}};
    int compared = 0;
    for (bool span : {true, false}) {
        use(1, span);
        for (const AffineTransform& t : maps) {
            // Dereferenced unchecked: each map in the table has a determinant other than zero, and
            // a map added to it must have one too.
            const AffineTransform inverse = *t.inverse();
            for (BlendFactor src : kFactors)
                for (BlendFactor dst : kFactors)
                    for (const Look& look : looks) {
                        const BlendFunc blend{src, dst};
                        SCOPED_TRACE(testing::Message()
                                     << "span " << span << ", map (" << t.a << ", " << t.b << ", " << t.c
                                     << ", " << t.d << ", " << t.tx << ", " << t.ty << "), blend ("
                                     << engine::glName(src) << ", " << engine::glName(dst) << "), opacity "
                                     << int{look.opacity});
                        const Pixels whole = sheet.drawn(
                            [&](Canvas& c) { c.drawTexture(texture, t, look.tint, look.opacity, blend); });
                        const Pixels halves = sheet.drawn([&](Canvas& c) {
                            // The diagonal follows the blend pair, so both splits get tried
                            // without doubling the loops: pairs with equal factors use 1-3, the
                            // rest 0-2.
                            quadUnder(t, kTexW, kTexH, src == dst)
                                .draw(c, texture, look.tint, look.opacity, blend);
                        });
                        int wrong = 0;
                        for (int row = 0; row < kH; ++row)
                            for (int x = 0; x < kW; ++x) {
                                // Pixels are stored from the top row down while canvas y runs up,
                                // hence kH - row - 0.5. Under the first map, (5, 7), the pixel at
                                // x 5, row 24 has its centre at (5.5, 7.5) and comes back to (0.5,
                                // 0.5), inside the picture.
                                const engine::Vec2 uv = inverse.apply({x + 0.5f, kH - row - 0.5f});
                                // Strict comparisons are enough because no centre lies on an edge
                                // under these maps. A map that put one there would need a rule for
                                // which side owns it.
                                const bool inside = uv.x > 0 && uv.x < kTexW && uv.y > 0 && uv.y < kTexH;
                                const std::size_t i = static_cast<std::size_t>(row) * kW + x;
                                // Outside pixels are held against the background, not against the
                                // whole draw, so the triangles may not touch a pixel whose centre
                                // they do not hold, whatever drawTexture does along its rim.
                                wrong += halves[i] != (inside ? whole[i] : background[i]);
                            }
                        ASSERT_EQ(wrong, 0);
                        ++compared;
                    }
        }
    }
    // Two compositors, ten maps, a hundred blend pairs and three looks make 6000 comparisons. The
    // count fails if a list shrinks and the loops quietly compare less.
    EXPECT_EQ(compared, 2 * 10 * 100 * 3);
}

// An unturned quad's two triangles become one draw over their rectangle
// (edges through pixel centres, at whole and fractional places, mirrored,
// tinted, across the canvas's edges), a turned one stays two; either way
// the pixels are pixman's, on every kernel.
TEST_F(RenderTriangles, AnUnturnedQuadsTwoTrianglesAreOneDrawWithTheSamePixels) {
    constexpr int kW = 40, kH = 32, kTexW = 12, kTexH = 9;
    const Sheet sheet(17, kW, kH, kTexW, kTexH);
    // The map, and whether its two triangles should be recorded as one command. The last map is a
    // true turn, since 0.96 and 0.28 squared add up to 1. Its edges are not parallel to the axes,
    // so no upright rectangle can stand for it.
    const struct {
        AffineTransform map;
        bool joined;
    } cases[] = {
        {{1, 0, 0, 1, 5, 7}, true},
        {{1, 0, 0, 1, 3.5f, 6.5f}, true},
        {{1, 0, 0, 1, 3.25f, 6.75f}, true},
        {{-1, 0, 0, 1, 20.5f, 3}, true},
        {{1, 0, 0, -1, -4.75f, 5.5f}, true},
        {{1, 0, 0, 1, 33.5f, 26.25f}, true},
        {{0.96f, 0.28f, -0.28f, 0.96f, 14, 6}, false},
    };
    for (const auto& c : cases)
        for (bool otherDiagonal : {false, true})
            for (auto [tint, opacity] : {std::pair{Color3B::white(), std::uint8_t{255}},
                                         std::pair{Color3B{90, 200, 250}, std::uint8_t{140}}}) {
                const AffineTransform& t = c.map;
                SCOPED_TRACE(testing::Message() << "map (" << t.a << ", " << t.b << ", " << t.c << ", " << t.d
                                                << ", " << t.tx << ", " << t.ty << "), other diagonal "
                                                << otherDiagonal << ", opacity " << int{opacity});
                const Mesh quad = quadUnder(t, kTexW, kTexH, otherDiagonal);
                auto draw = [&](Canvas& canvas) { quad.draw(canvas, *sheet.texture, tint, opacity); };
                {
                    // The recorded commands are looked at while this canvas is still open, with
                    // the span compositor on. The block then closes it before the settings change
                    // for the pixman run.
                    use(1, true);
                    RefPtr<Texture> target = textureOf(sheet.background, kW, kH);
                    Canvas canvas(target.get());
                    draw(canvas);
                    ASSERT_TRUE(canvas.recorded());
                    EXPECT_EQ(canvas.recorded()->commands.size(), c.joined ? 1u : 2u);
                }
                use(1, false);
                const Pixels pixman = sheet.drawn(draw);
                // Guards the comparison below: two ways that both drew nothing would agree as
                // well.
                EXPECT_NE(pixman, sheet.background);
                forEachSpanKernel([&](engine::SpanKernel kernel) {
                    // Set again inside the callback because the reference run above left the span
                    // compositor off. Without this line pixman would be compared with itself.
                    use(1, true);
                    EXPECT_EQ(sheet.drawn(draw), pixman) << engine::spanKernelName(kernel);
                });
            }
}

TEST_F(RenderTriangles, TheTexturesOwnSpaceHasYUp) {
    // Top half red, bottom half blue: the upper half of (u, v) is red.
    Pixels picture(16 * 16, 0xffff0000u);
    // Rows are stored from the top, so the first 8 rows stay red and the last 8 turn blue.
    std::fill(picture.begin() + 8 * 16, picture.end(), 0xff0000ffu);
    RefPtr<Texture> texture = textureOf(picture, 16, 16);
    Mesh m;
    // The canvas's 20 rows take v from 12 to 16, the top quarter of the picture. If v ran
    // downwards, the same range would be wholly blue.
    m.vertices = {{0, 0, 0, 12}, {20, 0, 16, 12}, {20, 20, 16, 16}, {0, 20, 0, 16}};
    m.indices = {0, 1, 2, 0, 2, 3};
    const Pixels got = drawnOver(Pixels(20 * 20, 0), 20, 20, [&](Canvas& c) { m.draw(c, *texture); });
    // Row 10 has its centre at y 9.5, which gives v = 12 + 9.5 * 4 / 20 = 13.9. The bottom row,
    // checked next, gives 12.1. Both lie well clear of the change of colour at v = 8.
    EXPECT_EQ(got[10 * 20 + 10], 0xffff0000u);
    EXPECT_EQ(got[19 * 20 + 2], 0xffff0000u);
}

// ONE, ONE of a texel worth 1 in every channel: each pixel counts the triangles that covered it.
struct Coverage {
    static constexpr int kW = 80, kH = 64;
    // The picture is larger than the canvas on purpose: with the offset of 20 that at() adds,
    // canvas points read texels 20 to 100 across and 20 to 84 up, so no sample meets the picture's
    // edge and a texel is worth 1 wherever it is read.
    RefPtr<Texture> ones = textureOf(Pixels(128 * 128, 0x01010101u), 128, 128);

    // Covers per pixel, rows up: counts[y][x].
    std::vector<std::vector<int>> of(const Mesh& mesh) const {
        // Starting from zero, each covering triangle adds 1 to the channels, so a gap reads 0 and
        // an overlap 2. A channel holds counts up to 255. The alpha byte, the top one, is the one
        // read back.
        const Pixels got = drawnOver(Pixels(kW * kH, 0), kW, kH, [&](Canvas& c) {
            mesh.draw(c, *ones, Color3B::white(), 255, {BlendFactor::One, BlendFactor::One});
        });
        std::vector<std::vector<int>> counts(kH, std::vector<int>(kW));
        for (int row = 0; row < kH; ++row)
            for (int x = 0; x < kW; ++x)
                counts[static_cast<std::size_t>(kH - 1 - row)][static_cast<std::size_t>(x)] =
                    static_cast<int>(got[static_cast<std::size_t>(row) * kW + x] >> 24);
        return counts;
    }
};

// Texture space the same as canvas space, well inside the picture of ones.
TexturedVertex at(float x, float y) {
    return {x, y, x + 20, y + 20};
}

TEST_F(RenderTriangles, AMeshCoversEveryPixelInsideItOnce) {
    const Coverage coverage;
    std::mt19937 rng(11);
    for (bool span : {true, false}) {
        use(1, span);
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << "span " << span << ", round " << round);
            // Inner corners moved at random, onto pixel centres, or onto pixel
            // corners, so edges run through centres and corners sit on them.
            constexpr float kX0 = 10.3f, kY0 = 7.7f, kX1 = 67.6f, kY1 = 55.2f;
            std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
            std::uniform_int_distribution<int> kind(0, 2);
            Mesh mesh;
            // A folded mesh covers some pixels twice by its shape alone, which would break the
            // expected count of 1. Such a mesh is thrown away and another made; the rng moves on,
            // so the next try differs.
            do {
                mesh = Mesh::grid(7, 6, rng, [&](int c, int r) {
                    float x = kX0 + (kX1 - kX0) * c / 7, y = kY0 + (kY1 - kY0) * r / 6;
                    // The outer ring of corners stays put, which keeps the mesh's outline the
                    // plain rectangle that the check below relies on.
                    if (c > 0 && c < 7 && r > 0 && r < 6) {
                        x += jitter(rng) * (kX1 - kX0) / 7;
                        y += jitter(rng) * (kY1 - kY0) / 6;
                        // Kind 0 keeps the jittered place, kind 1 snaps it to a pixel centre such
                        // as 20.5, and kind 2 to a whole number such as 20. The last two bring
                        // about the ties where neighbours must agree which one takes a pixel.
                        const int k = kind(rng);
                        if (k == 1) x = std::floor(x) + 0.5f, y = std::floor(y) + 0.5f;
                        if (k == 2) x = std::round(x), y = std::round(y);
                    }
                    return at(x, y);
                });
            } while (mesh.folded(7));
            const auto counts = coverage.of(mesh);
            for (int y = 0; y < Coverage::kH; ++y)
                for (int x = 0; x < Coverage::kW; ++x) {
                    const bool inside = x + 0.5f > kX0 && x + 0.5f < kX1 && y + 0.5f > kY0 && y + 0.5f < kY1;
                    ASSERT_EQ(counts[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)],
                              inside ? 1 : 0)
                        << "pixel " << x << ", " << y;
                }
        }
    }
}

TEST_F(RenderTriangles, AFanRoundAPixelCentreCoversItOnce) {
    // Twelve triangles round a centre on a pixel centre, four of their edges
    // along its row and column; then a square split on its diagonal, which
    // runs through a pixel centre in every row.
    const Coverage coverage;
    Mesh fan;
    fan.vertices.push_back(at(40.5f, 30.5f));
    for (int k = 0; k < 12; ++k) {
        const double turn = k * M_PI / 6;
        // Every third spoke lies along an axis, where the computed cosine or sine is a tiny number
        // instead of 0. Rounding first makes the offset exactly 0 or 15, so those edges run
        // exactly through the centres of the row or column.
        const float dx =
            k % 3 == 0 ? std::round(std::cos(turn)) * 15 : static_cast<float>(15 * std::cos(turn));
        const float dy =
            k % 3 == 0 ? std::round(std::sin(turn)) * 15 : static_cast<float>(15 * std::sin(turn));
        fan.vertices.push_back(at(40.5f + dx, 30.5f + dy));
        // Vertex 0 is the hub and the rim is 1 to 12. The modulo closes the ring: the last
        // triangle is 0, 12, 1.
        fan.indices.insert(fan.indices.end(), {0, static_cast<std::uint16_t>(1 + k),
                                               static_cast<std::uint16_t>(1 + (k + 1) % 12)});
    }
    Mesh square;
    square.vertices = {at(2, 2), at(14, 2), at(14, 14), at(2, 14)};
    square.indices = {0, 1, 2, 2, 3, 0};
    for (bool span : {true, false}) {
        use(1, span);
        const auto fanCounts = coverage.of(fan);
        const auto squareCounts = coverage.of(square);
        for (int y = 0; y < Coverage::kH; ++y)
            for (int x = 0; x < Coverage::kW; ++x) {
                // Pixel x has its centre at x + 0.5 and the hub is at 40.5, so the halves cancel
                // and r is the distance between the two centres.
                const double r = std::hypot(x - 40.0, y - 30.0);
                const int n = fanCounts[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // The rim is a twelve-sided polygon, whose sides come as near to the hub as 15 *
                // cos(15 degrees), about 14.49. Closer than 13.69 a pixel must be covered once,
                // and beyond 15.8 not at all. Between the two the answer depends on the side, so
                // only double cover is ruled out.
                if (r < 15 * std::cos(M_PI / 12) - 0.8)
                    ASSERT_EQ(n, 1) << "pixel " << x << ", " << y;
                else if (r > 15.8)
                    ASSERT_EQ(n, 0) << "pixel " << x << ", " << y;
                else
                    ASSERT_LE(n, 1) << "pixel " << x << ", " << y;
                // The square's sides lie on whole numbers, so it holds the centres 2.5 to 13.5
                // both ways, 144 pixels, with the diagonal's pixels counted once like the rest.
                const bool inSquare = x >= 2 && x < 14 && y >= 2 && y < 14;
                ASSERT_EQ(squareCounts[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)],
                          inSquare ? 1 : 0)
                    << "pixel " << x << ", " << y;
            }
    }
}

// A deformed mesh: (u, v) on an even grid over the picture, (x, y) moved, so
// each triangle has a map of its own, turned and scaled, some mirrored.
Mesh deformed(std::mt19937& rng, int columns, int rows, int texW, int texH, const AffineTransform& place) {
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    return Mesh::grid(columns, rows, rng, [&](int c, int r) {
        const float u = static_cast<float>(texW) * c / columns, v = static_cast<float>(texH) * r / rows;
        // Odd columns shift by 1.2 cells, past the next column's corners, and corner (2, 1) rises
        // by 1.6 rows, so some triangles turn over and overlap. Folds are wanted here, unlike in
        // the coverage test: where triangles overlap, their order shows in the blended pixels.
        const float mx = c + (c % 2 ? 1.2f : jitter(rng)),
                    my = r + jitter(rng) + (c == 2 && r == 1 ? 1.6f : 0);
        // Brings the moved corner from grid cells to picture units before placing it. With 4
        // columns over 23 texels, column 1 keeps u = 5.75 but stands at 2.2 * 23 / 4 = 12.65
        // before the placing.
        const engine::Vec2 p = place.apply({mx * texW / columns, my * texH / rows});
        return TexturedVertex{p.x, p.y, u, v};
    });
}

TEST_F(RenderTriangles, SpanCompositorAndPixmanGiveTheSamePixelsForEveryBlendPair) {
    constexpr int kTexW = 23, kTexH = 17;
    const Sheet sheet(42, 64, 56, kTexW, kTexH);
    std::mt19937 rng(42);
    // Four placings: turned at full size, stretched and mirrored upright, turned with a mirror,
    // and shrunk well below full size.
    const AffineTransform places[] = {
        AffineTransform::translation(32, 28) * AffineTransform::rotationClockwise(30) *
            AffineTransform::translation(-12, -9),
        AffineTransform::translation(4, 40) * AffineTransform::scaling(1.7f, -0.6f),
        AffineTransform::translation(50, 5) * AffineTransform::rotationClockwise(-100) *
            AffineTransform::scaling(-1.3f, 2.1f),
        AffineTransform::translation(20, 20) * AffineTransform::scaling(0.3f, 0.4f),
    };
    int drawn = 0;
    for (const AffineTransform& place : places) {
        const Mesh mesh = deformed(rng, 4, 3, kTexW, kTexH, place);
        for (BlendFactor src : kFactors)
            for (BlendFactor dst : kFactors)
                for (auto [tint, opacity] : {std::pair{Color3B::white(), std::uint8_t{255}},
                                             std::pair{Color3B{90, 200, 250}, std::uint8_t{140}}}) {
                    const BlendFunc blend{src, dst};
                    SCOPED_TRACE(testing::Message() << "blend (" << engine::glName(src) << ", "
                                                    << engine::glName(dst) << "), opacity " << int{opacity});
                    auto draw = [&](Canvas& c) { mesh.draw(c, *sheet.texture, tint, opacity, blend); };
                    const Pixels pixman = drawnBothWays(sheet, draw);
                    // A failure noted inside a helper does not end the test by itself. Stopping
                    // here keeps the trace to the first blend pair that differs.
                    ASSERT_FALSE(HasFailure());
                    drawn += pixman != sheet.background;
                }
    }
    // At least 641 of the 800 draws must change something. Not all can: (ZERO, ONE), for one,
    // leaves the target as it was.
    EXPECT_GT(drawn, 4 * 80 * 2) << "most pairs change the target";
}

TEST_F(RenderTriangles, EveryThreadCountGivesTheSamePixels) {
    // Big enough for the pool: triangles across many bands of rows.
    constexpr int kTexW = 64, kTexH = 48;
    const Sheet sheet(3, 320, 260, kTexW, kTexH);
    std::mt19937 rng(3);
    const Mesh mesh =
        deformed(rng, 10, 8, kTexW, kTexH,
                 AffineTransform::translation(160, 130) * AffineTransform::rotationClockwise(12) *
                     AffineTransform::scaling(4.4f, 4.9f) * AffineTransform::translation(-32, -24));
    // Three layers of the same mesh, the last of which multiplies what lies beneath it. Later
    // draws depend on earlier ones, so threads that got the order wrong in any band would change
    // the result.
    auto draw = [&](Canvas& c) {
        mesh.draw(c, *sheet.texture);
        mesh.draw(c, *sheet.texture, {250, 180, 20}, 100, {BlendFactor::SrcAlpha, BlendFactor::One});
        mesh.draw(c, *sheet.texture, Color3B::white(), 255, {BlendFactor::DstColor, BlendFactor::Zero});
    };
    use(1, false);
    const Pixels want = sheet.drawn(draw);
    EXPECT_NE(want, sheet.background);
    // The reference is pixman on one thread. The last pair runs pixman again on eight, so
    // splitting the work is tested apart from the choice of compositor.
    for (auto [threads, span] : {std::pair{1, true}, {2, true}, {3, true}, {8, true}, {8, false}}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, span compositor " << span);
        use(threads, span);
        EXPECT_EQ(sheet.drawn(draw), want);
    }
}

TEST_F(RenderTriangles, ATargetDrawnIntoItselfWorksFromItsPixelsAsTheyStood) {
    constexpr int kW = 24, kH = 20;
    std::mt19937 rng(8);
    const Pixels background = randomPixels(rng, kW, kH);
    const AffineTransform t{1, 0, 0, 1, 3, 2};
    // Two targets with equal pixels: one draws itself whole, the other as triangles, and they must
    // end up equal.
    RefPtr<Texture> a = textureOf(background, kW, kH), b = textureOf(background, kW, kH);
    Canvas(a.get()).drawTexture(*a, t, Color3B::white(), 255, BlendFunc::premultiplied());
    {
        // The block closes the canvas before the target's pixels are read. The picture moves 3
        // right and 2 up over itself, so a draw that read pixels it had already written would
        // repeat the shifted part.
        Canvas canvas(b.get());
        quadUnder(t, kW, kH, false).draw(canvas, *b);
    }
    EXPECT_EQ(pixelsOf(*a), pixelsOf(*b));
    EXPECT_NE(pixelsOf(*b), background);
}

TEST_F(RenderTriangles, WhatHasNoAreaOrLiesOffTheCanvasDrawsNothing) {
    constexpr int kW = 16, kH = 16;
    std::mt19937 rng(1);
    const Pixels background = randomPixels(rng, kW, kH);
    RefPtr<Texture> texture = textureOf(Pixels(8 * 8, 0xff00ff00u), 8, 8);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<TexturedVertex> vertices;
        std::vector<std::uint16_t> indices;
    };
    // A sound triangle that covers pixels. Most of the cases spoil one thing about it, so that
    // thing is the reason nothing is drawn.
    const TexturedVertex a{2, 2, 0, 0}, b{12, 2, 8, 0}, c{12, 12, 8, 8};
    const std::vector<Case> cases = {
        {"corners on one line", {a, {7, 7, 4, 4}, c}, {0, 1, 2}},
        {"one point", {a, a, a}, {0, 1, 2}},
        {"a corner twice", {a, b, c}, {0, 1, 1}},
        {"texture corners on one line", {{2, 2, 0, 0}, {12, 2, 4, 4}, {12, 12, 8, 8}}, {0, 1, 2}},
        {"an index past the vertices", {a, b, c}, {0, 1, 3}},
        {"fewer than three indices", {a, b, c}, {0, 1}},
        {"wholly off the canvas", {{-30, -30, 0, 0}, {-20, -30, 8, 0}, {-20, -20, 8, 8}}, {0, 1, 2}},
        {"far off the canvas", {{1e9f, 5, 0, 0}, {2e9f, 5, 8, 0}, {2e9f, 1e9f, 8, 8}}, {0, 1, 2}},
        {"above the canvas", {{2, 40, 0, 0}, {12, 40, 8, 0}, {12, 50, 8, 8}}, {0, 1, 2}},
        {"a corner not a number", {a, {nan, 2, 8, 0}, c}, {0, 1, 2}},
        {"a corner at infinity", {a, {inf, 2, 8, 0}, c}, {0, 1, 2}},
        {"a texture corner not a number", {a, {12, 2, nan, 0}, c}, {0, 1, 2}},
        {"no vertices", {}, {0, 1, 2}},
    };
    for (bool span : {true, false}) {
        use(1, span);
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.what << ", span " << span);
            int calls = 0;
            const Pixels got = drawnOver(background, kW, kH, [&](Canvas& canvas) {
                // An empty vector's data() need not be null, so null is passed outright to test
                // that call. Its indices then point at vertices that do not exist.
                canvas.drawTriangles(*texture, k.vertices.empty() ? nullptr : k.vertices.data(),
                                     static_cast<int>(k.vertices.size()), k.indices.data(),
                                     static_cast<int>(k.indices.size()), Color3B::white(), 255,
                                     BlendFunc::premultiplied());
                // Read inside the callback, while the canvas still exists, and carried out through
                // the captured variable.
                calls = canvas.drawCount();
            });
            EXPECT_EQ(got, background);
            EXPECT_EQ(calls, 1) << "a draw call counts once, drawn or not";
        }
        // Beside a triangle that draws, bad ones change nothing of it.
        const std::vector<TexturedVertex> vertices = {a, b, c, {7, 7, 4, 4}};
        // The mixed list is, in turn, a triangle with its corners on one line (vertex 3 lies
        // midway between 0 and 2), one with index 9 where there are four vertices, the good one,
        // and two indices left over. The bad entries come first, so stopping at one would lose the
        // good triangle.
        const std::vector<std::uint16_t> good = {0, 1, 2}, mixed = {0, 3, 2, 0, 1, 9, 0, 1, 2, 1, 1};
        const Pixels want = drawnOver(background, kW, kH, [&](Canvas& canvas) {
            canvas.drawTriangles(*texture, vertices.data(), 4, good.data(), 3, Color3B::white(), 255,
                                 BlendFunc::premultiplied());
        });
        // Makes sure the reference triangle does draw, otherwise the comparison after it would
        // pass on an untouched background.
        EXPECT_NE(want, background);
        EXPECT_EQ(drawnOver(background, kW, kH,
                            [&](Canvas& canvas) {
                                canvas.drawTriangles(*texture, vertices.data(), 4, mixed.data(),
                                                     static_cast<int>(mixed.size()), Color3B::white(), 255,
                                                     BlendFunc::premultiplied());
                            }),
                  want);
        // The same good triangle at opacity 0: with premultiplied blending it adds nothing and
        // takes nothing away, so the background must come back bit for bit.
        EXPECT_EQ(drawnOver(background, kW, kH,
                            [&](Canvas& canvas) {
                                canvas.drawTriangles(*texture, vertices.data(), 4, good.data(), 3,
                                                     Color3B::white(), 0, BlendFunc::premultiplied());
                            }),
                  background)
            << "opacity 0";
    }
}

}  // namespace
