#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class ABGAOstrichShieldBubble;
class APawn;
class APlayerController;
class AZorvMechVehicle;
class UWorld;
struct FGameplayAbilitySpec;

// The mech while players ride it: boarding (the seat by height, each
// player's first boarding of a mech held back for MECH_BOARD_SETTLE), seat
// changes between the driver (0) and the gunner (1), leaving and being put
// down beside it, the driver's controller possessing it and its client's
// controls handed over once both channels are open, the seat weapons, the
// kick and dash latches and the ride timer; and what hurts it: damage
// through the gunner shield, the detonation when its health runs out or its
// rider asks, and the shield that rises for a gunner, breaks, regenerates
// and can be overcharged for building materials.
//
// The client commands (interaction, seat change, exit, self-destruct,
// overcharge, ability activation), shots and blasts call in; the phase tick
// calls Tick. Everything runs on the world's tick thread.
struct ZorvMechSystem
{
    static constexpr int32_t DriverSeat = 0;
    static constexpr int32_t GunnerSeat = 1;

    // One rider's ride.
    struct FAboard
    {
        TWeakObjectPtr<AZorvMechVehicle> Mech;
        int32_t Seat = 0;
        float BoardedAt = 0.0f;
        // When a driver's controls may go over to the mech; 0 for a gunner.
        float HandOverAt = 0.0f;
        bool HandedOver = false;
        // After the hand-over the mech owns its ability system again.
        bool OwnerRestored = false;
    };

    // A first boarding held back until At.
    struct FPendingBoard
    {
        TWeakObjectPtr<APlayerController> Pc;
        TWeakObjectPtr<APawn> Rider;
        TWeakObjectPtr<AZorvMechVehicle> Mech;
        float At = 0.0f;
        int32_t Seat = 0;

        bool operator==(const FPendingBoard&) const = default;
        std::string ToString() const;
    };

    template <typename TKey, typename TValue>
    using FKeyed = std::vector<std::pair<TWeakObjectPtr<TKey>, TValue>>;

    // The rides, shield timers and held boardings of a world. Keyed by actor
    // identity and kept in the order entries came; every collection holds at
    // most a few entries a mech.
    struct FState : FWorldSubsystem
    {
        FKeyed<APawn, FAboard> Aboard;
        FKeyed<ABGAOstrichShieldBubble, float> OverchargedUntil;
        FKeyed<ABGAOstrichShieldBubble, float> BrokenUntil;
        FKeyed<ABGAOstrichShieldBubble, float> RegenBlockedUntil;
        // Lowered shields and when they go.
        FKeyed<ABGAOstrichShieldBubble, float> ShieldRemovals;
        // The (controller, mech) pairs whose first boarding was held back.
        std::vector<std::pair<TWeakObjectPtr<APlayerController>, TWeakObjectPtr<AZorvMechVehicle>>> BoardedOnce;
        std::vector<FPendingBoard> PendingBoards;
        float NextRegenAt = 0.0f;

        // Whether the shields' tick has more to do than keep the regen
        // cadence: a ride (whose shield follows and regenerates) or a timer.
        bool HasShieldWork() const
        {
            return !Aboard.empty() || !OverchargedUntil.empty() || !BrokenUntil.empty() ||
                   !RegenBlockedUntil.empty() || !ShieldRemovals.empty();
        }
    };

    // ---- The tick ----------------------------------------------------------------------

    // Held boardings, detonations, kick and dash, the shields, then each ride:
    // its end with its rider or mech, the hand-over, the ability system's
    // owner after it and the ride timer.
    static void Tick(UWorld& World, float Now);
    static void TickKickAndDash(UWorld& World, float Now);
    static void TickPendingBoards(UWorld& World, float Now);

    // ---- Boarding, seats and leaving ---------------------------------------------------

