#include "Core/BitWriter.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/Setting.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvTeamPrivateInfo.h"
#include "Net/IpNetDriver.h"
#include "World/Actor.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <thread>

using namespace vorel;
using namespace vorel::test;

namespace
{

const FOptionalFloatSetting RelevancyTestCullDistance{"TEST_CULL_DISTANCE", "the class default",
                                                      ESettingNumber::GroupedDigits,
                                                      "cull distance of the test's knob actor"};

// A class whose cull distance a setting overrides.
class ARelevancyKnobActor : public AActor
{
    VOREL_CLASS(ARelevancyKnobActor)
    const FOptionalFloatSetting* NetCullDistanceKnob() const override { return &RelevancyTestCullDistance; }
};

template <typename T>
T* RelevancySpawn(UWorld& World, AActor* Owner = nullptr)
{
    FActorSpawnParameters Params;
    Params.Owner = Owner;
    return World.SpawnActor<T>(GUClassArray::StaticClass<T>(), Params);
}

TEST(ActorRelevancy, RulesInTheirTestOrder)
{
    auto World = MakeWorldForTest();
    AActor* Viewer = RelevancySpawn<AActor>(*World);
    const FVector Near{100.0f, 0.0f, 0.0f};
    const FVector Far{20000.0f, 0.0f, 0.0f};

    struct FCase
    {
        const char* What;
        bool bAlways;
        bool bOwnerOnly;
        bool bOwnedByViewer;
        bool bPlaced;
        std::optional<FVector> View;
        bool bRelevant;
    };
    const FCase Cases[] = {
        {"never placed, far view", false, false, false, false, Far, true},
        {"placed, near", false, false, false, true, Near, true},
        {"placed, beyond 15000", false, false, false, true, Far, false},
        {"placed, no view point", false, false, false, true, std::nullopt, true},
        {"always relevant wins over distance", true, false, false, true, Far, true},
        {"owner-only, not the owner", false, true, false, false, Near, false},
        {"owner-only, owned by the viewer", false, true, true, true, Far, true},
        {"owned by the viewer beats distance", false, false, true, true, Far, true},
    };
    for (const FCase& Case : Cases)
    {
        AActor* Actor = RelevancySpawn<AActor>(*World, Case.bOwnedByViewer ? Viewer : nullptr);
        Actor->bAlwaysRelevant = Case.bAlways;
        Actor->bOnlyRelevantToOwner = Case.bOwnerOnly;
        if (Case.bPlaced) Actor->SetActorLocation(FVector{});
        EXPECT_EQ(Actor->IsNetRelevantFor(Viewer, Case.View), Case.bRelevant) << Case.What;
    }
    EXPECT_TRUE(Viewer->IsNetRelevantFor(Viewer, Far));
}

TEST(ActorRelevancy, ExactlyAtTheCullDistanceIsCulled)
{
    auto World = MakeWorldForTest();
    AActor* Actor = RelevancySpawn<AActor>(*World);
    Actor->SetActorLocation(FVector{});
    EXPECT_TRUE(Actor->IsNetRelevantFor(nullptr, FVector{14999.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(Actor->IsNetRelevantFor(nullptr, FVector{15000.0f, 0.0f, 0.0f}));
}

TEST(ActorRelevancy, NetCullZeroMakesEveryNonOwnerOnlyActorRelevant)
{
    auto World = MakeWorldForTest({{"NET_CULL", "0"}});
    AActor* Actor = RelevancySpawn<AActor>(*World);
    Actor->SetActorLocation(FVector{});
    EXPECT_TRUE(Actor->IsNetRelevantFor(nullptr, FVector{1.0e6f, 0.0f, 0.0f}));
    Actor->bOnlyRelevantToOwner = true;
    EXPECT_FALSE(Actor->IsNetRelevantFor(nullptr, FVector{1.0e6f, 0.0f, 0.0f}));
}

TEST(ActorRelevancy, CullDistanceKnobTable)
{
    struct FCase
    {
        const char* Setting;
        float Squared;
    };
    const FCase Cases[] = {
        {"5000", 25000000.0f}, {"0", AActor::DefaultNetCullDistanceSquared},
        {"-1", AActor::DefaultNetCullDistanceSquared}, {"abc", AActor::DefaultNetCullDistanceSquared},
        {"1,000", 1000000.0f}, {"2e3", 4000000.0f},
    };
    for (const FCase& Case : Cases)
    {
        auto World = MakeWorldForTest({{"TEST_CULL_DISTANCE", Case.Setting}});
        EXPECT_EQ(RelevancySpawn<ARelevancyKnobActor>(*World)->EffectiveNetCullDistanceSquared(), Case.Squared)
            << Case.Setting;
    }
    auto Unset = MakeWorldForTest();
    ARelevancyKnobActor* Actor = RelevancySpawn<ARelevancyKnobActor>(*Unset);
    EXPECT_EQ(Actor->EffectiveNetCullDistanceSquared(), AActor::DefaultNetCullDistanceSquared);
    // Computed once: a later change of the class default does not show.
    Actor->NetCullDistanceSquared = 1.0f;
    EXPECT_EQ(Actor->EffectiveNetCullDistanceSquared(), AActor::DefaultNetCullDistanceSquared);
}

TEST(ActorRelevancy, APawnIsNeverCulledByDefault)
{
    auto World = MakeWorldForTest();
    APawn* Pawn = RelevancySpawn<APawn>(*World);
    Pawn->SetActorLocation(FVector{});
    EXPECT_EQ(Pawn->NetCullDistanceSquared, FLT_MAX);
    EXPECT_TRUE(Pawn->IsNetRelevantFor(nullptr, FVector{1.0e9f, 0.0f, 0.0f}));
}

TEST(ActorRelevancy, AnInventoryGoesToItsOwnPlayerOnly)
{
    auto World = MakeWorldForTest();
    auto* Ours = RelevancySpawn<APlayerController>(*World);
    auto* Theirs = RelevancySpawn<APlayerController>(*World);
    auto* Inventory = RelevancySpawn<AZorvInventory>(*World, Ours);
    EXPECT_TRUE(Inventory->IsNetRelevantFor(Ours, std::nullopt));
    EXPECT_FALSE(Inventory->IsNetRelevantFor(Theirs, std::nullopt));
    EXPECT_FALSE(Inventory->IsNetRelevantFor(Theirs, FVector{}));
}

TEST(ActorRelevancy, TeamPrivateInfoIsSeenOnlyByItsTeam)
{
    auto World = MakeWorldForTest();
    auto* Team = RelevancySpawn<AZorvTeamPrivateInfo>(*World);
    Team->TeamIndex = 4;
    auto* Ours = RelevancySpawn<APlayerController>(*World);
    auto* Theirs = RelevancySpawn<APlayerController>(*World);
    auto* OurState = RelevancySpawn<APlayerState>(*World);
    auto* TheirState = RelevancySpawn<APlayerState>(*World);
    OurState->TeamIndex = 4;
    TheirState->TeamIndex = 5;
    Ours->PlayerState = OurState;
    Theirs->PlayerState = TheirState;
    EXPECT_TRUE(Team->IsNetRelevantFor(Ours, std::nullopt));
    EXPECT_FALSE(Team->IsNetRelevantFor(Theirs, std::nullopt));
    // A controller without a player state, and other viewers: the actor rule.
    EXPECT_TRUE(Team->IsNetRelevantFor(RelevancySpawn<APlayerController>(*World), std::nullopt));
    EXPECT_TRUE(Team->IsNetRelevantFor(RelevancySpawn<APawn>(*World), std::nullopt));
}

TEST(ActorMovement, GatherEstimatesVelocityFromTheMoveSinceTheLastGather)
{
    auto World = MakeWorldForTest();
    AActor* Actor = RelevancySpawn<AActor>(*World);
    Actor->SetActorLocation(FVector{0.0f, 0.0f, 0.0f});
    Actor->GatherCurrentMovement(1.0f);
    EXPECT_EQ(Actor->ReplicatedMovement.LinearVelocity, FVector{});
    Actor->SetActorLocation(FVector{100.0f, 0.0f, 0.0f});
    Actor->GatherCurrentMovement(1.5f);
    EXPECT_EQ(Actor->ReplicatedMovement.LinearVelocity, (FVector{200.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Actor->ReplicatedMovement.Location, (FVector{100.0f, 0.0f, 0.0f}));
    // Within 0.0001 s: the previous velocity stays.
    Actor->SetActorLocation(FVector{500.0f, 0.0f, 0.0f});
    Actor->GatherCurrentMovement(1.50005f);
    EXPECT_EQ(Actor->ReplicatedMovement.LinearVelocity, (FVector{200.0f, 0.0f, 0.0f}));
    // A velocity set from outside is left alone.
    Actor->bExternalVelocity = true;
    Actor->ReplicatedMovement.LinearVelocity = FVector{1.0f, 2.0f, 3.0f};
    Actor->GatherCurrentMovement(3.0f);
    EXPECT_EQ(Actor->ReplicatedMovement.LinearVelocity, (FVector{1.0f, 2.0f, 3.0f}));
}

TEST(ActorMovement, ANullLocationIsRefusedWithALine)
{
    auto World = MakeWorldForTest();
    AActor* Actor = RelevancySpawn<AActor>(*World);
    Actor->SetActorLocation(FVector{1.0f, 2.0f, 3.0f});
    FLogCapture Capture;
    Actor->SetActorLocation(std::nullopt);
    EXPECT_EQ(Actor->Location, (FVector{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(Capture.Contains("was moved to a NULL location - ignored, it stays where it was. Whoever computed that "
                                 "location is the bug."));
}

TEST(ActorNetwork, RolesReplicatesAndTheEpoch)
{
    auto World = MakeWorldForTest();
    World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
    ASSERT_TRUE(World->Listen());
    const FRelevancyEpoch& Epoch = World->NetDriver->RelevancyEpoch;
    AActor* Actor = RelevancySpawn<AActor>(*World);
    EXPECT_EQ(Actor->Role, ENetRole::Authority);
    EXPECT_EQ(Actor->RemoteRole, ENetRole::None);
    const int32_t Before = Epoch.Current();
    Actor->SetReplicates(true);
    EXPECT_EQ(Actor->RemoteRole, ENetRole::SimulatedProxy);
    EXPECT_EQ(Epoch.Current(), Before + 1);
    Actor->SetReplicates(true);
    EXPECT_EQ(Epoch.Current(), Before + 1);
    Actor->SetReplicates(false);
    EXPECT_EQ(Actor->RemoteRole, ENetRole::None);
    EXPECT_EQ(Epoch.Current(), Before + 1);
}

TEST(ActorNetwork, RemoteRoleOverrideIsPerThreadAndPerActor)
{
    auto World = MakeWorldForTest();
    AActor* Actor = RelevancySpawn<AActor>(*World);
    AActor* Other = RelevancySpawn<AActor>(*World);
    Actor->SetReplicates(true);
    {
        AActor::FScopedRemoteRole Scope(*Actor, ENetRole::AutonomousProxy);
        EXPECT_EQ(Actor->GetRemoteRole(), ENetRole::AutonomousProxy);
        EXPECT_EQ(Other->GetRemoteRole(), ENetRole::None);
        ENetRole SeenElsewhere = ENetRole::None;
        std::thread([&] { SeenElsewhere = Actor->GetRemoteRole(); }).join();
        EXPECT_EQ(SeenElsewhere, ENetRole::SimulatedProxy);
    }
    EXPECT_EQ(Actor->GetRemoteRole(), ENetRole::SimulatedProxy);
}

TEST(ActorNetwork, FlushNetDormancyWakesADormantActor)
{
    auto World = MakeWorldForTest();
    AActor* Actor = RelevancySpawn<AActor>(*World);
    EXPECT_FALSE(Actor->FlushNetDormancy());
    EXPECT_EQ(Actor->NetUpdateCounter, 1);
    Actor->NetDormancy = 1;
    EXPECT_TRUE(Actor->FlushNetDormancy());
    EXPECT_EQ(Actor->NetDormancy, 0);
    EXPECT_TRUE(Actor->IsPendingWake());
    EXPECT_EQ(Actor->NetUpdateCounter, 2);
}

TEST(ActorNetwork, FirstAttachParentMarksThePropertySetOnce)
{
    auto World = MakeWorldForTest();
    AActor* Actor = RelevancySpawn<AActor>(*World);
    AActor* Parent = RelevancySpawn<AActor>(*World);
    Actor->SetAttachParent(nullptr);
    EXPECT_EQ(Actor->ReplicatedPropertySetVersion, 0);
    Actor->SetAttachParent(Parent);
    Actor->SetAttachParent(Parent);
    EXPECT_TRUE(Actor->bAttachmentSeen);
    EXPECT_EQ(Actor->ReplicatedPropertySetVersion, 1);
    EXPECT_EQ(Actor->AttachmentReplication.AttachParent.Get(), Parent);
    EXPECT_EQ(Actor->AttachmentReplication.RelativeScale3D, FVector{});
}

TEST(ActorNetwork, TearOffOnceWithItsLine)
{
    auto World = MakeWorldForTest();
    AActor* Actor = RelevancySpawn<AActor>(*World);
    FLogCapture Capture;
    Actor->TearOff();
    Actor->TearOff();
    EXPECT_TRUE(Actor->bTearOff);
    EXPECT_EQ(Capture.CountOf(" - clients keep it, the server stops replicating it"), 1u);
}

TEST(ActorNetwork, ADefaultObjectAndAnActorWithoutLevelHaveNoWorld)
{
    auto* Default = dynamic_cast<AActor*>(GUClassArray::StaticClass<AActor>()->GetDefaultObject());
    ASSERT_NE(Default, nullptr);
    EXPECT_EQ(Default->GetWorld(), nullptr);
    EXPECT_EQ(&Default->WorldOptions(), &ZIvorevIzozuzo::Options());
}

TEST(PlayerController, NamedSubObjectsBackpackAndNewActorPayload)
{
    auto World = MakeWorldForTest();
    auto* Controller = RelevancySpawn<APlayerController>(*World);
    EXPECT_TRUE(Controller->bOnlyRelevantToOwner);
    Controller->CreateInteractionComponent();
    UObject* Interaction = Controller->ResolveNamedSubObject("InteractionComp");
    ASSERT_NE(Interaction, nullptr);
    EXPECT_EQ(Interaction->Outer, Controller);
    EXPECT_NE(Controller->ResolveNamedSubObject("MarkerComponent"), nullptr);
    EXPECT_EQ(Controller->ResolveNamedSubObject("interactioncomp"), nullptr);
    Controller->CreateInteractionComponent();
    EXPECT_EQ(Controller->ResolveNamedSubObject("InteractionComp"), Interaction);

    Controller->NetPlayerIndex = 0xA5;
    FBitWriter Writer(64, true);
    Controller->OnSerializeNewActor(Writer);
    ASSERT_EQ(Writer.GetNumBits(), 8);
    EXPECT_EQ(Writer.GetData()[0], 0xA5);

    struct FCase
    {
        std::optional<const char*> Setting;
        int32_t Size;
    };
    const FCase Cases[] = {{std::nullopt, 5}, {"0", 5}, {"x", 5}, {"-3", 5}, {"7", 7}};
    for (const FCase& Case : Cases)
    {
        auto Configured = Case.Setting ? MakeWorldForTest({{"BACKPACK_SIZE", *Case.Setting}}) : MakeWorldForTest();
        EXPECT_EQ(RelevancySpawn<APlayerController>(*Configured)->OverriddenBackpackSize(), Case.Size);
    }
}

TEST(PlayerState, DefaultsAndTheOwningPawn)
{
    auto World = MakeWorldForTest();
    auto* Controller = RelevancySpawn<APlayerController>(*World);
    auto* State = RelevancySpawn<APlayerState>(*World, Controller);
    EXPECT_TRUE(State->bAlwaysRelevant);
    EXPECT_EQ(State->PlayerNamePrivate, "Player");
    EXPECT_EQ(State->TeamIndex, 3);
    EXPECT_EQ(State->DeathInfo.DeathCause, 48);
    ASSERT_EQ(State->HeroId.size(), 32u);
    EXPECT_EQ(State->HeroId.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(State->HeroId, RelevancySpawn<APlayerState>(*World)->HeroId);
    EXPECT_EQ(State->GetOwningPawn(), nullptr);
    auto* Pawn = RelevancySpawn<APawn>(*World);
    Controller->PlayerState = State;
    Controller->Possess(Pawn);
    EXPECT_EQ(State->GetOwningPawn(), Pawn);
    EXPECT_EQ(Pawn->PlayerState.Get(), State);
    EXPECT_EQ(Pawn->Owner.Get(), Controller);
    Controller->UnPossess();
    EXPECT_EQ(Pawn->Controller.Get(), nullptr);
    EXPECT_EQ(Pawn->Owner.Get(), nullptr);
    EXPECT_EQ(State->GetOwningPawn(), nullptr);
}

TEST(GameState, ServerTimeRefreshesOnTheFirstTickAndThenEveryFiveSeconds)
{
    auto World = MakeWorldForTest();
    ASSERT_TRUE(World->SetGameMode(FUrl{}));
    World->GameMode->GameState = RelevancySpawn<AGameState>(*World);
    AGameState* State = World->GameMode->GameState;
    std::vector<float> Refreshes;
    float Last = -1.0f;
    for (int Tick = 0; Tick < 60 * 11; ++Tick)
    {
        World->Tick(1.0f / 60.0f);
        if (State->ReplicatedWorldTimeSeconds != Last) Refreshes.push_back(Last = State->ReplicatedWorldTimeSeconds);
    }
    ASSERT_EQ(Refreshes.size(), 3u);
    EXPECT_FLOAT_EQ(Refreshes[0], 1.0f / 60.0f);
    EXPECT_GE(Refreshes[1], 5.0f + 1.0f / 60.0f);
    EXPECT_LT(Refreshes[1], 5.0f + 2.0f / 60.0f);
    EXPECT_GE(Refreshes[2], Refreshes[1] + 5.0f);
}

} // namespace
