#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvClassCast.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Physics/VectorMath.h"
#include "Core/ExactClass.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace vorel
{

using ExactClass::IsExactly;

namespace
{

constexpr float SmashRadius = 80.0f;
constexpr float SmashHalfHeight = 150.0f;
constexpr int32_t SmashDamage = 10000;
constexpr size_t MissLines = 3;

UNetConnection* SmashReference(const UWorld& World, const APawn& Pawn)
{
    const std::vector<UNetConnection*>& Connections = World.NetDriver->GetClientConnections();
    for (UNetConnection* Connection : Connections)
    {
        const APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller != nullptr && Controller->Pawn.Get() == &Pawn) return Connection;
    }
    return Connections.empty() ? nullptr : Connections.front();
}

} // namespace

// One distance for both callers: the map props' segment queries answer it.
float ZorvProjectileSystem::DistanceToSegment(const FVector& P, const FVector& A, const FVector& B)
{
    return ZorvMapProps::DistanceToSegment(P, A, B);
}

void ZorvProjectileSystem::SmashThroughBuildings(UWorld& World, const FVector& Centre, APawn& Pawn, float Distance)
{
    if (!(Distance > 0.0f) || !World.Options[ProjectileSettings::ShockwaveDestruction]) return;
    const FVector From = Pawn.Location;
    const FVector Away = VectorMath::Sub(From, Centre);
    const float AwayLength = VectorMath::Length(Away);
    if (AwayLength < 0.001f) return;
    const FVector End = VectorMath::AddScaled(From, VectorMath::Div(Away, AwayLength), Distance);

    auto& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    // The capsule test in the walk, the damage after it: destroying a piece
    // changes the set. With the log silenced nothing needs the far pieces, so
    // the walk reads only an actor's class and pivot before passing over one
    // (the walk is bound by fetching actors from memory); a read log counts
    // and keeps them all.
    const bool bKeepAll = !Log::IsSilenced();
    std::vector<ABuildingActor*> Touched;
    std::vector<ABuildingActor*> Considered;
    size_t ConsideredCount = 0;
    if (World.NetDriver)
        World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            auto* Building = TZorvClassCast<ABuildingActor>::Of(&Actor);
            if (Building == nullptr) return;
            if (!bKeepAll && !BuildingStructuralSupportSystem::SweptCapsuleMayTouchAt(Building->Location, From, End,
                                                                                      SmashRadius, SmashHalfHeight))
                return;
            if (Building->bDestroyed || !Building->bHasLocation) return;
            ++ConsideredCount;
            if (bKeepAll) Considered.push_back(Building);
            if (BuildingStructuralSupportSystem::SweptCapsuleTouches(*Building, From, End, SmashRadius,
                                                                     SmashHalfHeight))
                Touched.push_back(Building);
        });
    int32_t Destroyed = 0;
    for (ABuildingActor* Building : Touched)
    {
        if (Building->bDestroyed) continue;
        Support.ApplyDamage(*Building, SmashDamage);
        ++Destroyed;
    }
    const int32_t Props = SmashThroughMapProps(World, Pawn, From, End);
    Log::Format("ZorvProjectileSystem: {} was thrown through {} building(s) and {} map prop(s) - a {}-radius capsule "
                "swept {} units from {} toward {}, {} building actor(s) considered.",
                Pawn.Name.ToString(), Destroyed, Props, FormatFixed(SmashRadius, 0), FormatFixed(Distance, 0),
                From.ToString(), End.ToString(), ConsideredCount);
    if (Destroyed > 0 || Props > 0 || !bKeepAll) return;
    if (ConsideredCount == 0)
    {
        Log::Line("ZorvProjectileSystem:   ...nothing to destroy: this server has no building ACTOR anywhere. Player "
                  "builds and already-damaged map props would be here; an untouched tree or house is only ever a "
                  "client-side actor.");
        return;
    }
    std::vector<std::pair<const ABuildingActor*, float>> Misses;
    Misses.reserve(Considered.size());
    for (const ABuildingActor* Building : Considered)
        Misses.emplace_back(Building, DistanceToSegment(Building->Location, From, End));
    std::stable_sort(Misses.begin(), Misses.end(), [](const auto& A, const auto& B) { return A.second < B.second; });
    for (size_t Index = 0; Index < std::min(MissLines, Misses.size()); ++Index)
    {
        const ABuildingActor& Missed = *Misses[Index].first;
        Log::Line(fmt::format("ZorvProjectileSystem:   ...missed {} ({}) at {}, its pivot {} units from the swept line.",
                              Missed.Name.ToString(), Missed.ClassShortName, Missed.Location.ToString(),
                              FormatFixed(Misses[Index].second, 0)));
    }
}

