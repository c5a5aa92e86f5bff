#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorel
{

class APawn;
class APlayerState;
class UWorld;
struct BuildingStructuralSupportSystem;

// One blast on its way through the actors it reaches: the blast steps of
// each actor's gameplay record (World/GameplayRecord.h) take it, and count
// what they hit for the blast's line.
struct FBlastImpact
{
    // How the two kinds of blast differ where an actor takes one.
    enum class EKind : uint8_t
    {
        // A thrown item's explosion: map builds and the map shield what lies
        // behind them, a pawn is credited through its controller too, and a
        // vehicle already dying is left alone.
        Explosion,
        // An area blast (a strike, a mine): everything within the radius
        // takes it.
        Area,
    };

    EKind Kind = EKind::Area;
    UWorld& World;
    BuildingStructuralSupportSystem& Support;
    FVector Centre;
    // The centre raised a little, for the lines that shield what lies behind
    // a build or the map.
    FVector Raised;
    APawn* Instigator = nullptr;
    APlayerState* Credited = nullptr;
    float PlayerDamage = 0.0f;
    float EnvironmentDamage = 0.0f;
    int32_t EnvironmentHitPoints = 0;
    // What a machine's log line says hit it.
    std::string_view Causer;
    bool bSpareVehicles = false;

    int32_t PawnsHit = 0;
    int32_t BuildingsHit = 0;
    int32_t ShieldedByBuilds = 0;
    int32_t ShieldedByMap = 0;
    // The pawns an explosion damaged, for its grenade effect; null for an
    // area blast.
    std::vector<APawn*>* PawnsDamaged = nullptr;
};

} // namespace vorel
