#pragma once
// Textures by file name, read once through the file utilities. A missing or
// unreadable picture is logged once and gives null.
#include <map>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

class Texture;

class TextureCache {
public:
    static TextureCache& instance();
    Texture* get(const std::string& file);
    void clear();

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