int32_t ZorvProjectileSystem::SmashThroughMapProps(UWorld& World, APawn& Pawn, const FVector& From, const FVector& To)
{
    if (!World.NetDriver) return 0;
    const float Margin = ZorvMapProps::PropMargin();
    const UNetConnection* Reference = SmashReference(World, Pawn);
    if (Reference == nullptr) return 0;
    std::vector<ZorvMapProps::FPropHit> Near;
    const std::vector<const ZorvMapProps::FMapProp*> Candidates = ZorvMapProps::Along(From, To, Near, Margin);
    int32_t Destroyed = 0;
    int32_t Refused = 0;
    int32_t Unnamed = 0;
    for (const ZorvMapProps::FMapProp* Candidate : Candidates)
    {
        const ZorvMapProps::FMapProp& Prop = *Candidate;
        const std::optional<std::string> Path = Prop.PathFor(Reference);
        if (!Path)
        {
            ++Unnamed;
            continue;
        }
        try
        {
            auto* Actor = Cast<ABuildingActor>(ZorvHydrants::StandInFor(World, *Path));
            if (Actor == nullptr || Actor->bDestroyed) continue;
            if (IsExactly<ABuildingContainer>(Actor) || IsExactly<AZorvOrvaneSupplyDropLlama>(Actor) ||
                IsExactly<AZorvOrvaneSupplyDrop>(Actor) || IsExactly<AZorvOrvaneSupplyDropBalloon>(Actor))
                continue;
            ZorvMapStructures::MakeLive(*World.NetDriver, *Actor, *Path);
            if (Actor->ApplyDamage(SmashDamage))
            {
                if (Actor->MarkDestroyed())
                {
                    Log::Format("ZorvProjectileSystem:   destroyed map prop '{}' ({} HP) at {}", *Path,
                                Actor->MaxHealth, Prop.Location.ToString());
                    ZorvMapStructures::PlayBreakCue(World, *Actor, Prop.Location, &Pawn);
                    ZorvMapStructures::OnLevelActorDestroyed(World, *Actor, Prop.Location, &Pawn);
                    ++Destroyed;
                }
                else
                {
                    Log::Format("ZorvProjectileSystem:   '{}' would not mark destroyed (already flagged?).", *Path);
                    ++Refused;
                }
            }
            else
            {
                Log::Format("ZorvProjectileSystem:   '{}' survived 10000 damage ({}/{} HP) - not destroyed.", *Path,
                            Actor->Health, Actor->MaxHealth);
                ++Refused;
            }
        }
        catch (const std::exception& Error)
        {
            Log::Format("ZorvProjectileSystem:   could not name '{}' - {}", *Path, Error.what());
        }
    }
    if (Destroyed > 0) return Destroyed;
    if (ZorvMapProps::Count() == 0)
    {
        Log::Line("ZorvProjectileSystem:   ...and no map props, because the prop bake is not loaded (see "
                  "ZorvMapProps).");
        return 0;
    }
    if (Log::IsSilenced()) return 0;
    size_t Instances = 0;
    for (const auto& [File, Names] : Reference->LevelInstancesByFile) Instances += Names.size();
    Log::Line(fmt::format("ZorvProjectileSystem:   ...{} map prop(s) touched the line (capsule margin {}), {} refused, "
                          "{} in a level this client has not reported (it knows {} instanced and {} plain level(s)). "
                          "Nearest misses:",
                          Candidates.size(), FormatFixed(Margin, 0), Refused, Unnamed, Instances,
                          Reference->VisibleLevelNames.size()));
    for (const ZorvMapProps::FPropHit& Miss : Near)
    {
        const ZorvMapProps::FMapProp& Prop = *Miss.Prop;
        Log::Line(fmt::format("ZorvProjectileSystem:     {:>6} away (radius {}, Z {}..{})  {}",
                              FormatFixed(Miss.Distance, 0), FormatFixed(Prop.RadiusXY, 0),
                              FormatFixed(Prop.Location.Z + Prop.CenterZ - Prop.HalfZ, 0),
                              FormatFixed(Prop.Location.Z + Prop.CenterZ + Prop.HalfZ, 0), Prop.Build(Prop.Package)));
    }
    return 0;
}

} // namespace vorel
