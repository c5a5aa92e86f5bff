// Mechs in and out of a match: spawned with their ability system and
// abilities, listed among the world's live mechs and shown on every player's
// map; retired off the map, their wrecks gone at the time given.

#include "Game/Vehicles/MechDrops.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Vehicles/BGAOstrichDrop.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace vorel
{

namespace
{
namespace S = VehicleSettings;

constexpr std::string_view IconTag = "Orvane.Vehicle.SpecialActor.Ostrich";
constexpr std::string_view IconPath =
    "/Game/UI/Foundation/Textures/Icons/Devices/T-Icon-Device-MechSpawner.T-Icon-Device-MechSpawner";
constexpr float IconSize = 32.0f;
constexpr float IconDistanceValue = 1000000.0f;
// An icon follows its mech once the mech is this far (squared) from it.
constexpr float IconStepSquared = 10000.0f;
constexpr uint32_t MechSpawnFlags = 64;

std::string IconF0(float Value) { return FormatFixed(Value, 0); }

AZorvSpecialActorReplicationInfo* MechIconHolder(UWorld& World)
{
    AGameState* GameState = World.GameMode != nullptr ? World.GameMode->GameState : nullptr;
    return GameState != nullptr ? GameState->SpecialActorData.Get() : nullptr;
}

FSpecialActorRepData* MechIconItem(AZorvSpecialActorReplicationInfo& Info, int32_t Id)
{
    auto& Items = Info.SpecialActorRepList.Items;
    const auto Found =
        std::find_if(Items.begin(), Items.end(), [&](const FSpecialActorRepData& Item) { return Item.ReplicationId == Id; });
    return Found != Items.end() ? &*Found : nullptr;
}

std::string SpawnWitnessName(const APlayerController& Controller, const APawn& Pawn)
{
    const APlayerState* State = Controller.PlayerState.Get();
    return State != nullptr ? State->PlayerNamePrivate : Pawn.Name.ToString();
}
} // namespace

void ZorvMechDrops::SpawnMech(UWorld& World, ABGAOstrichDrop& Pod)
{
    if (!World.Options[S::MechSpawn]) return;
    SpawnAt(World, Pod.GroundLocation, Pod.InitialRot);
}

AZorvMechVehicle* ZorvMechDrops::SpawnAt(UWorld& World, const FVector& Location, const FRotator& Rotation)
{
    AZorvMechVehicle* Mech = nullptr;
    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = MechSpawnFlags;
        Mech = World.SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>(), Params);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvMechDrops: could not spawn the M.A.R.D.O. - {}", Error.what());
        return nullptr;
    }
    if (Mech == nullptr) return nullptr;
    const FVector Standing{Location.X, Location.Y, Location.Z + World.Options[S::MechSpawnZ]};
    Mech->SetActorLocation(Standing);
    Mech->Rotation = Rotation;
    Mech->Role = ENetRole::Authority;
    Mech->SetReplicates(true);
    GiveAbilities(World, *Mech);
    World.GetSubsystem<FState>().LiveMechs.emplace_back(Mech);
    RegisterOnMap(World, *Mech);

    Log::Format("ZorvMechDrops: M.A.R.D.O. {} is standing at ({}, {}, {})", Mech->Name.ToString(), IconF0(Standing.X),
                IconF0(Standing.Y), IconF0(Standing.Z));
    if (World.NetDriver == nullptr) return Mech;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        const APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr || !Pawn->bHasLocation) continue;
        const float Dx = Standing.X - Pawn->Location.X;
        const float Dy = Standing.Y - Pawn->Location.Y;
        Log::Format("ZorvMechDrops:   ...{}m {} of {}", IconF0(std::sqrt(Dx * Dx + Dy * Dy) / 100.0f), Compass(Dx, Dy),
                    SpawnWitnessName(*Controller, *Pawn));
    }
    return Mech;
}

void ZorvMechDrops::GiveAbilities(UWorld& World, AZorvMechVehicle& Mech)
{
    const std::string Name = Mech.Name.ToString();
    if (!World.Options[S::MechAbilitySystem])
    {
        Log::Format("ZorvMechDrops: MECH_ASC=0 - {} gets no ability system component. Its jump and dash will do "
                    "nothing, which is the pre-2026-09-20 behaviour.",
                    Name);
        return;
    }
    UZorvAbilitySystemComponent* Component = Mech.EnsureAbilitySystemComponent();
    if (Component == nullptr)
    {
        Log::Format("ZorvMechDrops: {} has no ability system component - its jump will crash the client that "
                    "charges it.",
                    Name);
        return;
    }
    if (!World.Options[S::MechAbilities])
    {
        Log::Format("ZorvMechDrops: {} has its ability system component but MECH_ABILITIES=0, so no abilities - "
                    "expect no jump, dash or stomp.",
                    Name);
        return;
    }
    for (const std::string_view Path : AZorvMechVehicle::AbilityPaths)
        UZorvAbilitySystemComponent::GrantAbility(*Component, UAssetRegistry::GetOrCreate(Path), nullptr, -1, true);
    Log::Format("ZorvMechDrops: {} granted {} abilities from MechVehicleAbilitySet (jump, dash, stomp, shotgun "
                "reload, rockets)",
                Name, AZorvMechVehicle::AbilityPaths.size());
}

