// The user-defaults file: loaded (or kept aside as damaged), written back and
// loaded again. What the second load reads must be what the first one read:
// a store that loses or changes a value on its way through is a finding.
#include <cstdint>
#include <filesystem>

#include "engine/platform/UserDefaults.h"
#include "fuzz/Support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = fuzz::scratch();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry, ec);
    fuzz::put("defaults.json", data, size);
    auto& store = engine::UserDefaults::instance();
    store.load();
    const auto values = store.values();
    const auto stored = store.stored();
    if (!store.flush()) __builtin_trap();
    store.load();
    if (store.values() != values || store.stored() != stored) __builtin_trap();
    store.clear();
    return 0;
}
