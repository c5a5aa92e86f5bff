#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class ABuildingActor;
class AActor;
class APawn;
class UWorld;

// The creative pinball toys: bumpers and flippers that knock away the pawns
// that touch them. Once a world tick, between the creative device tick and
// the barrel tick, every player's pawn is tested against every toy; a toy
// that knocks a pawn leaves it alone for a short cooldown. Only in worlds
// with creative plots. Tick thread only.
class ZorvCreativeProps
{
public:
    // A toy and a pawn it knocked.
    struct FPair
    {
        TWeakObjectPtr<AActor> Toy;
        TWeakObjectPtr<APawn> Pawn;

        bool operator==(const FPair&) const = default;
    };
    struct FPairHash
    {
        size_t operator()(const FPair& Pair) const noexcept
        {
            return std::hash<TWeakObjectPtr<AActor>>{}(Pair.Toy) * 31u ^ std::hash<TWeakObjectPtr<APawn>>{}(Pair.Pawn);
        }
    };

    struct FState : FWorldSubsystem
    {
        // The toys the last rescan found, in network-actor order; weak, since
        // a toy may go between rescans.
        std::vector<TWeakObjectPtr<ABuildingActor>> Bumpers;
        std::vector<TWeakObjectPtr<ABuildingActor>> Flippers;
        // (toy, pawn) -> the world time from which the next rescan drops it.
        std::unordered_map<FPair, float, FPairHash> Cooldowns;
        // The live toys of this tick and where they stand, resolved once a
        // tick rather than once a pawn; kept so that a steady tick reuses
        // its room.
        struct FToyAt
        {
            ABuildingActor* Toy = nullptr;
            FVector At;
        };
        std::vector<FToyAt> TickBumpers;
        std::vector<FToyAt> TickFlippers;
        float NextScan = 0.0f;
        std::optional<bool> CreativeEnabled;
    };

    // Launch speeds (units per second) by option index.
    static constexpr std::array<float, 7> BumperKnockbackSpeeds = {0, 600, 800, 1600, 4000, 7500, 10000};
    static constexpr std::array<float, 7> BumperAutoLift = {0, 400, 400, 400, 400, 400, 600};
    static constexpr std::array<float, 8> BumperSideLift = {0, 0, 400, 800, 1200, 1600, 2000, 2400};
    static constexpr std::array<float, 7> FlipperKnockbackSpeeds = {0, 800, 1600, 2400, 4000, 7500, 10000};
    static constexpr std::array<float, 7> FlipperKnockupSpeeds = {0, 400, 800, 1200, 1600, 2000, 2400};

    static constexpr std::string_view BumperClass = "BP_PinballBumper_C";
    static constexpr std::string_view FlipperClass = "BP_PinballFlipper_C";
    // How long a toy leaves a pawn it knocked alone, at the least.
    static constexpr float CooldownSeconds = 0.35f;

    // The actor's class path ends with "." and the class name (case ignored).
    static bool Is(const ABuildingActor& Actor, std::string_view ClassName);
    static void Tick(UWorld& World, float Now);
    // The launch of a pawn at PawnAt by the bumper at BumperAt, or none.
    static std::optional<FVector> Bump(UWorld& World, const ABuildingActor& Bumper, const FVector& BumperAt,
                                       const APawn& Pawn, const FVector& PawnAt);
    static std::optional<FVector> Flip(UWorld& World, const ABuildingActor& Flipper, const FVector& FlipperAt,
                                       const APawn& Pawn, const FVector& PawnAt);
    // Starts the pair's cooldown, launches the pawn and logs.
    static void Knock(UWorld& World, FState& State, const ABuildingActor& Toy, APawn& Pawn, const FVector& Velocity,
                      float Now);

private:
    static void Rescan(UWorld& World, FState& State, float Now);
};

} // namespace vorel
