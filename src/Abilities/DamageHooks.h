#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorel
{

class APawn;
class APlayerController;
class APlayerState;
class UWorld;
struct FVector;

// What a gameplay area does when a player is damaged or eliminated, without
// the damage system naming the area: a row declared beside the area's code
// and registered once (FDamageHookRegistrar), asked in Order: 100 the emotes
// (Cosmetics), 150 the creative minigame (Creative), 200 the rift zones and
// the siphon (Zones), 300 the disguises (Gadgets).
struct FDamageHookRow
{
    std::string_view Name = {};
    int32_t Order = 0;
    // The victim's controller is about to take damage.
    void (*BeforeDamage)(APlayerController& VictimController) = nullptr;
    // Whether the victim's pawn takes none of the damage now.
    bool (*Spares)(UWorld& World, APawn& VictimPawn, float Now) = nullptr;
    // Whether something the pawn has takes a weapon's damage in its place.
    bool (*TakesInPlace)(UWorld& World, APawn& VictimPawn) = nullptr;
    // A player went out of the match or died to respawn.
    void (*OnElimination)(UWorld& World, APlayerState& Victim, APlayerState* Killer,
                          const std::optional<FVector>& DiedAt) = nullptr;
};

// Registers a row, from a static object beside it. Registering after the
// first damage is a programming error and throws.
class FDamageHookRegistrar
{
public:
    explicit FDamageHookRegistrar(const FDamageHookRow& Row);
};

namespace DamageHooks
{
// Every registered row, in Order; the first call closes registration.
std::span<const FDamageHookRow* const> Rows();
} // namespace DamageHooks

} // namespace vorel
