#pragma once
// Textures by file name, read once through the file utilities. A missing or
// unreadable picture is logged once and gives null. The cache holds at most
// its budget of pixels (kBudgetBytes unless set): to take a new picture it
// first lets go of the pictures no node uses any more, the longest unused
// first; a picture that still does not fit is refused (logged once) from its
// header's size, before it is decoded. What was refused, missing or
// unreadable is remembered and not read again: a refused picture until the
// cache could make room for it, a missing one until the file places change.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Result.h"

namespace engine {

class Texture;

class TextureCache {
public:
    static constexpr std::size_t kBudgetBytes = std::size_t{256} * 1024 * 1024;

    static TextureCache& instance();
    Texture* get(const std::string& file);
    // A picture from other bytes than a file of its own (a particle file's
    // embedded picture, its texture named `name`), cached under `key` like a
    // file: `png` gives the PNG file's bytes and runs only when the key is
    // neither held nor remembered as refused. Fails with why it is not held.
    Result<Texture*> get(const std::string& key, const std::string& name,
                         const std::function<Result<std::vector<std::uint8_t>>()>& png);
    std::size_t bytes() const { return bytes_; }  // pixels held, 4 bytes each
    std::size_t budget() const { return budget_; }
    void setBudget(std::size_t bytes) { budget_ = bytes; }  // held pictures stay until room is made
    void clear();

private:
    struct Entry {
        RefPtr<Texture> texture;
        std::uint64_t used = 0;  // when it was last asked for
    };
    // A picture not held, and why: refused for `size` bytes (0: missing or unreadable).
    struct Miss {
        std::string why;
        std::size_t size = 0;
        std::uint64_t places = 0;  // the file places it was missing from
    };
    Texture* hit(const std::string& key);
    bool canHold(std::size_t size) const;
    bool makeRoom(const std::string& key, std::size_t size);
    std::map<std::string, Entry> textures_;
    std::map<std::string, Miss> misses_;
    std::size_t bytes_ = 0;
    std::size_t budget_ = kBudgetBytes;
    std::uint64_t clock_ = 0;
};

}  // namespace engine
