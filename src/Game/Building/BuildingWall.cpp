#include "Game/Building/BuildingWall.h"

#include "Core/NumberText.h"
#include "Data/DoorPlacements.h"
#include "Game/Building/BuildingSettings.h"
#include "Game/Building/MapDoors.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

std::string ABuildingWall::FToggleResult::ToString() const
{
    return fmt::format("FToggleResult {{ bToggled = {}, bOpen = {} }}", bToggled, bOpen);
}

float ABuildingWall::ToggleCooldownSeconds() const
{
    return Settings().DoorToggleCooldown;
}

float ABuildingWall::DoorOpenYaw() const
{
    return Settings().DoorOpenYaw;
}

std::string ABuildingWall::OpenYawNote() const
{
    const std::string& Text = Settings().DoorOpenYawText;
    if (Text.empty()) return {};
    return fmt::format(", base {} FROM DOOR_OPEN_YAW (default is 90)", Text);
}

ABuildingWall::FToggleResult ABuildingWall::ToggleDoor(std::string_view PlacementName, const FVector& Point,
                                                       UWorld* World, float Now, float Heading)
{
    if (Now - LastToggleTime < ToggleCooldownSeconds()) return {};
    LastToggleTime = Now;
    bDoorOpen = !bDoorOpen;

    const float Window = Settings().DoorCollisionWindow;
    if (bDoorOpen && Window > 0.0f && World != nullptr)
    {
        bDoorCollisionDisabled = true;
        CollisionWindowEndTime = Now + Window;
        std::vector<TWeakObjectPtr<ABuildingWall>>& Walls = World->GetSubsystem<FDoorCollisionState>().Walls;
        const TWeakObjectPtr<ABuildingWall> Self(this);
        if (std::find(Walls.begin(), Walls.end(), Self) == Walls.end()) Walls.push_back(Self);
    }
    else
    {
        bDoorCollisionDisabled = false;
        CollisionWindowEndTime = std::numeric_limits<float>::quiet_NaN();
    }

    float Yaw = DoorOpenYaw();
    if (bPlayerPlaced)
    {
        Yaw *= ZorvDoorPlacements::SideOf(bMirrored, Rotation.Yaw, Heading);
        SwingNote = fmt::format("built here at {}, yaw {}{}, player heading {}{}", Location.ToString(),
                                FormatFixed(Rotation.Yaw, 0), bMirrored ? ", mirrored" : "", FormatFixed(Heading, 0),
                                OpenYawNote());
    }
    else
    {
        const ZorvDoorPlacements::FNearest Placement = ZorvDoorPlacements::Nearest(PlacementName, Point);
        if (!Placement.bFound)
        {
            SwingNote = "NO PLACEMENT - this wall is not in the bake, so the swing is a fixed guess";
        }
        else
        {
            Yaw *= ZorvDoorPlacements::SideOf(Placement.bMirrored, Placement.Yaw, Heading);
            if (World != nullptr)
            {
                ZorvMapDoors::FOpenDoors& Open = World->GetSubsystem<ZorvMapDoors::FOpenDoors>();
                const ZorvMapDoors::FDoorKey Key = ZorvMapDoors::FDoorKey::Of(*Placement.Location);
                if (bDoorOpen)
                    Open.Add(Key);
                else
                    Open.Remove(Key);
            }
            SwingNote = fmt::format("placement at {} yaw {}{}, player heading {}{}", Placement.Location->ToString(),
                                    FormatFixed(Placement.Yaw, 0), Placement.bMirrored ? ", mirrored" : "",
                                    FormatFixed(Heading, 0), OpenYawNote());
        }
    }
    DoorDesiredRotOffset = FRotator{0.0f, bDoorOpen ? Yaw : 0.0f, 0.0f};
    return {true, bDoorOpen};
}

void ABuildingWall::TickCollisionWindows(UWorld& World, float Now)
{
    std::vector<TWeakObjectPtr<ABuildingWall>>& Walls = World.GetSubsystem<FDoorCollisionState>().Walls;
    for (size_t Index = Walls.size(); Index-- > 0;)
    {
        ABuildingWall* Wall = Walls[Index].Get();
        if (Wall != nullptr && !std::isnan(Wall->CollisionWindowEndTime) && Now < Wall->CollisionWindowEndTime)
            continue;
        Walls.erase(Walls.begin() + static_cast<std::ptrdiff_t>(Index));
        if (Wall == nullptr) continue;
        Wall->CollisionWindowEndTime = std::numeric_limits<float>::quiet_NaN();
        Wall->bDoorCollisionDisabled = false;
    }
}

} // namespace vorel
