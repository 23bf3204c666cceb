// Blocks of memory by size class, from free lists carved out of large slabs (see SceneMemory.cpp).
#pragma once

#include <cstddef>

class BlockPool {
public:
    static constexpr std::size_t kStep = 16;      // size classes and alignment, bytes
    static constexpr std::size_t kLargest = 512;  // bigger requests go to the ordinary heap
    static constexpr std::size_t kSlabBytes = 64 * 1024;

    // Plain data with nothing to do at start-up or exit: a pool may be used from any static or
    // thread-local destructor, in whatever order those run.
    constexpr BlockPool() = default;

    // A block of at least `size` bytes, aligned to kStep.
    void* Take(std::size_t size);
    // Gives back a block from Take with the same `size`.
    void Give(void* block, std::size_t size);
    // Frees every slab. Only for a pool none of whose blocks is in use any more.
    void Release();

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kClasses = kLargest / kStep;
    static std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

    FreeBlock* free_[kClasses] = {};
    char* slabNext_ = nullptr;
    char* slabEnd_ = nullptr;
    FreeBlock* slabs_ = nullptr;  // each slab's first block links to the slab before it
};
