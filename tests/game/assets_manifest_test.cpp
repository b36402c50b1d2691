// The placeholder manifest against the game's code and the generated pack:
// every file the game names is listed, and the pack has a placeholder of the
// listed size, covered all over and labelled, for every listed file; every
// sound the code names is a sound of the pack.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace {

namespace fs = std::filesystem;

// What the game writes rather than reads.
const std::set<std::string> kWrittenByGame = {"Image_Save.png"};

// One manifest row after range expansion, so file is a single plain name. The tests compare width
// and height only for the kinds image and atlas; note is empty when the row has no fifth column.
struct Listed {
    std::string file;
    int width = 0, height = 0;
    std::string kind, note;
};

// Binary mode keeps the bytes as stored, which the comparisons of PNG and MP3 files rely on. A
// file that cannot be opened gives an empty string and no error, so callers notice it only through
// what they then fail to find.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "Name[a-b].ext" -> Name<a>.ext .. Name<b>.ext
std::vector<std::string> expand(const std::string& name) {
    // A name without a numeric range in brackets comes back unchanged as the only element.
    static const std::regex range(R"(^(.*)\[(\d+)-(\d+)\](.*)$)");
    std::smatch m;
    if (!std::regex_match(name, m, range)) return {name};
    std::vector<std::string> out;
    // "level_Text[1-4].png" splits into "level_Text", 1, 4 and ".png" and gives four names.
    // Numbers are written without leading zeros, and a range whose end is below its start gives no
    // names at all.
    for (int i = std::stoi(m[2]); i <= std::stoi(m[3]); ++i)
        out.push_back(m[1].str() + std::to_string(i) + m[4].str());
    return out;
}

// Reads tab-separated columns in the order file, width, height, kind, note. The first line is
// skipped as the header whatever it holds. A short row is reported with ADD_FAILURE, which fails
// the running test but lets the reading go on; the ASSERT macros would not compile in a function
// that returns a value.
std::vector<Listed> manifest() {
    std::vector<Listed> out;
    std::istringstream in(readText(MAKEOVER_MANIFEST));
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = false;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream cols(line);
        std::string col;
        while (std::getline(cols, col, '\t')) f.push_back(col);
        // Four columns are enough because getline yields no field after a trailing tab:
        // "Voice.mp3, 0, 0, sound" followed by a last tab splits into four, and the note is then
        // empty.
        if (f.size() < 4) {
            ADD_FAILURE() << "malformed manifest line: " << line;
            continue;
        }
        // All names of a range share the row's size, kind and note. atoi turns a column that is
        // not a number into 0.
        for (const auto& name : expand(f[0]))
            out.push_back(
                {name, std::atoi(f[1].c_str()), std::atoi(f[2].c_str()), f[3], f.size() > 4 ? f[4] : ""});
    }
    return out;
}

