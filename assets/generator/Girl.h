#pragma once
// The placeholder girl: a small skeleton of the editor's 3.x JSON format (body,
// legs as a weighted mesh, head, arms, eyes), its text atlas and its one page,
// with "Tap" (a wave and a nod), "Idle" (a nod) and "Idle_EB" (a blink).
#include <functional>
#include <string>

#include "Picture.h"

namespace pack {

std::string girlSkeleton();
std::string girlAtlas(const std::string& page);
// The page, each part drawn by `part` (a labelled picture of the part's own
// colour) where the atlas puts it.
Picture girlPage(const std::function<Picture(const std::string& name, int width, int height)>& part);

}  // namespace pack
