// Resource look-up by bare name in order, names that would leave a resource
// directory, reads that fail as a device can, and the writable directory.
#include <sys/stat.h>

#include "engine/core/Ref.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SkeletonNode.h"
#include "platform_fixture.h"

namespace platformtest {
namespace {

// Each file holds the name of the directory it lies in, so the bytes read back tell which
// directory answered. The secret file lies in `root` itself, beside `user` and `pack`, where a
// plain join of directory and name could reach it through "..".
class PlatformFiles : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        writeText(root / "user" / "both.png", "user");
        writeText(root / "pack" / "both.png", "pack");
        writeText(root / "pack" / "only-pack.png", "pack");
        writeText(root / "pack" / "sub" / "nested.plist", "nested");
        writeText(root / "secret.txt", "secret");
        // `user` comes before `pack` because the list order is the search order. No TearDown is
        // needed here: the fixture's own puts the saved list back.
        engine::Files::instance().setResourceDirs({(root / "user").string(), (root / "pack").string()});
    }
};

TEST_F(PlatformFiles, DirectoriesAreSearchedInOrder) {
    auto& files = engine::Files::instance();
    EXPECT_EQ(files.fullPath("both.png"), (root / "user" / "both.png").string());
    EXPECT_EQ(files.fullPath("only-pack.png"), (root / "pack" / "only-pack.png").string());
    EXPECT_EQ(files.fullPath("sub/nested.plist"), (root / "pack" / "sub" / "nested.plist").string());
    EXPECT_EQ(files.fullPath("nowhere.png"), "");
    EXPECT_FALSE(files.exists("nowhere.png"));

    auto bytes = files.read("both.png");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "user");
    EXPECT_FALSE(files.read("nowhere.png"));
}

TEST_F(PlatformFiles, NamesThatLeaveTheDirectoryAreRefused) {
    auto& files = engine::Files::instance();
    const std::string absolute = (root / "secret.txt").string();
    // From `pack`, "sub/../../secret.txt" leads to a file that exists, as does the absolute path,
    // so an empty answer here comes from refusing the name and not from a failed search. ".." and
    // the empty name would join to a directory.
    for (const std::string& name :
         {absolute, std::string("../secret.txt"), std::string("sub/../../secret.txt"), std::string(".."),
          std::string("")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files.fullPath(name), "");
        EXPECT_FALSE(files.read(name));
    }
    // Dots inside a name are not a ".." segment.
    writeText(root / "pack" / "a..b.png", "dots");
    // A test for the substring ".." would refuse this name too; the check has to compare whole
    // segments.
    EXPECT_NE(files.fullPath("a..b.png"), "");
}

TEST_F(PlatformFiles, DirectoriesAreNotResources) {
    // SetUp made `pack/sub` by writing the nested file into it, so the name exists on disk and is
    // turned down for being a directory.
    EXPECT_EQ(engine::Files::instance().fullPath("sub"), "");
}

// A name in the resource directory that is not a file is passed over for the
// next place, with a line saying what stands there.
TEST_F(PlatformFiles, WhatStandsInPlaceOfAResourceFileIsNamedInTheLog) {
    const fs::path user = root / "user";
    fs::create_directories(user / "dir.png");
    fs::create_symlink("loop.png", user / "loop.png");
    fs::create_symlink("nowhere.png", user / "dangling.png");
    const std::pair<const char*, const char*> cases[] = {
        {"dir.png", "a directory"}, {"loop.png", "a symlink loop"}, {"dangling.png", "a dangling link"}};
    for (const auto& [name, what] : cases) {
        SCOPED_TRACE(name);
        writeText(root / "pack" / name, "pack");
        logs.clear();
        const auto bytes = engine::Files::instance().read(name);
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "pack");
        EXPECT_EQ(logged((user / name).string() + " passed over: " + what), 1);
        EXPECT_EQ(logs.size(), 1u);
    }
}