// The source with comments blanked out and string literals kept.
std::string withoutComments(const std::string& src) {
    std::string out;
    out.reserve(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        // Quotes are tested before slashes, so "//" inside a literal does not start a comment.
        // Character literals are copied the same way, so '"' does not open a string.
        if (c == '"' || c == '\'') {
            // j runs to the closing quote, stepping over a backslash together with the character
            // after it, so an escaped quote does not end the literal.
            std::size_t j = i + 1;
            while (j < src.size() && src[j] != c) j += src[j] == '\\' ? 2 : 1;
            out.append(src, i, j - i + 1);
            i = j;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            // The skip stopped on the newline, which the loop's own ++i then passes over, so it is
            // put back here. Without it two source lines would merge, and the patterns in
            // namesInCode depend on line ends.
            out += '\n';
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            auto end = src.find("*/", i + 2);
            // end + 1 is the closing slash, and ++i moves past it. An unclosed comment swallows
            // the rest of the source. The space keeps the tokens on either side apart.
            i = end == std::string::npos ? src.size() : end + 1;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// A name found in the source, with the source file it came from for use in failure messages.
struct Named {
    std::string name;  // a file name, or a pattern with %d where a number goes
    std::string where;
};

// Every file name the game's code spells out: literals ending in one of the
// asset extensions, and "Prefix" + number + ".ext" built by concatenation.
std::vector<Named> namesInCode() {
    static const std::string ext = R"(\.(?:png|plist|json|atlas|mp3))";
    // Within one line: a match that may run across the file recurses that deep in std::regex.
    static const std::regex literal("\"((?:[^\"\\\\\n]|\\\\.)*" + ext + ")\"");
    // Matches "Thumb_" + index + ".png" and captures "Thumb_" and ".png", which become
    // "Thumb_%d.png" below. The middle expression may not hold a quote, semicolon, brace or
    // newline, which keeps a match from running into another statement.
    static const std::regex joined("\"((?:[^\"\\\\\n]|\\\\.)+)\"\\s*\\+\\s*[^\";{}\n]+?\\s*\\+\\s*\"(" + ext +
                                   ")\"");
    std::vector<Named> out;
    const fs::path classes = fs::path(MAKEOVER_SOURCE_DIR) / "Classes";
    // The iterator does not descend, so only sources directly in Classes are scanned.
    for (const auto& entry : fs::directory_iterator(classes)) {
        auto e = entry.path().extension();
        if (e != ".cpp" && e != ".h") continue;
        // Comments go first, so that a name in commented-out code is not demanded of the manifest.
        std::string src = withoutComments(readText(entry.path()));
        std::string file = entry.path().filename().string();
        for (auto it = std::sregex_iterator(src.begin(), src.end(), literal); it != std::sregex_iterator();
             ++it) {
            // The group includes the extension, so the name is never empty and name[0] below is
            // valid.
            std::string name = (*it)[1];
            if (name[0] == '.') continue;  // a suffix, matched with its prefix below
            out.push_back({name, file});
        }
        for (auto it = std::sregex_iterator(src.begin(), src.end(), joined); it != std::sregex_iterator();
             ++it)
            out.push_back({(*it)[1].str() + "%d" + (*it)[2].str(), file + " (joined)"});
    }
    return out;
}

// A printf-style name as a pattern: %d, %i, %u (with flags and width) are numbers.
std::regex patternOf(const std::string& name) {
    // Must stay the same expression as in isPattern, which decides whether a name is sent here.
    static const std::regex conversion(R"(%[-+ 0#]*[0-9]*[diu])");
    std::string out;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(name.begin(), name.end(), conversion); it != std::sregex_iterator();
         ++it) {
        for (std::size_t i = last; i < static_cast<std::size_t>(it->position()); ++i) {
            char c = name[i];
            // Literal characters with a meaning in a regex are escaped: "Thumb.%d.png" must not
            // match "ThumbX3.png".
            if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) out += '\\';
            out += c;
        }
        // Width and flags are not enforced: "Thumb_%02d.png" accepts "Thumb_3.png" as well as
        // "Thumb_12.png". At least one digit is needed, and a sign does not match.
        out += "[0-9]+";
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    // Copies the text after the last conversion, or the whole name when there is none.
    for (std::size_t i = last; i < name.size(); ++i) {
        char c = name[i];
        if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return std::regex(out);
}

bool isPattern(const std::string& name) {
    return std::regex_search(name, std::regex(R"(%[-+ 0#]*[0-9]*[diu])"));
}

// The comparison is case-sensitive, and the size check rejects a bare ".mp3" as well as keeping
// the subtraction from wrapping round.
bool isSoundName(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0;
}

TEST(AssetsManifest, EveryFileTheCodeNamesIsListed) {
    std::set<std::string> listed, sounds;
    for (const auto& l : manifest()) {
        listed.insert(l.file);
        if (l.kind == "sound") sounds.insert(l.file);
    }
    ASSERT_FALSE(listed.empty());
    auto names = namesInCode();
    // The scan itself must see names the game is known to use, spelt out and built.
    auto seen = [&](const std::string& s) {
        return std::any_of(names.begin(), names.end(), [&](const Named& n) { return n.name == s; });
    };
    // If the scan found nothing, the loop below would have nothing to check and would pass, so
    // these three names guard the test itself.
    EXPECT_TRUE(seen("Potrait.png"));
    EXPECT_TRUE(seen("Thumb_%d.png"));
    EXPECT_TRUE(seen("gloamvale_midnight_BG_Sound.mp3"));
    const fs::path pack = MAKEOVER_PACK;
    for (const auto& n : names) {
        if (kWrittenByGame.count(n.name)) continue;
        // A sound must be listed as one, so the pack has a sound in its place.
        const auto& pool = isSoundName(n.name) ? sounds : listed;
        const char* what = isSoundName(n.name) ? " as a sound" : "";
        if (isPattern(n.name)) {
            // One listed file that fits is enough for a pattern, since the code does not show
            // which numbers occur. Whether the listed files exist in the pack is checked by the
            // test that walks the manifest.
            auto re = patternOf(n.name);
            bool any = false;
            for (const auto& f : pool) any = any || std::regex_match(f, re);
            EXPECT_TRUE(any) << n.where << ": no file listed" << what << " matches \"" << n.name << "\"";
        } else {
            // EXPECT rather than ASSERT, so one run reports every missing name.
            EXPECT_TRUE(pool.count(n.name))
                << n.where << ": \"" << n.name << "\" is not in assets/manifest.tsv" << what;
            // Asked only of listed names, so that one unlisted file does not fail twice.
            if (pool.count(n.name)) {
                EXPECT_TRUE(fs::exists(pack / n.name)) << n.name << " is missing from the pack";
            }
        }
    }
}

TEST(AssetsManifest, NamePatternsOfTheScannerMatchTheirFamilies) {
    EXPECT_TRUE(std::regex_match("Thumb_3.png", patternOf("Thumb_%d.png")));
    EXPECT_TRUE(std::regex_match("Thumb_12.png", patternOf("Thumb_%02d.png")));
    EXPECT_FALSE(std::regex_match("Thumb_.png", patternOf("Thumb_%d.png")));
    EXPECT_FALSE(std::regex_match("ThumbX3.png", patternOf("Thumb.%d.png")));
    EXPECT_EQ(expand("level_Text[1-4].png"),
              (std::vector<std::string>{"level_Text1.png", "level_Text2.png", "level_Text3.png",
                                        "level_Text4.png"}));
    // The sample holds both kinds of comment, each with a quoted name inside, around a
    // concatenation that must come through unchanged for the joined pattern to find it.
    std::string src = "a(\"x.png\"); // \"commented.png\"\nb(\"Thumb_\" + index + \".png\"); /* \"c.png\" */";
    std::string clean = withoutComments(src);
    EXPECT_EQ(clean.find("commented"), std::string::npos);
    EXPECT_EQ(clean.find("c.png"), std::string::npos);
    EXPECT_NE(clean.find("\"Thumb_\" + index + \".png\""), std::string::npos);
}

// Label ink: opaque and dark, which no fill and no tint base is.
bool isInk(const std::uint8_t* p) {
    // p points at four bytes in the order red, green, blue, alpha. A colour channel of 63 still
    // counts as ink, 64 does not.
    return p[3] == 255 && p[0] < 64 && p[1] < 64 && p[2] < 64;
}

// Counts ink pixels at least border pixels away from every edge, so the frame is not taken for
// lettering. An 80x30 picture with border 2 is searched over 76x26; a picture no larger than its
// borders gives 0.
int inkInside(const engine::Image& im, int border) {
    int n = 0;
    for (int y = border; y < im.height - border; ++y)
        for (int x = border; x < im.width - border; ++x)
            n += isInk(&im.rgba[(static_cast<std::size_t>(y) * im.width + x) * 4]);
    return n;
}

// Every pixel is seen by the game's hit and coverage checks; brush.png is a
// disc, opaque inside and empty outside, whatever is written on it.
void expectCoverage(const engine::Image& im, const std::string& file) {
    // Wrong pixels are counted and reported once, since an expectation per pixel would flood the
    // output.
    int wrong = 0;
    const float cx = im.width / 2.0f, cy = im.height / 2.0f, r = std::min(im.width, im.height) / 2.0f;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            // Rows are stored one after another with four bytes per pixel, and + 3 picks alpha.
            // The cast makes the index arithmetic std::size_t rather than int.
            int alpha = im.rgba[(static_cast<std::size_t>(y) * im.width + x) * 4 + 3];
            // For an ordinary picture any alpha above 0 passes, so a half-transparent fill is
            // accepted and a hole is not.
            if (file != "brush.png") {
                wrong += alpha == 0;
                continue;
            }
            // Measured from the pixel's centre. In a 50x50 brush the centre is 25 and r is 25:
            // pixel (25, 25) lies 0.7 away and must be opaque, pixel (0, 0) lies 34.6 away and
            // must be empty. Distances between 24 and 26 are left unchecked, which gives the edge
            // room for smoothing.
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d <= r - 1) wrong += alpha != 255;
            if (d >= r + 1) wrong += alpha != 0;
        }
    EXPECT_EQ(wrong, 0) << file << ": pixels that lost or gained coverage";
}

TEST(AssetsManifest, ThePackHasAPlaceholderOfTheListedSizeForEveryFile) {
    const fs::path pack = MAKEOVER_PACK;
    for (const auto& l : manifest()) {
        // A missing file ends the whole test, because the branches below read it.
        ASSERT_TRUE(fs::exists(pack / l.file)) << l.file << " is missing from " << pack;
        if (l.kind == "sound") {
            // Only the size is checked here; the bytes are not decoded.
            EXPECT_GT(fs::file_size(pack / l.file), 1000u) << l.file;
        } else if (l.kind == "image") {
            auto image = engine::loadPng((pack / l.file).string());
            ASSERT_TRUE(image) << l.file;
            EXPECT_EQ(image->width, l.width) << l.file;
            EXPECT_EQ(image->height, l.height) << l.file;
            expectCoverage(*image, l.file);
            // Room for a letter (9 pixels high and 5 wide inside the frame): the name is written.
            if (l.width >= 80 && l.height >= 30) {
                EXPECT_GT(inkInside(*image, 2), 20) << l.file << " does not show its name";
            }
        } else if (l.kind == "particle") {
            std::string plist = readText(pack / l.file);
            EXPECT_NE(plist.find("<key>textureImageData</key>"), std::string::npos) << l.file;
            EXPECT_NE(plist.find("<key>duration</key>"), std::string::npos) << l.file;
        } else if (l.kind == "skeleton") {
            // The last argument turns exceptions off, so bad JSON gives a discarded value that the
            // next line can report by file name.
            auto json = nlohmann::json::parse(readText(pack / l.file), nullptr, false);
            ASSERT_FALSE(json.is_discarded()) << l.file;
            // When "animations" is missing, operator[] adds it as null, and contains on null is
            // false, so the lack shows up as a failed expectation.
            for (const char* anim : {"Tap", "Idle", "Idle_EB"})
                EXPECT_TRUE(json["animations"].contains(anim)) << l.file << " lacks " << anim;
        } else if (l.kind == "atlas") {
            // "x.atlas" must name "x.png" on a line of its own, with a newline before and after
            // it. The row's width and height are those of this page picture.
            std::string page = fs::path(l.file).stem().string() + ".png";
            EXPECT_NE(readText(pack / l.file).find("\n" + page + "\n"), std::string::npos) << l.file;
            auto image = engine::loadPng((pack / page).string());
            ASSERT_TRUE(image) << page;
            EXPECT_EQ(image->width, l.width);
            EXPECT_EQ(image->height, l.height);
        }
    }
}

// A sprite's texture is read straight from the file; it must hold the
// pixels the general reader's picture gives, premultiplied, for every picture.
TEST(AssetsManifest, EveryPictureOfThePackReadsStraightIntoTheSameTexture) {
    int pictures = 0;
    // Walks the directory rather than the manifest, so atlas pages, which may have no row of their
    // own, are compared too.
    for (const auto& entry : fs::directory_iterator(MAKEOVER_PACK)) {
        if (entry.path().extension() != ".png") continue;
        ++pictures;
        const std::string file = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const auto image = engine::decodePng(bytes);
        const auto direct = engine::decodePngTexture(bytes, file);
        ASSERT_TRUE(image) << file << ": " << image.error();
        ASSERT_TRUE(direct) << file << ": " << direct.error();
        engine::RefPtr<engine::Texture> general(engine::Texture::fromImage(*image));
        engine::RefPtr<engine::Texture> straight(*direct);
        // The sizes are asserted first because std::equal below reads n pixels from both textures
        // and checks no bound on the second.
        ASSERT_EQ(straight->width(), general->width()) << file;
        ASSERT_EQ(straight->height(), general->height()) << file;
        const std::size_t n = static_cast<std::size_t>(general->width()) * general->height();
        EXPECT_TRUE(std::equal(general->pixels(), general->pixels() + n, straight->pixels())) << file;
        // Drained once per picture, so that autoreleased objects do not pile up over the whole
        // pack. Both textures are still held by their RefPtr at this point.
        engine::AutoreleasePool::instance().drain();
    }
    // An empty pack must fail instead of passing with nothing compared.
    EXPECT_GT(pictures, 0);
}

// The generator sits beside the pack in the build tree.
fs::path generator() {
    // parent_path drops the last component, so MAKEOVER_PACK must not end in a slash: "build/pack"
    // gives "build", but "build/pack/" gives "build/pack".
    return fs::path(MAKEOVER_PACK).parent_path() / "make_placeholders";
}

struct Generated {
    int status;
    std::string output;
};

// Writes the manifest into dir, runs the generator on it with dir/pack as the target, and returns
// the exit status with stdout and stderr together. Calling it again with the same dir overwrites
// the manifest and the captured output.
Generated generate(const fs::path& dir, const std::string& manifestText) {
    fs::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the generator reads it.
    std::ofstream(dir / "manifest.tsv") << manifestText;
    // The launcher goes in unquoted, so it may consist of several words, and nothing is added
    // after it: a launcher that is not empty has to end in a space. The paths are quoted so that
    // spaces in them do not split an argument.
    std::string cmd = MAKEOVER_LAUNCHER;
    for (const fs::path& part : {generator(), dir / "manifest.tsv", dir / "pack"})
        cmd.append("'").append(part.string()).append("' ");
    // The order matters: stdout is sent to the file first, and stderr then follows it there.
    cmd.append("> '").append((dir / "out.txt").string()).append("' 2>&1");
    int rc = std::system(cmd.c_str());
    // -1 stands for a command that could not be started or did not exit normally.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readText(dir / "out.txt")};
}

// Gives each test a fresh temporary directory and removes it afterwards.
class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp, so the test body does not run. TearDown still does, with
        // dir_ empty.
        if (!fs::exists(generator())) GTEST_SKIP() << "no generator at " << generator();
        // The process id keeps test processes running at the same time out of each other's
        // directory. Tests within one process share the path, hence the removal before each of
        // them.
        dir_ = fs::temp_directory_path() / ("makeover-pack-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override {
        // With an error code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(Generator, RefusesAMalformedLineNamingIt) {
    const std::string header = "file\twidth\theight\tkind\tnote\nok.png\t4\t4\timage\tfine\n";
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {"bad.png\t4\timage", "columns"},
        {"bad.png\tfour\t4\timage\tnote", "whole numbers"},
        {"bad.png\t4\t4\tpicture\tnote", "unknown kind"},
        {"bad.png\t0\t4\timage\tnote", "above 0"},
        {"bad[1-x].png\t4\t4\timage\tnote", "range"},
        {"../bad.png\t4\t4\timage\tnote", "plain name"},
        {"ok.png\t4\t4\timage\tagain", "already listed"},
    };
    for (const auto& c : cases) {
        auto run = generate(dir_, header + c.line + "\n");
        EXPECT_NE(run.status, 0) << c.line;
        EXPECT_NE(run.output.find("manifest.tsv:3:"), std::string::npos) << c.line << "\n" << run.output;
        EXPECT_NE(run.output.find(c.why), std::string::npos) << c.line << "\n" << run.output;
    }
}

