// Prop possession in the Swamp: activating the zone's ability spawns a prop
// and its holder, each client is told the mesh once it has both, and every
// way a possession ends takes both actors away half a second later.

#include "ZoneWorld.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Core/ClassArray.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Zones/PropPossession.h"
#include "Game/Zones/RiftZones.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvPossessedProp.h"
#include "Net/IpNetDriver.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using P = ZorvPropPossession;

FVector Swamp()
{
    for (const ZorvRiftZones::FZone& Zone : ZorvRiftZones::Zones())
        if (Zone.Name == "Swamp") return FVector{Zone.X, Zone.Y, Zone.Z};
    return {};
}

class PropPossession : public FZoneWorldTest
{
protected:
    P::FState& State() { return World->GetSubsystem<P::FState>(); }
    void Tick(float Now)
    {
        At(Now);
        ZorvRiftZones::Tick(*World);
        P::Tick(*World);
    }
    // The pawn's grant of the possess ability, from the Swamp.
    const FGameplayAbilitySpec* PossessSpec(const APawn& Pawn)
    {
        for (const FGameplayAbilitySpec& Spec : AbilitiesOf(Pawn).ActivatableAbilities.Items)
            if (Spec.Ability != nullptr && Spec.Ability->Name.ToString().find(P::AbilityFragment) != std::string::npos)
                return &Spec;
        return nullptr;
    }
    void Possess(const APawn& Pawn)
    {
        const FGameplayAbilitySpec* Spec = PossessSpec(Pawn);
        ASSERT_NE(Spec, nullptr) << "the Swamp grants the possess ability";
        P::OnAbilityActivated(*Pawn.PlayerState, *Spec);
    }
    // A player in the Swamp that has possessed a prop, or null (with the
    // failure recorded).
    APawn* PossessedInSwamp()
    {
        APawn* Pawn = AddPlayer(Swamp());
        if (Pawn == nullptr) return nullptr;
        Tick(1.0f);
        Possess(*Pawn);
        EXPECT_EQ(State().Possessions.size(), 1u);
        return State().Possessions.size() == 1 ? Pawn : nullptr;
    }
    // Both actors of a possession, opened on every connection.
    void OpenPossessionChannels(const P::FPossession& Possession)
    {
        for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
        {
            Channels.Open(*Connection, Possession.Holder.Get());
            Channels.Open(*Connection, Possession.Prop.Get());
        }
    }
};

TEST_F(PropPossession, AnActivationInTheSwampTurnsThePawnIntoAPropWithItsHolder)
{
    FLogCapture Log;
    Start();
    APawn* Pawn = PossessedInSwamp();
    ASSERT_NE(Pawn, nullptr);
    const P::FPossession& Possession = State().Possessions[0];
    const AZorvPossessedProp* Holder = Possession.Holder.Get();
    const ABuildingActor* Prop = Possession.Prop.Get();
    ASSERT_TRUE(Holder && Prop);
    EXPECT_EQ(Holder->PawnAttachedTo.Get(), Pawn);
    EXPECT_EQ(Holder->CopiedProp.Get(), Prop);
    EXPECT_TRUE(Holder->bShouldBeHiding);
    EXPECT_EQ(Holder->ClassPath, P::HolderClass);
    EXPECT_EQ(Holder->AttachmentReplication.AttachParent.Get(), Pawn);
    EXPECT_EQ(Holder->AttachmentReplication.AttachSocket.ToString(), "pelvis");
    EXPECT_EQ(Holder->Owner.Get(), Pawn);
    EXPECT_EQ(Prop->Owner.Get(), Holder);
    EXPECT_EQ(Prop->Location, Pawn->Location);
    EXPECT_EQ(Pawn->PossessedProp.Get(), Holder);
    EXPECT_TRUE(Holder->bReplicates && Prop->bReplicates);
    EXPECT_EQ(EffectsOf(*Pawn, P::EffectPath), 1u);
    EXPECT_EQ(P::PawnInside(*Prop), Pawn);
    EXPECT_EQ(P::PawnInside(*Holder), Pawn);
    EXPECT_EQ(P::PawnInside(*Pawn), nullptr);
    EXPECT_TRUE(Log.Contains("ZorvPropPossession: " + Pawn->Name.ToString() + " possessed a "));

    // A second activation while one is live does nothing.
    Possess(*Pawn);
    EXPECT_EQ(State().Possessions.size(), 1u);
}

TEST_F(PropPossession, AnAbilityWhoseNameOnlyContainsTheFragmentAlsoPossesses)
{
    Start();
    APawn* Pawn = AddPlayer(Swamp());
    ASSERT_NE(Pawn, nullptr);
    Tick(1.0f);
    FGameplayAbilitySpec Variant;
    Variant.Handle = 991;
    Variant.Ability = UAssetRegistry::GetOrCreate(
        "/Game/Variants/GA_MeatPizza_PossessProp_Quiet.Default__GA_MeatPizza_PossessProp_Quiet_C");
    P::OnAbilityActivated(*Pawn->PlayerState, Variant);
    ASSERT_EQ(State().Possessions.size(), 1u);
    EXPECT_EQ(State().Possessions[0].AbilityHandle, 991);
}

