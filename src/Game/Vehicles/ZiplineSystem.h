#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/Pawn.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vorel
{

class ABuildingActor;
class APawn;
class AZiplineHarness;
class AZorvOrvaneZipline;
class UObject;
class UWorld;
struct FZiplinePawnStateParam;

// The ziplines, and the one place of the vehicles' rotation maths: the
// vehicle simulation, driver tracking and the zipline harness convert and
// compose with these alone, so every path turns the same way. Quaternions are
// four single-precision components in the order X, Y, Z, W; nothing here
// normalises one. The rotation operations are pure and may be called from any
// thread; the zipline operations run on the world's tick thread.
struct ZorvZiplineSystem
{
    using FQuat = std::array<float, 4>;

    static constexpr FQuat Identity{0.0f, 0.0f, 0.0f, 1.0f};

    // The engine's rotator to quaternion, in single precision: half angles of
    // pitch, yaw and roll (not reduced modulo 360 first), products formed left
    // to right.
    static FQuat ToQuat(const FRotator& Rotator);
    // Back to a rotator. At the poles (the singularity test beyond
    // +-0.4999995) the pitch is exactly +-90 and the roll comes from the yaw;
    // elsewhere, and for a test value that is not a number, the roll is the
    // plain arctangent, not folded.
    static FRotator ToRotator(float X, float Y, float Z, float W);
    static FRotator ToRotator(const FQuat& Q) { return ToRotator(Q[0], Q[1], Q[2], Q[3]); }
    // The angle folded into [-180, 180] by the single-precision remainder:
    // unlike FRotator::NormalizeAxis, both 180 and -180 come back unchanged.
    static float NormalizeAxis(float Angle);
    // The Hamilton product A·B: B applied first, then A.
    static FQuat Multiply(const FQuat& A, const FQuat& B);

    // ---- The map's ziplines and their riders ------------------------------------------
    //
    // The 68 ziplines are made known to clients on the first tick with a net
    // driver. A rider's client reports its zipline state; the server keeps it
    // on the pawn as reported and, while the pawn rides one of the 68 within
    // reach of its line, hangs a harness on it that follows the pawn and
    // smashes the builds it sweeps through; leaving the line gives
    // fall-damage immunity and, when asked, a launch upwards.

    // The ziplines' level: a zipline's path is this and its name.
    static constexpr std::string_view LevelPrefix = "/Game/Orvane/Maps/Orvane_Ziplines.Orvane_Ziplines:PersistentLevel.";
    static constexpr std::string_view HarnessClassPath =
        "/Game/Gadgets/Zipline/Meshes/BP_ZipLine_Orvane_Harness.BP_ZipLine_Orvane_Harness_C";
    static constexpr std::string_view SmashCueTag = "GameplayCue.Abilities.Zipline.Smash";
    // The rider's swept body, as a capsule.
    static constexpr float SmashRadius = 200.0f;
    static constexpr float SmashHalfHeight = 200.0f;

    struct FRide
    {
        FVector LastCentre;
        // The pieces smashed in this ride.
        std::unordered_set<const ABuildingActor*> Smashed;
    };
    // A pawn belongs to one world, and each world ticks on its own thread, so
    // a world's riders are its own; entries of pawns gone are dropped as the
    // harnesses are ticked.
    struct FState : FWorldSubsystem
    {
        std::unordered_map<TWeakObjectPtr<APawn>, TWeakObjectPtr<AZiplineHarness>> Harnesses;
        std::unordered_map<TWeakObjectPtr<APawn>, FRide> Rides;
        // The first registered zipline: once it is a network actor, the rest
        // are too.
        TWeakObjectPtr<AZorvOrvaneZipline> FirstRegistered;
    };

    static void Tick(UWorld& World);
    // The client's zipline state for its pawn (null when the report carried
    // none).
    static void OnStateReported(APawn& Pawn, const FZiplinePawnStateParam* State);
    static void AttachHarness(UWorld& World, APawn& Pawn, const FVector& SocketOffset);
    static void DetachHarness(UWorld& World, APawn& Pawn, std::string_view Reason);
    static void TickHarnesses(UWorld& World);
    static FVector SmashCentre(const APawn& Pawn);
    static void SmashAlongRide(UWorld& World, APawn& Pawn, AZiplineHarness& Harness);
    // The harness motor's rotation along the line, turned half a turn when
    // the rider faces from the start towards the end.
    static FRotator MotorWorldRotation(const APawn& Pawn, const AZorvOrvaneZipline& Zipline);
    static std::string DescribeZipline(const FZiplinePawnStateParam* State);

    // The world's zipline of that map path: one of the 68 is made on first
    // request; any other path is only looked up (null when nothing has it),
    // so that invented paths make nothing.
    static UObject* ResolveZipline(UWorld& World, std::string_view Path);
    // Whether the zipline is one of the map's and the pawn is within the
    // interaction reach of its line.
    static bool RidesWithinReach(const APawn& Pawn, const UObject* Zipline);
};

} // namespace vorel
