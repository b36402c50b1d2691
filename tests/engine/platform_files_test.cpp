// Resource look-up by bare name in order, names that would leave a resource
// directory, and the writable directory.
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
