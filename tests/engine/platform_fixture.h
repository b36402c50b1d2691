#pragma once
// Shared by the platform tests: a scratch directory of its own, the file
// utilities pointed at it (and put back afterwards), and the log captured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace platformtest {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "", the same as an empty one; check `exists` where the
// difference matters.
inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A disk whose reads of the paths that contain `part` fail as `fault` says,
// `failures` times (-1: every time); every other read is the real disk's.
class FaultyDisk : public engine::DiskReader {
public:
    using Reader =
        std::function<engine::Result<std::vector<std::uint8_t>>(const std::string&, std::uintmax_t)>;
    explicit FaultyDisk(std::string part) : part_(std::move(part)) {}
    Reader fault;
    int failures = 0;
    int reads = 0;  // of every path
    engine::Result<std::vector<std::uint8_t>> read(const std::string& path, std::uintmax_t limit) override {
        ++reads;
        if (failures != 0 && path.find(part_) != std::string::npos) {
            if (failures > 0) --failures;
            return fault(path, limit);
        }
        return DiskReader::read(path, limit);
    }

private:
    std::string part_;
};

// The faults of a real device, each as a reader for FaultyDisk: an I/O
// error, a directory put in the file's place between its lookup and its
// read, a regular file of size 0 that the kernel makes as it is read, and
// (not as root, who reads it all the same) a file of mode 000.
inline std::vector<std::pair<std::string, FaultyDisk::Reader>> deviceFaults() {
    auto real = std::make_shared<engine::DiskReader>();
    std::vector<std::pair<std::string, FaultyDisk::Reader>> faults = {
        {"an I/O error",
         [](const std::string&, std::uintmax_t) -> engine::Result<std::vector<std::uint8_t>> {
             return engine::fail("Input/output error");
         }},
        {"a directory in its place",
         [real](const std::string& path, std::uintmax_t limit) {
             fs::rename(path, path + ".away");
             fs::create_directory(path);
             auto r = real->read(path, limit);
             fs::remove(path);
             fs::rename(path + ".away", path);
             return r;
         }},
    };
    if (fs::exists("/proc/self/pagemap"))
        faults.emplace_back("/proc/self/pagemap", [real](const std::string&, std::uintmax_t limit) {
            return real->read("/proc/self/pagemap", limit);
        });
    if (geteuid() != 0)
        faults.emplace_back("no permission", [real](const std::string& path, std::uintmax_t limit) {
            fs::permissions(path, fs::perms::none);
            auto r = real->read(path, limit);
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            return r;
        });
    return faults;
}

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "platform-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root = templ;
        auto& files = engine::Files::instance();
        savedDirs_ = files.resourceDirs();
        savedWritable_ = files.writableDir();
        files.setWritableDir((root / "writable").string());
        engine::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink({});
        auto& files = engine::Files::instance();
        files.setDiskReader(nullptr);
        files.setResourceDirs(savedDirs_);
        files.setWritableDir(savedWritable_);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Counts lines, not occurrences: a line that contains `part` twice adds one.
    int logged(const std::string& part) const {
        int n = 0;
        for (const auto& line : logs)
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }

    fs::path root;
    std::vector<std::string> logs;

private:
    std::vector<std::string> savedDirs_;
    std::string savedWritable_;
};

}  // namespace platformtest
