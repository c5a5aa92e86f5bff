#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Creative/CreativeTransform.h"
#include "Game/Items/ZorvWeapon.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace vorel
{

class ABuildingActor;

// One way the creative phone handles what it holds (move freely, move on the
// grid, delete); the client knows them as the tool's sub-objects.
class UObjectInteractionBehavior : public UObject
{
    VOREL_CLASS(UObjectInteractionBehavior)

    bool IsSupportedForNetworking() const override { return true; }
};

// One actor the phone holds. The actor is held weakly: a held piece that is
// destroyed goes at the end of its tick while the interaction runs on.
struct FCreativeSelectedActor
{
    TWeakObjectPtr<ABuildingActor> Actor;
    // Already put at its own target by a single-actor move.
    bool bPlaced = false;
    // Its placement in the selection frame, fixed at the start.
    FCreativeTransform Relative;
    FCreativeTransform TakenFrom;
};

// The creative phone tool: the weapon a player holds while editing their
// island. Beside its replicated behaviours and gravity flag it keeps the one
// interaction the phone may run (ZorvCreativePhone works it).
class AZorvCreativeMoveTool : public AZorvWeapon
{
    VOREL_CLASS(AZorvCreativeMoveTool)

    enum EBehavior : size_t
    {
        MoveFreely,
        MoveOnGrid,
        Delete,
        BehaviorCount,
    };

    // The three behaviour sub-objects in that order, each made the first time
    // it is asked for. Replication asks from its worker threads, so the first
    // making of each is serialised per tool and published with release order.
    static std::span<UObject* const> InteractionBehaviors(const AZorvCreativeMoveTool& Tool);
    static UObject* MoveObjectsFreely(const AZorvCreativeMoveTool& Tool);
    static UObject* MoveBuildingsOnGrid(const AZorvCreativeMoveTool& Tool);
    static UObject* DeleteObjects(const AZorvCreativeMoveTool& Tool);

    // A phone destroyed while it holds pieces puts them back first, so no
    // piece is left outside structural support or a copy left behind.
    void Destroyed() override;

    // The running interaction's behaviour; null while idle.
    UObject* ActiveBehavior = nullptr;
    std::vector<FCreativeSelectedActor> Selection;
    std::optional<FVector> DragStart;
    int32_t MovesReceived = 0;
    // When the delayed start message of a copy is due; 0 when none is.
    float StartSendTime = 0.0f;
    bool bAllowGravityOnPlace = false;
    bool bCopying = false;
    FCreativeTransform SelectionFrame = FCreativeTransform::Identity;
    bool bStamped = false;
    FCreativeTransform LastStamp;

private:
    static UObject* Behavior(const AZorvCreativeMoveTool& Tool, EBehavior Which);

    mutable std::mutex BehaviorLock;
    mutable std::array<std::atomic<UObject*>, BehaviorCount> Behaviors{};
    // What InteractionBehaviors hands out; written under the lock once all
    // three exist.
    mutable std::array<UObject*, BehaviorCount> BehaviorList{};
    mutable std::atomic<bool> bBehaviorListReady{false};
};

} // namespace vorel
