#pragma once
// Intrusive reference counting. Objects are created with a count of 1 and
// usually handed to the autorelease pool, which drops that count at the end
// of the frame unless a parent (or another owner) has retained them.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();          // deletes the object when the count reaches 0
    Ref* autorelease();      // one release at the next drain
    int refCount() const { return refs_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    int refs_ = 1;
};

// Releases everything added since the last drain; the director drains it last
// in every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    void drain();
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Hands a new object to the autorelease pool and returns it (for create()).
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// Owning smart pointer over Ref (retain on copy, release on destruction).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT(google-explicit-constructor)
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    ~RefPtr() { if (p_) p_->release(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

}  // namespace engine
