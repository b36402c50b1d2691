#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::get(const std::string& file) {
    if (file.empty()) return nullptr;
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();
    // Misses are not remembered: a picture may appear later (a user's package).
    // Read through Files, so a picture that only the host's package holds is found too.
    bool found = false;
    const auto bytes = Files::instance().read(file, &found);
    if (!found) {
        logOnce("picture:" + file, "missing picture: " + file);
        return nullptr;
    }
    std::string error = bytes ? "" : "cannot read the file";
    auto image = bytes ? decodePng(*bytes, &error) : std::nullopt;
    Texture* texture = image ? Texture::fromImage(*image, file) : nullptr;
    if (!texture) {
        logOnce("picture:" + file, "unreadable picture: " + file + (error.empty() ? "" : " (" + error + ")"));
        return nullptr;
    }
    textures_[file] = texture;
    return texture;
}

void TextureCache::clear() {
    textures_.clear();
}

}  // namespace engine
