#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel
{

class APawn;
class AZorvDidodezoMine;
class AZorvProjectileBase;
class UWorld;

// The didodezo: a thrown weapon item that flies with low gravity, may home
// on the enemy its thrower aimed at, goes off in flight next to an enemy,
// and otherwise sticks where it first touches something as a proximity
// mine. A mine beeps at enemies near it and goes off when one comes close
// with a clear line from it, when it takes damage, or shortly after a mine
// beside it goes off; any player who interacts with it picks it up. Tick
// thread only: the world tick, the projectile system, structural support's
// damage path and the interaction command.
class ZorvDidodezo
{
public:
    static constexpr std::string_view WeaponName = "WID_Orvane_BadgerBangsNew";

    struct FFlight
    {
        TWeakObjectPtr<AZorvProjectileBase> Projectile;
        TWeakObjectPtr<APawn> Instigator;
        // None when not homing or once homing was given up.
        TWeakObjectPtr<APawn> Target;
        // The last velocity whose squared length exceeded 1.
        FVector LastVelocity;
        float ArmedAt = 0.0f;
        uint8_t Team = 255;
        // The flight's own number, by which the state finds it again.
        uint64_t Id = 0;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FFlight> Flights;
        std::vector<TWeakObjectPtr<AZorvDidodezoMine>> Mines;
        uint64_t NextFlightId = 1;
    };

    static std::optional<std::string_view> ProjectileClassFor(std::string_view WeaponDefinitionName);
    static void Arm(UWorld& World, AZorvProjectileBase& Projectile, APawn& Instigator, const FRotator& Direction);
    static void Tick(UWorld& World);
    static void OnDamaged(AZorvDidodezoMine& Mine);
    static void PickUp(UWorld& World, AZorvDidodezoMine& Mine, APawn* Pawn);

    static APawn* AimedAtEnemy(UWorld& World, APawn& Instigator, const FRotator& Direction, uint8_t Team);
    static void Stick(UWorld& World, uint64_t FlightId, const FVector& SurfaceNormal);
    // Turns the flight's velocity towards the target, or gives the homing up.
    static void Home(FFlight& Flight, APawn& Target, float Now, float DeltaSeconds);
    // The turn of one homing step: unit direction U towards unit W by at
    // most MaxTurn radians. W exactly opposite U turns about an axis
    // perpendicular to U.
    static FVector TurnTowards(const FVector& U, const FVector& W, float MaxTurn);
    static void TickMine(UWorld& World, FState& State, AZorvDidodezoMine& Mine, float Now);
    static void TickBeep(UWorld& World, AZorvDidodezoMine& Mine, const FVector& Location);
    static void Explode(UWorld& World, AZorvDidodezoMine& Mine, float Now);
    static APawn* EnemyWithin(UWorld& World, const FVector& Point, uint8_t Team, const APawn* Skip, float Radius);
    static void LivePawns(UWorld& World, std::vector<APawn*>& Out);

    static FState& StateOf(UWorld& World);
};

} // namespace vorel
