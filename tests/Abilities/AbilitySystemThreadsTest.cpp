#include "Abilities/ZorvAbilitySystemComponent.h"

#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "TestKit/WorldTestKit.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace vorel::test
{
namespace
{

// Match worlds tick on their own threads and each grants abilities: the
// handles they draw stay unique and, all together, one unbroken run.
TEST(AbilitySystemThreads, EightWorldsGrantingAtOnceDrawDistinctHandles)
{
    constexpr int Threads = 8;
    constexpr int GrantsEach = 500;
    std::vector<std::unique_ptr<UWorld>> Worlds;
    std::vector<UZorvAbilitySystemComponent*> Components;
    for (int Index = 0; Index < Threads; ++Index)
    {
        Worlds.push_back(MakeWorldForTest());
        auto* State = Worlds.back()->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
        Components.push_back(UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
            State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>()));
    }
    std::latch Start(Threads);
    {
        std::vector<std::jthread> Granters;
        for (UZorvAbilitySystemComponent* Component : Components)
            Granters.emplace_back([Component, &Start] {
                Start.arrive_and_wait();
                for (int Grant = 0; Grant < GrantsEach; ++Grant)
                    UZorvAbilitySystemComponent::GrantAbility(*Component, nullptr, nullptr, -1, false);
            });
    }
    std::vector<int32_t> Handles;
    for (const UZorvAbilitySystemComponent* Component : Components)
    {
        ASSERT_EQ(Component->ActivatableAbilities.Items.size(), size_t(GrantsEach));
        for (const FGameplayAbilitySpec& Spec : Component->ActivatableAbilities.Items) Handles.push_back(Spec.Handle);
        EXPECT_TRUE(std::is_sorted(Component->ActivatableAbilities.Items.begin(),
                                   Component->ActivatableAbilities.Items.end(),
                                   [](const auto& A, const auto& B) { return A.Handle < B.Handle; }))
            << "each world's own grants rise";
    }
    std::sort(Handles.begin(), Handles.end());
    EXPECT_EQ(std::adjacent_find(Handles.begin(), Handles.end()), Handles.end()) << "no handle twice";
    EXPECT_EQ(Handles.back() - Handles.front(), Threads * GrantsEach - 1) << "no handle skipped";
}

} // namespace
} // namespace vorel::test
