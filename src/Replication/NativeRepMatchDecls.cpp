// The battle bus, the storm circle and the match's management actors: their
// own entries in the client's handle order, the value source of every
// modelled entry, and their class records.
#include "Channels/Actor/ActorChannelSettings.h"
#include "Replication/NativeRepDecl.h"

#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "GameModes/ZorvSafeZoneIndicator.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "GameModes/ZorvVolumeManager.h"
#include "Replication/CustomDeltaFields.h"
#include "Replication/FastArrayItemWriters.h"

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow AircraftPropsRows[] = {
    {16, "JumpFlashCount", K::Int, 0, R::Placeholder},
    {17, "FlightInfo.FlightStartLocation", K::VectorQuantize100, 0, R::Modelled},
    {18, "FlightInfo.FlightStartRotation", K::Rotator, 0, R::Modelled},
    {19, "FlightInfo.FlightSpeed", K::Float, 0, R::Modelled},
    {20, "FlightInfo.TimeTillFlightEnd", K::Float, 0, R::Modelled},
    {21, "FlightInfo.TimeTillDropStart", K::Float, 0, R::Modelled},
    {22, "FlightInfo.TimeTillDropEnd", K::Float, 0, R::Modelled},
    {23, "FlightStartTime", K::Float, 0, R::Modelled},
    {24, "FlightEndTime", K::Float, 0, R::Modelled},
    {25, "DropStartTime", K::Float, 0, R::Modelled},
    {26, "DropEndTime", K::Float, 0, R::Modelled},
    {27, "ReplicatedFlightTimestamp", K::Float, 0, R::Modelled},
    {28, "AircraftIndex", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow SafeZoneIndicatorPropsRows[] = {
    {16, "LastRadius", K::Float, 0, R::Modelled},
    {17, "NextRadius", K::Float, 0, R::Modelled},
    {18, "NextNextRadius", K::Float, 0, R::Modelled},
    {19, "LastCenter", K::VectorQuantize100, 0, R::Modelled},
    {20, "NextCenter", K::VectorQuantize100, 0, R::Modelled},
    {21, "NextNextCenter", K::VectorQuantize100, 0, R::Modelled},
    {22, "SafeZoneStartShrinkTime", K::Float, 0, R::Modelled},
    {23, "SafeZoneFinishShrinkTime", K::Float, 0, R::Modelled},
    {24, "bSafezoneEventDriven", K::Bool, 0, R::Placeholder},
    {25, "bPaused", K::Bool, 0, R::Placeholder},
    {26, "bPausedForPreview", K::Bool, 0, R::Placeholder},
    {27, "NextNextMegaStormGridCellThickness", K::Int, 0, R::Placeholder},
    {28, "NextMegaStormGridCellThickness", K::Int, 0, R::Placeholder},
    {29, "MegaStormDelayTimeBeforeDestruction", K::Float, 0, R::Modelled},
    {30, "NumActiveMegaStormCircles", K::Int, 0, R::Placeholder},
    {31, "ActiveMegaStormCircleGridCellCountFromEdge", K::Int, 0, R::Placeholder},
    {32, "Radius", K::Float, 0, R::Modelled},
};

const FRepDeclSource AircraftPropsSources[] = {
    VOREL_REP_VECTOR("FlightInfo.FlightStartLocation", AZorvOrvaneAircraft, Self.FlightInfo.FlightStartLocation),
    VOREL_REP_ROTATOR("FlightInfo.FlightStartRotation", AZorvOrvaneAircraft, Self.FlightInfo.FlightStartRotation),
    VOREL_REP_FLOAT("FlightInfo.FlightSpeed", AZorvOrvaneAircraft, Self.FlightInfo.FlightSpeed),
    VOREL_REP_FLOAT("FlightInfo.TimeTillFlightEnd", AZorvOrvaneAircraft, Self.FlightInfo.TimeTillFlightEnd),
    VOREL_REP_FLOAT("FlightInfo.TimeTillDropStart", AZorvOrvaneAircraft, Self.FlightInfo.TimeTillDropStart),
    VOREL_REP_FLOAT("FlightInfo.TimeTillDropEnd", AZorvOrvaneAircraft, Self.FlightInfo.TimeTillDropEnd),
    VOREL_REP_FLOAT("FlightStartTime", AZorvOrvaneAircraft, Self.FlightStartTime),
    VOREL_REP_FLOAT("FlightEndTime", AZorvOrvaneAircraft, Self.FlightEndTime),
    VOREL_REP_FLOAT("DropStartTime", AZorvOrvaneAircraft, Self.DropStartTime),
    VOREL_REP_FLOAT("DropEndTime", AZorvOrvaneAircraft, Self.DropEndTime),
    VOREL_REP_FLOAT("ReplicatedFlightTimestamp", AZorvOrvaneAircraft, Self.ReplicatedFlightTimestamp),
    VOREL_REP_INT("AircraftIndex", AZorvOrvaneAircraft, Self.AircraftIndex),
};

const FRepDeclSource SafeZoneIndicatorPropsSources[] = {
    VOREL_REP_FLOAT("LastRadius", AZorvSafeZoneIndicator, Self.LastRadius),
    VOREL_REP_FLOAT("NextRadius", AZorvSafeZoneIndicator, Self.NextRadius),
    VOREL_REP_FLOAT("NextNextRadius", AZorvSafeZoneIndicator, Self.NextNextRadius),
    VOREL_REP_VECTOR("LastCenter", AZorvSafeZoneIndicator, Self.LastCenter),
    VOREL_REP_VECTOR("NextCenter", AZorvSafeZoneIndicator, Self.NextCenter),
    VOREL_REP_VECTOR("NextNextCenter", AZorvSafeZoneIndicator, Self.NextNextCenter),
    VOREL_REP_FLOAT("SafeZoneStartShrinkTime", AZorvSafeZoneIndicator, Self.SafeZoneStartShrinkTime),
    VOREL_REP_FLOAT("SafeZoneFinishShrinkTime", AZorvSafeZoneIndicator, Self.SafeZoneFinishShrinkTime),
    VOREL_REP_FLOAT("MegaStormDelayTimeBeforeDestruction", AZorvSafeZoneIndicator,
                    Self.MegaStormDelayTimeBeforeDestruction),
    VOREL_REP_FLOAT("Radius", AZorvSafeZoneIndicator, Self.Radius),
};


// ---- Initial sets --------------------------------------------------------------------------

void AircraftInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll({"RemoteRole", "Role", "FlightInfo.FlightStartLocation", "FlightInfo.FlightStartRotation",
                "FlightInfo.FlightSpeed", "FlightInfo.TimeTillFlightEnd", "FlightInfo.TimeTillDropStart",
                "FlightInfo.TimeTillDropEnd", "AircraftIndex"});
    if (Actor.WorldOptions()[ActorChannelSettings::AircraftAbsoluteTimes])
        Set.AddAll("FlightStartTime", "FlightEndTime", "DropStartTime", "DropEndTime", "ReplicatedFlightTimestamp");
}

void SafeZoneIndicatorInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll({"RemoteRole", "Role", "LastRadius", "NextRadius", "NextNextRadius", "LastCenter", "NextCenter",
                "NextNextCenter", "SafeZoneStartShrinkTime", "SafeZoneFinishShrinkTime",
                "MegaStormDelayTimeBeforeDestruction", "Radius"});
}

void PropertyOverridesInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll("RemoteRole", "Role");
    if (Actor.Owner.IsValid()) Set.Add("Owner");
}

float MatchFrequencyCap(const AActor&) { return 10.0f; }

// ---- Custom-delta fields -------------------------------------------------------------------

// Whether this channel has said that it cannot send the map icons.
struct FSpecialActorsWarned
{
    bool bWarned = false;
};

bool SpecialActorsCustomDelta(FCustomDeltaSink& Sink, const AActor& Actor, FSpecialActorsWarned& State)
{
    const auto& List = static_cast<const AZorvSpecialActorReplicationInfo&>(Actor).SpecialActorRepList;
    if (List.Items.empty()) return false;
    // The items have no plain form. The world's setting decides; the process
    // setting is what the delta writer reads, so either one at "0" keeps the
    // list from being written in a form it cannot take.
    if (!FFastArraySerializerWriter::UseDeltaStruct(Actor.WorldOptions()) ||
        !FFastArraySerializerWriter::UseDeltaStruct())
    {
        if (!State.bWarned)
        {
            State.bWarned = true;
            Log::Line("WriteCustomDeltaProperties: FASTARRAY_DELTA_STRUCT=0, so the special-actor map icons cannot be "
                      "sent (no plain-format writer). No icons this session.");
        }
        return false;
    }
    return WriteFastArrayField(Sink, "SpecialActorRepList", List, &FFastArrayItemWriters::WriteSpecialActorPlain,
                               &FFastArrayItemWriters::WriteSpecialActorDeltaStruct);
}

