#pragma once

#include "Core/CachedSetting.h"
#include "Core/Name.h"
#include "Core/WeakObjectPtr.h"
#include "World/Actor.h"
#include "World/CosmeticVariantChannel.h"
#include "World/PawnMoveBound.h"
#include "World/PawnPlaceHistory.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AController;
class APlayerState;
class AZorvWeapon;
class FFloatSetting;
struct FZorvItemEntry;

// A player's body (AI enemies and the mech derive from it). The server does
// not simulate movement: every accepted client move reports a location, a
// movement mode, move flags, view pitch and acceleration, and the pawn turns
// them into its replicated movement state, a velocity estimate for the other
// clients, fall damage and a few diagnostics. It also holds what it carries
// (the weapon and its abilities) and the glider rules.
//
// Everything here runs on the tick thread, inside the driver's dispatch; the
// moves come from clients and are taken as they come (nothing raises).
class APawn : public AActor
{
    VOREL_CLASS(APawn)

    static constexpr float NeverTime = -std::numeric_limits<float>::infinity();

    // Movement modes as clients send them; 16 and above are custom modes.
    static constexpr uint8_t MoveWalking = 1;
    static constexpr uint8_t MoveNavWalking = 2;
    static constexpr uint8_t MoveFalling = 3;
    static constexpr uint8_t MoveSwimming = 4;
    static constexpr uint8_t MoveFlying = 5;
    static constexpr uint8_t MoveCustom = 6;
    static constexpr uint8_t MoveCustomBase = 16;
    static constexpr uint8_t MoveParachuting = 19;
    static constexpr uint8_t MoveSkydiving = 20;

    APawn();

    // ---- Per accepted move, in the move handler's order -------------------------------

    void MarkGoodMove(float Time);
    void ReportMoveAfterExit(std::string_view MoveDescription, int32_t PackedMode,
                             std::optional<std::string_view> BaseDescription);
    void NoteMoveFlags(uint8_t Flags);
    void TrackMoveFlags(uint8_t Flags, uint8_t MovementMode);
    // The pitch as a byte of 255 steps per turn, rounded half to even.
    void SetRemoteViewPitch(float Pitch);
    // The horizontal acceleration packed as magnitude byte * 256 + direction byte.
    void SetAcceleration(const FVector& Acceleration);
    void RecordMoveSample(const FVector& MoveLocation, float Time);
    void TrackMovementSpeed(const FVector& MoveLocation, float Now);
    void TrackFallDamage(const FVector& MoveLocation, uint8_t MovementMode);

    // ---- Velocity and corrections ------------------------------------------------------

    // The estimate from the moves while the client reports fresh unbased
    // locations and the pawn is not in a vehicle; horizontal when walking.
    std::optional<FVector> ReplicatedVelocityOverride() const override;
    bool HasFreshUnbasedLocation() const;
    void ObserveCameraBoom(float Length, float Time);
    void RequestMovementModeCorrection(uint8_t Mode, const std::optional<FVector>& CorrectionAt);
    void ForgetMoveTimestamps();
    void SetZiplineState(AActor* Zipline, bool bZiplining, bool bJumped, int32_t Value, const FVector& SocketOffset);
    void SetVehicleState(AActor* Vehicle, uint8_t Seat, float EntryTime);
    // The base is an actor or a component of one (a vehicle's mesh).
    void SetMovementBase(UObject* Base, const std::optional<FVector>& RelativeLocation,
                         const std::optional<FRotator>& RelativeRotation);
    // The actor the pawn's movement base is or belongs to; null without a base.
    AActor* MovementBaseActor() const;
    void BeginVehicleExitReport();
    // A launch or ride the server applies lets the client move the pawn as
    // fast as Velocity for Seconds (the move bound would refuse it
    // otherwise). Launches queued as corrections raise it when the
    // correction goes out; a ride (a vehicle's exit at speed, a zipline)
    // calls this when it starts.
    void RaiseMoveBound(const FVector& Velocity, float Seconds);

    // The fraction of a fall's damage for a drop, piecewise linear.
    static float EvalFallingDamage(float Drop);
    // The actor's world setting, as its declaration reads it.
    static float Env(const AActor& Actor, const FFloatSetting& Setting);

    // ---- Equipment and glider ---------------------------------------------------------------

