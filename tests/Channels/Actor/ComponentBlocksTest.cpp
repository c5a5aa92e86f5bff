#include "ActorChannelTestKit.h"
#include "TestKit/ContentBlockHeader.h"

#include "../../Net/AllocationCounter.h"

#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthBarComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/ObjectGlobals.h"
#include "Replication/RepWriter.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Creative/CreativeBlocks.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Vehicles/ZiplineMotorComponent.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vorel::test
{
namespace
{

// What a client reads of one component block: the header, the sub-object's
// GUID and the decoded property block.
struct FComponentBlockRead : FContentBlockHeader
{
    std::vector<std::string> Names;
    std::vector<RepTest::FDecodedCommand> Properties;
    bool bReadError = false;
};

FComponentBlockRead ReadComponentBlock(const FCapturingActorChannel::FSentBunch& Sent, const FRepLayout* Layout)
{
    FComponentBlockRead Out;
    std::vector<uint8_t> Bytes = Sent.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Sent.NumBits);
    ReadContentBlockHeader(Reader, Out);
    if (Out.bHasRepLayout && Layout != nullptr)
    {
        FBitReader Payload;
        Payload.SetData(Reader, Out.PayloadBits);
        Out.Properties = RepTest::FRepBlockReader(*Layout).ReadPropertyBlock(Payload);
        for (const auto& Command : Out.Properties) Out.Names.push_back(Command.Name);
        Out.bReadError = Payload.IsError;
    }
    Out.bReadError = Out.bReadError || Reader.IsError;
    return Out;
}

FNetworkGUID GuidOf(FActorChannelRig& Rig, const UObject* Object)
{
    return Rig.Pair.Server.PackageMap->GetGuidCache()->GetNetGUID(Object);
}

template <typename T>
T* MakeSubObject(AActor& Outer)
{
    return UObjectGlobals::NewObject<T>(&Outer, GUClassArray::StaticClass<T>());
}

// One forced update; the reliable bunches of the object (component blocks),
// decoded with Layout.
std::vector<FComponentBlockRead> BlocksOf(FActorChannelRig& Rig, FCapturingActorChannel& Channel,
                                          const UObject* Object, const FRepLayout* Layout)
{
    Channel.ReplicateActorUpdate(true);
    std::vector<FComponentBlockRead> Out;
    const FNetworkGUID Guid = GuidOf(Rig, Object);
    for (const auto& Sent : FActorChannelRig::Take(Channel))
    {
        if (!Sent.bReliable) continue;
        FComponentBlockRead Read = ReadComponentBlock(Sent, Layout);
        if (Guid.IsValid() && !Read.bIsActor && Read.Guid == Guid) Out.push_back(std::move(Read));
    }
    return Out;
}

const FRepLayout* LayoutNamed(std::string_view Name) { return NativeRepLayouts::Find(Name); }

// Destroys a sub-object and frees its memory now; the next object made takes
// its slot in the object table first (with a new serial) and, as often as
// not, its memory.
FObjectHandle DestroyNow(UObject& Object)
{
    const FObjectHandle Handle = Object.ObjectHandle();
    FObjectArena* Arena = Object.OwningArena();
    EXPECT_NE(Arena, nullptr);
    if (Arena == nullptr) return Handle;
    EXPECT_TRUE(Arena->MarkForRelease(&Object));
    Arena->ReleasePending();
    return Handle;
}

// A player state's ability-system component, owned by it.
UZorvAbilitySystemComponent* GiveAbilitySystem(APlayerState& State)
{
    auto* Component = MakeSubObject<UZorvAbilitySystemComponent>(State);
    State.AbilitySystemComponent = Component;
    Component->OwnerActor = &State;
    return Component;
}

class ComponentBlocks : public ::testing::Test
{
protected:
    void SetUp() override { Log::SetSilenced(true); }
    void TearDown() override { Log::SetSilenced(false); }
};

// The gates of the attribute-set writers: a first update, a change, a
// second update; what the set's block carried each time (none: no block).
TEST_F(ComponentBlocks, AttributeSetGates)
{
    using FNames = std::optional<std::vector<std::string>>;
    const std::vector<std::string> BuildingHealth = {
        "Health.BaseValue",    "Health.CurrentValue",    "Health.UnclampedBaseValue",    "Health.UnclampedCurrentValue",
        "MaxHealth.BaseValue", "MaxHealth.CurrentValue", "MaxHealth.UnclampedBaseValue", "MaxHealth.UnclampedCurrentValue"};
    struct FCase
    {
        const char* Name;
        std::initializer_list<FSettingPair> Settings;
        // Spawns the actor and returns it with its set and the set's layout.
        std::function<std::tuple<AActor*, UObject*, const FRepLayout*>(FActorChannelRig&)> Make;
        std::function<UObject*(AActor&, UObject&)> Change;
        FNames First;
        FNames Second;
    };
    const auto Building = [](bool bPlayerPlaced, bool bTrap) {
        return [=](FActorChannelRig& Rig) -> std::tuple<AActor*, UObject*, const FRepLayout*> {
            ABuildingActor* Actor = bTrap ? static_cast<ABuildingActor*>(Rig.Spawn<ABuildingTrap>())
                                          : static_cast<ABuildingActor*>(Rig.Spawn<ABuildingWall>());
            Actor->bPlayerPlaced = bPlayerPlaced;
            Actor->AttributeSet = MakeSubObject<UZorvBuildingActorSet>(*Actor);
            return {Actor, Actor->AttributeSet, LayoutNamed("BuildingActorSet")};
        };
    };
    const auto NoChange = [](AActor&, UObject& Set) { return &Set; };
    const auto Damage = [](AActor&, UObject& Set) {
        auto& Health = static_cast<UZorvBuildingActorSet&>(Set);
        Health.Health = 40.0f;
        return &Set;
    };
    const auto PlayerWith = [](auto Assign) {
        return [=](FActorChannelRig& Rig) -> std::tuple<AActor*, UObject*, const FRepLayout*> {
            auto* State = Rig.Spawn<APlayerState>();
            return Assign(*State);
        };
    };
    const auto Movement = PlayerWith([](APlayerState& State) -> std::tuple<AActor*, UObject*, const FRepLayout*> {
        State.MovementSet = MakeSubObject<UZorvMovementSet>(State);
        State.MovementSet->RunSpeed = 410.0f;
        return {&State, State.MovementSet, LayoutNamed("MovementSet")};
    });
    const auto Chill = [](bool bChilled) {
        return [=](FActorChannelRig& Rig) -> std::tuple<AActor*, UObject*, const FRepLayout*> {
            auto* State = Rig.Spawn<APlayerState>();
            State->AdvancedMovementSet = MakeSubObject<UZorvAdvancedMovementSet>(*State);
            State->AdvancedMovementSet->bInUse = bChilled;
            return {State, State->AdvancedMovementSet, LayoutNamed("AdvancedMovementSet")};
        };
    };
    const auto JumpBoost = PlayerWith([](APlayerState& State) -> std::tuple<AActor*, UObject*, const FRepLayout*> {
        State.AbilitySystemComponent = MakeSubObject<UZorvAbilitySystemComponent>(State);
        auto* Set = MakeSubObject<UZorvJumpBoostSet>(State);
        Set->Values[2] = 55.0f;
        State.AbilitySystemComponent->SpawnedAttributes.push_back(Set);
        return {&State, Set, LayoutNamed("JumpBoostSet")};
    });
    std::vector<std::string> JumpBoostNames;
    for (std::string_view Attribute : UZorvJumpBoostSet::AttributeNames)
        for (std::string_view Suffix : {".BaseValue", ".CurrentValue"})
            JumpBoostNames.push_back(std::string(Attribute) + std::string(Suffix));
    std::vector<std::string> MovementNames;
    for (std::string_view Attribute : {"WalkSpeed", "RunSpeed", "SprintSpeed", "FlySpeed", "CrouchedRunSpeed",
                                       "CrouchedSprintSpeed", "BackwardSpeedMultiplier", "SpeedMultiplier"})
        for (std::string_view Suffix : {".BaseValue", ".CurrentValue"})
            MovementNames.push_back(std::string(Attribute) + std::string(Suffix));
    const std::vector<std::string> Gravity = {"GravityZScale.BaseValue", "GravityZScale.CurrentValue"};

    const FCase Cases[] = {
        {"a wall a player built, setting unset", {}, Building(true, false), Damage, std::nullopt, std::nullopt},
        {"a wall a player built, setting 1", {{"BUILDING_ATTR_SET", "1"}}, Building(true, false), Damage,
         BuildingHealth,
         std::vector<std::string>{"Health.BaseValue", "Health.CurrentValue", "Health.UnclampedBaseValue",
                                  "Health.UnclampedCurrentValue"}},
        {"a wall a player built, setting true", {{"BUILDING_ATTR_SET", "true"}}, Building(true, false), Damage,
         std::nullopt, std::nullopt},
        {"a map wall", {}, Building(false, false), NoChange, BuildingHealth, std::nullopt},
        {"a trap a player placed", {}, Building(true, true), NoChange, BuildingHealth, std::nullopt},
        {"gravity changed without the override flag", {}, Movement,
         [](AActor&, UObject& Set) {
             static_cast<UZorvMovementSet&>(Set).GravityZScale = 0.5f;
             return &Set;
         },
         MovementNames, std::nullopt},
        {"gravity changed with the override flag", {}, Movement,
         [](AActor&, UObject& Set) {
             static_cast<UZorvMovementSet&>(Set).GravityZScale = 0.5f;
             static_cast<UZorvMovementSet&>(Set).bGravityZScaleChanged = true;
             return &Set;
         },
         MovementNames, Gravity},
        {"a player never chilled", {}, Chill(false), NoChange, std::nullopt, std::nullopt},
        {"a chilled player", {}, Chill(true), NoChange,
         std::vector<std::string>{"GroundFriction.BaseValue", "GroundFriction.CurrentValue",
                                  "BrakingDecelerationWalking.BaseValue", "BrakingDecelerationWalking.CurrentValue",
                                  "BrakingDecelerationFalling.BaseValue", "BrakingDecelerationFalling.CurrentValue",
                                  "BrakingDecelerationFlying.BaseValue", "BrakingDecelerationFlying.CurrentValue",
                                  "MaxAcceleration.BaseValue", "MaxAcceleration.CurrentValue",
                                  "MaxAccelerationFlying.BaseValue", "MaxAccelerationFlying.CurrentValue",
                                  "BrakingFrictionFactor.BaseValue", "BrakingFrictionFactor.CurrentValue"},
         std::nullopt},
        {"a jump-boost set left alone", {}, JumpBoost, NoChange, JumpBoostNames, std::nullopt},
        {"a jump-boost set replaced by an equal one", {}, JumpBoost,
         [](AActor& Actor, UObject& Set) -> UObject* {
             auto& State = static_cast<APlayerState&>(Actor);
             auto* Fresh = MakeSubObject<UZorvJumpBoostSet>(State);
             Fresh->Values = static_cast<UZorvJumpBoostSet&>(Set).Values;
             State.AbilitySystemComponent->SpawnedAttributes[0] = Fresh;
             return Fresh;
         },
         JumpBoostNames, JumpBoostNames},
        {"a jump-boost set destroyed and an equal one made in its slot", {}, JumpBoost,
         [](AActor& Actor, UObject& Set) -> UObject* {
             auto& State = static_cast<APlayerState&>(Actor);
             const auto Values = static_cast<UZorvJumpBoostSet&>(Set).Values;
             const FObjectHandle Old = DestroyNow(Set);
             auto* Fresh = MakeSubObject<UZorvJumpBoostSet>(State);
             EXPECT_EQ(Fresh->ObjectHandle().Index, Old.Index);
             Fresh->Values = Values;
             State.AbilitySystemComponent->SpawnedAttributes[0] = Fresh;
             return Fresh;
         },
         JumpBoostNames, JumpBoostNames},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FActorChannelRig Rig(Case.Settings);
        auto [Actor, Set, Layout] = Case.Make(Rig);
        ASSERT_NE(Layout, nullptr);
        FCapturingActorChannel* Channel = Rig.Open(*Actor);
        FActorChannelRig::Take(*Channel);
        const auto Check = [&](UObject* Object, const FNames& Expected) {
            // A jump-boost set is also announced header-only by the ability
            // system; only its value blocks count here.
            std::vector<FComponentBlockRead> Blocks = BlocksOf(Rig, *Channel, Object, Layout);
            std::erase_if(Blocks, [](const FComponentBlockRead& Read) { return !Read.bHasRepLayout; });
            if (!Expected)
            {
                EXPECT_TRUE(Blocks.empty());
                return;
            }
            ASSERT_EQ(Blocks.size(), 1u);
            EXPECT_TRUE(Blocks[0].bHasRepLayout);
            EXPECT_FALSE(Blocks[0].bReadError);
            EXPECT_EQ(Blocks[0].Names, *Expected);
        };
        Check(Set, Case.First);
        Check(Case.Change(*Actor, *Set), Case.Second);
    }
}

TEST_F(ComponentBlocks, APlayersHealthDropSendsTheChangedPairWithItsLine)
{
    FActorChannelRig Rig;
    auto* State = Rig.Spawn<APlayerState>();
    State->HealthSet = MakeSubObject<UZorvHealthSet>(*State);
    // The maxima login gives a player.
    State->HealthSet->MaxHealth = 100.0f;
    State->HealthSet->MaxShield = 100.0f;
    FCapturingActorChannel* Channel = Rig.Open(*State);
    FActorChannelRig::Take(*Channel);
    const FRepLayout* Layout = LayoutNamed("HealthSet");
    ASSERT_EQ(BlocksOf(Rig, *Channel, State->HealthSet, Layout).size(), 1u);
    EXPECT_TRUE(BlocksOf(Rig, *Channel, State->HealthSet, Layout).empty());

    State->HealthSet->Health = 75.0f;
    FLogCapture Capture;
    const auto Blocks = BlocksOf(Rig, *Channel, State->HealthSet, Layout);
    ASSERT_EQ(Blocks.size(), 1u);
    // The unclamped pair follows the value it mirrors, so it changed too.
    EXPECT_EQ(Blocks[0].Names, (std::vector<std::string>{"Health.BaseValue", "Health.CurrentValue",
                                                         "Health.UnclampedBaseValue", "Health.UnclampedCurrentValue"}));
    const RepTest::FDecodedCommand* Current = FindDecoded(Blocks[0].Properties, "Health.CurrentValue");
    ASSERT_NE(Current, nullptr);
    EXPECT_TRUE(Capture.Contains("ReplicateHealthSet: ChIndex=" + std::to_string(Channel->ChIndex) +
                                 " Health=75/100 Shield=0/100 changed=[Health.BaseValue, Health.CurrentValue, "
                                 "Health.UnclampedBaseValue, Health.UnclampedCurrentValue] numPayloadBits="))
        << Capture.Text();
}

TEST_F(ComponentBlocks, TheComponentBunchesGoOutBeforeTheActorsOwnUpdate)
{
    FActorChannelRig Rig;
    auto* State = Rig.Spawn<APlayerState>();
    State->HealthSet = MakeSubObject<UZorvHealthSet>(*State);
    State->StaminaSet = MakeSubObject<UZorvPlayerAttrSet>(*State);
    FCapturingActorChannel* Channel = Rig.Open(*State);
    FActorChannelRig::Take(*Channel);
    State->KillScore = 3;
    Channel->ReplicateActorUpdate(true);
    const auto Sent = FActorChannelRig::Take(*Channel);
    ASSERT_EQ(Sent.size(), 3u);
    // The attribute sets in the writers' order, then the actor's own bunch.
    EXPECT_EQ(ReadComponentBlock(Sent[0], nullptr).Guid, GuidOf(Rig, State->StaminaSet));
    EXPECT_EQ(ReadComponentBlock(Sent[1], nullptr).Guid, GuidOf(Rig, State->HealthSet));
    EXPECT_TRUE(Sent[0].bReliable && Sent[1].bReliable);
    EXPECT_FALSE(Sent[2].bReliable);
    EXPECT_TRUE(ReadComponentBlock(Sent[2], nullptr).bIsActor);
}

TEST_F(ComponentBlocks, TheFirstSeatBlockOfAVehicleWithOnlyADriver)
{
    FActorChannelRig Rig;
    auto* Vehicle = Rig.Spawn<AZorvOrvaneVehicle>();
    auto* Driver = Rig.Spawn<APawn>();
    Vehicle->SeatComponent = MakeSubObject<UZorvVehicleSeatComponent>(*Vehicle);
    Vehicle->SeatComponent->Seats.resize(4);
    Vehicle->SeatComponent->Seats[0].Player = Driver;
    FCapturingActorChannel* Channel = Rig.Open(*Vehicle);
    FActorChannelRig::Take(*Channel);
    const FRepLayout* Layout = LayoutNamed("VehicleSeatComponent");

    FLogCapture Capture;
    Channel->ReplicateActorUpdate(true);
    std::vector<FCapturingActorChannel::FSentBunch> Seats;
    for (const auto& Sent : FActorChannelRig::Take(*Channel))
        if (Sent.bReliable) Seats.push_back(Sent);
    ASSERT_EQ(Seats.size(), 1u);
    const FComponentBlockRead Read = ReadComponentBlock(Seats[0], Layout);
    EXPECT_EQ(Read.Guid, GuidOf(Rig, Vehicle->SeatComponent));
    EXPECT_EQ(Read.Names, std::vector<std::string>{"PlayerSlots"});
    EXPECT_FALSE(Read.bReadError);
    // Header (layout bit, sub-object bit, the component's reference and its
    // class), payload bit count, then the property block of PlayerSlots:
    // four slots, the driver's reference in the first.
    EXPECT_EQ(Seats[0].Hex, "3150906640000083E006C00AA00E000000");
    EXPECT_TRUE(Capture.Contains("slots=[0:" + Driver->Name.ToString() + ", 1:-, 2:-, 3:-]")) << Capture.Text();

    // Unchanged occupants send nothing; a second passenger sends the list.
    EXPECT_TRUE(BlocksOf(Rig, *Channel, Vehicle->SeatComponent, Layout).empty());
    Vehicle->SeatComponent->Seats[1].Player = Rig.Spawn<APawn>();
    EXPECT_EQ(BlocksOf(Rig, *Channel, Vehicle->SeatComponent, Layout).size(), 1u);
}

TEST_F(ComponentBlocks, SeatsAreOffOnlyWhenTheSettingIsZero)
{
    const struct
    {
        const char* Value;
        bool bMech;
        size_t Blocks;
    } Cases[] = {{"0", false, 0}, {"0", true, 0}, {"1", false, 1}, {"no", true, 1}, {nullptr, true, 1}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Value ? Case.Value : "unset") + (Case.bMech ? " mech" : " vehicle"));
        std::initializer_list<FSettingPair> Off = {{"VEHICLE_SEATS", "0"}};
        std::initializer_list<FSettingPair> On = {{"VEHICLE_SEATS", "1"}};
        std::initializer_list<FSettingPair> No = {{"VEHICLE_SEATS", "no"}};
        FActorChannelRig Rig(Case.Value == nullptr                  ? std::initializer_list<FSettingPair>{}
                             : std::string_view(Case.Value) == "0" ? Off
                             : std::string_view(Case.Value) == "1" ? On
                                                                   : No);
        AActor* Actor = nullptr;
        UZorvVehicleSeatComponent* Seats = nullptr;
        if (Case.bMech)
        {
            auto* Mech = Rig.Spawn<AZorvMechVehicle>();
            Seats = Mech->SeatComponent = MakeSubObject<UZorvVehicleSeatComponent>(*Mech);
            Actor = Mech;
        }
        else
        {
            auto* Vehicle = Rig.Spawn<AZorvOrvaneVehicle>();
            Seats = Vehicle->SeatComponent = MakeSubObject<UZorvVehicleSeatComponent>(*Vehicle);
            Actor = Vehicle;
        }
        // An empty seat list is still sent once: the shadow holds nothing yet.
        FCapturingActorChannel* Channel = Rig.Open(*Actor);
        FActorChannelRig::Take(*Channel);
        EXPECT_EQ(BlocksOf(Rig, *Channel, Seats, LayoutNamed("VehicleSeatComponent")).size(), Case.Blocks);
    }
}

