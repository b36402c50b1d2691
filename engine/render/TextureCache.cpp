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
    const std::string path = Files::instance().fullPath(file);
    if (path.empty()) {
        logOnce("picture:" + file, "missing picture: " + file);
        return nullptr;
    }
    std::string error;
    auto image = loadPng(path, &error);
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
