// Matches side by side in one process: what a match numbers and draws (its
// ability grant handles, its weak spots' cone draws) follows from its own
// seed alone, whatever another world of the process does meanwhile.

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Weapons/WeakSpots.h"
#include "Physics/HitResult.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace vorel::test
{
namespace
{

// What a match handed out, in order.
struct FDrawn
{
    std::vector<int32_t> Handles;
    std::vector<FVector> Spots;

    bool operator==(const FDrawn&) const = default;
};

// One player in front of a wall, with an ability component.
class FMatch
{
public:
    explicit FMatch(std::optional<uint64_t> Seed) : World(MakeWorldForTest({}, Seed))
    {
        auto* Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
        State = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
        State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
            State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
        Controller->PlayerState = State;
        State->Owner = Controller;
        APawn* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Controller->Possess(Pawn);
        Pawn->SetActorLocation(FVector{0.0f, 0.0f, 0.0f});
        Pawn->ViewRotation = FRotator{};
        Wall = SpawnPiece(*World, PiecePath("W", 1, "Solid"), FVector{200.0f, 35.0f, 0.0f}, 90.0f);
    }

    // A grant, then a strike on the weak spot, which searches its cone for a
    // new place.
    void Step()
    {
        Drawn.Handles.push_back(
            UZorvAbilitySystemComponent::GrantAbility(*State->AbilitySystemComponent, nullptr, nullptr, -1, false)
                .Handle);
        FHitResult Hit;
        Hit.bBlockingHit = true;
        Hit.ImpactPoint = FVector{192.0f, 35.0f, 60.0f};
        Hit.ImpactNormal = FVector{-1.0f, 0.0f, 0.0f};
        Hit.Actor = Wall;
        World->TimeSeconds += 1.0f;
        ZorvWeakSpots::OnMeleeHit(*World, *State, *Wall, Hit, true, std::nullopt);
        const std::optional<ZorvWeakSpots::FEntry> Entry = ZorvWeakSpots::EntryFor(*Wall, *State);
        Drawn.Spots.push_back(Entry ? Entry->Location : FVector{});
    }

    FDrawn Drawn;

private:
    std::unique_ptr<UWorld> World;
    APlayerState* State = nullptr;
    ABuildingActor* Wall = nullptr;
};

TEST(MatchIsolation, TwoWorldsOfOneSeedNumberAndDrawTheSameWhateverAnotherWorldDoes)
{
    FQuietLog Quiet;
    constexpr int Steps = 12;
    FMatch First(77);
    FMatch Busy(77);
    for (int Index = 0; Index < Steps; ++Index)
    {
        First.Step();
        Busy.Step();
        Busy.Step();
    }
    // The second world of the seed starts after the busy one has run ahead.
    FMatch Second(77);
    for (int Index = 0; Index < Steps; ++Index)
    {
        Busy.Step();
        Second.Step();
    }
    EXPECT_EQ(Second.Drawn, First.Drawn);
    // The match's own grants follow on from what its possession granted,
    // with no gaps: no other world took a handle in between.
    for (size_t Index = 1; Index < First.Drawn.Handles.size(); ++Index)
        EXPECT_EQ(First.Drawn.Handles[Index], First.Drawn.Handles[0] + int32_t(Index));
    // Each strike moved the spot: the draws are what placed it.
    for (size_t Index = 1; Index < First.Drawn.Spots.size(); ++Index)
        EXPECT_NE(First.Drawn.Spots[Index], First.Drawn.Spots[Index - 1]) << "strike " << Index;
    // Another seed, or none, draws otherwise.
    FMatch Other(78);
    FMatch Unseeded(std::nullopt);
    for (int Index = 0; Index < Steps; ++Index)
    {
        Other.Step();
        Unseeded.Step();
    }
    EXPECT_NE(Other.Drawn.Spots, First.Drawn.Spots);
    EXPECT_NE(Unseeded.Drawn.Spots, First.Drawn.Spots);
}

} // namespace
} // namespace vorel::test