TEST_F(ComponentBlocks, ABalloonBarIsSilentUntilFirstShownThenEveryChangeGoesOut)
{
    FActorChannelRig Rig;
    auto* Balloon = Rig.Spawn<AZorvOrvaneSupplyDropBalloon>();
    Balloon->HealthBar = MakeSubObject<UZorvHealthBarComponent>(*Balloon);
    FCapturingActorChannel* Channel = Rig.Open(*Balloon);
    FActorChannelRig::Take(*Channel);
    const FRepLayout* Layout = LayoutNamed("HealthBarComponent");
    EXPECT_TRUE(BlocksOf(Rig, *Channel, Balloon->HealthBar, Layout).empty());
    Balloon->HealthBar->bIsHealthBarVisible = true;
    EXPECT_EQ(BlocksOf(Rig, *Channel, Balloon->HealthBar, Layout).size(), 1u);
    EXPECT_TRUE(BlocksOf(Rig, *Channel, Balloon->HealthBar, Layout).empty());
    Balloon->HealthBar->bIsHealthBarVisible = false;
    EXPECT_EQ(BlocksOf(Rig, *Channel, Balloon->HealthBar, Layout).size(), 1u);
}

TEST_F(ComponentBlocks, AHarnessIsSentOnlyWhenItTurns)
{
    FActorChannelRig Rig;
    auto* Harness = Rig.Spawn<AZiplineHarness>();
    Harness->Motor = MakeSubObject<UZiplineMotorComponent>(*Harness);
    FCapturingActorChannel* Channel = Rig.Open(*Harness);
    FActorChannelRig::Take(*Channel);
    const FRepLayout* Layout = LayoutNamed("ZiplineMotorComponent");
    EXPECT_EQ(BlocksOf(Rig, *Channel, Harness->Motor, Layout).size(), 1u);
    EXPECT_TRUE(BlocksOf(Rig, *Channel, Harness->Motor, Layout).empty());
    Harness->Motor->RelativeRotation.Yaw += 0.004f;
    EXPECT_TRUE(BlocksOf(Rig, *Channel, Harness->Motor, Layout).empty());
    Harness->Motor->RelativeRotation.Yaw += 12.5f;
    EXPECT_EQ(BlocksOf(Rig, *Channel, Harness->Motor, Layout).size(), 1u);
}

