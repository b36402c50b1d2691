/*
 * Builds the three pieces of a skeletal figure: its JSON, the text atlas and the page of pixels
 * the atlas describes. The atlas and the page both walk the one table of parts, so a rectangle
 * moved there moves in both. The JSON is a fixed string that finds its pictures by the table's
 * names and repeats their sizes by hand, so a renamed or resized part has to be changed in it as
 * well.
 */
#include "Girl.h"

#include <sstream>
#include <vector>

namespace pack {

namespace {

// A part's picture in the page: as drawn (w x h), turned a quarter
// counter-clockwise when `turned`, so it lies h wide and w high at (x, y).
struct Part {
    const char* name;
    // Size as drawn, before any turn: arm_left, 260 x 50, covers 50 x 260 of the page, x 380..429
    // and y 0..259.
    int x, y, w, h;
    bool turned;
};

// The rectangles must stay inside the page and clear of each other, counting turned parts by their
// swapped size. The legs come closest to an edge, ending at y 210 + 300 = 510 of 512.
const Part kParts[] = {
    {"head", 0, 0, 200, 210, false},        {"body", 200, 0, 180, 330, false},
    {"arm_left", 380, 0, 260, 50, true},    {"arm_right", 430, 0, 260, 50, true},
    {"legs", 0, 210, 140, 300, false},      {"eye", 140, 210, 40, 30, false},
    {"eye_closed", 140, 240, 40, 12, false},
};
constexpr int kPageWidth = 512, kPageHeight = 512;

}  // namespace

// Her set-up pose spans x -115..115 and y 0..840 from the root; the wave
// reaches out to the left (away from Play) and the nod stays under y 860.
std::string girlSkeleton() {
    // The body bone is turned 90 degrees, so x runs upward for its children, and upright pictures
    // on it and the head carry -90 to cancel that. The head starts at y 300 + 330 = 630 and ends
    // at 840. Mesh vertices list a bone count, then bone index, x, y and weight for each; the
    // indices follow the order of "bones", so a bone inserted before "body" would break the legs.
    // Their middle vertices are shared half and half, (70, 150) from the root being (-150, -70)
    // from the body, so the legs bend as the body moves. Slots draw from first to last.
    return R"({
"skeleton": {"hash": "placeholder", "spine": "3.8.99", "x": -115, "y": 0, "width": 230, "height": 840, "images": ""},
"bones": [
  {"name": "root"},
  {"name": "body", "parent": "root", "y": 300, "length": 330, "rotation": 90},
  {"name": "head", "parent": "body", "x": 330, "rotation": 0, "length": 210},
  {"name": "eye_left", "parent": "head", "x": 110, "y": 45},
  {"name": "eye_right", "parent": "head", "x": 110, "y": -45},
  {"name": "arm_left", "parent": "body", "x": 300, "y": 90, "rotation": 180, "length": 260},
  {"name": "arm_right", "parent": "body", "x": 300, "y": -90, "rotation": 180, "length": 260}
],
"slots": [
  {"name": "legs", "bone": "root", "attachment": "legs"},
  {"name": "arm_right", "bone": "arm_right", "attachment": "arm_right"},
  {"name": "body", "bone": "body", "attachment": "body"},
  {"name": "arm_left", "bone": "arm_left", "attachment": "arm_left"},
  {"name": "head", "bone": "head", "attachment": "head"},
  {"name": "eye_left", "bone": "eye_left", "attachment": "eye"},
  {"name": "eye_right", "bone": "eye_right", "attachment": "eye"}
],
"skins": {"default": {
  "legs": {"legs": {"type": "mesh", "width": 140, "height": 300, "hull": 6,
    "uvs": [0, 1, 1, 1, 1, 0.5, 1, 0, 0, 0, 0, 0.5],
    "triangles": [0, 1, 2, 0, 2, 5, 5, 2, 3, 5, 3, 4],
    "vertices": [1, 0, -70, 0, 1,   1, 0, 70, 0, 1,
                 2, 0, 70, 150, 0.5, 1, -150, -70, 0.5,
                 1, 1, 0, -70, 1,   1, 1, 0, 70, 1,
                 2, 0, -70, 150, 0.5, 1, -150, 70, 0.5]}},
  "arm_right": {"arm_right": {"x": 130, "width": 260, "height": 50}},
  "body": {"body": {"x": 165, "rotation": -90, "width": 180, "height": 330}},
  "arm_left": {"arm_left": {"x": 130, "width": 260, "height": 50}},
  "head": {"head": {"x": 105, "rotation": -90, "width": 200, "height": 210}},
  "eye_left": {"eye": {"rotation": -90, "width": 40, "height": 30},
               "eye_closed": {"rotation": -90, "width": 40, "height": 12}},
  "eye_right": {"eye": {"rotation": -90, "width": 40, "height": 30},
                "eye_closed": {"rotation": -90, "width": 40, "height": 12}}
}},
"animations": {
  "Tap": {
    "bones": {
      "arm_left": {"rotate": [
        {"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]},
        {"time": 0.4, "angle": -130, "curve": [0.25, 0, 0.75, 1]},
        {"time": 0.7, "angle": -100, "curve": [0.25, 0, 0.75, 1]},
        {"time": 1.0, "angle": -130, "curve": [0.25, 0, 0.75, 1]},
        {"time": 1.3, "angle": -100, "curve": [0.25, 0, 0.75, 1]},
        {"time": 1.6, "angle": -130, "curve": [0.25, 0, 0.75, 1]},
        {"time": 2.0, "angle": 0}]},
      "head": {"rotate": [
        {"time": 0, "angle": 0}, {"time": 0.5, "angle": -8}, {"time": 1.0, "angle": 6},
        {"time": 1.5, "angle": -8}, {"time": 2.0, "angle": 0}]},
      "body": {"scale": [
        {"time": 0, "x": 1, "y": 1}, {"time": 1.0, "x": 1.02, "y": 1.04}, {"time": 2.0, "x": 1, "y": 1}]}
    },
    "slots": {
      "eye_left": {"attachment": [{"time": 0.9, "name": "eye_closed"}, {"time": 1.1, "name": "eye"}]},
      "eye_right": {"attachment": [{"time": 0.9, "name": "eye_closed"}, {"time": 1.1, "name": "eye"}]}
    }
  },
  "Idle": {
    "bones": {
      "head": {"rotate": [
        {"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]},
        {"time": 0.5, "angle": 5, "curve": [0.25, 0, 0.75, 1]},
        {"time": 1.0, "angle": 0}]},
      "body": {"rotate": [
        {"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]},
        {"time": 0.5, "angle": -2, "curve": [0.25, 0, 0.75, 1]},
        {"time": 1.0, "angle": 0}]}
    }
  },
  "Idle_EB": {
    "bones": {
      "head": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.6, "angle": -3}, {"time": 1.2, "angle": 0}]}
    },
    "slots": {
      "eye_left": {"attachment": [{"time": 0.5, "name": "eye_closed"}, {"time": 0.7, "name": "eye"}]},
      "eye_right": {"attachment": [{"time": 0.5, "name": "eye_closed"}, {"time": 0.7, "name": "eye"}]}
    }
  }
}
}
)";
}

