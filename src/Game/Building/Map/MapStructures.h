#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/MapProps.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class UNetConnection;
class UNetDriver;
class UWorld;

// The map's own buildings treated as structures in one match: which baked
// props are gone or about to go, what holds a player piece, what falls when
// a map actor is destroyed and which props a new player piece clears. The
// props' collision footprints are process-wide and computed once per prop.
struct ZorvMapStructures : FWorldSubsystem
{
    using FMapProp = ZorvMapProps::FMapProp;

    struct FPendingBreak
    {
        std::string Path;
        TWeakObjectPtr<AActor> Instigator;
        int32_t Index = 0;
        float Due = 0.0f;

        bool operator==(const FPendingBreak&) const = default;
        std::string ToString() const;
    };

    struct FBox
    {
        FVector Min;
        FVector Max;

        bool operator==(const FBox&) const = default;
    };

    // Props destroyed in this match (by damage, a collapse, a piece placed
    // over them or an edit).
    std::unordered_set<int32_t> Destroyed;
    std::vector<FPendingBreak> PendingBreaks;
    // Props with an entry in PendingBreaks.
    std::unordered_set<int32_t> Scheduled;
    float Now = 0.0f;

    // Changes whenever what the anchor and destroyed-surface queries answer
    // may have changed, so that a cache of their answers knows to forget them.
    uint64_t Version() const { return Changes + (uint64_t(Destroyed.size()) << 32); }

    // ---- Shapes (process-wide, computed once per prop) ----
    static std::span<const int32_t> InstancesOf(const FMapProp& Prop);
    static FBox BoxOf(const FMapProp& Prop);
    static FVector CentreOf(const FVector& Min, const FVector& Max);
    static bool Touch(const FBox& A, const FBox& B);
    static std::span<const int32_t> ByName(std::string_view Name);
    static const FMapProp* FindProp(std::string_view Path, const FVector& Location);
    static std::vector<float> Lattice(float A, float B);
    static int32_t SurfaceContacts(std::span<const int32_t> Instances, const FVector& Min, const FVector& Max);

    // ---- Anchors ----
    bool AnchorsEnabled() const;
    std::optional<std::string> AnchoringStructure(const ABuildingActor* Piece, const std::vector<FVector>* Points,
                                                  const FVector& Min, const FVector& Max) const;
    std::optional<std::string> TouchingStandingStructure(const FVector& Min, const FVector& Max) const;
    bool DestroyedSurfaceUnder(float X, float Y, float Z) const;
    std::optional<ZorvMapProps::FDestroyedShapes> DestroyedShapesNear(const FVector& Location) const;

    // ---- Collapse ----
    bool Enabled() const;
    void OnLevelActorDestroyed(AActor& Actor, const FVector& Location, AActor* Instigator);
    // The world's state; does nothing in a world without one.
    static void OnLevelActorDestroyed(UWorld& World, AActor& Actor, const FVector& Location, AActor* Instigator);
    void Collapse(const FMapProp& Prop, const std::string* PackagePath, AActor* Instigator);
    bool RestsOnWorld(const FMapProp& Piece) const;
    bool PropStillHeld(const FMapProp& Prop, const std::unordered_set<int32_t>& Lost) const;
    void Tick(float Time);
    AActor* Break(const std::string& Path, AActor* Instigator, const FVector& Centre);
    static void PlayBreakCue(UWorld& World, AActor& Actor, const FVector& Centre, AActor* Instigator);
    // A map prop's stand-in actor (ZorvHydrants::StandInFor) joins the
    // network set once, with the hit points the harvest table gives Path. It
    // is in no level of the world, whose own entry takes only its levels'
    // actors, so the driver takes it: otherwise no client would see it break.
    static void MakeLive(UNetDriver& Driver, ABuildingActor& Actor, std::string_view Path);

    // ---- Slots ----
    bool SlotBlocked(const FVector& Pivot, uint8_t BuildingType, const FMapProp*& Blocker, float Yaw) const;
    void ClearPropsUnder(ABuildingActor& Piece, UNetConnection* Connection);

    bool IsGone(int32_t Index) const { return Destroyed.contains(Index) || Scheduled.contains(Index); }

private:
    void AskSupportRecheck() const;
    uint64_t Changes = 0;
};

} // namespace vorel