TEST_F(ComponentBlocks, TheAbilitySystemAnnouncesItsSetsOnceThenSendsItsReferences)
{
    FActorChannelRig Rig;
    auto* State = Rig.Spawn<APlayerState>();
    auto* Avatar = Rig.Spawn<APawn>();
    auto* Component = GiveAbilitySystem(*State);
    Component->AvatarActor = Avatar;
    auto* Dynamic = MakeSubObject<UZorvAttributeSet>(*State);
    Component->SpawnedAttributes.push_back(Dynamic);
    FCapturingActorChannel* Channel = Rig.Open(*State);
    FActorChannelRig::Take(*Channel);
    const FRepLayout* Layout = LayoutNamed("AbilitySystemComponent");

    const bool bOmitBefore = FPredictionKey::ReplicatingForNonOwner();
    Channel->ReplicateActorUpdate(true);
    EXPECT_EQ(FPredictionKey::ReplicatingForNonOwner(), bOmitBefore);
    std::vector<FComponentBlockRead> Reads;
    for (const auto& Sent : FActorChannelRig::Take(*Channel))
        if (Sent.bReliable) Reads.push_back(ReadComponentBlock(Sent, Layout));
    ASSERT_EQ(Reads.size(), 2u);
    // The set first, header only, so the component's reference resolves.
    EXPECT_EQ(Reads[0].Guid, GuidOf(Rig, Dynamic));
    EXPECT_FALSE(Reads[0].bHasRepLayout);
    EXPECT_EQ(Reads[0].PayloadBits, 0u);
    EXPECT_EQ(Reads[1].Guid, GuidOf(Rig, Component));
    EXPECT_TRUE(Reads[1].bHasRepLayout);
    EXPECT_EQ(Reads[1].Names, (std::vector<std::string>{"SpawnedAttributes", "OwnerActor", "AvatarActor"}));

    // The avatar has no channel here: both references go again, the set is
    // not announced again.
    const auto Again = BlocksOf(Rig, *Channel, Component, Layout);
    ASSERT_EQ(Again.size(), 1u);
    EXPECT_EQ(Again[0].Names, (std::vector<std::string>{"OwnerActor", "AvatarActor"}));
    EXPECT_TRUE(BlocksOf(Rig, *Channel, Dynamic, nullptr).empty());

    // Once the avatar's channel exists, nothing is left to send.
    Rig.Open(*Avatar);
    EXPECT_EQ(BlocksOf(Rig, *Channel, Component, Layout).size(), 1u);
    EXPECT_TRUE(BlocksOf(Rig, *Channel, Component, Layout).empty());
}

