// Files inside the host's package: their place between the resource
// directories and the fallback (the placeholder pack), pictures read from
// it, and sounds sent to the backend with their name and no path.
#include <map>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/platform/Audio.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "platform_fixture.h"

namespace platformtest {
namespace {

// Checks how lookup, pictures and sounds work with a package that is only a map in memory. The
// fixture puts files of the same name in a resource directory, the package and a fallback
// directory, each holding the name of its place, so the text read back shows which place answered.
// The read counter shows how often the package is asked. The sound test uses backends that only
// record their calls. Files, TextureCache and Audio are shared by the process, so what a test sets
// in them is taken out again.
class MapPackage : public engine::PackageReader {
public:
    std::map<std::string, std::string> files;
    int reads = 0;
    // Hits and misses are counted alike, so a test can tell that a refused or remembered name
    // never got here. An unknown name gives nullopt, and the lookup goes on to the fallback.
    std::optional<std::vector<std::uint8_t>> read(const std::string& name) override {
        ++reads;
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
    }
};

class PlatformPackage : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        writeText(root / "user" / "user-and-package.png", "user");
        writeText(root / "pack" / "package-and-pack.png", "pack");
        writeText(root / "pack" / "user-and-package.png", "pack");
        writeText(root / "pack" / "only-pack.png", "pack");
        package = std::make_shared<MapPackage>();
        package->files = {{"user-and-package.png", "package"},
                          {"package-and-pack.png", "package"},
                          {"sounds/bg.mp3", "music"}};
        auto& files = engine::Files::instance();
        files.setResourceDirs({(root / "user").string()});
        files.setPackageReader(package);
        files.setFallbackDirs({(root / "pack").string()});
    }
    void TearDown() override {
        // The base puts back only the disk reader and the directories it saved, so the package and
        // the fallback are taken out here; left in, they would answer lookups in later tests.
        auto& files = engine::Files::instance();
        files.setPackageReader(nullptr);
        files.setFallbackDirs({});
        PlatformFixture::TearDown();
    }
    static std::string text(const engine::Result<std::vector<std::uint8_t>>& bytes) {
        // A failure becomes its reason in brackets, so one string comparison covers both outcomes:
        // a name no place has reads as "(missing)".
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(" + bytes.error() + ")";
    }

    std::shared_ptr<MapPackage> package;
};

TEST_F(PlatformPackage, ThePackageComesAfterTheDirectoriesAndBeforeTheFallback) {
    using Source = engine::Files::Location::Source;
    struct Case {
        const char* name;
        Source source;
        const char* bytes;
    };
    // A hit in the fallback also counts as Source::Directory, as only-pack.png shows.
    const Case cases[] = {
        {"user-and-package.png", Source::Directory, "user"},
        {"package-and-pack.png", Source::Package, "package"},
        {"sounds/bg.mp3", Source::Package, "music"},
        {"only-pack.png", Source::Directory, "pack"},
        {"nowhere.png", Source::None, "(missing)"},
    };
    auto& files = engine::Files::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto where = files.locate(c.name);
        EXPECT_EQ(where.source, c.source);
        EXPECT_EQ(where.path.empty(), c.source != Source::Directory);
        EXPECT_EQ(files.exists(c.name), c.source != Source::None);
        EXPECT_EQ(text(files.read(c.name)), c.bytes);
    }
    // The package has it first, so there is no path on disk to give.
    EXPECT_EQ(files.fullPath("package-and-pack.png"), "");
}

TEST_F(PlatformPackage, ReadingAsksThePackageOnce) {
    package->reads = 0;
    EXPECT_EQ(text(engine::Files::instance().read("package-and-pack.png")), "package");
    // Lookup and read share one call; asking first whether the name is there and then for its
    // bytes would count 2.
    EXPECT_EQ(package->reads, 1);
}

TEST_F(PlatformPackage, NamesThatLeaveADirectoryNeverReachThePackage) {
    package->reads = 0;
    // From the user directory this name leads back to a file that does exist, so it is refused for
    // its form and not because the file is missing.
    EXPECT_FALSE(engine::Files::instance().read("../user/user-and-package.png"));
    EXPECT_FALSE(engine::Files::instance().exists("/etc/passwd"));
    EXPECT_EQ(package->reads, 0);
}