    // The interaction's boarding: false when both seats are taken.
    static bool Board(APlayerController& Pc, APawn& Rider, AZorvMechVehicle& Mech);
    // The gunner seat from MECH_BOARD_SEAT_HEIGHT above the mech's middle up,
    // else the driver's (MECH_BOARD_SEAT "0" or "1" pins it).
    static int32_t ChooseBoardingSeat(APawn& Rider, AZorvMechVehicle& Mech);
    // Seats the rider in the seat asked for when free, else in the other;
    // false, changing nothing, when both are taken.
    static bool BoardNow(APlayerController& Pc, APawn& Rider, AZorvMechVehicle& Mech, int32_t Asked);
    // Only seats 0 and 1 exist; anything else, the seat held already or a
    // seat another pawn holds is refused with a line.
    static void ChangeSeat(APlayerController& Pc, APawn& Rider, AZorvMechVehicle& Mech, int32_t Seat);
    static void Exit(APawn& Rider, AZorvMechVehicle& Mech, std::string_view Reason);
    // The mech lets go of the rider: its seat, and for the driver the owner,
    // the possession, the remote role and the ability system's owner.
    static void Release(AZorvMechVehicle& Mech, APawn& Rider, std::string_view Reason);
    // The mech's replicated Controller (unless MECH_POSSESS_REP is "0").
    static void SetDriverPossession(AZorvMechVehicle& Mech, APlayerController* Pc);
    // The kick and the dash latch when their abilities are activated.
    static void OnAbilityActivated(AZorvMechVehicle& Mech, const FGameplayAbilitySpec& Spec);
    // The driver's client gets the controls (true unless MECH_DRIVE is "0").
    static bool Driving(const UWorld* World);
    // The item path of the seat's weapon, or none.
    static std::optional<std::string> WeaponForSeat(const UWorld* World, int32_t Seat);
    // The rocket-loading ability on the gunner's own ability system.
    static void GrantGunnerLoadAbility(UWorld& World, APawn& Gunner);
    // Hands the driver's client the mech as its pawn; false until its
    // connection has the mech's and the controller's channels open.
    static bool TryHandOverControl(UWorld& World, APawn& Rider, AZorvMechVehicle& Mech);
    // Moves the rider 300 units to the mech's right at the mech's height.
    static FVector PutDownBeside(APawn& Rider, const AZorvMechVehicle& Mech);
    // Gives the client its own pawn back, put down beside the mech or not.
    static void TakeBackControl(APawn& Rider, AZorvMechVehicle& Mech, bool bPutDown);

    // ---- Damage and the detonation ------------------------------------------------------

    // Damage through the shield; health 0 starts the detonation. Nothing for
    // a mech that is detonating, going, or with MECH_DAMAGE "0".
    static void Damage(AZorvMechVehicle& Mech, AActor* Instigator, std::string_view Source, float Amount);
    // A second request, or one while the mech detonates, is ignored.
    static void BeginSelfDestruct(AZorvMechVehicle& Mech, std::string_view Reason);
    static void TickDetonations(UWorld& World, float Now);
    // Riders out, the death cues to every client that holds the mech, and
    // its wreck; it deals no damage itself.
    static void Detonate(UWorld& World, AZorvMechVehicle& Mech, float Now);

    // ---- The gunner shield ---------------------------------------------------------------

    static bool WantsGunnerShield(const UWorld& World, const AZorvMechVehicle& Mech);
    // Raises, re-assigns or lowers the shield to match the seats.
    static void UpdateGunnerShield(UWorld& World, AZorvMechVehicle& Mech);
    static void OverchargeShield(APawn& Rider);
    // Takes Cost in building materials from the rider's inventory, the
    // largest stack first; false, taking nothing, when it holds too little.
    static bool ChargeOverchargeCost(APawn& Rider, int32_t Cost);
    // "wood", "stone", "metal" (any case) as their item paths; else none.
    static std::optional<std::string_view> MaterialPath(std::string_view Name);
    // What of Amount is left for the mech once its shield took its share.
    static float AbsorbWithShield(AZorvMechVehicle& Mech, float Amount);
    static bool AttachesToBone(const UWorld& World);
    static void PlaceShield(UWorld& World, ABGAOstrichShieldBubble& Shield, AZorvMechVehicle& Mech);
    static float ShieldFacingYaw(const UWorld& World, const AZorvMechVehicle& Mech);
    static FRotator ShieldMountRotation(const UWorld& World);
    static FVector ShieldMountOffset(const UWorld& World);
    static void TickGunnerShields(UWorld& World, float Now);
    // The regen cadence, kept whether or not a shield is up: true once a step
    // is due, the next one then set.
    static bool RegenStepDue(FState& State, float Now)
    {
        if (!(Now >= State.NextRegenAt)) return false;
        State.NextRegenAt = Now + RegenStepSeconds;
        return true;
    }

    static constexpr float ShieldBrokenSeconds = 3.0f;
    static constexpr float RegenBlockSeconds = 0.25f;
    static constexpr float RegenStepSeconds = 0.2f;
    static constexpr float RegenStepPoints = 5.0f;
    static constexpr float ShieldRemovalSeconds = 1.0f;
};

} // namespace vorel