    // The equipment follows the items' and weapons' rules, so its three
    // operations are defined with them (Game/Items/PawnEquipment.cpp).
    //
    // Spawns the entry's weapon actor, gives it the entry's identity and
    // ammunition and grants its abilities; the next replication pass opens
    // its channel. The entry already held is left alone.
    void EquipInventoryItem(const FZorvItemEntry& Entry);
    // Clears the held weapon's abilities and destroys it.
    void UnequipCurrentWeapon();
    // 1 editing, 0 building or placing traps, 2 neither.
    uint8_t BuildingState() const;
    void PushGliderOverride(UObject* GliderItem, bool bClearOnLanding);
    void RemoveGliderOverride(UObject* GliderItem);
    void UpdateGliderOverride(bool bAirborne);
    void UpdateForcedGlider();
    // Keeps the pawn skydiving for 1.5 s (a vehicle exit into the air).
    void ForceOwnerSkydive(float Now);
    bool ReplicatedParachuteForcedOpen() const;
    // The default glider asset, process-wide.
    static UObject* DefaultGlider();

    // ---- Fields ---------------------------------------------------------------------------------

    FVector PushMomentum;
    TWeakObjectPtr<AController> Controller;
    TWeakObjectPtr<APlayerState> PlayerState;
    TWeakObjectPtr<AZorvWeapon> CurrentWeapon;
    // The building class path the client last named for this pawn; a
    // placement whose class handle is unknown builds this class.
    std::optional<std::string> BuildableClassPath;
    std::optional<FVector> SpeedSampleLocation;
    // Glider items (process-wide assets), the last one in force.
    std::vector<UObject*> GliderOverrideStack;
    FVector EstimatedVelocity;
    std::optional<FVector> MoveSampleLocation;
    float MoveSampleTime = 0.0f;

    struct FBasedMovementInfo
    {
        TWeakObjectPtr<UObject> MovementBase;
        FVector Location;
        FRotator Rotation;
        bool bRelativeRotation = false;
        FName BoneName;
    } ReplicatedBasedMovement;

    struct FZiplinePawnState
    {
        TWeakObjectPtr<AActor> Zipline;
        FVector SocketOffset;
        bool bIsZiplining = false;
        bool bJumped = false;
        int32_t AuthoritativeValue = 0;
    } ZiplineState;

    struct FVehiclePawnState
    {
        TWeakObjectPtr<AActor> Vehicle;
        uint8_t SeatIndex = 0;
        uint8_t ExitSocketIndex = 0;
        bool bOverrideVehicleExit = false;
        float VehicleApexZ = 0.0f;
        float EntryTime = 0.0f;
        FVector ExitOffset;
    } VehicleStateRep;

    // Cosmetic assets are process-wide and never freed.
    struct FCosmeticLoadout
    {
        UObject* Glider = nullptr;
        UObject* Pickaxe = nullptr;
        UObject* Character = nullptr;
        UObject* Backpack = nullptr;
        std::vector<FCosmeticVariantChannel> CharacterVariantChannels;
        bool bForceUpdateVariants = false;
    } CosmeticLoadout;

    struct FRepAnimMontageInfo
    {
        UObject* AnimMontage = nullptr;
        float PlayRate = 0.0f;
        float Position = 0.0f;
        float BlendTime = 0.0f;
        bool ForcePlayBit = false;
        bool IsStopped = true;
        bool SkipPositionCorrection = false;
    } RepAnimMontageInfo;
    // The grant handle whose release montage onlookers see when its target
    // data arrives (-1: none), and that montage's path.
    int32_t PendingReleaseHandle = -1;
    std::optional<std::string> PendingReleaseMontage;

    // Replicated state the pawn's declarations read.
    struct FVortexParams
    {
        float GravityFloorAltitude = 0.0f;
        float GravityFloorWidth = 0.0f;
        float GravityFloorGravityScalar = 0.0f;
        float GravityFloorTerminalVelocity = 0.0f;
    } VortexParams;
    UObject* LastReplicatedEmoteExecuted = nullptr;
    // The spec handle of the emote ability the server granted while the pawn
    // emotes; 0 while it does not (server only).
    int32_t EmoteSpecHandle = 0;
    UObject* AnimBPOverride = nullptr;
    UObject* FootstepBankOverride = nullptr;
    TWeakObjectPtr<AActor> PossessedProp;
    float ReplicatedServerLastTransformUpdateTimeStamp = 0.0f;
    float EmoteWalkSpeed = 0.0f;
    float CapsuleHalfHeightOrvane = 0.0f;
    float MeshHeightAdjustOrvane = 0.0f;
    int32_t RemoteViewData32 = 0;
    bool bIsDying = false;
    bool bMovingEmote = false;
    bool bMovingEmoteForwardOnly = false;
    bool bWeaponHolstered = false;
    bool bIsNearSafeZoneEdge = false;
    bool bReplicatedIsInVortex = false;
    bool bIsInAnyStorm = false;
    bool bIsCreativeGhostModeActivated = false;

