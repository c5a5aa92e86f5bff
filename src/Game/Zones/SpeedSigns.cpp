#include "Game/Zones/SpeedSigns.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Zones/LevelBoundDoubles.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvSpeedSign.h"
#include "Net/IpNetDriver.h"
#include "World/LevelStandIns.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

namespace vorel
{

namespace
{

constexpr std::string_view StreamingFolder = "/Game/Orvane/Maps/Streaming/";
// The base detection box, scaled per sign.
constexpr float BoxX = 768.0f;
constexpr float BoxY = 1024.0f;
constexpr float BoxZ = 128.0f;

std::string_view SignPathTail(std::string_view Text, char Separator)
{
    const size_t At = Text.rfind(Separator);
    return At == std::string_view::npos ? Text : Text.substr(At + 1);
}

float SignRadians(float Degrees) { return Degrees * (std::numbers::pi_v<float> / 180.0f); }

const std::vector<ZorvSpeedSigns::FSign>& SignTable()
{
    static const std::vector<ZorvSpeedSigns::FSign> Table{
        ZorvSpeedSigns::Sign("Sublevel_X4Y2", "BP_Orvane_SpeedSign_02_0",
                FVector{93893.2890625f, -40158.48828125f, 34.040000915527344f}, -399.35382080078125f,
                FVector{-298.51611328125f, 1622.704833984375f, 193.63424682617188f}, -14.360642433166504f,
                FVector{0.75f, 1.0f, 1.0f}),
        ZorvSpeedSigns::Sign("Sublevel_X0Y4", "BP_Orvane_SpeedSign_06", FVector{-54942.23046875f, 38685.390625f, 1140.050048828125f},
                159.0681915283203f, FVector{385.02783203125f, 2406.053466796875f, 215.0f}, 4.4464287757873535f,
                FVector{1.0f, 1.0f, 1.0f}),
        ZorvSpeedSigns::Sign("Sublevel_X1Y5", "BP_Orvane_SpeedSign_07", FVector{-7979.740234375f, 65857.6875f, 1526.6700439453125f},
                -114.36148834228516f, FVector{-298.51611328125f, 1622.704833984375f, 193.63424682617188f},
                -14.360642433166504f, FVector{0.75f, 1.0f, 1.0f}),
    };
    return Table;
}

float SignDistance(const FVector& A, const FVector& B)
{
    const float DX = A.X - B.X;
    const float DY = A.Y - B.Y;
    const float DZ = A.Z - B.Z;
    return std::sqrt(DX * DX + DY * DY + DZ * DZ);
}

// What a sign can ever measure: a vehicle of exactly the driveable class,
// or a pawn (whether it has a player state is asked each tick).
bool CanBeMeasured(const AActor& Actor)
{
    return typeid(Actor) == typeid(AZorvOrvaneVehicle) || dynamic_cast<const APawn*>(&Actor) != nullptr;
}

// CanBeMeasured, remembered per dynamic type: a network set of thousands of
// actors holds a few dozen types.
bool CanBeMeasuredCached(ZorvSpeedSigns::FState& State, const AActor& Actor)
{
    const std::type_info* Type = &typeid(Actor);
    for (const auto& [Known, bMeasured] : State.MeasuredTypes)
        if (Known == Type) return bMeasured;
    const bool bMeasured = CanBeMeasured(Actor);
    State.MeasuredTypes.emplace_back(Type, bMeasured);
    return bMeasured;
}

// The turn from the world into a sign's box.
struct FSignFrame
{
    float Cos = 1.0f;
    float Sin = 0.0f;
};

FSignFrame FrameOf(const ZorvSpeedSigns::FSign& Sign)
{
    const float Theta = SignRadians(-Sign.Yaw);
    return FSignFrame{std::cos(Theta), std::sin(Theta)};
}

// The table's frames, turned once rather than per sign and actor each tick.
const std::vector<FSignFrame>& SignFrames()
{
    static const std::vector<FSignFrame> Frames = [] {
        std::vector<FSignFrame> Result;
        for (const ZorvSpeedSigns::FSign& Sign : SignTable()) Result.push_back(FrameOf(Sign));
        return Result;
    }();
    return Frames;
}

// The height, the cheapest test and the one most points fail, comes first.
bool InsideFrame(const ZorvSpeedSigns::FSign& Sign, const FSignFrame& Frame, const FVector& P)
{
    if (!(std::fabs(P.Z - Sign.Center.Z) <= Sign.HalfExtent.Z + ZorvSpeedSigns::VerticalSlack)) return false;
    const float DX = P.X - Sign.Center.X;
    const float DY = P.Y - Sign.Center.Y;
    return std::fabs(Frame.Cos * DX - Frame.Sin * DY) <= Sign.HalfExtent.X &&
           std::fabs(Frame.Sin * DX + Frame.Cos * DY) <= Sign.HalfExtent.Y;
}

// Each sign's box of this tick: the live candidates inside it, in the set's
// walk order. Whether a candidate is live is asked only of one inside some
// box, which in an idle world is none.
void CollectInBoxes(const UNetDriver& Driver, ZorvSpeedSigns::FState& State, std::span<const ZorvSpeedSigns::FSign> Table)
{
    const FNetworkObjectList& Objects = Driver.GetNetworkObjects();
    if (State.CandidatesAt != Objects.Additions())
    {
        State.Candidates.clear();
        Objects.ForEach([&](AActor& Actor) {
            if (CanBeMeasuredCached(State, Actor)) State.Candidates.emplace_back(&Actor);
        });
        State.CandidatesAt = Objects.Additions();
    }
    const std::vector<FSignFrame>& Frames = SignFrames();
    State.InBox.resize(Table.size());
    for (std::vector<AActor*>& Box : State.InBox) Box.clear();
    for (const TWeakObjectPtr<AActor>& Candidate : State.Candidates)
    {
        AActor* Actor = Candidate.Get();
        if (Actor == nullptr || !Actor->bHasLocation) continue;
        bool bInAny = false;
        for (size_t Index = 0; Index < Table.size() && !bInAny; ++Index)
            bInAny = InsideFrame(Table[Index], Frames[Index], Actor->Location);
        if (!bInAny) continue;
        if (Actor->bActorIsBeingDestroyed || !Objects.Contains(Actor)) continue;
        if (typeid(*Actor) != typeid(AZorvOrvaneVehicle) && !static_cast<const APawn*>(Actor)->PlayerState.IsValid())
            continue;
        for (size_t Index = 0; Index < Table.size(); ++Index)
            if (InsideFrame(Table[Index], Frames[Index], Actor->Location)) State.InBox[Index].push_back(Actor);
    }
}

} // namespace

std::string ZorvSpeedSigns::FSign::Path() const
{
    return Package + "." + std::string(SignPathTail(Package, '/')) + ":PersistentLevel." + Actor;
}

std::string ZorvSpeedSigns::FSign::ToString() const
{
    const auto Vector = [](const FVector& V) {
        return "(" + FormatShortest(V.X) + ", " + FormatShortest(V.Y) + ", " + FormatShortest(V.Z) + ")";
    };
    return fmt::format("FSign {{ Package = {}, Actor = {}, Center = {}, Yaw = {}, HalfExtent = {} }}", Package, Actor,
                       Vector(Center), FormatShortest(Yaw), Vector(HalfExtent));
}

void ZorvSpeedSigns::FState::Initialize() { Signs.resize(SignTable().size()); }

ZorvSpeedSigns::FSign ZorvSpeedSigns::Sign(std::string_view Sublevel, std::string_view Actor,
                                           const FVector& ActorLocation, float ActorYaw, const FVector& Offset,
                                           float YawOffset, const FVector& Scale)
{
    const float Cos = std::cos(SignRadians(ActorYaw));
    const float Sin = std::sin(SignRadians(ActorYaw));
    FSign Result;
    Result.Package = std::string(StreamingFolder) + std::string(Sublevel);
    Result.Actor = std::string(Actor);
    Result.Center = FVector{ActorLocation.X + Offset.X * Cos - Offset.Y * Sin,
                            ActorLocation.Y + Offset.X * Sin + Offset.Y * Cos, ActorLocation.Z + Offset.Z};
    Result.Yaw = ActorYaw + YawOffset;
    Result.HalfExtent = FVector{Scale.X * BoxX, Scale.Y * BoxY, Scale.Z * BoxZ};
    return Result;
}

std::span<const ZorvSpeedSigns::FSign> ZorvSpeedSigns::Signs() { return SignTable(); }

bool ZorvSpeedSigns::Inside(const FSign& Sign, const FVector& P) { return InsideFrame(Sign, FrameOf(Sign), P); }

void ZorvSpeedSigns::Tick(UWorld& World)
{
    if (!World.Options[ZoneSettings::SpeedSigns] || !World.NetDriver) return;
    FState& State = World.GetSubsystem<FState>();
    const float Now = World.TimeSeconds;
    const std::span<const FSign> Table = Signs();
    // Measuring a sign moves no actor, so every box can be filled before the
    // first sign is measured.
    CollectInBoxes(*World.NetDriver, State, Table);
    for (size_t Index = 0; Index < Table.size(); ++Index)
    {
        const FSign& Sign = Table[Index];
        FSignState& Sensor = State.Signs[Index];
        const std::vector<AActor*>& InBox = State.InBox[Index];
        if (InBox.empty())
        {
            if (Sensor.Active)
            {
                Sensor.Active = false;
                Sensor.Samples.clear();
                Set(World, Sign, Sensor, 0.0f);
            }
            continue;
        }
        if (!Sensor.Active)
        {
            Sensor.Active = true;
            Sensor.NextSampleAt = Now;
        }
        if (Now < Sensor.NextSampleAt) continue;
        Sensor.NextSampleAt = Now + SamplePeriod;

        const AActor* Winner = nullptr;
        float WinnerDistance = 0.0f;
        float WinnerSpeed = 0.0f;
        for (AActor* Actor : InBox)
        {
            const TWeakObjectPtr<AActor> Key(Actor);
            auto Sample = std::find_if(Sensor.Samples.begin(), Sensor.Samples.end(),
                                       [&](const FSample& Entry) { return Entry.Actor == Key; });
            std::optional<FSample> Earlier;
            if (Sample != Sensor.Samples.end())
                Earlier = *Sample;
            else
                Sample = Sensor.Samples.insert(Sensor.Samples.end(), FSample{Key, 0.0f, FVector{}});
            Sample->Time = Now;
            Sample->Position = Actor->Location;
            if (!Earlier) continue;
            const float Dt = Now - Earlier->Time;
            if (!(Dt > 0.0f)) continue;
            const float Speed = SignDistance(Actor->Location, Earlier->Position) / Dt;
            if (!(Speed > 1.0f)) continue;
            const float FromCentre = SignDistance(Actor->Location, Sign.Center);
            if (Winner == nullptr || FromCentre < WinnerDistance)
            {
                Winner = Actor;
                WinnerDistance = FromCentre;
                WinnerSpeed = Speed;
            }
        }
        std::erase_if(Sensor.Samples, [&](const FSample& Entry) {
            const AActor* Actor = Entry.Actor.Get();
            return Actor == nullptr || std::find(InBox.begin(), InBox.end(), Actor) == InBox.end();
        });
        if (Winner == nullptr) continue;
        float Mph = WinnerSpeed * MphPerUnitPerSecond;
        // To the nearest tenth, halves to even.
        if (std::fabs(Mph) < 100000000.0f) Mph = std::nearbyint(Mph * 10.0f) / 10.0f;
        Set(World, Sign, Sensor, Mph);
    }
}

void ZorvSpeedSigns::Set(UWorld& World, const FSign& Sign, FSignState& State, float Mph)
{
    if (!World.NetDriver) return;
    AZorvSpeedSign* Actor = State.SignActor.Get();
    if (Actor == nullptr)
    {
        if (Mph <= 0.0f) return;
        // No client has the sign's level: nothing to show the reading on.
        const std::optional<std::string> Path = LoadedPath(*World.NetDriver, Sign);
        if (!Path) return;
        Actor = GetOrMakeLevelBound<AZorvSpeedSign>(World, *Path, "ZorvSpeedSigns: no stand-in for '" + *Path + "'");
        if (Actor == nullptr) return;
        State.SignActor = Actor;
    }
    ReplicateLevelBound(World, *Actor);
    if (std::fabs(Actor->VehicleSpeed - Mph) < UnchangedBelow) return;
    Actor->VehicleSpeed = Mph;
    Actor->FlushNetDormancy();
    if (Mph > 0.0f)
        Log::Line("ZorvSpeedSigns: " + std::string(SignPathTail(Sign.Path(), '.')) + " reads " + FormatFixed(Mph, 0) +
                  " mph.");
}

std::optional<std::string> ZorvSpeedSigns::LoadedPath(const UNetDriver& Driver, const FSign& Sign)
{
    return LevelStandIns::LoadedPath(Driver, Sign.Package, Sign.Actor);
}

} // namespace vorel
