// Memory of scene objects and components: free lists by size, carved from large slabs.
//
// A game makes and frees hundreds of grains a second (an object and three components each) and
// frees thousands at once in a big clear; the general heap spends a good part of the frame on that
// churn, sorting freed chunks back into its bins. Here a freed block goes on the front of its size's
// list and the next object of that size takes it back, which also keeps the grains of a board close
// together. The slabs are never given back: what the scene needed at its fullest it keeps.
//
// Under AddressSanitizer every block comes from the ordinary heap instead, so that a use after free,
// an overflow or a leak is still caught where it happens rather than hidden inside a slab.
#include <new>

#include "engine/BlockPool.h"
#include "engine/SceneObject.h"

#if defined(__SANITIZE_ADDRESS__)
#define GRAINLINE_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRAINLINE_HEAP_ONLY 1
#endif
#endif

void* BlockPool::Take(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t k = ClassOf(size);
    if (FreeBlock* b = free_[k]) {
        free_[k] = b->next;
        return b;
    }
    const std::size_t bytes = (k + 1) * kStep;
    if (static_cast<std::size_t>(slabEnd_ - slabNext_) < bytes) {
        // The old slab's tail, smaller than one block of this size, stays unused.
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        auto* link = reinterpret_cast<FreeBlock*>(slab);
        link->next = slabs_;
        slabs_ = link;
        slabNext_ = slab + kStep;
        slabEnd_ = slab + kSlabBytes;
    }
    void* p = slabNext_;
    slabNext_ += bytes;
    return p;
}

void BlockPool::Give(void* block, std::size_t size) {
    if (!block) return;
    if (size == 0 || size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t k = ClassOf(size);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_[k];
    free_[k] = b;
}

void BlockPool::Release() {
    while (slabs_) {
        FreeBlock* slab = slabs_;
        slabs_ = slab->next;
        ::operator delete(slab);
    }
    for (FreeBlock*& f : free_) f = nullptr;
    slabNext_ = slabEnd_ = nullptr;
}

namespace {
#ifndef GRAINLINE_HEAP_ONLY
// One per thread, so that engines on different threads never share a list. Never released: an
// object may still be freed by a late destructor.
constinit thread_local BlockPool pool;
void* Take(std::size_t size) { return pool.Take(size); }
void Give(void* p, std::size_t size) { pool.Give(p, size); }
#else
void* Take(std::size_t size) { return ::operator new(size); }
void Give(void* p, std::size_t) { ::operator delete(p); }
#endif
}  // namespace

void* TakeSceneMemory(std::size_t size) { return Take(size); }
void GiveSceneMemory(void* p, std::size_t size) { Give(p, size); }
void* Component::operator new(std::size_t size) { return Take(size); }
void Component::operator delete(void* p, std::size_t size) { Give(p, size); }
void* SceneObject::operator new(std::size_t size) { return Take(size); }
void SceneObject::operator delete(void* p, std::size_t size) { Give(p, size); }
