#pragma once

// stand-in: subsystem 15 (creative islands)

#include "Game/Items/ZorvWeapon.h"

#include <array>
#include <atomic>
#include <mutex>
#include <span>

namespace vorel
{

// One way the creative phone handles what it holds (move freely, move on the
// grid, delete); the client knows them as the tool's sub-objects.
class UZorvCreativeInteractionBehavior : public UObject
{
    VOREL_CLASS(UZorvCreativeInteractionBehavior)
};

// The creative phone tool.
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
    // The delete behaviour, made the first time it is asked for.
    static UObject* DeleteObjects(const AZorvCreativeMoveTool& Tool);

    bool bAllowGravityOnPlace = false;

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
