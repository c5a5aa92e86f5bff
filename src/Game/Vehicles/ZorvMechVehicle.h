#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/Pawn.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace vorel
{

class ABGAOstrichShieldBubble;
class UMechMeshComponent;
class UZorvAbilitySystemComponent;
class UZorvHealthSet;
class UZorvVehicleSeatComponent;

// The two-seat mech (the M.A.R.D.O.): a pawn its driver steers and its
// gunner rides, with an ability system of its own, the replicated flags its
// clients' Blueprint reads (jump and rocket charging, dash, kick, the
// detonation and the shield) and its seat and mesh sub-objects made on
// demand. It holds data and decides nothing: the mech system (boarding,
// control, damage, the shield) and the mech drops (spawning, the map icon,
// the wreck) do. Relevant up to 40000 units unless MECH_CULL_DISTANCE says
// otherwise. Everything runs on the world's tick thread.
class AZorvMechVehicle : public APawn
{
    VOREL_CLASS(AZorvMechVehicle)

    // 40000 units squared.
    static constexpr float MechNetCullDistanceSquared = 1.6e9f;
    static constexpr float Unscheduled = std::numeric_limits<float>::quiet_NaN();

    // What every mech's ability system is granted, in this order.
    static constexpr std::array<std::string_view, 12> AbilityPaths = {
        "/Script/KelvoranGame.Default__ZorvGameplayAbility_OstrichJump",
        "/Script/KelvoranGame.Default__ZorvGameplayAbility_Sprint",
        "/Script/KelvoranGame.Default__ZorvGameplayAbility_JumpBoostPack",
        "/Game/Orvane/DrivableVehicles/Mech/GA_OstrichDash.Default__GA_OstrichDash_C",
        "/Game/Orvane/DrivableVehicles/Mech/GA_OstrichSuperJump.Default__GA_OstrichSuperJump_C",
        "/Game/Orvane/DrivableVehicles/Mech/GA_Ostrich_ReloadShotgun.Default__GA_Ostrich_ReloadShotgun_C",
        "/Game/Orvane/DrivableVehicles/Mech/GA_OstrichKickStomp.Default__GA_OstrichKickStomp_C",
        "/Game/Orvane/Items/ForagedItems/Rift/GA_Rift_Orvane_Skydive.Default__GA_Rift_Orvane_Skydive_C",
        "/Game/Orvane/DrivableVehicles/Mech/GA_Ostrich_BlockDropItems.Default__GA_Ostrich_BlockDropItems_C",
        "/Game/Orvane/DrivableVehicles/Mech/GA_Ostrich_LoadSingleRocket.Default__GA_Ostrich_LoadSingleRocket_C",
        "/Game/Orvane/Environments/Blueprints/DudeBro/GA_DudeBro_Vent.Default__GA_DudeBro_Vent_C",
        "/Game/Orvane/Environments/Blueprints/DudeBro/GA_Dudebro_Vortex.Default__GA_DudeBro_Vortex_C",
    };
    // The attribute sets its ability system is made with, in this order.
    static constexpr std::array<std::string_view, 3> AttributeSetPaths = {
        "/Script/KelvoranGame.ZorvHealthSet",
        "/Script/KelvoranGame.ZorvOstrichSet",
        "/Script/KelvoranGame.ZorvMovementSet",
    };

    AZorvMechVehicle();

    // MECH_CULL_DISTANCE: a positive number is the relevancy distance.
    const FOptionalFloatSetting* NetCullDistanceKnob() const override;

    // ---- The riders' flags --------------------------------------------------------------

    // The replicated flags a rider's commands set; true when the value
    // changed (the driver's fire flag also the first time it is set).
    bool SetChargingJump(bool bCharging);
    bool SetChargingRockets(bool bCharging);
    bool SetDriverFiring(bool bFiring);
    // Latches the flag until EndTime; false, changing nothing, while it is
    // already set (a running dash or kick is not extended).
    bool BeginDash(float EndTime);
    bool BeginKick(float EndTime);
    // Clears each latch whose end has come (Now at or past it); true when
    // any was cleared.
    bool TickKickAndDash(float Now);

    // ---- Health ----------------------------------------------------------------------

    // Health down by Amount, not below 0, through the health set; the new
    // health. Without a health set nothing changes and the result is 0.
    float ApplyDamage(float Amount);

    // ---- Sub-objects -----------------------------------------------------------------

    // The mech's own ability system, made the first time with its three
    // attribute sets (the health set at MECH_MAX_HEALTH); null when it cannot
    // be made.
    UZorvAbilitySystemComponent* EnsureAbilitySystemComponent();
    // The seats of the mech's class, made the first time the seat table has
    // rows for it; null (and nothing made) while it has none.
    UZorvVehicleSeatComponent* GetOrCreateSeatComponent();
    // The mesh sub-object, made the first time; null when it cannot be made.
    UMechMeshComponent* GetOrCreateMeshComponent();

    // ---- Fields ----------------------------------------------------------------------

    // The rider in seat 0 and the one in seat 1.
    TWeakObjectPtr<APawn> Driver;
    TWeakObjectPtr<APawn> Gunner;
    UZorvAbilitySystemComponent* OverrideAbilitySystemComponent = nullptr;
    // The health set inside that ability system.
    UZorvHealthSet* HealthSet = nullptr;
    // The gunner shield while it stands.
    TWeakObjectPtr<ABGAOstrichShieldBubble> ShieldActor;
    UZorvVehicleSeatComponent* SeatComponent = nullptr;
    UMechMeshComponent* MeshComponent = nullptr;
    // World seconds; NaN while unscheduled, so that no comparison fires.
    float DetonateAt = Unscheduled;
    float DashUntil = Unscheduled;
    float KickUntil = Unscheduled;
    // The emote ability a driver plays on the mech; -1 none (kept by the
    // emotes).
    int32_t EmoteAbilityHandle = -1;
    // 0 none, 1 out of health and detonating, 2 self-destructing; it never
    // goes back to 0.
    uint8_t DetonationState = 0;
    bool bChargingJump = false;
    bool bChargingRockets = false;
    bool bDashing = false;
    bool bKickRep = false;
    // The driver's fire input as last reported, and whether it ever was.
    bool DriverFiring = false;
    bool DriverFiringSet = false;
};

} // namespace vorel
