// The client RPCs the features send on their actors' channels (cues, damage,
// harvesting, projectiles, rifts, mines, props, vehicles, creative devices,
// abilities), bit for bit: each on a channel of an actor whose net field
// chain carries it.

#include "ActorChannelTestKit.h"

#include "Data/GameplayTags.h"
#include "Abilities/AbilityRpcs.h"
#include "Abilities/DamageRpcs.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/CreativeRpcs.h"
#include "Game/Gadgets/GadgetRpcs.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Vehicles/VehicleRpcs.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "Game/Weapons/ProjectileRpcs.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Game/Zones/PropRpcs.h"
#include "Game/Zones/ZorvPossessedProp.h"
#include "Physics/HitResult.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using namespace vorel;
using namespace vorel::test;

class FeatureRpcSenders : public ::testing::Test
{
public:
    void SetUp() override { Log::SetSilenced(true); }
    void TearDown() override { Log::SetSilenced(false); }

    template <typename T>
    T* SpawnOfClass(std::string_view ClassPath)
    {
        return Rig.World->SpawnActor<T>(GUClassArray::StaticClassForPath<T>(ClassPath));
    }

    // The one bunch the channel sent, as hex.
    std::string SentHex(FCapturingActorChannel& Channel)
    {
        const std::vector<std::string> Sent = Rig.TakeHex(Channel);
        EXPECT_EQ(Sent.size(), 1u);
        return Sent.empty() ? std::string() : Sent[0];
    }

    FActorChannelRig Rig;
};

namespace
{

struct FFeatureRpcCase
{
    const char* Name;
    std::function<AActor*(FeatureRpcSenders&)> Spawn;
    std::function<bool(UActorChannel&, AActor&)> Send;
    const char* ExpectedHex;
};

} // namespace

