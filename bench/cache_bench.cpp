// The picture budget: a scene's set-up asking for more 4096 x 4096 pictures
// (64 MiB each) than the cache may hold, every one kept on a node, as a pack
// of pictures at the size limit makes it. Side by side in one run, the
// pictures asked for and what the process took at its peak: with the budget
// at 256 MiB, the peak stays near the budget plus one picture being decoded,
// however many are asked for.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/Files.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace {

namespace fs = std::filesystem;

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void chunk(std::ofstream& file, const char* type, const std::string& data) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(data.size()));
    out += std::string(type, 4) + data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data());
    put32(out, static_cast<std::uint32_t>(crc32(0, bytes + 4, static_cast<uInt>(out.size() - 4))));
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
}

// One grey picture at the size limit, deflated a row at a time (so making it
// raises no peak of its own), linked under `count` names.
struct BigPack {
    fs::path dir;
    explicit BigPack(int count) {
        std::string templ = (fs::temp_directory_path() / "cache-bench-XXXXXX").string();
        dir = mkdtemp(templ.data());
        constexpr int kSide = engine::kMaxPictureSide;
        std::ofstream file(dir / "0.png", std::ios::binary);
        file.write("\x89PNG\r\n\x1a\n", 8);
        std::string header;
        put32(header, kSide);
        put32(header, kSide);
        header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
        chunk(file, "IHDR", header);
        z_stream z{};
        deflateInit(&z, 6);
        std::string row(1 + kSide * 4, '\x80');
        row[0] = 0;  // no filter
        std::string packed;
        char buf[65536];
        for (int y = 0; y <= kSide; ++y) {
            z.next_in = reinterpret_cast<Bytef*>(row.data());
            z.avail_in = y < kSide ? static_cast<uInt>(row.size()) : 0;
            do {
                z.next_out = reinterpret_cast<Bytef*>(buf);
                z.avail_out = sizeof buf;
                deflate(&z, y < kSide ? Z_NO_FLUSH : Z_FINISH);
                packed.append(buf, sizeof buf - z.avail_out);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        chunk(file, "IDAT", packed);
        chunk(file, "IEND", "");
        file.close();
        for (int i = 1; i < count; ++i)
            fs::create_hard_link(dir / "0.png", dir / (std::to_string(i) + ".png"));
    }
    ~BigPack() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_SetUpPastThePictureBudget(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BigPack pack(count);
    auto& files = engine::Files::instance();
    const auto savedDirs = files.resourceDirs();
    files.setResourceDirs({pack.dir.string()});
    auto& cache = engine::TextureCache::instance();
    const double before = peakMiB();
    std::size_t held = 0;
    for (auto _ : state) {
        cache.clear();
        std::vector<engine::RefPtr<engine::Texture>> shown;  // every picture on a node
        for (int i = 0; i < count; ++i) shown.emplace_back(cache.get(std::to_string(i) + ".png"));
        held = cache.bytes();
        shown.clear();
        engine::AutoreleasePool::instance().drain();
    }
    cache.clear();
    files.setResourceDirs(savedDirs);
    state.counters["asked_MiB"] = count * 64.0;
    state.counters["held_MiB"] = static_cast<double>(held) / (1 << 20);
    state.counters["budget_MiB"] = static_cast<double>(cache.budget()) / (1 << 20);
    state.counters["peak_rss_MiB"] = peakMiB();
    state.counters["peak_rss_before_MiB"] = before;
}
BENCHMARK(BM_SetUpPastThePictureBudget)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
