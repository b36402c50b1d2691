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

// The cache's own reference is the only one: no node shows it.
bool unused(const RefPtr<Texture>& t) {
    return t->refCount() == 1;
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

// Whether letting go of every unused picture would leave room for `size`.
bool TextureCache::canHold(std::size_t size) const {
    std::size_t inUse = 0;
    for (const auto& [key, entry] : textures_)
        if (!unused(entry.texture)) inUse += sizeOf(entry.texture.get());
    return size <= budget_ && inUse <= budget_ - size;
}

// Lets go of unused pictures, the longest unused first, until `size` fits;
// false (logged once) when the pictures in use leave no room for it.
bool TextureCache::makeRoom(const std::string& key, std::size_t size) {
    if (!canHold(size)) {
        logOnce("picture budget:" + key, "picture " + key + " refused: the pictures in use fill the " +
                                             std::to_string(budget_ >> 20) + " MiB the cache may hold");
        return false;
    }
    while (bytes_ + size > budget_) {
        auto oldest = textures_.end();
        for (auto it = textures_.begin(); it != textures_.end(); ++it)
            if (unused(it->second.texture) &&
                (oldest == textures_.end() || it->second.used < oldest->second.used))
                oldest = it;
        bytes_ -= sizeOf(oldest->second.texture.get());
        textures_.erase(oldest);
    }
    return true;
}

Result<Texture*> TextureCache::get(const std::string& key, const std::string& name,
                                   const std::function<Result<std::vector<std::uint8_t>>()>& png) {
    if (Texture* t = hit(key)) return t;
    const std::uint64_t places = Files::instance().places();
    if (auto it = misses_.find(key); it != misses_.end()) {
        const Miss& miss = it->second;
        const bool again = miss.size ? canHold(miss.size) : miss.places != places;
        if (!again) return fail(miss.why);
        misses_.erase(it);
    }
    auto remember = [&](std::string reason, std::size_t size) -> Error {
        misses_[key] = Miss{reason, size, places};
        return fail(std::move(reason));
    };
    Texture* texture = nullptr;
    {
        auto bytes = png ? png() : Result<std::vector<std::uint8_t>>(fail(Files::kMissing));
        if (!bytes) return remember(bytes.error(), 0);
        // The header is enough to know what the pixels would cost.
        const auto size = pngPixelBytes(*bytes);
        if (size && !makeRoom(key, *size)) return remember("refused: over the picture budget", *size);
        // Straight into the texture: no picture-sized copy between.
        auto made = decodePngTexture(*bytes, name);
        if (!made) return remember(made.error(), 0);
        texture = *made;
        const std::size_t madeSize = sizeOf(texture);
        if (!size && !makeRoom(key, madeSize)) return remember("refused: over the picture budget", madeSize);
    }
    bytes_ += sizeOf(texture);
    textures_[key] = Entry{texture, ++clock_};
    return texture;
}

Texture* TextureCache::get(const std::string& file) {
    if (file.empty()) return nullptr;
    // Read through Files, so a picture that only the host's package holds is found too.
    const Result<Texture*> texture = get(file, file, [&] { return Files::instance().read(file); });
    if (texture) return *texture;
    const std::string& why = texture.error();
    if (why == Files::kMissing)
        logOnce("picture:" + file, "missing picture: " + file);
    else if (why.rfind("refused", 0) != 0)
        logOnce("picture:" + file, "unreadable picture: " + file + " (" + why + ")");
    return nullptr;
}

void TextureCache::clear() {
    textures_.clear();
    misses_.clear();
    bytes_ = 0;
}

}  // namespace engine