// What a channel remembers of the sets it announced names them weakly: a set
// made in a destroyed one's slot (and often its memory) is a new object to
// the client and is announced before the component refers to it.
TEST_F(ComponentBlocks, ASetMadeInADestroyedOnesSlotIsAnnouncedAsNew)
{
    FActorChannelRig Rig;
    auto* State = Rig.Spawn<APlayerState>();
    auto* Component = GiveAbilitySystem(*State);
    UObject* Old = MakeSubObject<UZorvAttributeSet>(*State);
    Component->SpawnedAttributes = {Old};
    FCapturingActorChannel* Channel = Rig.Open(*State);
    FActorChannelRig::Take(*Channel);
    const FNetworkGUID OldGuid = GuidOf(Rig, Old);
    ASSERT_EQ(BlocksOf(Rig, *Channel, Old, nullptr).size(), 1u);

    Component->SpawnedAttributes.clear();
    const FObjectHandle OldHandle = DestroyNow(*Old);
    UObject* New = MakeSubObject<UZorvAttributeSet>(*State);
    EXPECT_EQ(New->ObjectHandle().Index, OldHandle.Index);
    EXPECT_NE(New->ObjectHandle().Serial, OldHandle.Serial);
    Component->SpawnedAttributes = {New};
    const auto Announced = BlocksOf(Rig, *Channel, New, nullptr);
    ASSERT_EQ(Announced.size(), 1u);
    EXPECT_FALSE(Announced[0].bHasRepLayout);
    EXPECT_FALSE(Announced[0].Guid == OldGuid);
    EXPECT_TRUE(BlocksOf(Rig, *Channel, New, nullptr).empty());
}

