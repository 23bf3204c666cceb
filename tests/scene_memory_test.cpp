// The scene's own memory: the size-class pool under objects and components, and the quick
// component lookup each object keeps for itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/Engine.h"
#include "engine/FixedScreen.h"

namespace {

struct Block {
    unsigned char* at;
    std::size_t size;
    unsigned char mark;
};

void Fill(const Block& b) { std::memset(b.at, b.mark, std::max<std::size_t>(b.size, 1)); }
bool Intact(const Block& b) {
    return std::all_of(b.at, b.at + std::max<std::size_t>(b.size, 1), [&](unsigned char c) { return c == b.mark; });
}

// Blocks of every class edge (and past the largest) taken, marked, given back in a scattered order
// and taken again: each live block keeps its own bytes, none overlaps another, and each is aligned.
TEST(BlockPool, BlocksOfMixedSizesNeverOverlapAndSurviveReuse) {
    BlockPool pool;
    const std::size_t sizes[] = {1, 15, 16, 17, 31, 100, 256, 511, 512, 513, 4096};
    std::vector<Block> live;
    unsigned char mark = 1;
    auto take = [&](std::size_t size) {
        Block b{static_cast<unsigned char*>(pool.Take(size)), size, mark++};
        if (mark == 0) mark = 1;
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % BlockPool::kStep, 0u) << "size " << size;
        Fill(b);
        live.push_back(b);
    };
    // Enough of the small ones to run through several slabs.
    for (int round = 0; round < 400; ++round)
        for (std::size_t s : sizes) take(s);
    for (std::size_t i = live.size(); i-- > 0;)
        if (i % 3 != 0) {
            ASSERT_TRUE(Intact(live[i])) << "block " << i << " of " << live[i].size << " bytes";
            pool.Give(live[i].at, live[i].size);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
    for (int round = 0; round < 300; ++round)
        for (std::size_t s : sizes) take(s);

    for (const Block& b : live) ASSERT_TRUE(Intact(b)) << "a block of " << b.size << " bytes was overwritten";
    std::vector<Block> byAddress = live;
    std::sort(byAddress.begin(), byAddress.end(), [](const Block& a, const Block& b) { return a.at < b.at; });
    for (std::size_t i = 1; i < byAddress.size(); ++i)
        ASSERT_GE(byAddress[i].at, byAddress[i - 1].at + byAddress[i - 1].size) << "two live blocks overlap";
    for (const Block& b : live) pool.Give(b.at, b.size);
    pool.Release();
}

template <int N>
class Part : public ComponentOf<Part<N>> {
public:
    int value = N;
};

// A clone's lookups reach its own components, in the quick entries and past them, also after the
// original has gone.
TEST(SceneObjectLookup, AClonesComponentsAreItsOwnAndOutliveTheOriginal) {
    FixedScreen screen;
    Services services;
    Engine engine(services, screen);
    engine.LoadScene([&](Scene& s) {
        SceneObject& original = s.CreateObject("original");
        original.AddComponent<Part<1>>();
        original.AddComponent<Part<2>>();
        original.AddComponent<Part<3>>();
        original.AddComponent<Part<4>>();
        original.AddComponent<Part<5>>();
        original.AddComponent<Part<6>>().value = 60;
    });
    SceneObject& original = *engine.Find("original");
    SceneObject* clone = &engine.Clone(original, nullptr, {});
    EXPECT_NE(clone->GetComponent<Part<1>>(), original.GetComponent<Part<1>>());
    EXPECT_NE(clone->GetComponent<Part<6>>(), original.GetComponent<Part<6>>());
    engine.DestroyImmediate(original);
    clone->GetComponent<Part<2>>()->value = 20;

    const int expected[] = {1, 20, 3, 4, 5, 60};
    const int found[] = {clone->GetComponent<Part<1>>()->value, clone->GetComponent<Part<2>>()->value,
                         clone->GetComponent<Part<3>>()->value, clone->GetComponent<Part<4>>()->value,
                         clone->GetComponent<Part<5>>()->value, clone->GetComponent<Part<6>>()->value};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(found[i], expected[i]) << "component " << i + 1;
    for (const auto& c : clone->Components()) EXPECT_EQ(&c->Object(), clone);
    EXPECT_EQ(clone->GetComponent<SpriteView>(), nullptr);
}

}  // namespace
