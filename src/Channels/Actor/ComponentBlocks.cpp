#include "Channels/Actor/ActorChannel.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthBarComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/ComponentNameSets.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/PlaysetLevelStreamComponent.h"
#include "Game/Creative/ZorvLevelSaveComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Vehicles/ZiplineMotorComponent.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/RepLayout.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <typeinfo>

namespace vorel
{

namespace ComponentBlockNames
{
namespace
{
void AddSuffixed(FRepNameSet& Set, std::initializer_list<std::string_view> Attributes,
                 std::initializer_list<std::string_view> Suffixes)
{
    for (std::string_view Attribute : Attributes)
        for (std::string_view Suffix : Suffixes) Set.Add(std::string(Attribute) + std::string(Suffix));
}

#define COMPONENT_BLOCK_PAIR_SUFFIXES {".BaseValue", ".CurrentValue"}
#define COMPONENT_BLOCK_HEALTH_SUFFIXES {".BaseValue", ".CurrentValue", ".UnclampedBaseValue", ".UnclampedCurrentValue"}

FSets BuildSets()
{
    FSets Sets;
    Sets.AbilitySystem = FRepNameSet{"SpawnedAttributes", "OwnerActor", "AvatarActor"};
    Sets.AbilitySystemWithTags = Sets.AbilitySystem;
    Sets.AbilitySystemWithTags.Add("MinimalReplicationTags");
    Sets.ZiplineMotor = FRepNameSet{"RelativeRotation"};
    Sets.PlaysetStream =
        FRepNameSet{"ClientPlaysetData.PackageName", "ClientPlaysetData.UniquePackageName",
                    "ClientPlaysetData.Location", "ClientPlaysetData.Rotation", "ClientPlaysetData.bValid"};
    Sets.LevelSave = FRepNameSet{"AccountIdOfOwner", "bIsLoaded"};
    Sets.CurrentMinigame = FRepNameSet{"CurrentMinigame"};
    Sets.Spawner = FRepNameSet{"ToSpawnList"};
    Sets.HealthBar = FRepNameSet{"bIsHealthBarVisible"};
    Sets.VehicleSeats = FRepNameSet{"PlayerSlots"};
    AddSuffixed(Sets.BuildingHealth, {"Health", "MaxHealth"}, COMPONENT_BLOCK_HEALTH_SUFFIXES);
    AddSuffixed(Sets.Movement,
                {"WalkSpeed", "RunSpeed", "SprintSpeed", "FlySpeed", "CrouchedRunSpeed", "CrouchedSprintSpeed",
                 "BackwardSpeedMultiplier", "SpeedMultiplier"},
                COMPONENT_BLOCK_PAIR_SUFFIXES);
    Sets.MovementWithGravity = Sets.Movement;
    AddSuffixed(Sets.MovementWithGravity, {"GravityZScale"}, COMPONENT_BLOCK_PAIR_SUFFIXES);
    for (std::string_view Attribute : UZorvJumpBoostSet::AttributeNames)
        for (std::string_view Suffix : {".BaseValue", ".CurrentValue"})
            Sets.JumpBoost.Add(std::string(Attribute) + std::string(Suffix));
    AddSuffixed(Sets.AdvancedMovement,
                {"GroundFriction", "BrakingDecelerationWalking", "BrakingDecelerationFalling", "MaxAcceleration",
                 "BrakingDecelerationFlying", "MaxAccelerationFlying", "BrakingFrictionFactor"},
                COMPONENT_BLOCK_PAIR_SUFFIXES);
    AddSuffixed(Sets.PlayerAttributes, {"Stamina", "StaminaRegenRate", "StaminaRegenDelay", "MaxStamina"},
                COMPONENT_BLOCK_PAIR_SUFFIXES);
    AddSuffixed(Sets.Health, {"Health", "MaxHealth", "CurrentShield", "Shield"}, COMPONENT_BLOCK_HEALTH_SUFFIXES);
    return Sets;
}
#undef COMPONENT_BLOCK_PAIR_SUFFIXES
#undef COMPONENT_BLOCK_HEALTH_SUFFIXES

FLayouts BuildLayouts()
{
    const NativeRepLayouts::FTables& Tables = NativeRepLayouts::Tables();
    FLayouts Layouts;
    Layouts.AbilitySystemComponent = NativeRepLayouts::Find("AbilitySystemComponent");
    Layouts.JetpackAbility = Tables.JetpackAbility.get();
    Layouts.ZiplineMotorComponent = NativeRepLayouts::Find("ZiplineMotorComponent");
    Layouts.HealthBarComponent = Tables.HealthBarComponent.get();
    Layouts.VehicleSeatComponent = NativeRepLayouts::Find("VehicleSeatComponent");
    Layouts.HealthSet = Tables.HealthSet.get();
    Layouts.BuildingActorSet = Tables.BuildingActorSet.get();
    Layouts.MovementSet = Tables.MovementSet.get();
    Layouts.PlayerAttrSet = Tables.PlayerAttrSet.get();
    Layouts.AdvancedMovementSet = Tables.AdvancedMovementSet.get();
    Layouts.JumpBoostSet = Tables.JumpBoostSet.get();
    Layouts.MinigameLogicComponent = NativeRepLayouts::Find("MinigameLogicComponent");
    Layouts.MinigameSpawnerComponent = NativeRepLayouts::Find("MinigameSpawnerComponent");
    Layouts.MinigameVolumeComponent = NativeRepLayouts::Find("MinigameVolumeComponent");
    Layouts.PlaysetLevelStreamComponent = NativeRepLayouts::Find("PlaysetLevelStreamComponent");
    Layouts.LevelSaveComponent = NativeRepLayouts::Find("LevelSaveComponent");
    return Layouts;
}
} // namespace

const FSets& Sets()
{
    static const FSets Built = BuildSets();
    return Built;
}

const FLayouts& Layouts()
{
    static const FLayouts Built = BuildLayouts();
    return Built;
}
} // namespace ComponentBlockNames

namespace
{
using namespace ActorChannelWriters;

const ABuildingActor* ComponentBlockBuildingActor(const AActor* Actor)
{
    return dynamic_cast<const ABuildingActor*>(Actor);
}

template <typename T>
bool ComponentBlockIsExactly(const AActor* Actor)
{
    return Actor != nullptr && typeid(*Actor) == typeid(T);
}

std::string ComponentBlockObjectName(const UObject* Object)
{
    return Object != nullptr ? Object->Name.ToString() : std::string();
}

uint32_t ComponentBlockGuidOf(const UNetConnection* Connection, const UObject* Object)
{
    const UPackageMapClient* PackageMap = PackageMapOf(Connection);
    const FNetGUIDCache* Cache = PackageMap != nullptr ? PackageMap->GetGuidCache() : nullptr;
    return Cache != nullptr ? Cache->GetNetGUID(Object).Value : 0;
}

// The player state's set of a class among its component's spawned sets.
template <typename TSet>
TSet* ComponentBlockSpawnedSet(const APlayerState& PlayerState)
{
    if (PlayerState.AbilitySystemComponent == nullptr) return nullptr;
    for (UObject* Set : PlayerState.AbilitySystemComponent->SpawnedAttributes)
        if (Set != nullptr && typeid(*Set) == typeid(TSet)) return static_cast<TSet*>(Set);
    return nullptr;
}
} // namespace

// One block: compare, write the changed properties, send them reliably in a
// bunch of their own, commit the shadow. The log line is the caller's: it is
// handed the payload once the bunch is written and before it is sent.
template <typename FLogLine>
bool UActorChannel::SendComponentBlock(UObject& Component, const FRepLayout& Layout, const FRepNameSet& Candidates,
                                       FRepShadow& Shadow, int64_t PayloadBits, FLogLine&& LogLine)
{
    if (!Layout.CompareProperties(Component, Candidates, Shadow, BlockChanges)) return false;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FPayload Payload(PackageMap, PayloadBits);
    Layout.WriteChangedProperties(Payload.Writer, Component, BlockChanges);
    FOutBunch Bunch(*this, false);
    Bunch.bReliable = true;
    FRepWriter BunchWriter(Bunch, PackageMap);
    WriteContentBlockHeader(&Component, BunchWriter, true);
    Bunch.WriteIntPacked(Payload.NumBits());
    AppendBits(Bunch, Payload.Bits);
    if (!Log::IsSilenced()) LogLine(Payload);
    // A bunch that cannot go leaves the shadow as it was. Otherwise the values
    // count as sent whatever the send says: a reliable bunch the channel could
    // not queue closes the connection anyway.
    if (!CanSendServerBunch(Bunch)) return false;
    if (!Closing) SendBunch(Bunch, false);
    FRepLayout::CommitShadowState(BlockChanges, Shadow);
    return true;
}

bool UActorChannel::ReplicateComponentBlock(UObject& Component, const FRepLayout& Layout,
                                            const FRepNameSet& Candidates, FRepShadow& Shadow)
{
    return SendComponentBlock(Component, Layout, Candidates, Shadow, 256, [&](const FPayload& Payload) {
        const AActor* Bound = Actor.Get();
        Log::Format("ReplicateComponentBlock: ChIndex={} {}.{} [{}] numPayloadBits={}", ChIndex,
                    ComponentBlockObjectName(Bound), Component.Name.ToString(), fmt::join(BlockChanges.Names(), ", "),
                    Payload.NumBits());
    });
}

uint16_t UActorChannel::ComponentBlockKindsOfBound(const AActor& Bound)
{
    if (BoundBlockKinds) return *BoundBlockKinds;
    namespace K = ComponentBlockKind;
    uint16_t Kinds = 0;
    if (ComponentBlockIsExactly<AZorvOrvaneVehicle>(&Bound) || ComponentBlockIsExactly<AZorvMechVehicle>(&Bound))
        Kinds |= K::Vehicle;
    if (ComponentBlockIsExactly<AZorvMechVehicle>(&Bound)) Kinds |= K::Mech;
    if (ComponentBlockIsExactly<AZiplineHarness>(&Bound)) Kinds |= K::Zipline;
    if (ComponentBlockIsExactly<AZorvVolume>(&Bound)) Kinds |= K::Volume;
    if (ComponentBlockIsExactly<AZorvOrvaneSupplyDropBalloon>(&Bound)) Kinds |= K::Balloon;
    if (ComponentBlockIsExactly<APlayerState>(&Bound)) Kinds |= K::PlayerState;
    if (ComponentBlockBuildingActor(&Bound) != nullptr) Kinds |= K::Building;
    if (ComponentBlockIsExactly<AZorvMinigameSettingsBuilding>(&Bound)) Kinds |= K::SettingsBuilding;
    if (ComponentBlockIsExactly<ABuildingTrap>(&Bound)) Kinds |= K::Trap;
    BoundBlockKinds = Kinds;
    return Kinds;
}

bool UActorChannel::ReplicateComponentBlocks()
{
    const AActor* Bound = Actor.Get();
    if (Bound == nullptr) return false;
    namespace K = ComponentBlockKind;
    const uint16_t Kinds = ComponentBlockKindsOfBound(*Bound);
    bool bSent = false;
    if (Kinds & K::AbilitySystem) bSent |= ReplicateAbilitySystemComponent(false);
    if (Kinds & K::Vehicle) bSent |= ReplicateVehicleSeats();
    if (Kinds & K::Zipline) bSent |= ReplicateZiplineMotor();
    if (Kinds & K::Volume) bSent |= ReplicateVolumeComponents();
    if (Kinds & K::CreativeOptions) bSent |= ReplicateOptionsComponent();
    if (Kinds & K::Building)
    {
        bSent |= ReplicateMinigameComponent();
        if (Kinds & K::Trap) bSent |= ReplicateSpawnerComponent();
        bSent |= ReplicateMessageComponents();
    }
    if (Kinds & K::Balloon) bSent |= ReplicateBalloonHealthBar();
    if (Kinds & K::Vehicle) bSent |= ReplicateVehicleHealthSet();
    if (Kinds & K::PlayerState)
    {
        bSent |= ReplicateMovementSet();
        bSent |= ReplicatePlayerAttrSet();
        bSent |= ReplicateAdvancedMovementSet();
        bSent |= ReplicateJumpBoostSet();
        bSent |= ReplicateHealthSet();
    }
    if (Kinds & K::Building) bSent |= ReplicateBuildingAttributeSet();
    return bSent;
}

// ---- Seats, zipline motor and balloon bar ------------------------------------------------

bool UActorChannel::ReplicateVehicleSeats()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || Bound == nullptr) return false;
    UZorvVehicleSeatComponent* Seats = nullptr;
    if (ComponentBlockIsExactly<AZorvOrvaneVehicle>(Bound))
        Seats = static_cast<AZorvOrvaneVehicle*>(Bound)->SeatComponent;
    else if (ComponentBlockIsExactly<AZorvMechVehicle>(Bound))
        Seats = static_cast<AZorvMechVehicle*>(Bound)->SeatComponent;
    else
        return false;
    const FRepLayout* Layout = ComponentBlockNames::Layouts().VehicleSeatComponent;
    if (Seats == nullptr || Layout == nullptr || !Bound->WorldOptions()[ActorChannelSettings::VehicleSeats])
        return false;
    return SendComponentBlock(
        *Seats, *Layout, ComponentBlockNames::Sets().VehicleSeats, Blocks.VehicleSeats, 256,
        [&](const FPayload& Payload) {
            std::string Slots;
            for (size_t Index = 0; Index < Seats->PlayerSlots.size(); ++Index)
            {
                const AActor* Occupant = Seats->PlayerSlots[Index].Player.Get();
                if (Index > 0) Slots += ", ";
                Slots += fmt::format("{}:{}", Index, Occupant != nullptr ? Occupant->Name.ToString() : "-");
            }
            Log::Format("ReplicateVehicleSeats: ChIndex={} Actor={} seatGuid={} slots=[{}] numPayloadBits={} "
                        "payloadHex={}",
                        ChIndex, Bound->Name.ToString(), ComponentBlockGuidOf(Connection, Seats), Slots,
                        Payload.NumBits(), Payload.Hex());
        });
}

