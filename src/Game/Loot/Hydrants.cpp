#include "Game/Loot/Hydrants.h"

#include "Core/Log.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Map/MapStructures.h"
#include "Data/MapWalls.h"
#include "Game/Loot/LootSettings.h"
#include "Game/Loot/ZorvHydrant.h"
#include "GameModes/GameModeSettings.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace vorel
{

namespace
{

constexpr std::string_view HydrantExploded = "Exploded";
// The water column: 90 units around the prop, from 60 below to 330 above.
constexpr float HydrantColumnRadiusSquared = 90.0f * 90.0f;
constexpr float HydrantColumnBelow = -60.0f;
constexpr float HydrantColumnAbove = 330.0f;
constexpr float HydrantCoverInterval = 1.0f;

template <typename T>
ABuildingActor* HydrantStandInAs(UWorld& World, std::string_view Path)
{
    try
    {
        return World.MapActorRegistry.GetOrCreate<T>(Path);
    }
    catch (const std::invalid_argument&)
    {
        // A path without a package part names no prop of the map.
        return nullptr;
    }
}

} // namespace

bool ZorvHydrants::IsHydrantPath(std::string_view Path) { return ContainsCaseFold(ObjectNameOfPath(Path), "Hydrant"); }

ABuildingActor* ZorvHydrants::StandInFor(UWorld& World, std::string_view Path)
{
    if (IsHydrantPath(Path)) return HydrantStandInAs<AZorvHydrant>(World, Path);
    if (ZorvMapWalls::IsBuildingWall(Path)) return HydrantStandInAs<ABuildingWall>(World, Path);
    return HydrantStandInAs<ABuildingActor>(World, Path);
}

bool ZorvHydrants::IsKnownProp(std::string_view Path, const FVector& Near)
{
    return ZorvMapStructures::FindProp(Path, Near) != nullptr;
}

void ZorvHydrants::OnDamaged(UWorld& World, AActor& Actor, std::string_view Path, const FVector& Location)
{
    if (!World.Options[LootSettings::HydrantBurst]) return;
    if (typeid(Actor) != typeid(AZorvHydrant)) return;
    auto& Hydrant = static_cast<AZorvHydrant&>(Actor);
    if (Hydrant.CustomState == HydrantExploded) return;
    Hydrant.CustomState = std::string(HydrantExploded);
    Hydrant.FlushNetDormancy();
    if (const ZorvMapProps::FMapProp* Prop = ZorvMapStructures::FindProp(Path, Location))
    {
        World.GetSubsystem<FState>().Bursts.push_back(FState::FBurst{&Hydrant, Prop->Location});
        Log::FormatFromPeer("ZorvHydrants: {} burst at {} - its water column launches players.",
                            Hydrant.Name.ToString(), Prop->Location.ToString());
        return;
    }
    Log::FormatFromPeer("ZorvHydrants: {} burst, but it is not in the props bake - no fall-damage cover for its launch.",
                        Hydrant.Name.ToString());
}

void ZorvHydrants::Tick(UWorld& World, float Now)
{
    FState* State = &World.GetSubsystem<FState>();
    if (State->Bursts.empty()) return;
    std::erase_if(State->Bursts, [](const FState::FBurst& Burst) {
        const AZorvHydrant* Hydrant = Burst.Hydrant.Get();
        return Hydrant == nullptr || Hydrant->bActorIsBeingDestroyed || Hydrant->bDestroyed;
    });
    if (State->Bursts.empty() || !World.NetDriver) return;
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection->PlayerController.Get();
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr || !Pawn->bHasLocation) continue;
        for (const FState::FBurst& Burst : State->Bursts)
        {
            const float DX = Pawn->Location.X - Burst.WaterLocation.X;
            const float DY = Pawn->Location.Y - Burst.WaterLocation.Y;
            const float DZ = Pawn->Location.Z - Burst.WaterLocation.Z;
            if (DX * DX + DY * DY > HydrantColumnRadiusSquared || DZ < HydrantColumnBelow || DZ > HydrantColumnAbove) continue;
            const auto Last = State->LastCovered.find(Pawn);
            if (Last != State->LastCovered.end() && Now - Last->second < HydrantCoverInterval) continue;
            State->LastCovered.insert_or_assign(Pawn, Now);
            const UWorld* PawnWorld = Pawn->GetWorld();
            const float Immunity = (PawnWorld != nullptr ? PawnWorld->Options : World.Options)[GameModeSettings::ShockwaveImmunitySeconds];
            Pawn->ShockwaveImmuneUntil = Now + Immunity;
            Log::FormatFromPeer("ZorvHydrants: {} is in {}'s water - launched by its own client, no fall damage.",
                                Pawn->Name.ToString(), Burst.Hydrant.Get()->Name.ToString());
        }
    }
}

} // namespace vorel