// Each set the component spawns is announced once per channel, wherever it
// stands in the list and whatever stood there before.
TEST_F(ComponentBlocks, EachSpawnedSetIsAnnouncedOnceWhereverItStands)
{
    FActorChannelRig Rig;
    auto* State = Rig.Spawn<APlayerState>();
    auto* Component = GiveAbilitySystem(*State);
    UObject* A = MakeSubObject<UZorvAttributeSet>(*State);
    UObject* B = MakeSubObject<UZorvAttributeSet>(*State);
    UObject* C = MakeSubObject<UZorvAttributeSet>(*State);
    UObject* D = MakeSubObject<UZorvAttributeSet>(*State);
    UObject* E = MakeSubObject<UZorvAttributeSet>(*State);
    // The client finds this one by its name.
    UObject* Stable = MakeSubObject<UZorvAttributeSet>(*State);
    Stable->Flags |= EObjectFlags::DefaultSubObject;
    // Longer than what a channel remembers of the list.
    std::vector<UObject*> Long;
    for (int32_t Index = 0; Index < 14; ++Index) Long.push_back(MakeSubObject<UZorvAttributeSet>(*State));
    std::vector<UObject*> Everything = {A, B, C, D, E, Stable};
    Everything.insert(Everything.end(), Long.begin(), Long.end());
    FCapturingActorChannel* Channel = Rig.Open(*State);
    FActorChannelRig::Take(*Channel);

    struct FStep
    {
        const char* Name;
        std::vector<UObject*> Sets;
        std::vector<UObject*> Announced;
    };
    const FStep Steps[] = {
        {"first look", {A, B}, {A, B}},
        {"the same list", {A, B}, {}},
        {"a new set where an announced one stood", {C, B}, {C}},
        {"all known, in another order", {B, A, C}, {}},
        {"one more at the end", {B, A, C, D}, {D}},
        {"a gap, then a known set", {nullptr, A}, {}},
        {"a stably named set", {Stable, A}, {}},
        {"a new set where a stably named one stood", {E, A, Stable}, {E}},
        {"a long list", Long, Long},
        {"the long list again", Long, {}},
    };
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.Name);
        Component->SpawnedAttributes = Step.Sets;
        Channel->ReplicateActorUpdate(true);
        std::vector<UObject*> Announced;
        for (const auto& Sent : FActorChannelRig::Take(*Channel))
        {
            if (!Sent.bReliable) continue;
            const FComponentBlockRead Read = ReadComponentBlock(Sent, nullptr);
            for (UObject* Set : Everything)
                if (!Read.bIsActor && GuidOf(Rig, Set).IsValid() && Read.Guid == GuidOf(Rig, Set))
                {
                    EXPECT_FALSE(Read.bHasRepLayout);
                    EXPECT_EQ(Read.PayloadBits, 0u);
                    Announced.push_back(Set);
                }
        }
        EXPECT_EQ(Announced, Step.Announced);
    }
}