bool UActorChannel::ReplicateZiplineMotor()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !ComponentBlockIsExactly<AZiplineHarness>(Bound)) return false;
    UZiplineMotorComponent* Motor = static_cast<AZiplineHarness*>(Bound)->Motor;
    const FRepLayout* Layout = ComponentBlockNames::Layouts().ZiplineMotorComponent;
    if (Motor == nullptr || Layout == nullptr) return false;
    return SendComponentBlock(*Motor, *Layout, ComponentBlockNames::Sets().ZiplineMotor, Blocks.ZiplineMotor, 128,
                              [](const FPayload&) {});
}

bool UActorChannel::ReplicateBalloonHealthBar()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !ComponentBlockIsExactly<AZorvOrvaneSupplyDropBalloon>(Bound)) return false;
    UZorvHealthBarComponent* Bar = static_cast<AZorvOrvaneSupplyDropBalloon*>(Bound)->HealthBar;
    const FRepLayout* Layout = ComponentBlockNames::Layouts().HealthBarComponent;
    if (Bar == nullptr || Layout == nullptr) return false;
    // The client keeps its default (hidden) until the bar is first shown.
    if (!Bar->bIsHealthBarVisible && Blocks.BalloonHealthBar.Find("bIsHealthBarVisible") == nullptr) return false;
    return SendComponentBlock(*Bar, *Layout, ComponentBlockNames::Sets().HealthBar, Blocks.BalloonHealthBar, 64,
                              [&](const FPayload& Payload) {
                                  Log::Format("ReplicateBalloonHealthBar: ChIndex={} Actor={} visible={} "
                                              "numPayloadBits={}",
                                              ChIndex, Bound->Name.ToString(),
                                              Bar->bIsHealthBarVisible ? "True" : "False", Payload.NumBits());
                              });
}