// The real disk: what is not a regular file, or grows past the limit as it
// is read, is an error with its reason, and a FIFO does not block the read.
TEST_F(PlatformFiles, TheDiskReaderRefusesWhatIsNoRegularFileOfItsSize) {
    engine::DiskReader disk;
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
    EXPECT_EQ(disk.read((root / "pack" / "sub").string(), 100).error(), "a directory");
    EXPECT_EQ(disk.read((root / "fifo").string(), 100).error(), "not a regular file");
    EXPECT_EQ(disk.read((root / "absent").string(), 100).error(), "No such file or directory");
    EXPECT_EQ(disk.read((root / "secret.txt").string(), 5).error(), "larger than 5 bytes");
    EXPECT_EQ(disk.read((root / "secret.txt").string(), 6).value().size(), 6u);
    if (fs::exists("/proc/self/pagemap")) {
        EXPECT_FALSE(disk.read("/proc/self/pagemap", 1 << 20));
    }
}

// Every reader of resources meets a failing read as it meets a missing file:
// an empty result and one log line, never an exception.
TEST_F(PlatformFiles, AFailingReadGivesWhatAMissingFileGivesWithOneLogLine) {
    writeText(root / "user" / "girl.atlas", "girl.png\n");
    int n = 0;
    for (const auto& [fault, reader] : deviceFaults()) {
        SCOPED_TRACE(fault);
        // Names of each case's own: a file's line is logged once in a process.
        const std::string name = "fault" + std::to_string(++n);
        for (const char* type : {".png", ".plist", ".json"})
            writeText(root / "user" / (name + type), "content");
        auto disk = std::make_shared<FaultyDisk>(name + ".");
        disk->failures = -1;
        disk->fault = reader;
        auto& files = engine::Files::instance();
        files.setDiskReader(disk);
        logs.clear();
        EXPECT_NO_THROW({
            const auto bytes = files.read(name + ".png");
            EXPECT_FALSE(bytes);
            EXPECT_NE(bytes.error(), engine::Files::kMissing);
            EXPECT_EQ(engine::TextureCache::instance().get(name + ".png"), nullptr);
            engine::RefPtr<engine::ParticleSystem> particles(engine::ParticleSystem::create(name + ".plist"));
            EXPECT_FALSE(particles->loaded());
            engine::RefPtr<engine::SkeletonNode> girl(
                engine::SkeletonNode::create(name + ".json", "girl.atlas"));
            EXPECT_FALSE(girl->loaded());
        });
        EXPECT_EQ(logged("unreadable picture: " + name + ".png"), 1);
        EXPECT_EQ(logged("particle file " + name + ".plist"), 1);
        EXPECT_EQ(logged("skeleton " + name + ".json"), 1);
        EXPECT_EQ(logs.size(), 3u) << logs.front();
        engine::AutoreleasePool::instance().drain();
        files.setDiskReader(nullptr);
    }
    engine::TextureCache::instance().clear();
}

TEST_F(PlatformFiles, WritableDirIsCreatedAndEndsWithASeparator) {
    auto& files = engine::Files::instance();
    // None of the three levels exists yet, so the parents have to be created as well.
    const fs::path dir = root / "deep" / "er" / "data";
    files.setWritableDir(dir.string());
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(files.writableDir(), dir.string() + "/");
    // A separator that is already there must not be doubled.
    files.setWritableDir(dir.string() + "/");
    EXPECT_EQ(files.writableDir(), dir.string() + "/");
}

// A relative directory is kept absolute, so the path handed on to the host
// does not depend on where the program was started.
TEST_F(PlatformFiles, ARelativeWritableDirIsMadeAbsolute) {
    // The current directory belongs to the whole process. It is put back before the check, so that
    // a failure cannot leave later tests inside a scratch directory that TearDown removes.
    const fs::path before = fs::current_path();
    fs::current_path(root);
    engine::Files::instance().setWritableDir("rel/./data");
    const std::string dir = engine::Files::instance().writableDir();
    fs::current_path(before);
    // The temporary directory may be reached through a symbolic link, while the current directory
    // is reported resolved, hence `canonical`. The "." segment is gone from the result.
    EXPECT_EQ(dir, (fs::canonical(root) / "rel" / "data").string() + "/");
}

}  // namespace
}  // namespace platformtest