void ZorvMechDrops::RegisterOnMap(UWorld& World, AZorvMechVehicle& Mech)
{
    if (!World.Options[S::MechMapIcon]) return;
    AZorvSpecialActorReplicationInfo* Info = MechIconHolder(World);
    if (Info == nullptr)
    {
        Log::Line("ZorvMechDrops: no SpecialActorData actor, so the mech cannot go on the map.");
        return;
    }
    FState& State = World.GetSubsystem<FState>();
    const TWeakObjectPtr<AZorvMechVehicle> Key(&Mech);
    std::erase_if(State.MapIcons, [&](const FMapIcon& Icon) { return Icon.Mech == Key; });
    // The number of live mechs, this one counted; but never one a live icon
    // holds already, which the count alone would give again once an earlier
    // mech left before a later one.
    int32_t Number = int32_t(LiveMechs(World).size());
    while (std::any_of(State.MapIcons.begin(), State.MapIcons.end(),
                       [&](const FMapIcon& Icon) { return Icon.Number == Number; }))
        ++Number;

    FSpecialActorRepData Item;
    Item.Identifier = "Mech_" + std::to_string(Number);
    Item.TagName = std::string(IconTag);
    Item.IconTexturePath = std::string(IconPath);
    Item.IconSize = IconSize;
    Item.Location = Mech.Location;
    Item.ThirdValue = Mech.Rotation.Yaw;
    Item.SecondValue = IconDistanceValue;
    const FSpecialActorRepData& Added = Info->SpecialActorRepList.Add(std::move(Item));
    Info->FlushNetDormancy();
    State.MapIcons.push_back(FMapIcon{Key, Added.ReplicationId, Number});
    Log::Format("ZorvMechDrops: {} is on the map at ({}, {}) with icon {}", Added.Identifier, IconF0(Added.Location.X),
                IconF0(Added.Location.Y), IconPath.substr(IconPath.rfind('.') + 1));
}

void ZorvMechDrops::TickMapIcons(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (State.MapIcons.empty()) return;
    AZorvSpecialActorReplicationInfo* Info = MechIconHolder(World);
    if (Info == nullptr) return;
    for (const FMapIcon& Icon : State.MapIcons)
    {
        const AZorvMechVehicle* Mech = Icon.Mech.Get();
        if (Mech == nullptr || Mech->bActorIsBeingDestroyed) continue;
        FSpecialActorRepData* Item = MechIconItem(*Info, Icon.ItemId);
        if (Item == nullptr || !(FVector::DistSquared(Item->Location, Mech->Location) >= IconStepSquared)) continue;
        Item->Location = Mech->Location;
        Item->ThirdValue = Mech->Rotation.Yaw;
        Info->SpecialActorRepList.MarkItemDirty(*Item);
        Info->FlushNetDormancy();
    }
}

std::vector<AZorvMechVehicle*> ZorvMechDrops::LiveMechs(UWorld& World)
{
    std::vector<AZorvMechVehicle*> Live;
    auto& Listed = World.GetSubsystem<FState>().LiveMechs;
    std::erase_if(Listed, [](const TWeakObjectPtr<AZorvMechVehicle>& Mech) { return Mech.Get() == nullptr; });
    for (const TWeakObjectPtr<AZorvMechVehicle>& Mech : Listed)
        if (!Mech.Get()->bActorIsBeingDestroyed) Live.push_back(Mech.Get());
    return Live;
}

void ZorvMechDrops::RetireMech(UWorld& World, AZorvMechVehicle& Mech, float RemovalTime)
{
    FState& State = World.GetSubsystem<FState>();
    const TWeakObjectPtr<AZorvMechVehicle> Key(&Mech);
    const auto Icon =
        std::find_if(State.MapIcons.begin(), State.MapIcons.end(), [&](const FMapIcon& Entry) { return Entry.Mech == Key; });
    if (Icon != State.MapIcons.end())
    {
        const int32_t ItemId = Icon->ItemId;
        State.MapIcons.erase(Icon);
        if (AZorvSpecialActorReplicationInfo* Info = MechIconHolder(World))
        {
            std::erase_if(Info->SpecialActorRepList.Items,
                          [&](const FSpecialActorRepData& Item) { return Item.ReplicationId == ItemId; });
            Info->SpecialActorRepList.MarkArrayDirty();
            Info->FlushNetDormancy();
            Log::Format("ZorvMechDrops: {} is off the map.", Mech.Name.ToString());
        }
    }
    std::erase(State.LiveMechs, Key);
    State.Wrecks.emplace_back(Key, RemovalTime);
}

void ZorvMechDrops::TickWrecks(UWorld&, FState& State, float Now)
{
    for (size_t Index = State.Wrecks.size(); Index-- > 0;)
    {
        if (!(State.Wrecks[Index].second <= Now)) continue;
        AZorvMechVehicle* Mech = State.Wrecks[Index].first.Get();
        State.Wrecks.erase(State.Wrecks.begin() + std::ptrdiff_t(Index));
        if (Mech == nullptr || Mech->bActorIsBeingDestroyed) continue;
        Mech->Destroy();
        Log::Format("ZorvMechDrops: the wreck of {} is gone.", Mech->Name.ToString());
    }
}

} // namespace vorel