// ---- Plot volume ---------------------------------------------------------------------------

bool UActorChannel::ReplicateVolumeComponents()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !ComponentBlockIsExactly<AZorvVolume>(Bound)) return false;
    AZorvVolume& Volume = *static_cast<AZorvVolume*>(Bound);
    const ComponentBlockNames::FLayouts& Layouts = ComponentBlockNames::Layouts();
    const ComponentBlockNames::FSets& Sets = ComponentBlockNames::Sets();
    bool bSent = false;
    if (Volume.LevelSaveComponent != nullptr && Volume.LevelSaveComponent->AccountIdOfOwner.IsValid() &&
        Layouts.LevelSaveComponent != nullptr)
        bSent |= ReplicateComponentBlock(*Volume.LevelSaveComponent, *Layouts.LevelSaveComponent, Sets.LevelSave,
                                         Blocks.LevelSave);
    // A stream that was never valid is not sent; once sent, its becoming
    // invalid is.
    if (Volume.PlaysetLevelStreamComponent != nullptr && Layouts.PlaysetLevelStreamComponent != nullptr &&
        (Volume.PlaysetLevelStreamComponent->bValid ||
         Blocks.PlaysetStream.Find("ClientPlaysetData.bValid") != nullptr))
        bSent |= ReplicateComponentBlock(*Volume.PlaysetLevelStreamComponent, *Layouts.PlaysetLevelStreamComponent,
                                         Sets.PlaysetStream, Blocks.PlaysetStream);
    if (Volume.MinigameVolumeComponent != nullptr && Volume.MinigameVolumeComponent->CurrentMinigame.Get() != nullptr &&
        Layouts.MinigameVolumeComponent != nullptr)
        bSent |= ReplicateComponentBlock(*Volume.MinigameVolumeComponent, *Layouts.MinigameVolumeComponent,
                                         Sets.CurrentMinigame, Blocks.MinigameVolume);
    return bSent;
}

