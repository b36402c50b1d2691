// make_placeholders <manifest> <outdir>: writes a placeholder for every file
// the manifest lists (pictures labelled with their names, particle files, the
// skeleton and its atlas, sounds), so the game runs, reads and sounds without
// the real art.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Girl.h"
#include "Label.h"
#include "Manifest.h"
#include "Picture.h"
#include "Sound.h"

namespace {

namespace fs = std::filesystem;
using pack::Bytes;
using pack::Picture;
using pack::Rgb;

// A colour of the name's own: stable across builds, spread over the hue circle.
Rgb colourOf(const std::string& name, float value = 0.9f) {
    // Hue and saturation come from the name's hash alone, so calls with the same name and another
    // value give a darker or lighter shade of one colour: framedPicture uses 0.45 for its edge,
    // particlePlist 0.5 for the finish.
    std::uint32_t h = pack::nameHash(name);
    float hue = static_cast<float>(h % 360);
    // Ranges from 0.55 to 0.84, taken from the bits above the lowest nine, so names with the same
    // hue can still differ.
    float sat = 0.55f + static_cast<float>((h >> 9) % 30) / 100.0f;
    float c = value * sat;
    // HSV to RGB: c is the strongest channel's share, x the middle one's, and m lifts all three to
    // the wanted value. With hue 90, value 0.9 and saturation 0.55, c is 0.495, x is half of that
    // and m is 0.405, so red is about 0.65, green 0.9 and blue 0.405.
    float x = c * (1 - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1));
    float m = value - c;
    float r = 0, g = 0, b = 0;
    // The hue is a whole number from 0 to 359, so the sector is 0 to 5 and the default case is the
    // last one, 300 to 359.
    switch (static_cast<int>(hue) / 60) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {byte(r + m), byte(g + m), byte(b + m)};
}

// A fortieth of the shorter side, from 1 to 4 pixels: 100 x 300 gives 2, and 160 or more gives 4.
// A 2 x 50 picture would be all border at width 1, so it gets 0.
int frameWidth(int w, int h) {
    int border = std::clamp(std::min(w, h) / 40, 1, 4);
    return std::min(w, h) <= 2 * border ? 0 : border;  // too small for a frame: all fill
}

// Cuts at the last dot only, so "a.b.png" becomes "a.b"; a name without a dot comes back whole.
std::string stem(const std::string& file) {
    auto dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// The picture's name without its extension, as large as reads well, inside
// the frame, or inside the part of a disc that is wholly opaque.
void labelPicture(Picture& pic, const std::string& file, bool disc) {
    const int w = pic.width, h = pic.height;
    pack::Area area{0, 0, w, h};
    if (disc) {
        // Half the side of the largest square inside the circle, after drawing the radius in by
        // 1.5 pixels to clear the soft rim. For 100 x 100 that is 48.5 / 1.414, about 34.29, so
        // the side is 68 and the area starts at 16, 16.
        double half = (std::min(w, h) / 2.0 - 1.5) / std::sqrt(2.0);
        // Below 3 pixels across, half is negative; the side then becomes 0 rather than a negative
        // size.
        int side = std::max(0, static_cast<int>(2 * half));
        area = {(w - side) / 2, (h - side) / 2, side, side};
    } else {
        int border = frameWidth(w, h);
        area = {border, border, w - 2 * border, h - 2 * border};
    }
    pack::drawLabel(pic, stem(file), area, std::clamp(std::min(w, h) / 40, 1, 4));
}

// Partly transparent fill, so layered pictures show through one another, and
// an opaque outline, so each picture's edge can be seen.
Picture framedPicture(const std::string& name, int w, int h, bool tintBase) {
    Picture pic(w, h);
    Rgb fill = tintBase ? Rgb{255, 255, 255} : colourOf(name);
    // With a tint base both colours are white, so only the alpha, 255 against 200, sets the frame
    // off from the fill.
    Rgb edge = tintBase ? Rgb{255, 255, 255} : colourOf(name, 0.45f);
    // With a border of 0 none of the four edge tests below can hold, so every pixel takes the
    // fill.
    const int border = frameWidth(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool onEdge = x < border || y < border || x >= w - border || y >= h - border;
            if (onEdge)
                pic.set(x, y, edge, 255);
            else
                pic.set(x, y, fill, tintBase ? 200 : 150);
        }
    return pic;
}

// An opaque disc with a one-pixel soft rim; outside it nothing.
Picture discPicture(const std::string& name, int w, int h, bool tintBase = false) {
    Picture pic(w, h);
    Rgb fill = tintBase ? Rgb{255, 255, 255} : colourOf(name);
    float cx = w / 2.0f, cy = h / 2.0f, radius = std::min(w, h) / 2.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance is measured from the pixel's centre, hence the half. In a 16 x 16 disc the
            // radius is 8; pixel 15, 7 lies about 7.52 from the middle, so its coverage is 0.98
            // and its alpha 251, while the corner pixel at 10.6 is left untouched.
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float a = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (a > 0) pic.set(x, y, fill, static_cast<std::uint8_t>(std::lround(a * 255)));
        }
    return pic;
}

