/*
 * Gives the process one scratch directory, made on the first call to scratch and removed at exit,
 * and writes input files into it. A failed set-up aborts.
 */
#include "fuzz/Support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace fuzz {

const std::string& scratch() {
    static const std::string dir = [] {
        engine::setLogSink([](const std::string&) {});
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string templ = std::string(base) + "/makeover-fuzz-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so from here on templ holds the real path.
        if (!mkdtemp(templ.data())) std::abort();
        // Its own copy: the static string is gone by the time the exit handlers run.
        static char removeAtExit[256];
        std::snprintf(removeAtExit, sizeof removeAtExit, "%s", templ.c_str());
        // atexit takes a plain function pointer, so the lambda captures nothing and reads the
        // static array.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        engine::Files::instance().setResourceDirs({templ});
        engine::Files::instance().setWritableDir(templ);
        return templ;
    }();
    return dir;
}

void put(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen((scratch() + "/" + name).c_str(), "wb");
    if (!f) std::abort();
    // Empty input skips the write but still leaves an empty file.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace fuzz