// ---- Attribute sets ------------------------------------------------------------------------

bool UActorChannel::ReplicateHealthSet()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !ComponentBlockIsExactly<APlayerState>(Bound)) return false;
    UZorvHealthSet* Set = static_cast<APlayerState*>(Bound)->HealthSet;
    const FRepLayout* Layout = ComponentBlockNames::Layouts().HealthSet;
    if (Set == nullptr || Layout == nullptr) return false;
    return SendComponentBlock(*Set, *Layout, ComponentBlockNames::Sets().Health, Blocks.Health, 128,
                              [&](const FPayload& Payload) {
                                  Log::Format("ReplicateHealthSet: ChIndex={} Health={}/{} Shield={}/{} changed=[{}] "
                                              "numPayloadBits={}",
                                              ChIndex, Set->Health, Set->MaxHealth, Set->Shield, Set->MaxShield,
                                              fmt::join(BlockChanges.Names(), ", "), Payload.NumBits());
                              });
}

bool UActorChannel::ReplicateVehicleHealthSet()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr) return false;
    UZorvHealthSet* Set = nullptr;
    if (ComponentBlockIsExactly<AZorvMechVehicle>(Bound))
        Set = static_cast<AZorvMechVehicle*>(Bound)->HealthSet;
    else if (ComponentBlockIsExactly<AZorvOrvaneVehicle>(Bound))
        Set = static_cast<AZorvOrvaneVehicle*>(Bound)->HealthSet;
    return Set != nullptr && ReplicateHealthSetValues(*Set);
}

