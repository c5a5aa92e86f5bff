// Door walls (toggle, swing side, collision windows, map doors) and the
// doorbell (rings, breaking, repair).

#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Data/DoorPlacements.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/MapDoors.h"
#include "Game/Building/ZorvDoorbell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>

namespace vorel
{
namespace
{

using FToggle = ABuildingWall::FToggleResult;

struct FDoorRig
{
    explicit FDoorRig(std::initializer_list<FSettingPair> Settings) : World(test::MakeWorldForTest(Settings))
    {
        Wall = World->SpawnActor<ABuildingWall>(GUClassArray::StaticClass<ABuildingWall>());
        Wall->Location = FVector{100.0f, 200.0f, 0.0f};
        Doorbell = World->SpawnActor<AZorvDoorbell>(GUClassArray::StaticClass<AZorvDoorbell>());
    }
    FToggle Toggle(float Now, float Heading = 0.0f, bool bWithWorld = true)
    {
        return Wall->ToggleDoor("Wall_7", FVector{}, bWithWorld ? World.get() : nullptr, Now, Heading);
    }
    size_t WindowWalls() { return World->GetSubsystem<FDoorCollisionState>().Walls.size(); }

    std::unique_ptr<UWorld> World;
    ABuildingWall* Wall = nullptr;
    AZorvDoorbell* Doorbell = nullptr;
    FLogCapture Log;
};

TEST(DoorsAndDoorbell, Cases)
{
    struct FCase
    {
        const char* What;
        std::initializer_list<FSettingPair> Settings;
        std::function<void(FDoorRig&)> Run;
    };
    const FCase Cases[] = {
        {"the first toggle is always accepted; one 0.3 s later is refused", {},
         [](FDoorRig& R) {
             EXPECT_EQ(R.Toggle(0.0f), (FToggle{true, true}));
             EXPECT_TRUE(R.Wall->bDoorOpen);
             EXPECT_EQ(R.Toggle(0.3f), (FToggle{false, false}));
             EXPECT_TRUE(R.Wall->bDoorOpen);
             EXPECT_EQ(R.Toggle(0.5f), (FToggle{true, false}));
         }},
        {"a player-built door swings away from the player by DOOR_OPEN_YAW", {{"DOOR_OPEN_YAW", "120"}},
         [](FDoorRig& R) {
             // Wall yaw 0, door normal at 90: a player heading 270 is on the other side.
             EXPECT_EQ(ZorvDoorPlacements::SideOf(false, 0.0f, 270.0f), -1.0f);
             EXPECT_EQ(R.Toggle(1.0f, 270.0f), (FToggle{true, true}));
             EXPECT_EQ(R.Wall->DoorDesiredRotOffset, (FRotator{0.0f, -120.0f, 0.0f}));
             EXPECT_EQ(R.Wall->SwingNote, "built here at (100.00, 200.00, 0.00), yaw 0, player heading 270, base 120 "
                                          "FROM DOOR_OPEN_YAW (default is 90)");
             EXPECT_EQ(R.Toggle(2.0f, 270.0f), (FToggle{true, false}));
             EXPECT_EQ(R.Wall->DoorDesiredRotOffset, FRotator{});
         }},
        {"a mirrored door swings the other way", {},
         [](FDoorRig& R) {
             R.Wall->bMirrored = true;
             R.Wall->Rotation.Yaw = 90.0f;
             R.Toggle(0.0f, 180.0f);
             EXPECT_EQ(R.Wall->DoorDesiredRotOffset.Yaw, -90.0f);
             EXPECT_EQ(R.Wall->SwingNote, "built here at (100.00, 200.00, 0.00), yaw 90, mirrored, player heading 180");
         }},
        {"opening turns collision off for DOOR_COLLISION_WINDOW; the world tick ends it", {},
         [](FDoorRig& R) {
             R.Toggle(1.0f);
             EXPECT_TRUE(R.Wall->bDoorCollisionDisabled);
             EXPECT_FLOAT_EQ(R.Wall->CollisionWindowEndTime, 1.4f);
             EXPECT_EQ(R.WindowWalls(), 1u);
             ABuildingWall::TickCollisionWindows(*R.World, 1.3f);
             EXPECT_TRUE(R.Wall->bDoorCollisionDisabled);
             ABuildingWall::TickCollisionWindows(*R.World, 1.4f);
             EXPECT_FALSE(R.Wall->bDoorCollisionDisabled);
             EXPECT_TRUE(std::isnan(R.Wall->CollisionWindowEndTime));
             EXPECT_EQ(R.WindowWalls(), 0u);
         }},
        {"DOOR_COLLISION_WINDOW 0 opens no window", {{"DOOR_COLLISION_WINDOW", "0"}},
         [](FDoorRig& R) {
             R.Toggle(1.0f);
             EXPECT_TRUE(R.Wall->bDoorOpen);
             EXPECT_FALSE(R.Wall->bDoorCollisionDisabled);
             EXPECT_EQ(R.WindowWalls(), 0u);
         }},
        {"without a world no window opens", {},
         [](FDoorRig& R) {
             R.Toggle(1.0f, 0.0f, false);
             EXPECT_TRUE(R.Wall->bDoorOpen);
             EXPECT_FALSE(R.Wall->bDoorCollisionDisabled);
             EXPECT_EQ(R.WindowWalls(), 0u);
         }},
        {"closing 0.2 s after opening turns collision back on at once", {{"DOOR_TOGGLE_COOLDOWN", "0"}},
         [](FDoorRig& R) {
             R.Toggle(1.0f);
             EXPECT_EQ(R.Toggle(1.2f), (FToggle{true, false}));
             EXPECT_FALSE(R.Wall->bDoorCollisionDisabled);
             EXPECT_EQ(R.WindowWalls(), 1u);
             ABuildingWall::TickCollisionWindows(*R.World, 1.21f);
             EXPECT_EQ(R.WindowWalls(), 0u);
             // Open again: the list holds the wall once.
             R.Toggle(1.3f);
             R.Toggle(1.31f);
             R.Toggle(1.32f);
             EXPECT_EQ(R.WindowWalls(), 1u);
         }},
        {"a wall destroyed during its window leaves the list", {},
         [](FDoorRig& R) {
             R.Toggle(1.0f);
             R.Wall->Destroy();
             R.World->ReleaseDestroyedActors();
             ABuildingWall::TickCollisionWindows(*R.World, 1.1f);
             EXPECT_EQ(R.WindowWalls(), 0u);
         }},
        {"a map wall without a placement swings by the fixed guess", {},
         [](FDoorRig& R) {
             R.Wall->bPlayerPlaced = false;
             R.Toggle(1.0f, 270.0f);
             EXPECT_EQ(R.Wall->DoorDesiredRotOffset.Yaw, 90.0f);
             EXPECT_EQ(R.Wall->SwingNote, "NO PLACEMENT - this wall is not in the bake, so the swing is a fixed guess");
             EXPECT_EQ(R.World->GetSubsystem<ZorvMapDoors::FOpenDoors>().Num(), 0u);
         }},
        {"eight rings 1 s apart break the doorbell for 20 s, then it works again", {},
         [](FDoorRig& R) {
             for (int Ring = 1; Ring <= 7; ++Ring)
             {
                 EXPECT_TRUE(R.Doorbell->Ring(*R.World, float(Ring)));
                 EXPECT_EQ(R.Doorbell->DoorbellRungNum, Ring);
                 EXPECT_TRUE(R.Doorbell->CanInteract);
             }
             EXPECT_TRUE(R.Doorbell->Ring(*R.World, 8.0f));
             EXPECT_FALSE(R.Doorbell->CanInteract);
             EXPECT_TRUE(R.Log.Contains("AZorvDoorbell: " + R.Doorbell->Name.ToString() +
                                        " rang 8 times - broken for 20s."));
             EXPECT_FALSE(R.Doorbell->Ring(*R.World, 9.0f));
             AZorvDoorbell::Tick(*R.World, 27.9f);
             EXPECT_FALSE(R.Doorbell->CanInteract);
             EXPECT_FALSE(R.Doorbell->Ring(*R.World, 27.9f));
             AZorvDoorbell::Tick(*R.World, 28.0f);
             EXPECT_TRUE(R.Doorbell->CanInteract);
             EXPECT_EQ(R.Doorbell->DoorbellRungNum, 0);
             EXPECT_TRUE(R.Log.Contains("AZorvDoorbell: " + R.Doorbell->Name.ToString() + " works again."));
             EXPECT_TRUE(R.Doorbell->Ring(*R.World, 28.5f));
             EXPECT_EQ(R.Doorbell->DoorbellRungNum, 1);
         }},
        {"a ring 6 s after the seventh starts a new series", {},
         [](FDoorRig& R) {
             for (int Ring = 1; Ring <= 7; ++Ring) R.Doorbell->Ring(*R.World, float(Ring));
             EXPECT_TRUE(R.Doorbell->Ring(*R.World, 13.0f));
             EXPECT_EQ(R.Doorbell->DoorbellRungNum, 1);
             EXPECT_TRUE(R.Doorbell->CanInteract);
         }},
        {"DOORBELL_COOLDOWN refuses quick rings", {{"DOORBELL_COOLDOWN", "2"}},
         [](FDoorRig& R) {
             EXPECT_TRUE(R.Doorbell->Ring(*R.World, 1.0f));
             EXPECT_FALSE(R.Doorbell->Ring(*R.World, 2.5f));
             EXPECT_TRUE(R.Doorbell->Ring(*R.World, 3.0f));
             EXPECT_EQ(R.Doorbell->DoorbellRungNum, 2);
         }},
        {"a broken doorbell destroyed before its repair leaves the list", {},
         [](FDoorRig& R) {
             for (int Ring = 1; Ring <= 8; ++Ring) R.Doorbell->Ring(*R.World, float(Ring));
             R.Doorbell->Destroy();
             R.World->ReleaseDestroyedActors();
             AZorvDoorbell::Tick(*R.World, 30.0f);
             EXPECT_TRUE(R.World->GetSubsystem<AZorvDoorbell::FBrokenDoorbells>().Doorbells.empty());
             EXPECT_FALSE(R.Log.Contains("works again"));
         }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FDoorRig Rig(Case.Settings);
        Case.Run(Rig);
    }
}

TEST(DoorsAndDoorbell, OpenMapDoorKeysRoundToEven)
{
    EXPECT_EQ(ZorvMapDoors::FDoorKey::Of(FVector{0.5f, 1.5f, -2.5f}), (ZorvMapDoors::FDoorKey{0, 2, -2}));
    EXPECT_EQ(ZorvMapDoors::FDoorKey::Of(FVector{10.4f, -0.6f, 3e10f}), (ZorvMapDoors::FDoorKey{10, -1, 2147483647}));
    ZorvMapDoors::FOpenDoors Open;
    const ZorvMapDoors::FDoorKey Key{1, 2, 3};
    Open.Add(Key);
    Open.Remove(Key);
    Open.Add(Key);
    Open.Add(Key);
    EXPECT_EQ(Open.Num(), 1u);
    EXPECT_TRUE(Open.Contains(Key));
    Open.Remove(ZorvMapDoors::FDoorKey{9, 9, 9});
    EXPECT_EQ(Open.Num(), 1u);
    // The placement table arrives with the map's tables; until then no map wall has a row.
    EXPECT_FALSE(ZorvDoorPlacements::Nearest("Wall_7", FVector{}).bFound);
    EXPECT_EQ(ZorvDoorPlacements::SideOf(false, 0.0f, 90.0f), 1.0f);
    EXPECT_EQ(ZorvDoorPlacements::SideOf(true, 0.0f, 90.0f), -1.0f);
}

} // namespace
} // namespace vorel