TEST_F(ComponentBlocks, AWarmPassThatSendsAttributeSetBlocksAllocatesNothing)
{
    FActorChannelRig Rig;
    auto* State = Rig.Spawn<APlayerState>();
    State->HealthSet = MakeSubObject<UZorvHealthSet>(*State);
    State->StaminaSet = MakeSubObject<UZorvPlayerAttrSet>(*State);
    FCapturingActorChannel* Channel = Rig.Open(*State);
    Channel->bCaptureBunches = false;
    const auto Pass = [&] {
        State->HealthSet->Health -= 1.0f;
        State->StaminaSet->Stamina += 1.0f;
        FAllocationScope Scope;
        const bool bSent = Channel->ReplicateActorUpdate(true);
        const int64_t Allocations = Scope.Allocations();
        EXPECT_TRUE(bSent);
        Rig.Pair.Server.FlushNet();
        Rig.Pair.Server.AcknowledgeEverythingSent();
        return Allocations;
    };
    for (int Warm = 0; Warm < 8; ++Warm) Pass();
    for (int Measured = 0; Measured < 4; ++Measured) EXPECT_EQ(Pass(), 0) << Measured;
}

TEST_F(ComponentBlocks, AnActorOfNoComponentKindSendsOnlyItsOwnUpdate)
{
    FActorChannelRig Rig;
    auto* Pawn = Rig.Spawn<APawn>();
    FCapturingActorChannel* Channel = Rig.Open(*Pawn);
    FActorChannelRig::Take(*Channel);
    Pawn->SetActorLocation(FVector{100.0f, 0.0f, 0.0f});
    Channel->ReplicateActorUpdate(true);
    for (const auto& Sent : FActorChannelRig::Take(*Channel)) EXPECT_FALSE(Sent.bReliable);
}

} // namespace
} // namespace vorel::test

