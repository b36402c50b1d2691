/*
 * Deletes an object when its last owner releases it, and lets a pool postpone releases until
 * drain.
 */
#include "engine/core/Ref.h"

#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(refs_ > 0);
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) {
    // An object added twice is released twice.
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    // A destructor may autorelease more objects; those go in the same drain.
    while (!objects_.empty()) {
        // Swapped out first, because an add from a destructor would otherwise grow the vector
        // being walked.
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) object->release();
    }
}

}  // namespace engine