// `page` is written as it is on the line that names the page's picture, so it must match the name
// that picture is stored under.
std::string girlAtlas(const std::string& page) {
    std::ostringstream o;
    o << "\n" << page << "\nsize: " << kPageWidth << "," << kPageHeight
      << "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    // Size and orig stay unturned even where rotate is true. They are equal and the offset is zero
    // because no transparent border is trimmed.
    for (const Part& p : kParts)
        o << p.name << "\n  rotate: " << (p.turned ? "true" : "false") << "\n  xy: " << p.x << ", " << p.y
          << "\n  size: " << p.w << ", " << p.h << "\n  orig: " << p.w << ", " << p.h
          << "\n  offset: 0, 0\n  index: -1\n";
    return o.str();
}

// Pixels outside the parts keep the zeros the page starts with, so they are transparent.
Picture girlPage(const std::function<Picture(const std::string& name, int width, int height)>& part) {
    Picture page(kPageWidth, kPageHeight);
    for (const Part& p : kParts) {
        // The callback must return exactly the size asked for, since the copy below steps through
        // its pixels by p.w and p.h, not by the picture's own width and height.
        const Picture pic = part(p.name, p.w, p.h);
        for (int j = 0; j < p.h; ++j)
            for (int i = 0; i < p.w; ++i) {
                // Turned: column i of the picture becomes row w - 1 - i, row j column j.
                const int x = p.turned ? p.x + j : p.x + i, y = p.turned ? p.y + (p.w - 1 - i) : p.y + j;
                const std::uint8_t* from = &pic.rgba[(static_cast<std::size_t>(j) * p.w + i) * 4];
                // For arm_left, the picture's pixel (0, 0) lands at (380, 259) and its last, (259,
                // 49), at (429, 0).
                std::uint8_t* to = page.at(x, y);
                for (int c = 0; c < 4; ++c) to[c] = from[c];
            }
    }
    return page;
}

}  // namespace pack