namespace vorel::test
{
namespace
{

// The hand-made creative payloads, bit for bit (no package map: the device
// reference is the null reference).
TEST(CreativeComponentPayloads, OptionIdsAndMessageChannels)
{
    {
        FBitWriter Bits(64, true, false);
        FRepWriter Writer(Bits, nullptr);
        const uint64_t Ids[] = {1, 255};
        CreativeBlocks::WriteOptionIdsPayload(Writer, Ids, nullptr);
        EXPECT_EQ(Bits.GetNumBits(), 211);
        EXPECT_EQ(HexOf(Bits.GetData(), Bits.GetNumBytes()), "0C040004020000000000000008FE01000000000000001052000000");
    }
    const struct
    {
        const char* Name;
        std::vector<int32_t> Tags;
        int64_t Bits;
        std::string Hex;
    } Cases[] = {
        {"two tags", {5, 300}, 53, "0C080A00960000"},
        {"no tags", {}, 18, "0C0200"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FBitWriter Bits(64, true, false);
        CreativeBlocks::WriteMessageChannelsPayload(Bits, Case.Tags);
        EXPECT_EQ(Bits.GetNumBits(), Case.Bits);
        EXPECT_EQ(HexOf(Bits.GetData(), Bits.GetNumBytes()), Case.Hex);
    }
    // The count has 7 bits: only the first 127 of 130 tags go out.
    std::vector<int32_t> Many(130, 1);
    FBitWriter Bits(64, true, false);
    CreativeBlocks::WriteMessageChannelsPayload(Bits, Many);
    EXPECT_EQ(Bits.GetNumBits(), 1 + 8 + 1 + 7 + 127 * 14 + 8);
}

} // namespace
} // namespace vorel::test
