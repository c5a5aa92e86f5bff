#include "Game/Zones/VentZones.h"

#include "Core/BoolText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Zones/LevelBoundDoubles.h"
#include "Game/Zones/ZonePawns.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvDudeBroVent.h"
#include "GameModes/GameModeSettings.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{


const std::vector<ZorvVentZones::FZone> VentTable{
    {"Pressure Plant updraft", 84480.0f, 36864.0f, 2432.0f, 2432.0f, 0.0f, true,
     std::vector<ZorvVentZones::FBox>{{81152.0f, 85760.0f, 32000.0f, 42240.0f, 1280.0f, 14336.0f},
                          {80128.0f, 81152.0f, 33536.0f, 40704.0f, 1280.0f, 14336.0f},
                          {85760.0f, 86784.0f, 33536.0f, 40704.0f, 1280.0f, 14336.0f}}},
    {"HVAC 4", 62702.0f, -55806.0f, 377.0f, 1227.0f, 260.0f, false, std::nullopt},
    {"HVAC 6", 65008.0f, -54910.0f, -401.0f, 449.0f, 260.0f, false, std::nullopt},
    {"HVAC 3", 66997.0f, -51050.0f, -697.0f, 153.0f, 260.0f, false, std::nullopt},
    {"HVAC 2", 65454.0f, -51806.0f, 242.0f, 1092.0f, 260.0f, false, std::nullopt},
};

// The vortex a pawn gets on entering the updraft, and what leaving leaves.
constexpr float VortexFloorWidth = 500.0f;
constexpr float VortexGravityScalar = -0.5f;
constexpr float OutsideGravityScalar = -0.1f;

float VentImmunitySeconds(const APawn& Pawn) { return Pawn.WorldOptions()[GameModeSettings::ShockwaveImmunitySeconds]; }

} // namespace

bool ZorvVentZones::FZone::Contains(const FVector& P) const
{
    if (Boxes)
        return std::any_of(Boxes->begin(), Boxes->end(), [&](const FBox& B) {
            return B[0] <= P.X && P.X <= B[1] && B[2] <= P.Y && P.Y <= B[3] && B[4] <= P.Z && P.Z <= B[5];
        });
    const float DX = P.X - X;
    const float DY = P.Y - Y;
    return BaseZ <= P.Z && P.Z <= TopZ && DX * DX + DY * DY <= Radius * Radius;
}

std::string ZorvVentZones::FZone::ToString() const
{
    std::string BoxText = "null";
    if (Boxes)
    {
        BoxText = "[";
        for (size_t Index = 0; Index < Boxes->size(); ++Index)
        {
            const FBox& B = (*Boxes)[Index];
            BoxText += fmt::format("{}({}, {}, {}, {}, {}, {})", Index == 0 ? "" : ", ", FormatShortest(B[0]),
                                   FormatShortest(B[1]), FormatShortest(B[2]), FormatShortest(B[3]),
                                   FormatShortest(B[4]), FormatShortest(B[5]));
        }
        BoxText += "]";
    }
    return fmt::format("FZone {{ Name = {}, X = {}, Y = {}, BaseZ = {}, TopZ = {}, Radius = {}, Vortex = {}, "
                       "Boxes = {} }}",
                       Name, FormatShortest(X), FormatShortest(Y), FormatShortest(BaseZ), FormatShortest(TopZ),
                       FormatShortest(Radius), BoolText(Vortex), BoxText);
}

std::span<const ZorvVentZones::FZone> ZorvVentZones::Zones() { return VentTable; }

namespace
{

// A box around each zone, in one small array: a point outside a zone's box
// is outside the zone, so most points need no look at the table's rows.
// The cylinders' boxes are a unit wider than the radius, more than the
// rounding of Contains' distance can ever reach.
struct FZoneBounds
{
    float MinX, MaxX, MinY, MaxY, MinZ, MaxZ;

