#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class UWorld;

// A wall piece, and every map wall clients can open: a door that swings
// open to the side away from the player, with its collision off for a
// short window after it opens.
class ABuildingWall : public ABuildingActor
{
    VOREL_CLASS(ABuildingWall)

    struct FToggleResult
    {
        bool bToggled = false;
        bool bOpen = false;

        bool operator==(const FToggleResult&) const = default;
        std::string ToString() const;
    };

    // Opens or shuts the door, unless the toggle cooldown refuses it (then
    // nothing changes and the answer is (false, false)). Name is the map
    // actor's name, Point where the interacting pawn stands (the origin
    // without one), Heading the interactor's yaw. A map wall (not player
    // placed) swings by its baked placement and is recorded in the world's
    // open map doors; without a world no collision window opens and no map
    // door is recorded.
    FToggleResult ToggleDoor(std::string_view PlacementName, const FVector& Point, UWorld* World, float Now,
                             float Heading);

    // Ends the collision windows that are due.
    static void TickCollisionWindows(UWorld& World, float Now);

    // DOOR_TOGGLE_COOLDOWN and DOOR_OPEN_YAW of the wall's world.
    float ToggleCooldownSeconds() const;
    float DoorOpenYaw() const;
    // ", base T FROM DOOR_OPEN_YAW (default is 90)" when DOOR_OPEN_YAW is set
    // to a non-empty text T, else empty.
    std::string OpenYawNote() const;

    // How the last swing yaw was chosen, for the interact handler's log.
    std::string SwingNote = "never opened";
    // The door leaf's rotation against the wall: the swing yaw while open.
    FRotator DoorDesiredRotOffset;
    // When the open door's collision window ends; NaN when none runs.
    float CollisionWindowEndTime = std::numeric_limits<float>::quiet_NaN();
    float LastToggleTime = -std::numeric_limits<float>::infinity();
    bool bDoorOpen = false;
    bool bDoorCollisionDisabled = false;
};

// The walls of a world whose collision window is open. Kept across ticks, so
// the walls are held weakly: one destroyed meanwhile is dropped.
struct FDoorCollisionState : FWorldSubsystem
{
    std::vector<TWeakObjectPtr<ABuildingWall>> Walls;
};

} // namespace vorel