    // How far the client may move the pawn (its moves beyond are refused),
    // and where the server had it lately (hit reports on it are judged there).
    FPawnMoveBound MoveBound;
    FPawnPlaceHistory PlaceHistory;

    std::optional<FVector> CorrectionLocation;
    std::optional<FVector> CorrectionVelocity;
    bool bMovementModeCorrectionPending = false;
    uint8_t CorrectionMovementMode = 0;

    float LastJumpPressTime = NeverTime;
    float ReloadMontageTime = NeverTime;
    float SpeedWindowStart = 0.0f;
    float SpeedWindowDistance = 0.0f;
    float GliderOverrideTime = 0.0f;
    float ParachuteForcedOpenUntil = NeverTime;
    int32_t CustomMovementMode = -1;
    float ForcedSkydiveUntil = NeverTime;
    float ForcedGliderTime = 0.0f;
    float LaunchTime = 0.0f;
    float ShockwaveImmuneUntil = NeverTime;
    // World time until which a fall does no damage (given on leaving a
    // zipline).
    float FallDamageImmuneUntil = NeverTime;
    // The pending acknowledgement (0: nothing to acknowledge), the client's
    // newest time stamp and the world time of the last acknowledgement sent.
    float LastGoodMoveTime = 0.0f;
    float LastGoodMoveTime2 = 0.0f;
    float SmoothedMoveTime = NeverTime;
    float LastUnbasedLocationTime = NeverTime;
    float LastMoveTime = 0.0f;
    // The last ClientLoc of a move made on a movement base, relative to it.
    std::optional<FVector> BasedClientLocation;
    // The view of the latest accepted move, and its movement mode (none
    // until a move carried one).
    std::optional<FRotator> ViewRotation;
    std::optional<uint8_t> LastClientMovementMode;
    float CameraBoomTime = NeverTime;
    float CameraBoomLength = 0.0f;
    bool bCameraBoomSeen = false;
    int32_t VehicleExitMovesLeft = 0;

    uint16_t AccelerationPack = 0;
    uint8_t RemoteViewPitch = 0;
    uint8_t JumpFlashCountPacked = 0;
    uint8_t LandingFlashCountPacked = 0;
    bool bIsTargeting = false;
    uint8_t CurrentMovementStyle = 0;
    uint8_t ReplicatedMovementMode = 0;
    bool bIsCrouched = false;
    bool bIsSkydiving = false;
    bool bIsParachuteOpen = false;
    bool bIsSkydivingFromBus = false;
    bool bIsSkydivingFromLaunchPad = false;
    bool bInGliderRedeploy = false;

    bool bRedeployActive = false;
    bool bRedeployBlocked = false;
    bool bRedeployPropertiesActive = false;
    bool bAirborneSinceLaunch = false;
    // Set when the pawn leaves the bus; the move-flag tracking ends it on landing.
    bool bFreshFromBus = false;
    bool bFallTrackingArmed = false;
    // Set while a gadget carries the pawn (its falls do no damage).
    bool bFallDamageImmune = false;
    bool bFallTracking = false;
    float FallApexZ = 0.0f;

    uint8_t MoveFlagsSeen = 0;
    uint8_t LastMoveFlags = 0;
    bool bJumpPressLogged = false;
    bool bMovementModeLogged = false;
    uint8_t LastLoggedMovementMode = 0;

    bool bClearOverrideOnLanding = false;
    bool bOverrideAirborne = false;
    bool bParachuteForcedOpen = false;
    bool bForcedGliderCorrected = false;

    bool bIsInsideSafeZone = true;

    // Latches the replicated-property set reads: set the first time the pawn
    // had a movement base, a vehicle or a zipline state, never cleared.
    bool HasHadMovementBase() const { return bMovementBaseSeen; }
    bool HasHadVehicle() const { return bVehicleSeen; }
    bool HasHadZiplineState() const { return bZiplineStateSeen; }

private:
    // Whether one more line that a client's moves can trigger may be printed:
    // a budget per pawn per 10 s of world time, and one per second across
    // every pawn, so that no client controls the log's volume. What is held
    // back is counted in one line when the pawn's next window opens.
    bool AllowMoveLine();

    float MoveLineWindowStart = NeverTime;
    int32_t MoveLinesInWindow = 0;
    int32_t MoveLinesSuppressed = 0;
    bool bZiplineStateSeen = false;
    bool bVehicleSeen = false;
    bool bMovementBaseSeen = false;
    TCachedSetting<float> FallDamageScale;
    TCachedSetting<bool> MoveFlagTrace;
    TCachedSetting<bool> GliderAutoDeploy;
    TCachedSetting<bool> GliderForceMode;
};

} // namespace vorel
