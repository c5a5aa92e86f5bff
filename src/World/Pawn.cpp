#include "World/Pawn.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/WorldCollision.h"
#include "World/Controller.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "World/WorldSettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>

namespace vorel
{

namespace
{
// One building floor: falls are also told in storeys.
constexpr float PawnStoreyHeight = 384.0f;
// A move sample closer in time than this to the last one is ignored; one
// further apart than this gives no estimate.
constexpr float PawnMinSampleInterval = 0.03f;
constexpr float PawnMaxSampleInterval = 0.5f;
// The estimate is replicated while the client reported an unbased location this recently.
constexpr float PawnVelocityFreshness = 0.25f;
constexpr float PawnUnbasedFreshness = 0.5f;
constexpr float PawnJumpPressWindow = 0.5f;
constexpr float PawnJumpRiseSpeed = 150.0f;
constexpr float PawnLaunchGroundTimeout = 30.0f;
constexpr float PawnCameraBoomWindow = 5.0f;
constexpr float PawnGliderOverrideGroundDelay = 5.0f;
constexpr float PawnForcedGliderFlagsAfter = 0.25f;
constexpr float PawnForcedGliderCorrectAfter = 0.55f;
constexpr float PawnForcedSkydiveSeconds = 1.5f;
constexpr float PawnMaxAcceleration = 4096.0f;
// 255 direction steps per full turn.
constexpr double PawnDirectionStepsPerRadian = 40.58451;
constexpr int32_t PawnVehicleExitReportMoves = 20;
constexpr float PawnDefaultDeployDistance = 10000.0f;

// Client-driven diagnostic lines: per pawn per window of world time, and
// across the process per wall-clock second.
constexpr float PawnMoveLineWindow = 10.0f;
constexpr int32_t PawnMoveLinesPerWindow = 20;
constexpr int32_t PawnMoveLinesPerSecondOverall = 200;

bool PawnOverallLineBudgetAllows()
{
    static std::atomic<int64_t> BudgetSecond{-1};
    static std::atomic<int32_t> BudgetUsed{0};
    const int64_t Second = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    int64_t Seen = BudgetSecond.load(std::memory_order_relaxed);
    if (Seen != Second && BudgetSecond.compare_exchange_strong(Seen, Second, std::memory_order_relaxed))
        BudgetUsed.store(0, std::memory_order_relaxed);
    return BudgetUsed.fetch_add(1, std::memory_order_relaxed) < PawnMoveLinesPerSecondOverall;
}

constexpr std::string_view PawnMoveFlagNames[8] = {"JumpPressed", "WantsToCrouch", "Reserved_1", "Reserved_2",
                                                   "Custom_0",    "Custom_1",      "Custom_2",   "Custom_3"};

// The project's own content: the default glider.
constexpr std::string_view PawnDefaultGliderPath = "/Game/Cosmetics/Gliders/Glider_Default.Glider_Default";

// The ten points (drop, fraction) of the fall-damage curve.
struct FFallDamagePoint
{
    float Drop;
    float Fraction;
};
constexpr FFallDamagePoint PawnFallDamageCurve[] = {
    {0.0f, 0.0f},    {384.0f, 0.0f},  {768.0f, 0.0f},  {1299.0f, 0.0f}, {1300.0f, 0.1f},
    {1536.0f, 0.2f}, {1920.0f, 0.5f}, {2304.0f, 1.0f}, {2704.0f, 1.0f}, {7200.0f, 5.0f},
};

// Rounds half to even (the rounding mode is never changed in this program).
double PawnRoundHalfEven(double Value) { return std::nearbyint(Value); }

std::string PawnObjectName(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : "None"; }

bool PawnStartsWithIgnoreCase(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() &&
           std::equal(Prefix.begin(), Prefix.end(), Text.begin(), [](char A, char B) {
               return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
           });
}

uint8_t PawnBumpFlashCount(uint8_t Packed) { return static_cast<uint8_t>((((Packed >> 4) + 1) % 16) * 16 + 1); }
} // namespace

bool APawn::AllowMoveLine()
{
    const float Now = WorldTimeSeconds();
    if (Now < MoveLineWindowStart || !(Now - MoveLineWindowStart < PawnMoveLineWindow))
    {
        if (MoveLinesSuppressed > 0)
            Log::Format("APawn: {} more line(s) driven by the client moves of {} were suppressed (at most {} per {} s)",
                        MoveLinesSuppressed, Name.ToString(), PawnMoveLinesPerWindow, FormatFixed(PawnMoveLineWindow, 0));
        MoveLineWindowStart = Now;
        MoveLinesInWindow = 0;
        MoveLinesSuppressed = 0;
    }
    if (MoveLinesInWindow >= PawnMoveLinesPerWindow || !PawnOverallLineBudgetAllows())
    {
        ++MoveLinesSuppressed;
        return false;
    }
    ++MoveLinesInWindow;
    return true;
}

APawn::APawn()
{
    // Never culled by distance unless a setting of the class says otherwise.
    NetCullDistanceSquared = FLT_MAX;
    CosmeticLoadout.Glider = DefaultGlider();
}

// ---- Per accepted move ---------------------------------------------------------------------

void APawn::MarkGoodMove(float Time)
{
    LastGoodMoveTime = std::max(LastGoodMoveTime, Time);
    LastGoodMoveTime2 = std::max(LastGoodMoveTime2, Time);
}

void APawn::NoteMoveFlags(uint8_t Flags)
{
    if ((Flags & 0x01) != 0) LastJumpPressTime = WorldTimeSeconds();
}

void APawn::SetRemoteViewPitch(float Pitch)
{
    float Turn = std::isfinite(Pitch) ? std::fmod(Pitch, 360.0f) : 0.0f;
    if (Turn < 0.0f) Turn += 360.0f;
    RemoteViewPitch = static_cast<uint8_t>(PawnRoundHalfEven(Turn * 255.0f / 360.0f));
}

void APawn::SetAcceleration(const FVector& Acceleration)
{
    const float Magnitude = std::sqrt(Acceleration.X * Acceleration.X + Acceleration.Y * Acceleration.Y);
    uint32_t MagnitudeByte = 0;
    uint32_t DirectionByte = 0;
    if (Magnitude != 0.0f)
    {
        // A client's NaN counts as no push rather than an undefined byte.
        const float Fraction = std::isnan(Magnitude) ? 0.0f : std::clamp(Magnitude / PawnMaxAcceleration, 0.0f, 1.0f);
        MagnitudeByte = static_cast<uint32_t>(PawnRoundHalfEven(Fraction * 254.0f)) + 1;
        const double Angle = std::atan2(static_cast<double>(Acceleration.Y), static_cast<double>(Acceleration.X));
        if (std::isfinite(Angle))
            DirectionByte = static_cast<uint32_t>(static_cast<int32_t>(PawnRoundHalfEven(Angle * PawnDirectionStepsPerRadian))) & 0xFFu;
    }
    AccelerationPack = static_cast<uint16_t>(MagnitudeByte * 256 + DirectionByte);
}

void APawn::RecordMoveSample(const FVector& MoveLocation, float Time)
{
    if (MoveSampleLocation)
    {
        const float Elapsed = Time - MoveSampleTime;
        if (Elapsed >= 0.0f && Elapsed < PawnMinSampleInterval) return;
        if (Elapsed > 0.0f && Elapsed < PawnMaxSampleInterval)
            EstimatedVelocity = FVector{(MoveLocation.X - MoveSampleLocation->X) / Elapsed,
                                        (MoveLocation.Y - MoveSampleLocation->Y) / Elapsed,
                                        (MoveLocation.Z - MoveSampleLocation->Z) / Elapsed};
        else
            EstimatedVelocity = FVector{};
    }
    MoveSampleLocation = MoveLocation;
    MoveSampleTime = Time;
}

void APawn::TrackMoveFlags(uint8_t Flags, uint8_t Mode)
{
    const float Now = WorldTimeSeconds();
    const bool bTargetBit = (Flags & 0x08) != 0;
    bIsTargeting = bTargetBit;
    CurrentMovementStyle = (Flags & 0x40) != 0 && !bTargetBit ? 3 : static_cast<uint8_t>((Flags >> 5) & 1);

    const uint8_t Previous = ReplicatedMovementMode;
    if (Mode < MoveCustomBase && Previous < MoveCustomBase)
    {
        if (Previous == MoveWalking && Mode == MoveFalling &&
            ((Flags & 0x01) != 0 || Now - LastJumpPressTime <= PawnJumpPressWindow ||
             EstimatedVelocity.Z > PawnJumpRiseSpeed))
        {
            JumpFlashCountPacked = PawnBumpFlashCount(JumpFlashCountPacked);
            LastJumpPressTime = NeverTime;
        }
        else if (Previous == MoveFalling && Mode == MoveWalking)
            LandingFlashCountPacked = PawnBumpFlashCount(LandingFlashCountPacked);
    }

    ReplicatedMovementMode = Mode;
    bIsCrouched = (Flags & 0x02) != 0;
    bIsSkydiving = Mode == MoveSkydiving;
    bIsParachuteOpen = Mode == MoveParachuting;
    const bool bAir = Mode == MoveParachuting || Mode == MoveSkydiving;
    const bool bWasAir = CustomMovementMode == 3 || CustomMovementMode == 4;

    if (bAir && !bWasAir)
        bRedeployActive = !(bRedeployBlocked || !bFallTrackingArmed || bIsSkydivingFromBus || bIsSkydivingFromLaunchPad) &&
                          !bFreshFromBus;
    if (!bAir && bRedeployBlocked && bWasAir) bRedeployBlocked = false;

    bInGliderRedeploy = Mode == MoveParachuting && bRedeployActive;
    if (bInGliderRedeploy) bIsSkydiving = true;

    if (!bAir)
    {
        bRedeployActive = false;
        if (Now < ForcedSkydiveUntil)
        {
            bIsSkydiving = true;
            bRedeployActive = true;
        }
    }
    else
        ForcedSkydiveUntil = NeverTime;

    const bool bActive = bRedeployActive || (bRedeployPropertiesActive && !bAir);
    if (bActive != bRedeployPropertiesActive)
    {
        bRedeployPropertiesActive = bActive;
        MarkReplicatedPropertySetChanged();
    }

    CustomMovementMode = Mode >= MoveCustomBase ? Mode - MoveCustomBase : -1;

    UpdateForcedGlider();
    const bool bAirborne = bIsSkydiving || bIsParachuteOpen || Mode == MoveFalling;
    UpdateGliderOverride(bAirborne);

    if (!bFreshFromBus)
    {
        if (!bIsSkydiving && !bIsParachuteOpen) bIsSkydivingFromBus = false;
    }
    else if (bAirborne)
        bAirborneSinceLaunch = true;
    else if (bAirborneSinceLaunch || Now - LaunchTime > PawnLaunchGroundTimeout)
    {
        bFreshFromBus = false;
        bIsSkydivingFromBus = false;
        bIsSkydivingFromLaunchPad = false;
    }

    // Diagnostics.
    for (int32_t Bit = 0; Bit < 8; ++Bit)
    {
        const uint8_t Mask = static_cast<uint8_t>(1u << Bit);
        if ((Flags & Mask) == 0 || (MoveFlagsSeen & Mask) != 0) continue;
        MoveFlagsSeen |= Mask;
        Log::Format("APawn.TrackMoveFlags: client move flag {} (0x{:02X}) seen for the first time - full flags=0x{:02X}, "
                    "movementMode={}",
                    PawnMoveFlagNames[Bit], Mask, Flags, Mode);
    }
    if (Flags != LastMoveFlags && MoveFlagTrace.Get([&] { return WorldOptions()[WorldSettings::MoveFlagTrace]; }) &&
        AllowMoveLine())
        Log::Format("APawn.TrackMoveFlags: flags 0x{:02X} -> 0x{:02X} (movementMode={})", LastMoveFlags, Flags, Mode);
    LastMoveFlags = Flags;
    if ((Flags & 0x01) != 0 && !bJumpPressLogged)
    {
        bJumpPressLogged = true;
        Log::Line("APawn.TrackMoveFlags: the client PRESSED JUMP - so ACharacter::Jump() ran and anything still wrong "
                  "is on this side, not in the client's own CanJump().");
    }
    if ((!bMovementModeLogged || LastLoggedMovementMode != Mode) && AllowMoveLine())
    {
        Log::Format("APawn.TrackMoveFlags: ClientMovementMode {} -> {} (1=Walking 2=NavWalking 3=Falling 4=Swimming "
                    "5=Flying 6=Custom)",
                    bMovementModeLogged ? std::to_string(LastLoggedMovementMode) : std::string("(none)"), Mode);
        bMovementModeLogged = true;
        LastLoggedMovementMode = Mode;
    }
}

void APawn::TrackMovementSpeed(const FVector& MoveLocation, float Now)
{
    if (SpeedSampleLocation)
        SpeedWindowDistance += std::sqrt(FVector::DistSquared(*SpeedSampleLocation, MoveLocation));
    else
        SpeedWindowStart = Now;
    SpeedSampleLocation = MoveLocation;
    const float Elapsed = Now - SpeedWindowStart;
    if (Elapsed < 1.0f) return;
    if (!bIsSkydiving && !bIsParachuteOpen)
        Log::Format("APawn.TrackMovementSpeed: {} uu/s over {}s (Kelvoran RunSpeed is 410)",
                    FormatFixed(SpeedWindowDistance / Elapsed, 1), FormatFixed(Elapsed, 1));
    SpeedWindowDistance = 0.0f;
    SpeedWindowStart = Now;
}

float APawn::EvalFallingDamage(float Drop)
{
    if (!(Drop > 0.0f)) return 0.0f;
    const FFallDamagePoint& Last = PawnFallDamageCurve[std::size(PawnFallDamageCurve) - 1];
    if (Drop > Last.Drop) return Last.Fraction;
    for (size_t Index = 1; Index < std::size(PawnFallDamageCurve); ++Index)
    {
        const FFallDamagePoint& High = PawnFallDamageCurve[Index];
        if (High.Drop < Drop) continue;
        const FFallDamagePoint& Low = PawnFallDamageCurve[Index - 1];
        return Low.Fraction + (Drop - Low.Drop) / (High.Drop - Low.Drop) * (High.Fraction - Low.Fraction);
    }
    return Last.Fraction;
}

float APawn::Env(const AActor& Actor, const FFloatSetting& Setting) { return Actor.WorldOptions()[Setting]; }

void APawn::TrackFallDamage(const FVector& MoveLocation, uint8_t Mode)
{
    if (Mode == MoveFalling)
    {
        if (bFallTrackingArmed)
        {
            FallApexZ = std::max(bFallTracking ? FallApexZ : MoveLocation.Z, MoveLocation.Z);
            bFallTracking = true;
        }
        return;
    }
    if (Mode != MoveWalking && Mode != MoveNavWalking && Mode != MoveSwimming)
    {
        if (bFallTracking && AllowMoveLine())
            Log::Format("APawn.TrackFallDamage: {} left free fall for movement mode {} (skydive/glide) - that fall does "
                        "no damage.",
                        Name.ToString(), Mode);
        bFallTracking = false;
        FallApexZ = 0.0f;
        return;
    }

    bFallTrackingArmed = true;
    if (!bFallTracking) return;
    const float Apex = FallApexZ;
    bFallTracking = false;
    FallApexZ = 0.0f;

    const float Drop = Apex - MoveLocation.Z;
    const float Fraction = EvalFallingDamage(Drop);
    const float Scale = FallDamageScale.Get([&] { return Env(*this, WorldSettings::FallDamageScale); });
    float Damage = Fraction * Scale;
    if (!(Damage > 0.0f)) return;

    APlayerState* State = PlayerState.Get();
    if (Fraction < 1.0f)
    {
        // A fall that cannot kill leaves at least 1 health.
        if (const UZorvHealthSet* Health = UZorvHealthSet::Of(State); Health != nullptr && Damage >= Health->Health)
        {
            Damage = std::max(Health->Health - 1.0f, 0.0f);
            if (Damage == 0.0f) return;
        }
    }

    const std::string DropText = FormatFixed(Drop, 0);
    UWorld* World = GetWorld();
    if (World != nullptr)
    {
        const auto IslandSetting = UWorld::GameHooks().IslandSetting;
        if (const std::optional<std::string> Multiplier =
                IslandSetting != nullptr ? IslandSetting(*World, MoveLocation, "FallDamageMultiplier") : std::nullopt)
        {
            const bool bOff = Multiplier->size() == 3 && PawnStartsWithIgnoreCase(*Multiplier, "off");
            if (bOff || *Multiplier == "0" || *Multiplier == "0.0")
            {
                if (AllowMoveLine())
                    Log::Format("APawn.TrackFallDamage: {} fell {}uu on an island with fall damage off - no damage.",
                                Name.ToString(), DropText);
                return;
            }
        }
    }
    if (bFallDamageImmune || WorldTimeSeconds() < FallDamageImmuneUntil)
    {
        if (AllowMoveLine())
            Log::Format("APawn.TrackFallDamage: {} fell {}uu but is fall-damage immune - no damage.", Name.ToString(), DropText);
        return;
    }
    if (WorldTimeSeconds() < ShockwaveImmuneUntil)
    {
        if (AllowMoveLine())
            Log::Format("APawn.TrackFallDamage: {} fell {}uu but is shockwave-immune - no damage.", Name.ToString(), DropText);
        return;
    }
    if (AllowMoveLine())
        Log::Format("APawn.TrackFallDamage: {} fell {}uu ({} storeys) - {} damage", Name.ToString(), DropText,
                    FormatFixed(Drop / PawnStoreyHeight, 1), FormatFixed(Damage, 0));
    ZorvDamageSystem::ApplyDamage(State, EDeathCause::FallDamage, nullptr, nullptr, false, std::nullopt, Damage);
}

void APawn::ReportMoveAfterExit(std::string_view MoveDescription, int32_t PackedMode,
                                std::optional<std::string_view> BaseDescription)
{
    if (VehicleExitMovesLeft <= 0) return;
    --VehicleExitMovesLeft;
    const std::string_view Base = BaseDescription ? *BaseDescription : std::string_view("none");
    std::string ModeText;
    if ((PackedMode & 0xFF) != 0)
    {
        const int32_t Mode = (PackedMode >> 8) & 0xFF;
        if (Mode < MoveCustomBase)
        {
            VehicleExitMovesLeft = 0;
            Log::Format("APawn.ReportMoveAfterExit: {} is out of the vehicle and back in movementMode={} (1=Walking "
                        "3=Falling 6=Custom) - the movement correction landed. ({}, base={})",
                        Name.ToString(), Mode, MoveDescription, Base);
            return;
        }
        ModeText = fmt::format("{} (custom {}; 1=Driving 3=Parachuting 4=Skydiving)", Mode, Mode - MoveCustomBase);
    }
    else
        ModeText = "not carried by this variant";
    Log::Format("APawn.ReportMoveAfterExit: {} {}, movementMode={}, base={} ({} more before giving up - still stuck if "
                "this runs out)",
                Name.ToString(), MoveDescription, ModeText, Base, VehicleExitMovesLeft);
}

// ---- Velocity and corrections ----------------------------------------------------------------

std::optional<FVector> APawn::ReplicatedVelocityOverride() const
{
    if (VehicleStateRep.Vehicle.IsValid()) return std::nullopt;
    if (WorldTimeSeconds() - LastUnbasedLocationTime > PawnVelocityFreshness) return std::nullopt;
    FVector Result = EstimatedVelocity;
    if (ReplicatedMovementMode == MoveWalking) Result.Z = 0.0f;
    return Result;
}

bool APawn::HasFreshUnbasedLocation() const { return WorldTimeSeconds() - LastUnbasedLocationTime <= PawnUnbasedFreshness; }

void APawn::ObserveCameraBoom(float Length, float Time)
{
    if (!bCameraBoomSeen || Time - CameraBoomTime > PawnCameraBoomWindow || Length < CameraBoomLength)
    {
        bCameraBoomSeen = true;
        CameraBoomLength = Length;
        CameraBoomTime = Time;
    }
}

void APawn::RequestMovementModeCorrection(uint8_t Mode, const std::optional<FVector>& CorrectionAt)
{
    bMovementModeCorrectionPending = true;
    CorrectionMovementMode = Mode;
    CorrectionLocation = CorrectionAt;
}

void APawn::RaiseMoveBound(const FVector& Velocity, float Seconds)
{
    MoveBound.Raise(Velocity, Seconds, WorldTimeSeconds());
}

void APawn::ForgetMoveTimestamps()
{
    LastGoodMoveTime = 0.0f;
    LastGoodMoveTime2 = 0.0f;
    SmoothedMoveTime = NeverTime;
}

void APawn::SetZiplineState(AActor* Zipline, bool bZiplining, bool bJumped, int32_t Value, const FVector& SocketOffset)
{
    ZiplineState.Zipline = Zipline;
    ZiplineState.bIsZiplining = bZiplining;
    ZiplineState.bJumped = bJumped;
    ZiplineState.AuthoritativeValue = Value;
    ZiplineState.SocketOffset = SocketOffset;
    if (!bZiplineStateSeen)
    {
        bZiplineStateSeen = true;
        MarkReplicatedPropertySetChanged();
    }
}

void APawn::SetVehicleState(AActor* Vehicle, uint8_t Seat, float EntryTime)
{
    VehicleStateRep.Vehicle = Vehicle;
    VehicleStateRep.SeatIndex = Seat;
    VehicleStateRep.EntryTime = EntryTime;
    VehicleStateRep.VehicleApexZ = 0.0f;
    VehicleStateRep.ExitSocketIndex = 0;
    VehicleStateRep.bOverrideVehicleExit = false;
    VehicleStateRep.ExitOffset = FVector{};
    if (Vehicle != nullptr && !bVehicleSeen)
    {
        bVehicleSeen = true;
        MarkReplicatedPropertySetChanged();
    }
}

void APawn::SetMovementBase(UObject* Base, const std::optional<FVector>& RelativeLocation,
                            const std::optional<FRotator>& RelativeRotation)
{
    ReplicatedBasedMovement.MovementBase = Base;
    ReplicatedBasedMovement.Location = RelativeLocation.value_or(FVector{});
    ReplicatedBasedMovement.Rotation = RelativeRotation.value_or(FRotator{});
    ReplicatedBasedMovement.bRelativeRotation = RelativeRotation.has_value();
    if (Base != nullptr && !bMovementBaseSeen)
    {
        bMovementBaseSeen = true;
        MarkReplicatedPropertySetChanged();
    }
}

AActor* APawn::MovementBaseActor() const
{
    // A component's outer chain leads to its actor; the bound keeps a
    // broken chain from looping.
    int32_t Steps = 0;
    for (UObject* Object = ReplicatedBasedMovement.MovementBase.Get(); Object != nullptr && Steps < 16;
         Object = Object->Outer, ++Steps)
        if (auto* Actor = dynamic_cast<AActor*>(Object)) return Actor;
    return nullptr;
}

void APawn::BeginVehicleExitReport()
{
    VehicleExitMovesLeft = PawnVehicleExitReportMoves;
    Log::Format("APawn.BeginVehicleExitReport: {} just left a vehicle - reporting its next 20 client moves. See this "
                "method's comment for what each outcome means. SILENCE HERE IS ITSELF THE ANSWER: it means the client "
                "sent no moves at all.",
                Name.ToString());
}

// ---- Glider -----------------------------------------------------------------------------------------------

void APawn::PushGliderOverride(UObject* GliderItem, bool bClearOnLanding)
{
    GliderOverrideStack.push_back(GliderItem);
    bClearOverrideOnLanding = bClearOnLanding;
    bOverrideAirborne = false;
    GliderOverrideTime = WorldTimeSeconds();
    MarkReplicatedPropertySetChanged();
    Log::Format("APawn: {} glider overridden with {}.", Name.ToString(), PawnObjectName(GliderItem));
}

void APawn::RemoveGliderOverride(UObject* GliderItem)
{
    const auto Last = std::find(GliderOverrideStack.rbegin(), GliderOverrideStack.rend(), GliderItem);
    if (Last == GliderOverrideStack.rend()) return;
    GliderOverrideStack.erase(std::next(Last).base());
    MarkReplicatedPropertySetChanged();
    Log::Format("APawn: {} glider override {} removed.", Name.ToString(), PawnObjectName(GliderItem));
}

void APawn::UpdateGliderOverride(bool bAirborne)
{
    if (GliderOverrideStack.empty() || !bClearOverrideOnLanding) return;
    if (bAirborne)
    {
        bOverrideAirborne = true;
        return;
    }
    if (!bOverrideAirborne && WorldTimeSeconds() - GliderOverrideTime < PawnGliderOverrideGroundDelay) return;
    GliderOverrideStack.clear();
    MarkReplicatedPropertySetChanged();
    Log::Format("APawn: {} landed - glider override cleared.", Name.ToString());
}

void APawn::UpdateForcedGlider()
{
    UWorld* World = GetWorld();
    if (World == nullptr) return;
    if (!bIsSkydiving && !bIsParachuteOpen)
    {
        if (bParachuteForcedOpen)
        {
            bParachuteForcedOpen = false;
            MarkReplicatedPropertySetChanged();
        }
        return;
    }
    const float Now = World->TimeSeconds;
    if (bParachuteForcedOpen)
    {
        const float Elapsed = Now - ForcedGliderTime;
        if (Elapsed >= PawnForcedGliderFlagsAfter && (bIsSkydiving || !bIsParachuteOpen))
        {
            bIsSkydiving = false;
            bIsParachuteOpen = true;
        }
        if (bForcedGliderCorrected || Elapsed < PawnForcedGliderCorrectAfter) return;
        if (!GliderForceMode.Get([&] { return WorldOptions()[WorldSettings::GliderForceMode]; })) return;
        bForcedGliderCorrected = true;
        CorrectionVelocity = FVector{EstimatedVelocity.X, EstimatedVelocity.Y, std::max(EstimatedVelocity.Z, -1000.0f)};
        bMovementModeCorrectionPending = true;
        CorrectionMovementMode = MoveParachuting;
        Log::Format("APawn: {} - glider out, correcting the movement mode to Parachuting.", Name.ToString());
        return;
    }

    if (!bIsSkydiving || !bIsSkydivingFromBus || !bHasLocation) return;
    if (!GliderAutoDeploy.Get([&] { return WorldOptions()[WorldSettings::GliderAutoDeploy]; })) return;
    const AGameState* GameState = World->GameMode != nullptr ? World->GameMode->GameState : nullptr;
    const float Distance =
        GameState != nullptr ? GameState->DefaultParachuteDeployTraceForGroundDistance : PawnDefaultDeployDistance;
    if (!(Distance > 0.0f)) return;
    const std::optional<float> Surface = TerrainHeightMap::GetSurfaceUnder(Location.X, Location.Y, 48.0f, Location.Z, 128.0f);
    const WorldCollision::FTraceHit Hit =
        WorldCollision::Sweep(Location, FVector{Location.X, Location.Y, Location.Z - Distance});
    std::optional<float> Ground;
    if (Hit.bHit && (!Surface || Hit.Location.Z > *Surface))
        Ground = Hit.Location.Z;
    else if (Surface)
        Ground = *Surface;
    if (!Ground) return;
    const float Height = Location.Z - *Ground;
    if (Height > Distance) return;
    if (!bParachuteForcedOpen)
    {
        bParachuteForcedOpen = true;
        MarkReplicatedPropertySetChanged();
    }
    ForcedGliderTime = Now;
    bForcedGliderCorrected = false;
    Log::Format("APawn: {} is {} above the ground (auto-deploy at {}) - forcing the glider open (bIsSkydiving=false / "
                "bIsParachuteOpen=true to the owner).",
                Name.ToString(), FormatFixed(Height, 0), FormatFixed(Distance, 0));
}

void APawn::ForceOwnerSkydive(float Now)
{
    ForcedSkydiveUntil = Now + PawnForcedSkydiveSeconds;
    bRedeployActive = true;
    bIsSkydiving = true;
    if (!bRedeployPropertiesActive)
    {
        bRedeployPropertiesActive = true;
        MarkReplicatedPropertySetChanged();
    }
    FlushNetDormancy();
}

bool APawn::ReplicatedParachuteForcedOpen() const
{
    if (bParachuteForcedOpen) return true;
    if (std::isfinite(ParachuteForcedOpenUntil)) return WorldTimeSeconds() < ParachuteForcedOpenUntil;
    return false;
}

UObject* APawn::DefaultGlider()
{
    static UObject* const Glider = UAssetRegistry::GetOrCreate(PawnDefaultGliderPath);
    return Glider;
}

} // namespace vorel
