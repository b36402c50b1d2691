#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

std::size_t sizeOf(const Texture* t) {
    return static_cast<std::size_t>(t->width()) * static_cast<std::size_t>(t->height()) * 4;
}

}  // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::hit(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return nullptr;
    it->second.used = ++clock_;
    // Held to the end of the frame, as a new one is: a later call that makes
    // room cannot take it from a caller that has not put it on a node yet.
    Texture* t = it->second.texture.get();
    t->retain();
    t->autorelease();
    return t;
}

// Makes room for `texture` within the budget, then holds it; null when the
// pictures in use leave no room for it.
Texture* TextureCache::keep(const std::string& key, Texture* texture) {
    const std::size_t size = sizeOf(texture);
    while (bytes_ + size > budget_) {
        // The cache's own reference is the only one: no node shows it.
        auto unused = textures_.end();
        for (auto it = textures_.begin(); it != textures_.end(); ++it)
            if (it->second.texture->refCount() == 1 &&
                (unused == textures_.end() || it->second.used < unused->second.used))
                unused = it;
        if (unused == textures_.end()) {
            logOnce("picture budget:" + key, "picture " + key + " refused: the pictures in use fill the " +
                                                 std::to_string(budget_ >> 20) + " MiB the cache may hold");
            return nullptr;
        }
        bytes_ -= sizeOf(unused->second.texture.get());
        textures_.erase(unused);
    }
    bytes_ += size;
    textures_[key] = Entry{texture, ++clock_};
    return texture;
}

Texture* TextureCache::get(const std::string& file) {
    if (file.empty()) return nullptr;
    if (Texture* t = hit(file)) return t;
    // Misses are not remembered: a picture may appear later (a user's package).
    // Read through Files, so a picture that only the host's package holds is found too.
    bool found = false;
    std::string error;
    const auto bytes = Files::instance().read(file, &found, &error);
    if (!found) {
        logOnce("picture:" + file, "missing picture: " + file);
        return nullptr;
    }
    auto image = bytes ? decodePng(*bytes, &error) : std::nullopt;
    Texture* texture = image ? Texture::fromImage(*image, file) : nullptr;
    if (!texture) {
        logOnce("picture:" + file, "unreadable picture: " + file + (error.empty() ? "" : " (" + error + ")"));
        return nullptr;
    }
    return keep(file, texture);
}

Texture* TextureCache::get(const std::string& key, const std::function<Texture*()>& make) {
    if (Texture* t = hit(key)) return t;
    Texture* texture = make ? make() : nullptr;
    return texture ? keep(key, texture) : nullptr;
}

void TextureCache::clear() {
    textures_.clear();
    bytes_ = 0;
}

}  // namespace engine