TEST_F(PlatformPackage, APictureOnlyThePackageHasIsShown) {
    engine::Image image{2, 1, {10, 200, 30, 255, 10, 200, 30, 255}};
    const fs::path png = root / "made.png";
    ASSERT_TRUE(engine::savePng(png.string(), image));
    package->files["green.png"] = readText(png);
    package->files["broken.png"] = "not a picture";
    writeText(root / "pack" / "broken.png", "");  // a placeholder behind it is not taken

    auto& cache = engine::TextureCache::instance();
    cache.clear();
    engine::Texture* green = cache.get("green.png");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->width(), 2);
    // A pixel is one word with alpha in the top byte, then red, green and blue: 255, 10, 200, 30
    // give ff, 0a, c8, 1e.
    EXPECT_EQ(green->pixels()[0], 0xff0ac81eu);
    EXPECT_EQ(cache.get("broken.png"), nullptr);
    EXPECT_EQ(logged("unreadable picture: broken.png"), 1);
    cache.clear();
    engine::AutoreleasePool::instance().drain();
}

// A picture no place has is not looked for at every request, but is again once the places change.
TEST_F(PlatformPackage, AMissingPictureIsRememberedUntilThePlacesChange) {
    auto& cache = engine::TextureCache::instance();
    cache.clear();
    package->reads = 0;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cache.get("later.png"), nullptr);
    // The first request asks the package; the next four are answered by the remembered miss, which
    // also keeps the log to one line.
    EXPECT_EQ(package->reads, 1);
    EXPECT_EQ(logged("missing picture: later.png"), 1);

    engine::Image image{1, 1, {1, 2, 3, 255}};
    ASSERT_TRUE(engine::savePng((root / "made.png").string(), image));
    package->files["later.png"] = readText(root / "made.png");
    // Files cannot see the change in the map. Setting the reader, even the same object, is what
    // makes the miss be forgotten.
    engine::Files::instance().setPackageReader(package);  // a package of new content
    EXPECT_NE(cache.get("later.png"), nullptr);
    EXPECT_EQ(package->reads, 2);
    cache.clear();
    engine::AutoreleasePool::instance().drain();
}

// What a backend that plays from the package sees, and one that only plays files.
class FileBackend : public engine::AudioBackend {
public:
    std::vector<std::string> calls;
    void playMusic(const std::string& path, bool) override { calls.push_back("music " + path); }
    void playEffect(int id, const std::string& path, bool, float, float, float) override {
        calls.push_back("effect " + std::to_string(id) + " " + path);
    }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void stopEffect(int) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}
};

class PackageBackend : public FileBackend {
public:
    // The two overrides here get the name as well as the path, and an empty path means the sound
    // is not a file on disk. FileBackend leaves both to AudioBackend.
    void playMusicFile(const std::string& file, const std::string& path, bool) override {
        calls.push_back("music " + file + " [" + path + "]");
    }
    void playEffectFile(int id, const std::string& file, const std::string& path, bool, float, float,
                        float) override {
        calls.push_back("effect " + std::to_string(id) + " " + file + " [" + path + "]");
    }
};

TEST_F(PlatformPackage, SoundsGoToTheBackendWithTheirNameAndWhereTheyAre) {
    writeText(root / "user" / "tap.mp3", "tap");
    auto& audio = engine::Audio::instance();
    audio.reset();

    auto packaged = std::make_unique<PackageBackend>();
    // Audio takes ownership, so this pointer is good only until the next setBackend; the calls are
    // compared before that.
    auto* seen = packaged.get();
    audio.setBackend(std::move(packaged));
    audio.playMusic("sounds/bg.mp3", true);
    audio.playEffect("tap.mp3");
    audio.playEffect("gone.mp3");
    const std::string tap = (root / "user" / "tap.mp3").string();
    EXPECT_EQ(seen->calls,
              (std::vector<std::string>{"music sounds/bg.mp3 []", "effect 1 tap.mp3 [" + tap + "]"}));

    // A backend that plays only files on disk gets their paths, and nothing of the package.
    auto files = std::make_unique<FileBackend>();
    auto* played = files.get();
    audio.setBackend(std::move(files));
    audio.playMusic("sounds/bg.mp3", true);
    audio.playEffect("tap.mp3");
    // The ids run on across the change of backend: tap.mp3 was 1 and is now 3. The music has no
    // path to give and so leaves no entry.
    EXPECT_EQ(played->calls, (std::vector<std::string>{"effect 3 " + tap}));

    audio.setBackend(nullptr);
    audio.reset();
}

}  // namespace
}  // namespace platformtest
