/*
 * Gives a test case a fresh directory under the system's temporary one and undoes its changes to
 * process-wide state at the end. SetUp saves the resource and writable directories before it
 * redirects the latter into `root`, and TearDown restores them before deleting the tree. A derived
 * fixture therefore calls the base SetUp first and the base TearDown last. Log lines gather in
 * `logs`, which `logged` searches.
 */
#pragma once
// Shared by the platform tests: a scratch directory of its own, the file
// utilities pointed at it (and put back afterwards), and the log captured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // `mkdtemp` replaces the six X characters in place, so the string must be writable and is
        // the real path afterwards.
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
        // The sink captures `this`, so it has to go before the fixture is destroyed.
        engine::setLogSink({});
        auto& files = engine::Files::instance();
        files.setResourceDirs(savedDirs_);
        files.setWritableDir(savedWritable_);
        // With an error code, a failed clean-up does not throw out of TearDown.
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
