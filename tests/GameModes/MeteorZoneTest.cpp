#include "TestKit/MatchTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/MeteorZone.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

TEST(MeteorZone, LowGravityFromTheEdgeInwardsAndBackOnLeaving)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeMatchTestWorld();
    World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
    APlayerController* Player = AddMatchPlayer(*World, 0);
    APawn& Pawn = *Player->Pawn;
    Channels.OpenAll(*World);
    UZorvMovementSet& Movement = *Player->PlayerState->MovementSet;
    const FVector Edge{ZorvMeteorZone::Centre.X + ZorvMeteorZone::Radius, ZorvMeteorZone::Centre.Y, ZorvMeteorZone::Centre.Z};

    Pawn.SetActorLocation(Edge);
    World->Tick(1.0f);
    EXPECT_EQ(Movement.GravityZScale, 0.2f) << "exactly on the sphere counts as inside";
    EXPECT_FLOAT_EQ(Pawn.ShockwaveImmuneUntil, 1.0f + 8.0f);
    World->Tick(1.0f);
    EXPECT_FLOAT_EQ(Pawn.ShockwaveImmuneUntil, 2.0f + 8.0f) << "refreshed on every tick inside";
    const auto& Calls = World->GetSubsystem<ZorvClientCalls::FRecord>().Calls;
    ASSERT_EQ(Calls.size(), 1u) << "entered once";
    EXPECT_EQ(Calls[0].Rpc, "NetMulticast_InvokeGameplayCueAdded_WithParams");
    EXPECT_EQ(Player->PlayerState->AbilitySystemComponent->ActiveGameplayCues.Items.size(), 1u);

    Pawn.SetActorLocation(FVector{Edge.X + 1.0f, Edge.Y, Edge.Z});
    World->Tick(1.0f);
    EXPECT_EQ(Movement.GravityZScale, 1.0f);
    EXPECT_TRUE(Player->PlayerState->AbilitySystemComponent->ActiveGameplayCues.Items.empty());
    EXPECT_FLOAT_EQ(Pawn.ShockwaveImmuneUntil, 10.0f) << "the protection outlasts the zone";

    // Gravity someone else changed inside is theirs to restore.
    Pawn.SetActorLocation(ZorvMeteorZone::Centre);
    World->Tick(1.0f);
    Movement.GravityZScale = 0.5f;
    Pawn.SetActorLocation(FVector{});
    World->Tick(1.0f);
    EXPECT_EQ(Movement.GravityZScale, 0.5f);
    World->DisposeAsync().get();
}

TEST(MeteorZone, TheSwitchStopsEveryChangeIncludingTheRestore)
{
    FQuietLog Quiet;
    auto World = MakeMatchTestWorld({{"METEOR_LOW_GRAVITY", "0"}, {"SHOCKWAVE_IMMUNITY_SECONDS", "3"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    Player->Pawn->SetActorLocation(ZorvMeteorZone::Centre);
    World->Tick(1.0f);
    EXPECT_EQ(Player->PlayerState->MovementSet->GravityZScale, 1.0f);
    EXPECT_EQ(Player->Pawn->ShockwaveImmuneUntil, APawn::NeverTime);
    World->DisposeAsync().get();

    auto Other = MakeMatchTestWorld({{"SHOCKWAVE_IMMUNITY_SECONDS", "3"}});
    APlayerController* Inside = AddMatchPlayer(*Other, 0);
    Inside->Pawn->SetActorLocation(ZorvMeteorZone::Centre);
    Other->Tick(1.0f);
    EXPECT_FLOAT_EQ(Inside->Pawn->ShockwaveImmuneUntil, 4.0f);
    Other->DisposeAsync().get();
}