bool UActorChannel::ReplicateHealthSetValues(UZorvHealthSet& HealthSet)
{
    const FRepLayout* Layout = ComponentBlockNames::Layouts().HealthSet;
    if (Connection == nullptr || Layout == nullptr) return false;
    return SendComponentBlock(HealthSet, *Layout, ComponentBlockNames::Sets().Health, Blocks.VehicleHealth, 256,
                              [&](const FPayload& Payload) {
                                  Log::Format("ReplicateVehicleHealthSet: ChIndex={} Actor={} Health={}/{} "
                                              "numPayloadBits={}",
                                              ChIndex, ComponentBlockObjectName(Actor.Get()), HealthSet.Health,
                                              HealthSet.MaxHealth, Payload.NumBits());
                              });
}

bool UActorChannel::ReplicateBuildingAttributeSet()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || Bound == nullptr) return false;
    // The channel's class kinds answer both type questions without a cast.
    const uint16_t Kinds = ComponentBlockKindsOfBound(*Bound);
    if (!(Kinds & ComponentBlockKind::Building)) return false;
    const auto* Building = static_cast<const ABuildingActor*>(Bound);
    UZorvBuildingActorSet* Set = Building->AttributeSet;
    const FRepLayout* Layout = ComponentBlockNames::Layouts().BuildingActorSet;
    if (Set == nullptr || Layout == nullptr) return false;
    // Pieces players build are many and short-lived; their sets go out only
    // when asked for. Map actors and traps always get theirs.
    if (Building->bPlayerPlaced && !(Kinds & ComponentBlockKind::Trap) &&
        !Bound->WorldOptions()[ActorChannelSettings::BuildingAttrSet])
        return false;
    const bool bSent =
        SendComponentBlock(*Set, *Layout, ComponentBlockNames::Sets().BuildingHealth, Blocks.BuildingAttributeSet,
                           128, [&](const FPayload& Payload) {
                               Log::Format("ReplicateBuildingAttributeSet: ChIndex={} Actor={} Health={}/{} "
                                           "changed=[{}] numPayloadBits={}",
                                           ChIndex, Bound->Name.ToString(), Set->Health, Set->MaxHealth,
                                           fmt::join(BlockChanges.Names(), ", "), Payload.NumBits());
                           });
    if (bSent && !Blocks.bBuildingAttributeSetRefRefreshed)
    {
        // The client knows the set now: the actor's reference to it can
        // resolve, so its next update sends the reference again.
        Blocks.bBuildingAttributeSetRefRefreshed = true;
        ActorShadow.Remove("ReplicatedBuildingAttributeSet");
    }
    return bSent;
}