TEST_F(FeatureRpcSenders, EachWritesItsParametersBitForBit)
{
    const auto Pawn = [](FeatureRpcSenders& T) -> AActor* { return T.Rig.Spawn<APawn>(); };
    const auto Hook = [](FeatureRpcSenders& T) -> AActor* {
        return T.SpawnOfClass<AZorvProjectileBase>("/Game/Prj/B_Prj_Hook.B_Prj_Hook_Orvane_C");
    };
    const auto Bangs = [](FeatureRpcSenders& T) -> AActor* {
        return T.SpawnOfClass<AZorvProjectileBase>("/Game/Prj/B_Prj_BadgerBangs.B_Prj_Orvane_BadgerBangs_C");
    };
    const auto Zavud = [](FeatureRpcSenders& T) -> AActor* {
        return T.SpawnOfClass<AZorvProjectileBase>("/Game/Prj/B_Prj_ZavudUdavod.B_Prj_Orvane_ZavudUdavod_C");
    };
    const auto Portal = [](FeatureRpcSenders& T) -> AActor* {
        auto* Deployed = T.Rig.Spawn<AZorvDeployedActor>();
        Deployed->ClassPath = "/Game/Rift/ZOV_RiftPortal.ZOV_RiftPortal_Orvane_C";
        return Deployed;
    };
    const auto Mine = [](FeatureRpcSenders& T) -> AActor* { return T.Rig.Spawn<AZorvDidodezoMine>(); };
    const auto Prop = [](FeatureRpcSenders& T) -> AActor* { return T.Rig.Spawn<AZorvPossessedProp>(); };
    const auto Mech = [](FeatureRpcSenders& T) -> AActor* { return T.Rig.Spawn<AZorvMechVehicle>(); };
    const auto Trigger = [](FeatureRpcSenders& T) -> AActor* {
        return T.SpawnOfClass<ABuildingActor>("/Game/Creative/BP_Creative_Trigger.BP_Creative_Trigger_C");
    };
    const auto WithComponent = [](FeatureRpcSenders& T) -> AActor* {
        auto* State = T.Rig.Spawn<APlayerState>();
        State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
        return State;
    };
    const auto ComponentOf = [](AActor& Actor) -> UZorvAbilitySystemComponent& {
        return *static_cast<APlayerState&>(Actor).AbilitySystemComponent;
    };
    const FPredictionKey Key{5, 0, false, true};
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Time = 0.25f;
    Hit.Location = FVector{1.0f, 2.0f, 3.0f};

    const FFeatureRpcCase Cases[] = {
        {"cue executed", Pawn,
         [](UActorChannel& C, AActor& A) { return SendGameplayCueExecutedWithParams(C, 42, &A, FVector{10.0f, 0.0f, -5.0f}); },
         "E3022822560144840D39A01301"},
        {"cue added", Pawn,
         [](UActorChannel& C, AActor&) { return SendGameplayCueAddedWithParams(C, 7, nullptr, FVector{}); }, "130200523D004480810A"},
        {"preload via cue", Pawn, [](UActorChannel& C, AActor& A) { return SendClientPreloadViaCue(C, &A); }, "53022892FDA5458481CA00"},
        {"batched damage cues", Pawn,
         [](UActorChannel& C, AActor& A) {
             return SendNetMulticastOrvaneBatchedDamageCues(C, FVector{100.0f, -50.0f, 20.0f}, FVector{0.0f, 0.6f, 0.8f},
                                                            37.5f, 0xA5, &A, nullptr);
         },
         "8709004886084CF43308990080CCCC66E60000164245430000"},
        {"broadcast explosion", Hook, [&Hit](UActorChannel& C, AActor&) { return SendBroadcastExplosion(C, Hit); }, "B70A00E039010300F20000803EA13E00200020002050810A5400008000"},
        {"hook travel", Hook, [](UActorChannel& C, AActor&) { return SendHookTravel(C, FVector{1.5f, -2.0f, 300.0f}); },
         "BB03D0C20100807F0000008001002C8700"},
        {"event with defaults", Bangs, [](UActorChannel& C, AActor&) { return C.SendEventWithDefaults("HitExplosionTrigger", 3); },
         "CB00B00600"},
        {"vector event", Zavud,
         [](UActorChannel& C, AActor&) { return C.SendVectorEvent("FXandSounds", FVector{4.0f, 5.0f, 6.0f}); }, "BB03A8C201000081000040810000808100"},
        {"rift teleport", Portal,
         [](UActorChannel& C, AActor&) { return SendRiftTeleportFX(C, FVector{-1.0f, 0.0f, 1.0f}); }, "C3031085030000FE02000000000000FE00"},
        {"object event", Mine, [](UActorChannel& C, AActor& A) { return C.SendObjectEvent("TriggerBeep", &A); }, "03014025A200"},
        {"object event none", Mine, [](UActorChannel& C, AActor&) { return C.SendObjectEvent("TriggerBeep", nullptr); },
         "C300400500"},
        {"actor event", Mine, [](UActorChannel& C, AActor&) { return C.SendActorEvent("StopBeep"); }, "BB00380100"},
        {"static mesh", Prop,
         [](UActorChannel& C, AActor& A) { return SendMulticastSetStaticMesh(C, &A, 1.25f, FVector{1.0f, 1.0f, 2.0f}); },
         "570900182F04D2040000FD090000F8030000F80300000004"},
        {"driver input", Mech, [](UActorChannel& C, AActor&) { return SendMulticastDriverInput(C, true); }, "D300D01508"},
        {"signal hit", Trigger, [](UActorChannel& C, AActor&) { return SendSignalHit(C, true); }, "CB00300A04"},
        {"signal hit without value", Trigger, [](UActorChannel& C, AActor&) { return SendSignalHit(C, std::nullopt); }, "C300300200"},
        {"ability succeeded", WithComponent,
         [&](UActorChannel& C, AActor& A) { return SendClientActivateAbilitySucceed(C, ComponentOf(A), 3, Key); }, "2191C20490A81D000000980200"},
        {"ability succeeded with event data", WithComponent,
         [&](UActorChannel& C, AActor& A) {
             return SendClientActivateAbilitySucceedWithEventData(C, ComponentOf(A), 3, Key, &A, nullptr,
                                                                     ZorvGameplayTags::NameOf(12), nullptr,
                                                                     2.5f);
         },
         "41916A1300A0BC081C0000009802800C001300008001004080000000"},
        {"ability ended", WithComponent,
         [&](UActorChannel& C, AActor& A) { return SendClientEndAbility(C, ComponentOf(A), 3, Key); }, "61910205D0C81D00000038290000"},
    };
    for (const FFeatureRpcCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        AActor* Actor = Case.Spawn(*this);
        ASSERT_NE(Actor, nullptr);
        FCapturingActorChannel* Channel = Rig.Open(*Actor);
        Rig.Take(*Channel);
        EXPECT_TRUE(Case.Send(*Channel, *Actor));
        const std::string Hex = SentHex(*Channel);
        EXPECT_EQ(Hex, Case.ExpectedHex);
    }
}