TEST_F(Generator, MakesLabelledPicturesTintBasesDiscsParticlesAndSounds) {
    auto run = generate(dir_,
                        "file\twidth\theight\tkind\tnote\n"
                        "Box[1-2].png\t40\t30\timage\tplain\n"
                        "Wide_LABEL.png\t200\t80\timage\tplain\n"
                        "Dot.png\t6\t6\timage\ttoo small for a letter\n"
                        "Strand.png\t20\t40\timage\ttint base: white, so the tint shows\n"
                        "brush.png\t50\t50\timage\terase stamp\n"
                        "burst.plist\t0\t0\tparticle\ta burst\n"
                        "trail.plist\t0\t0\tparticle\ta trail to the part\n"
                        "spray.plist\t0\t0\tparticle\ta spray\n"
                        "Voice.mp3\t0\t0\tsound\t\n"
                        "Engine.mp3\t0\t0\tsound\ta loop\n");
    ASSERT_EQ(run.status, 0) << run.output;
    // Returns a pointer into the picture's own bytes without checking bounds, so it is good only
    // while that picture lives.
    auto px = [](const engine::Image& im, int x, int y) {
        return &im.rgba[(std::size_t(y) * im.width + x) * 4];
    };

    // The corners of the fill are clear of the centred label.
    auto a = engine::loadPng((dir_ / "pack/Box1.png").string());
    auto b = engine::loadPng((dir_ / "pack/Box2.png").string());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(px(*a, 0, 0)[3], 255) << "opaque outline";
    // Pixel (3, 3) lies inside the outline, near the corner and away from the lettering.
    int fillAlpha = px(*a, 3, 3)[3];
    EXPECT_GT(fillAlpha, 0);
    EXPECT_LT(fillAlpha, 255) << "partly transparent fill";
    EXPECT_NE(std::vector<int>(px(*a, 3, 3), px(*a, 3, 3) + 3),
              std::vector<int>(px(*b, 3, 3), px(*b, 3, 3) + 3))
        << "each picture has a colour of its own";
    EXPECT_GT(inkInside(*a, 1), 0) << "a small picture still shows its name";

    // The label's ink, centred in the fill (W and L both fill their cells), larger where there is room.
    auto wide = engine::loadPng((dir_ / "pack/Wide_LABEL.png").string());
    ASSERT_TRUE(wide);
    // The box starts inside out, so the first ink pixel sets all four sides, and right stays -1
    // when there is no ink.
    int left = wide->width, right = -1, top = wide->height, bottom = -1;
    for (int y = 0; y < wide->height; ++y)
        for (int x = 0; x < wide->width; ++x)
            if (isInk(px(*wide, x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no label";
    // Compares the left and right margins: ink from column 40 to 159 of 200 leaves 40 on both
    // sides. One pixel of difference is allowed for a label that cannot be split evenly.
    EXPECT_LE(std::abs(left - (wide->width - 1 - right)), 1) << "centred";
    EXPECT_GE(bottom - top + 1, 14) << "letters of twice the size where there is room";
    expectCoverage(*wide, "Wide_LABEL.png");

    auto dot = engine::loadPng((dir_ / "pack/Dot.png").string());
    ASSERT_TRUE(dot);
    EXPECT_EQ(inkInside(*dot, 0), 0) << "no room for a letter: no label";

    auto tint = engine::loadPng((dir_ / "pack/Strand.png").string());
    ASSERT_TRUE(tint);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(px(*tint, 2, 2)[c], 255) << "a tint base is white";

    auto disc = engine::loadPng((dir_ / "pack/brush.png").string());
    ASSERT_TRUE(disc);
    EXPECT_GT(inkInside(*disc, 0), 0) << "the brush carries its name";
    expectCoverage(*disc, "brush.png");

    std::string plist = readText(dir_ / "pack/burst.plist");
    // The closing tag is left out of the search, so any value that begins with 0.3 passes. The
    // three particle rows differ only in name and note, yet each must get a different duration.
    EXPECT_NE(plist.find("<key>duration</key><real>0.3"), std::string::npos) << "a burst ends";
    // A trail fades after its flight; it stays in the scene, so an endless one would draw for ever.
    EXPECT_NE(readText(dir_ / "pack/trail.plist").find("<key>duration</key><real>0.5"), std::string::npos);
    EXPECT_NE(readText(dir_ / "pack/spray.plist").find("<key>duration</key><real>-1"), std::string::npos);

    // Sounds: MPEG audio frames, a loop far longer than an effect.
    std::string voice = readText(dir_ / "pack/Voice.mp3"), loop = readText(dir_ / "pack/Engine.mp3");
    // The size is asserted before voice[0] is read. The cast is needed because char may be signed,
    // and 0xff would then compare as -1.
    ASSERT_GT(voice.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(voice[0]), 0xff);
    EXPECT_GT(loop.size(), 4 * voice.size());

    // Stable: the same manifest gives the same bytes.
    std::string first = readText(dir_ / "pack/Wide_LABEL.png");
    // The first results were read into strings beforehand because this run writes to the same pack
    // directory. The manifest text is also read in full before generate reopens that file for
    // writing.
    ASSERT_EQ(generate(dir_, readText(dir_ / "manifest.tsv")).status, 0);
    EXPECT_EQ(readText(dir_ / "pack/Wide_LABEL.png"), first);
    EXPECT_EQ(readText(dir_ / "pack/Voice.mp3"), voice);
}

TEST_F(Generator, RefusesASoundItCannotWriteNamingTheLine) {
    auto run =
        generate(dir_, "file\twidth\theight\tkind\tnote\nok.mp3\t0\t0\tsound\t\nvoice.ogg\t0\t0\tsound\t\n");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("voice.ogg (line 3)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(".mp3 or .wav"), std::string::npos) << run.output;
}

}  // namespace