// Encodes in two passes over the same image: the first, with no buffer, only reports the size
// needed, the second writes. A row stride of 0 tells libpng that the rows are tightly packed, so
// pic.rgba must hold width x height x 4 bytes.
bool encodePng(const Picture& pic, Bytes& out, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pic.width);
    image.height = static_cast<png_uint_32>(pic.height);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;  // unfiltered, light deflate: the runner's start-up reads these
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pic.rgba.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pic.rgba.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    // The second call sets size to the bytes really written, so any surplus is cut off here.
    out.resize(size);
    return true;
}

bool gzip(const Bytes& in, Bytes& out) {
    z_stream zs{};
    // 15 is the largest window, 32 KiB, and adding 16 asks zlib for a gzip header and trailer
    // instead of its own wrapper.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflate is called just once, so the buffer must hold the whole result from the start;
    // deflateBound gives the worst case for this input.
    out.resize(deflateBound(&zs, static_cast<uLong>(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    // Only Z_STREAM_END means that all the input and the trailer were written; Z_OK here would
    // mean the output ran out of room.
    return rc == Z_STREAM_END;
}

std::string base64(const Bytes& in) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap round for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += digits[(v >> s) & 63];
    }
    // The loop leaves none, one or two bytes. One byte fills two digits and two bytes fill three,
    // padded with '=' to four: the byte 0x4D gives "TQ==". Empty input gives an empty string.
    if (i + 1 == in.size()) {
        std::uint32_t v = in[i] << 16;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Writes beside the target and then renames over it, so the final name goes straight from the
// earlier content to the new one. The temporary name is built from the target's, so threads
// writing different files do not share one.
bool writeFile(const fs::path& path, const void* data, std::size_t size, std::string& error) {
    auto tmp = path;
    tmp += ".tmp";
    {
        // This block ends before the rename, so the stream has been flushed and closed by then.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            error = tmp.string() + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        error = path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool writeText(const fs::path& path, const std::string& text, std::string& error) {
    return writeFile(path, text.data(), text.size(), error);
}

bool writePicture(const fs::path& path, const Picture& pic, std::string& error) {
    Bytes png;
    if (!encodePng(pic, png, error)) return false;
    return writeFile(path, png.data(), png.size(), error);
}

// Only the text is lowered, so word must be given in lower case. It also matches inside a longer
// word.
bool contains(const std::string& text, const char* word) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find(word) != std::string::npos;
}

// Particle-designer plist. Bursts (the note says burst, finite or finish)
// stop emitting after a short duration; a trail emits for the half second
// of its flight, so it fades once it arrives; the others emit for ever.
std::string particlePlist(const pack::Entry& e, std::string& error) {
    // Burst wins when the note also says trail. Every failure below returns an empty string with
    // error set, which make tests for; a finished plist cannot be empty.
    bool burst = contains(e.note, "burst") || contains(e.note, "finite") || contains(e.note, "finish");
    bool trail = !burst && contains(e.note, "trail");
    Bytes png, packed;
    // The texture is white, so the particles' colour comes from the start and finish colours
    // below.
    if (!encodePng(discPicture(e.file, 16, 16, true), png, error)) return {};
    if (!gzip(png, packed)) {
        error = e.file + ": texture could not be compressed";
        return {};
    }
    Rgb start = colourOf(e.file), finish = colourOf(e.file, 0.5f);
    std::ostringstream o;
    // Fixed notation keeps exponents out of the plist; 128 / 255 is written as 0.5020.
    o.setf(std::ios::fixed);
    o.precision(4);
    auto real = [&](const char* key, double v) {
        o << "    <key>" << key << "</key><real>" << v << "</real>\n";
    };
    auto integer = [&](const char* key, long v) {
        o << "    <key>" << key << "</key><integer>" << v << "</integer>\n";
    };
    auto text = [&](const char* key, const std::string& v) {
        o << "    <key>" << key << "</key><string>" << v << "</string>\n";
    };
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n  <dict>\n";
    integer("maxParticles", burst ? 40 : 60);
    real("duration", burst ? 0.3 : trail ? 0.5 : -1);
    integer("emitterType", 0);
    real("particleLifespan", burst ? 0.8 : 1.2);
    real("particleLifespanVariance", 0.3);
    real("angle", 90);
    // Degrees to either side of the angle: 180 sends a burst in all directions, 30 keeps the
    // others between 60 and 120, around straight up.
    real("angleVariance", burst ? 180 : 30);
    real("speed", burst ? 160 : 80);
    real("speedVariance", 30);
    real("gravityx", 0);
    real("gravityy", burst ? -60 : 0);
    real("sourcePositionVariancex", burst ? 10 : 40);
    real("sourcePositionVariancey", burst ? 10 : 40);
    real("startParticleSize", 24);
    real("startParticleSizeVariance", 8);
    real("finishParticleSize", 6);
    real("finishParticleSizeVariance", 0);
    real("startColorRed", start.r / 255.0);
    real("startColorGreen", start.g / 255.0);
    real("startColorBlue", start.b / 255.0);
    real("startColorAlpha", 1);
    real("startColorVarianceRed", 0);
    real("startColorVarianceGreen", 0);
    real("startColorVarianceBlue", 0);
    real("startColorVarianceAlpha", 0);
    real("finishColorRed", finish.r / 255.0);
    real("finishColorGreen", finish.g / 255.0);
    real("finishColorBlue", finish.b / 255.0);
    real("finishColorAlpha", 0);
    real("finishColorVarianceRed", 0);
    real("finishColorVarianceGreen", 0);
    real("finishColorVarianceBlue", 0);
    real("finishColorVarianceAlpha", 0);
    integer("blendFuncSource", 1);  // (ONE, ONE): additive, drawn as ADD
    integer("blendFuncDestination", 1);
    text("textureFileName", stem(e.file) + ".png");
    // The picture travels inside the plist as a PNG, gzipped and then in base64; make writes no
    // separate texture file for a particle entry.
    text("textureImageData", base64(packed));
    o << "  </dict>\n</plist>\n";
    return o.str();
}

// `pitch` is the sound's, given in the manifest's order beforehand.
bool make(const pack::Entry& e, double pitch, const fs::path& out, std::string& error) {
    // Each case chains its steps with && or an early test, so a failed step stops the entry and
    // leaves its message in error.
    switch (e.kind) {
        case pack::Kind::Sound: {
            Bytes sound;
            return pack::encodeSound(e.file, pack::makeTone(pack::soundUse(e.note), pitch), sound, error) &&
                   writeFile(out / e.file, sound.data(), sound.size(), error);
        }
        case pack::Kind::Image: {
            bool tintBase = contains(e.note, "tint base");
            bool disc = e.file == "brush.png";
            Picture pic = disc ? discPicture(e.file, e.width, e.height, tintBase)
                               : framedPicture(e.file, e.width, e.height, tintBase);
            labelPicture(pic, e.file, disc);
            return writePicture(out / e.file, pic, error);
        }
        case pack::Kind::Particle: {
            auto plist = particlePlist(e, error);
            return !plist.empty() && writeText(out / e.file, plist, error);
        }
        case pack::Kind::Skeleton:
            return writeText(out / e.file, pack::girlSkeleton(), error);
        case pack::Kind::Atlas: {
            // The atlas text names its page, so girlAtlas and the picture's path must use this
            // same string. This one entry writes two files: "x.atlas" also yields "x.png".
            const std::string page = stem(e.file) + ".png";
            const Picture pic = pack::girlPage([](const std::string& part, int w, int h) {
                Picture p = framedPicture(part, w, h, false);
                labelPicture(p, part, false);
                return p;
            });
            return writeText(out / e.file, pack::girlAtlas(page), error) && writePicture(out / page, pic, error);
        }
    }
    return true;
}

}  // namespace

// Returns 2 for wrong usage, 1 for any failure and 0 when every entry was made.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_placeholders <manifest.tsv> <outdir>\n");
        return 2;
    }
    std::string error;
    auto entries = pack::readManifest(argv[1], error);
    if (!entries) {
        std::fprintf(stderr, "make_placeholders: %s\n", error.c_str());
        return 1;
    }
    fs::path out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "make_placeholders: %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    // One slot per entry, so pitches and entries share an index; entries other than sounds keep 0.
    // This runs before the threads start because each take depends on the ones before it, and the
    // threads pick up entries in no fixed order.
    std::vector<double> pitches(entries->size(), 0);
    pack::PitchSpread spread;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const auto& e = (*entries)[i];
        if (e.kind == pack::Kind::Sound) pitches[i] = spread.take(e.file, pack::soundUse(e.note));
    }
    // Every file stands alone, so they are made side by side: the build waits for the pack.
    std::vector<std::string> errors(entries->size());
    // Each next++ hands an index to exactly one thread. A thread then touches only its own errors
    // slot, and the vectors are not resized meanwhile, so no lock is needed.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // A failure without a message is recorded as "failed", since the check after the join
        // looks only at whether the text is empty.
        for (std::size_t i; (i = next++) < entries->size();)
            if (!make((*entries)[i], pitches[i], out, errors[i]) && errors[i].empty()) errors[i] = "failed";
    };
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1.
    // The main thread works too, so a count of 4 starts three more.
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned t = 1; t < count; ++t) workers.emplace_back(work);
    work();
    // The workers hold references to main's locals, so they must end before errors is read and
    // before main returns.
    for (auto& w : workers) w.join();
    for (std::size_t i = 0; i < entries->size(); ++i)
        if (!errors[i].empty()) {
            // Reports the first failure in manifest order, whichever thread met it first; the
            // other entries have been attempted by then.
            const auto& e = (*entries)[i];
            std::fprintf(stderr, "make_placeholders: %s (line %d): %s\n", e.file.c_str(), e.line,
                         errors[i].c_str());
            return 1;
        }
    std::printf("make_placeholders: %zu placeholders in %s\n", entries->size(), out.c_str());
    return 0;
}
