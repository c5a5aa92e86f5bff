#include "Abilities/ZorvAbilitySystemComponent.h"

#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "TestKit/WorldTestKit.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace vorel::test
{
namespace
{

// Match worlds tick on their own threads and each grants abilities: each
// world numbers its own grants, one unbroken run from 1 that no other world
// touches.
TEST(AbilitySystemThreads, EightWorldsGrantingAtOnceEachNumberTheirOwnFromOne)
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
    std::vector<int32_t> FromOne(GrantsEach);
    for (int Index = 0; Index < GrantsEach; ++Index) FromOne[size_t(Index)] = Index + 1;
    for (size_t World = 0; World < Components.size(); ++World)
    {
        std::vector<int32_t> Handles;
        for (const FGameplayAbilitySpec& Spec : Components[World]->ActivatableAbilities.Items)
            Handles.push_back(Spec.Handle);
        EXPECT_EQ(Handles, FromOne) << "world " << World;
    }
}

} // namespace
} // namespace vorel::test