    bool Holds(const FVector& P) const
    {
        return MinX <= P.X && P.X <= MaxX && MinY <= P.Y && P.Y <= MaxY && MinZ <= P.Z && P.Z <= MaxZ;
    }
};

const std::vector<FZoneBounds>& ZoneBounds()
{
    static const std::vector<FZoneBounds> Bounds = [] {
        std::vector<FZoneBounds> Result;
        for (const ZorvVentZones::FZone& Zone : VentTable)
        {
            if (!Zone.Boxes)
            {
                const float Reach = Zone.Radius + 1.0f;
                Result.push_back({Zone.X - Reach, Zone.X + Reach, Zone.Y - Reach, Zone.Y + Reach, Zone.BaseZ, Zone.TopZ});
                continue;
            }
            // An empty box list holds nothing, and neither does this box.
            FZoneBounds Union{1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
            if (!Zone.Boxes->empty())
            {
                const ZorvVentZones::FBox& First = Zone.Boxes->front();
                Union = {First[0], First[1], First[2], First[3], First[4], First[5]};
            }
            for (const ZorvVentZones::FBox& B : *Zone.Boxes)
                Union = {std::min(Union.MinX, B[0]), std::max(Union.MaxX, B[1]), std::min(Union.MinY, B[2]),
                         std::max(Union.MaxY, B[3]), std::min(Union.MinZ, B[4]), std::max(Union.MaxZ, B[5])};
            Result.push_back(Union);
        }
        return Result;
    }();
    return Bounds;
}

} // namespace

const ZorvVentZones::FZone* ZorvVentZones::ZoneAt(const FVector& Point)
{
    const std::vector<FZoneBounds>& Bounds = ZoneBounds();
    for (size_t Index = 0; Index < VentTable.size(); ++Index)
        if (Bounds[Index].Holds(Point) && VentTable[Index].Contains(Point)) return &VentTable[Index];
    return nullptr;
}

void ZorvVentZones::Tick(UWorld& World)
{
    if (!World.Options[ZoneSettings::VentZones] || !World.NetDriver) return;
    FState& State = World.GetSubsystem<FState>();
    const float Now = World.TimeSeconds;
    if (AZorvDudeBroVent* Geyser = State.Geyser.Get();
        Geyser != nullptr && !std::isnan(State.GeyserOffAt) && Now >= State.GeyserOffAt)
    {
        State.GeyserOffAt = std::numeric_limits<float>::quiet_NaN();
        Geyser->IsActive = false;
        Geyser->FlushNetDormancy();
    }

    ZonePawns::Collect(World, State.Pawns);
    for (APawn* Pawn : State.Pawns)
    {
        if (!ZonePawns::IsPlaced(*Pawn)) continue;
        const FZone* Zone = ZoneAt(Pawn->Location);
        // Outside every zone and in none before: the common case, with nothing to do.
        if (Zone == nullptr && State.Inside.empty()) continue;
        const TWeakObjectPtr<APawn> Key(Pawn);
        const auto Found = State.Inside.find(Key);
        const FZone* Old = Found != State.Inside.end() ? Found->second : nullptr;
        const bool bSame = Zone == Old || (Zone != nullptr && Old != nullptr && *Zone == *Old);
        if (bSame)
        {
            // Refreshed every tick inside, so the window runs from the exit.
            if (Zone != nullptr) Pawn->ShockwaveImmuneUntil = Now + VentImmunitySeconds(*Pawn);
            continue;
        }
        if (Old != nullptr) Exit(*Pawn, *Old, Now);
        if (Zone == nullptr)
        {
            State.Inside.erase(Key);
            continue;
        }
        State.Inside[Key] = Zone;
        Enter(World, *Pawn, *Zone, Now);
        if (Zone->Vortex) ActivateGeyser(World, State);
    }

    if (State.Inside.empty()) return;
    State.Gone.clear();
    for (const auto& [Pawn, Zone] : State.Inside)
    {
        const APawn* Live = Pawn.Get();
        if (Live == nullptr || Live->bActorIsBeingDestroyed) State.Gone.push_back(Pawn);
    }
    for (const TWeakObjectPtr<APawn>& Pawn : State.Gone) State.Inside.erase(Pawn);
}

void ZorvVentZones::Enter(UWorld& World, APawn& Pawn, const FZone& Zone, float Now)
{
    Pawn.ShockwaveImmuneUntil = Now + VentImmunitySeconds(Pawn);
    if (Zone.Vortex)
    {
        Pawn.VortexParams.GravityFloorAltitude = Zone.BaseZ;
        Pawn.VortexParams.GravityFloorWidth = VortexFloorWidth;
        Pawn.VortexParams.GravityFloorGravityScalar = VortexGravityScalar;
        Pawn.VortexParams.GravityFloorTerminalVelocity = 0.0f;
        Pawn.bReplicatedIsInVortex = true;
        Pawn.FlushNetDormancy();
        if (Pawn.bIsParachuteOpen && World.Options[ZoneSettings::VentUnlockGlider])
        {
            Pawn.ParachuteForcedOpenUntil = Now + GliderHoldSeconds;
            Pawn.FlushNetDormancy();
        }
        if (!Pawn.bIsSkydiving && !Pawn.bIsParachuteOpen)
        {
            // The throw the pawn's client carries out with its next move; a
            // pawn falling fast downward is thrown up by the launch speed alone.
            // Sending it raises the pawn's move bound, so the moves of the
            // flight the client makes are believed.
            const FVector& V = Pawn.EstimatedVelocity;
            Pawn.RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
            Pawn.CorrectionVelocity = FVector{V.X, V.Y, std::max(V.Z, 0.0f) + World.Options[ZoneSettings::VentLaunchZ]};
        }
    }
    if (Log::WantsPeerLine())
        Log::Line("ZorvVentZones: " + ZonePawns::NameOf(Pawn) + " entered the " + Zone.Name + ".");
}

void ZorvVentZones::Exit(APawn& Pawn, const FZone& Zone, float Now)
{
    Pawn.ShockwaveImmuneUntil = Now + VentImmunitySeconds(Pawn);
    if (Zone.Vortex)
    {
        // Not the values from before the entry: what the map's own volume leaves.
        Pawn.VortexParams.GravityFloorAltitude = 0.0f;
        Pawn.VortexParams.GravityFloorWidth = VortexFloorWidth;
        Pawn.VortexParams.GravityFloorGravityScalar = OutsideGravityScalar;
        Pawn.bReplicatedIsInVortex = false;
        Pawn.FlushNetDormancy();
    }
    if (Log::WantsPeerLine())
        Log::Line("ZorvVentZones: " + ZonePawns::NameOf(Pawn) + " left the " + Zone.Name + ".");
}

void ZorvVentZones::ActivateGeyser(UWorld& World, FState& State)
{
    if (!World.NetDriver || !World.Options[ZoneSettings::VentGeyserFx]) return;
    AZorvDudeBroVent* Geyser = State.Geyser.Get();
    if (Geyser == nullptr)
    {
        Geyser = GetOrMakeLevelBound<AZorvDudeBroVent>(World, GeyserPath, "ZorvVentZones: no stand-in for the geyser");
        if (Geyser == nullptr) return;
        State.Geyser = Geyser;
    }
    ReplicateLevelBound(World, *Geyser);
    Geyser->IsActive = true;
    Geyser->FlushNetDormancy();
    State.GeyserOffAt = World.TimeSeconds + GeyserSeconds;
}

} // namespace vorel