TEST_F(PropPossession, EachClientIsToldTheMeshOnceItHasBothActorsLateJoinersToo)
{
    Start();
    APawn* Pawn = PossessedInSwamp();
    ASSERT_NE(Pawn, nullptr);
    OpenPossessionChannels(State().Possessions[0]);
    Tick(1.29f);
    EXPECT_EQ(Calls("MulticastSetStaticMesh"), 0u) << "0.3 s after the possession";
    Tick(1.3f);
    EXPECT_EQ(Calls("MulticastSetStaticMesh"), 1u);

    // A client joins later; it gets its message once it has both channels.
    APawn* Late = AddPlayer(Nowhere);
    ASSERT_NE(Late, nullptr);
    UNetConnection* LateConnection = ConnectionOf(*Late);
    Channels.Open(*LateConnection, State().Possessions[0].Holder.Get());
    Tick(1.4f);
    EXPECT_EQ(Calls("MulticastSetStaticMesh"), 1u) << "the prop's channel is not open yet";
    Channels.Open(*LateConnection, State().Possessions[0].Prop.Get());
    for (const float Now : {1.5f, 1.6f, 1.7f}) Tick(Now);
    EXPECT_EQ(Calls("MulticastSetStaticMesh"), 2u) << "one each, never two";
    const auto& Recorded = World->GetSubsystem<ZorvClientCalls::FRecord>().Calls;
    for (const auto& Call : Recorded)
    {
        if (Call.Rpc != "MulticastSetStaticMesh") continue;
        EXPECT_EQ(Call.Argument.Get(), Pawn);
    }
}

TEST_F(PropPossession, EveryEndTerminatesTheHolderAndRemovesBothActorsHalfASecondLater)
{
    // A pawn destroyed inside the Swamp loses the zone's abilities first, so
    // it ends as having left the zone; an eliminated player's is gone.
    enum class EEnd
    {
        LeftTheZone,
        ClientEnded,
        PawnGone
    };
    struct FCase
    {
        EEnd End;
        const char* Reason;
    };
    const FCase Cases[] = {{EEnd::LeftTheZone, "left the zone"},
                           {EEnd::ClientEnded, "the client ended the ability"},
                           {EEnd::PawnGone, "the pawn is gone"}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Reason);
        FLogCapture Log;
        Start();
        APawn* Pawn = PossessedInSwamp();
        ASSERT_NE(Pawn, nullptr);
        P::FPossession& Possession = State().Possessions[0];
        OpenPossessionChannels(Possession);
        AZorvPossessedProp* Holder = Possession.Holder.Get();
        ABuildingActor* Prop = Possession.Prop.Get();
        const int32_t Handle = Possession.AbilityHandle;

        // A report of another handle ends nothing.
        P::OnAbilityEnded(*Pawn->PlayerState, Handle + 1000);
        EXPECT_TRUE(State().Possessions[0].IsLive());

        At(2.0f);
        switch (Case.End)
        {
        case EEnd::LeftTheZone: Pawn->SetActorLocation(Nowhere); break;
        case EEnd::ClientEnded: P::OnAbilityEnded(*Pawn->PlayerState, Handle); break;
        case EEnd::PawnGone: Pawn->PlayerState->bEliminated = true; break;
        }
        Tick(2.0f);
        ASSERT_EQ(State().Possessions.size(), 1u);
        EXPECT_FALSE(State().Possessions[0].IsLive());
        EXPECT_EQ(Calls("Terminate"), 1u);
        EXPECT_TRUE(Log.Contains(" stopped being a prop - " + std::string(Case.Reason) + "."));
        EXPECT_EQ(P::PawnInside(*Prop), nullptr);
        EXPECT_EQ(Pawn->PossessedProp.Get(), nullptr);
        EXPECT_EQ(EffectsOf(*Pawn, P::EffectPath), 0u);
        // Ending twice is impossible: the ended one is no longer selected.
        P::OnAbilityEnded(*Pawn->PlayerState, Handle);
        Tick(2.49f);
        EXPECT_EQ(Calls("Terminate"), 1u);
        EXPECT_FALSE(Holder->bActorIsBeingDestroyed);
        Tick(2.5f);
        EXPECT_TRUE(Holder->bActorIsBeingDestroyed);
        EXPECT_TRUE(Prop->bActorIsBeingDestroyed);
        EXPECT_TRUE(State().Possessions.empty());
        Channels.Clear(*World);
        World.reset();
    }
}

TEST_F(PropPossession, APossessionThatCannotSpawnItsHolderLeavesNoPropBehind)
{
    FLogCapture Log;
    Start();
    APawn* Pawn = AddPlayer(Swamp());
    ASSERT_NE(Pawn, nullptr);
    Tick(1.0f);
    // A holder class whose default refuses to spawn where it may collide:
    // the holder's spawn fails after the prop's succeeded.
    auto* Default = dynamic_cast<AActor*>(
        GUClassArray::StaticClassForPath<AZorvPossessedProp>(P::HolderClass)->GetDefaultObject());
    ASSERT_NE(Default, nullptr);
    const auto Kept = Default->SpawnCollisionHandlingMethod;
    Default->SpawnCollisionHandlingMethod = ESpawnActorCollisionHandlingMethod::DontSpawnIfColliding;
    const size_t Before = World->NetDriver->GetNetworkObjects().Num();
    for (int Try = 0; Try < 3; ++Try) Possess(*Pawn);
    Default->SpawnCollisionHandlingMethod = Kept;
    EXPECT_EQ(Log.CountOf("ZorvPropPossession: could not spawn the prop - "), 3u);
    EXPECT_TRUE(State().Possessions.empty());
    EXPECT_EQ(World->NetDriver->GetNetworkObjects().Num(), Before) << "every spawned prop went again";
    EXPECT_EQ(Pawn->PossessedProp.Get(), nullptr);

    // Switched off, nothing new is possessed.
    World->Options = RErederIzuravi({{NetSettings::RepTick.Key(), "0"}, {ZoneSettings::PropPossession.Key(), "0"}});
    Possess(*Pawn);
    EXPECT_TRUE(State().Possessions.empty());
}

} // namespace
