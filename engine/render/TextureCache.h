#pragma once
// Textures by file name, read once through the file utilities. A missing or
// unreadable picture is logged once and gives null. The cache holds at most
// its budget of pixels (kBudgetBytes unless set): to take a new picture it
// first lets go of the pictures no node uses any more, the longest unused
// first; a picture that still does not fit is refused (logged once), as an
// unreadable one is.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

class Texture;

class TextureCache {
public:
    static constexpr std::size_t kBudgetBytes = std::size_t{256} * 1024 * 1024;

    static TextureCache& instance();
    Texture* get(const std::string& file);
    // A picture made from other bytes than a file of its own (a particle
    // file's embedded picture), cached under `key` like a file: `make` runs
    // only when the key is not held.
    Texture* get(const std::string& key, const std::function<Texture*()>& make);
    std::size_t bytes() const { return bytes_; }  // pixels held, 4 bytes each
    std::size_t budget() const { return budget_; }
    void setBudget(std::size_t bytes) { budget_ = bytes; }  // held pictures stay until room is made
    void clear();

private:
    struct Entry {
        RefPtr<Texture> texture;
        std::uint64_t used = 0;  // when it was last asked for
    };
    Texture* hit(const std::string& key);
    Texture* keep(const std::string& key, Texture* texture);
    std::map<std::string, Entry> textures_;
    std::size_t bytes_ = 0;
    std::size_t budget_ = kBudgetBytes;
    std::uint64_t clock_ = 0;
};

}  // namespace engine
