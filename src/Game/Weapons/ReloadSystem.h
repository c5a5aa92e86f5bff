#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class APawn;
class APlayerState;
class AZorvWeapon;
class UObject;
class UWorld;

// The server's reload: the server, not the client, decides when a magazine
// is refilled. A reload runs on the world's clock for the weapon's reload
// time, loading all rounds at the end (timed) or one insert at a time (shell
// by shell), from the holder's ammunition, the weapon's own stack, or
// nothing when ammunition is infinite. Everything runs on the world's tick
// thread.
class ZorvReloadSystem
{
public:
    // One running reload.
    struct FReload
    {
        TWeakObjectPtr<APawn> Pawn;
        // The client's key of the reload activation: ends its ability instance.
        std::optional<FPredictionKey> PredictionKey;
        // When the rounds (timed) or the next insert (shell by shell) go in.
        float DueAt = 0.0f;
        float StartedAt = 0.0f;
        float Seconds = 0.0f;
        // Between inserts; 0 for a timed reload.
        float ShellInterval = 0.0f;
        // Rounds per insert; 0 for a timed reload.
        int32_t Shells = 0;

        bool operator==(const FReload&) const = default;
        std::string ToString() const;
    };

    // The running reloads of one world, at most one per weapon, in the order
    // they began (the tick walks them in that order).
    struct FState : FWorldSubsystem
    {
        std::vector<std::pair<TWeakObjectPtr<AZorvWeapon>, FReload>> Reloads;

        FReload* Find(const AZorvWeapon& Weapon);
        bool Remove(const AZorvWeapon& Weapon);
    };

    static constexpr int32_t AllRounds = std::numeric_limits<int32_t>::max();
    // A timed reload the client ends itself loads only once it has run this
    // long, and never before its own time less this allowance.
    static constexpr float ShortestClientEnd = 0.25f;
    static constexpr float ClientEndAllowance = 0.5f;
    static constexpr float MontageBlendSeconds = 0.1f;

    // The client activated the reload ability of the weapon its pawn holds;
    // Reason names the request.
    static void Begin(APawn& Pawn, AZorvWeapon& Weapon, std::string_view Reason, const FPredictionKey* Key);
    // Every running reload of the world, once per world tick.
    static void Tick(UWorld& World, float Now);
    // The client ended the ability with this handle itself.
    static void OnClientEnded(APlayerState& PlayerState, int32_t SpecHandle);
    // The weapon fired: a shell-by-shell reload stops, keeping its inserts.
    static void Interrupt(APawn& Pawn, AZorvWeapon& Weapon);

    // The inner steps.
    static float ReloadSeconds(UWorld& World, const AZorvWeapon& Weapon);
    static bool CanLoad(const APawn& Pawn, const AZorvWeapon& Weapon, std::string& Why);
    static void Load(APawn& Pawn, AZorvWeapon& Weapon, std::string_view Reason, int32_t MaxRounds);
    static void Finish(UWorld& World, const FReload& Reload, AZorvWeapon& Weapon);
    static void SetReloadingFlag(UWorld& World, AZorvWeapon& Weapon, bool bOn);
    static std::optional<std::string_view> ReloadMontageFor(const AZorvWeapon& Weapon);
    static bool IsInfiniteAmmo(const UObject* Ammo);
    static bool IslandInfiniteAmmo(const APawn& Pawn);
    static bool IsSelfAmmo(const AZorvWeapon& Weapon, const UObject* Ammo);
    // How long a timed reload must have run for the client's own end to load it.
    static float ClientEndThreshold(float Seconds);
};

} // namespace vorel