bool UActorChannel::ReplicateMovementSet()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !ComponentBlockIsExactly<APlayerState>(Bound)) return false;
    UZorvMovementSet* Set = static_cast<APlayerState*>(Bound)->MovementSet;
    const FRepLayout* Layout = ComponentBlockNames::Layouts().MovementSet;
    if (Set == nullptr || Layout == nullptr) return false;
    const ComponentBlockNames::FSets& Sets = ComponentBlockNames::Sets();
    return SendComponentBlock(*Set, *Layout, Set->bGravityOverride ? Sets.MovementWithGravity : Sets.Movement,
                              Blocks.Movement, 128, [&](const FPayload& Payload) {
                                  Log::Format("ReplicateMovementSet: ChIndex={} RunSpeed={} changed=[{}] "
                                              "numPayloadBits={} payloadHex={}",
                                              ChIndex, Set->RunSpeed, fmt::join(BlockChanges.Names(), ", "),
                                              Payload.NumBits(), Payload.Hex());
                              });
}

bool UActorChannel::ReplicatePlayerAttrSet()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !ComponentBlockIsExactly<APlayerState>(Bound)) return false;
    UZorvPlayerAttrSet* Set = static_cast<APlayerState*>(Bound)->StaminaSet;
    const FRepLayout* Layout = ComponentBlockNames::Layouts().PlayerAttrSet;
    if (Set == nullptr || Layout == nullptr) return false;
    return SendComponentBlock(*Set, *Layout, ComponentBlockNames::Sets().PlayerAttributes, Blocks.PlayerAttributes,
                              128, [&](const FPayload& Payload) {
                                  Log::Format("ReplicatePlayerAttrSet: ChIndex={} Stamina={}/{} changed=[{}] "
                                              "numPayloadBits={} payloadHex={}",
                                              ChIndex, Set->Stamina, Set->MaxStamina,
                                              fmt::join(BlockChanges.Names(), ", "), Payload.NumBits(),
                                              Payload.Hex());
                              });
}

bool UActorChannel::ReplicateAdvancedMovementSet()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !ComponentBlockIsExactly<APlayerState>(Bound)) return false;
    UZorvAdvancedMovementSet* Set = static_cast<APlayerState*>(Bound)->AdvancedMovementSet;
    const FRepLayout* Layout = ComponentBlockNames::Layouts().AdvancedMovementSet;
    // Only the chill feature changes these; a player it never touched keeps
    // the client's defaults.
    if (Set == nullptr || Layout == nullptr || !Set->bChilled) return false;
    return SendComponentBlock(*Set, *Layout, ComponentBlockNames::Sets().AdvancedMovement, Blocks.AdvancedMovement,
                              128, [&](const FPayload& Payload) {
                                  Log::Format("ReplicateAdvancedMovementSet: ChIndex={} GroundFriction={} "
                                              "MaxAcceleration={} changed=[{}] numPayloadBits={}",
                                              ChIndex, Set->GroundFriction, Set->MaxAcceleration,
                                              fmt::join(BlockChanges.Names(), ", "), Payload.NumBits());
                              });
}

bool UActorChannel::ReplicateJumpBoostSet()
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !ComponentBlockIsExactly<APlayerState>(Bound)) return false;
    UZorvJumpBoostSet* Set = ComponentBlockSpawnedSet<UZorvJumpBoostSet>(*static_cast<APlayerState*>(Bound));
    const FRepLayout* Layout = ComponentBlockNames::Layouts().JumpBoostSet;
    if (Set == nullptr || Layout == nullptr) return false;
    if (Blocks.LastJumpBoostSet != Set)
    {
        // A replaced set is a new object on the client: send it in full.
        Blocks.LastJumpBoostSet = Set;
        Blocks.JumpBoost.Clear();
    }
    return SendComponentBlock(
        *Set, *Layout, ComponentBlockNames::Sets().JumpBoost, Blocks.JumpBoost, 512, [&](const FPayload& Payload) {
            // Fuel, MaxFuel and ReserveFuel by their place in the set's own list.
            const auto Value = [&](size_t Index) { return Index < Set->Values.size() ? Set->Values[Index] : 0.0f; };
            Log::Format("ReplicateJumpBoostSet: ChIndex={} {} Fuel={}/{} Reserve={} changed={} numPayloadBits={}",
                        ChIndex, Set->Name.ToString(), Value(2), Value(1), Value(4), BlockChanges.Num(),
                        Payload.NumBits());
        });
}

} // namespace vorel
