#pragma once
// Shared by the fuzz targets: the engine's log silenced, and a scratch
// directory (on /dev/shm when there is one, so a file a run writes costs
// next to nothing) as the only resource and writable directory.
#include <cstdint>
#include <string>

namespace fuzz {

// Once per process: the log goes nowhere; the scratch directory is made.
const std::string& scratch();
// Writes the bytes as the file `name` in the scratch directory.
void put(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