void SpecialActorsCustomDeltaCommitted(FSpecialActorsWarned&, bool) {}

bool PropertyOverridesCustomDelta(FCustomDeltaSink& Sink, const AActor& Actor)
{
    // An array that never changed has nothing any client needs.
    const auto& Overrides = static_cast<const AZorvPropertyOverrideReplShared&>(Actor).ReplOverrides;
    if (Overrides.ArrayReplicationKey == 0) return false;
    return WriteFastArrayField(Sink, "ReplOverrides", Overrides, &FFastArrayItemWriters::WritePropertyOverridePlain,
                               &FFastArrayItemWriters::WritePropertyOverrideDeltaStruct);
}

bool VolumeManagerCustomDelta(FCustomDeltaSink& Sink, const AActor& Actor)
{
    const auto& Players = static_cast<const AZorvVolumeManager&>(Actor).VolumeActivePlayers;
    if (Players.ArrayReplicationKey == 0) return false;
    return WriteFastArrayField(Sink, "VolumeActivePlayers", Players, &FFastArrayItemWriters::WriteVolumePlayerPlain,
                               &FFastArrayItemWriters::WriteVolumePlayerDeltaStruct);
}

} // namespace

void DeclareMatch(FRepDeclBuilder& B)
{
    const auto& Actor = B.List("ActorProps");
    const auto& Aircraft =
        B.Join("AircraftProps", Actor, BuildRepDeclList("AircraftProps", 16, AircraftPropsRows, AircraftPropsSources));
    const auto& SafeZoneIndicator =
        B.Join("SafeZoneIndicatorProps", Actor,
               BuildRepDeclList("SafeZoneIndicatorProps", 16, SafeZoneIndicatorPropsRows,
                                SafeZoneIndicatorPropsSources));

    B.Class(ReplicatedClassDecl<AZorvOrvaneAircraft, AActor>(
        {.Layout = &B.Layout("Aircraft", Aircraft, 28), .InitialSet = &AircraftInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvSafeZoneIndicator, AActor>(
        {.Layout = &B.Layout("SafeZoneIndicator", SafeZoneIndicator, 32),
         .InitialSet = &SafeZoneIndicatorInitialSet,
         .FrequencyCap = &MatchFrequencyCap}));

    // The management actors replicate the actor's properties and their
    // fast arrays as custom-delta fields.
    static constexpr FCustomDeltaFields SpecialActorsFields =
        StatefulCustomDeltaFields<FSpecialActorsWarned, &SpecialActorsCustomDelta, &SpecialActorsCustomDeltaCommitted>;
    static constexpr FCustomDeltaFields PropertyOverridesFields =
        StatelessCustomDeltaFields<&PropertyOverridesCustomDelta>;
    static constexpr FCustomDeltaFields VolumeManagerFields = StatelessCustomDeltaFields<&VolumeManagerCustomDelta>;
    B.Class(ReplicatedClassDecl<AZorvSpecialActorReplicationInfo, AActor>({.CustomDelta = &SpecialActorsFields}));
    B.Class(ReplicatedClassDecl<AZorvPropertyOverrideReplShared, AActor>(
        {.InitialSet = &PropertyOverridesInitialSet, .CustomDelta = &PropertyOverridesFields}));
    B.Class(ReplicatedClassDecl<AZorvVolumeManager, AActor>({.CustomDelta = &VolumeManagerFields}));
}

} // namespace vorel::RepDecl
