#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Loot/ZorvHydrant.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/ObjectGlobals.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "GameModes/ZorvSafeZoneIndicator.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/RepChangeList.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/RepWriter.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include "../Net/AllocationCounter.h"
#include "../Net/NetTestUtil.h"
#include "TestKit/WorldTestKit.h"
#include "RepTestObjects.h"
#include "RepTestReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace vorel;
using namespace vorel::RepTest;

namespace
{

APlayerState* DeclValuesPlayerState(UWorld& World, float WalkSpeed, float Health)
{
    auto* State = World.SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
    State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
    auto* Movement = UObjectGlobals::NewObject<UZorvMovementSet>(State, GUClassArray::StaticClass<UZorvMovementSet>());
    Movement->WalkSpeed = WalkSpeed;
    auto* HealthSet = UObjectGlobals::NewObject<UZorvHealthSet>(State, GUClassArray::StaticClass<UZorvHealthSet>());
    HealthSet->Health = Health;
    HealthSet->MaxHealth = 100.0f; // as login sets it
    State->AbilitySystemComponent->SpawnedAttributes = {Movement, HealthSet};
    State->MovementSet = Movement;
    State->HealthSet = HealthSet;
    return State;
}

// The comparable value of one property of an actor through the layout Get picks.
FRepValue DeclValueOf(const AActor& Actor, std::string_view Property)
{
    const FRepLayout& Layout = NativeRepLayouts::Get(&Actor);
    const int32_t Index = Layout.IndexOf(Property);
    EXPECT_GE(Index, 0) << Property;
    if (Index < 0) return {};
    return Layout.GetComparableValue(Layout.Cmds[size_t(Index)], static_cast<const UObject*>(&Actor));
}

// What a case checks of the property's value.
enum class EDeclCheck
{
    // The comparable value: an integer, or with bFloat a float.
    Value,
    // The first component of a vector, in hundredths.
    VectorX,
    // The number of elements a struct array hands out.
    Elements,
    // The source refuses the object (a set of another class).
    Throws,
};

struct FDeclValueCase
{
    const char* What;
    std::function<const UObject*(UWorld&)> Make;
    const char* Property;
    double Expected;
    bool bFloat = false;
    // The layout by name for objects Get does not pick (components, sets).
    const char* Layout = nullptr;
    EDeclCheck Check = EDeclCheck::Value;
};

template <typename T>
T* DeclValuesNew(UWorld& World)
{
    if constexpr (std::is_base_of_v<AActor, T>)
        return World.SpawnActor<T>(GUClassArray::StaticClass<T>());
    else
        return UObjectGlobals::NewObject<T>(World.PersistentLevel, GUClassArray::StaticClass<T>());
}

UZorvMinigameSpawnerComponent* DeclValuesSpawner(UWorld& World, int32_t Cap)
{
    auto* Spawner = DeclValuesNew<UZorvMinigameSpawnerComponent>(World);
    Spawner->ToSpawnList.resize(5);
    Spawner->PreviewCount = Cap;
    return Spawner;
}

} // namespace

TEST(NativeRepValues, SourcesThatDifferFromTheirField)
{
    const std::vector<FDeclValueCase> Cases = {
        {"remote role without override",
         [](UWorld& W) {
             auto* A = W.SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
             A->RemoteRole = ENetRole::AutonomousProxy;
             return A;
         },
         "RemoteRole", 2},
        {"pawn without player state: walk speed", [](UWorld& W) { return W.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>()); },
         "AttributeReplicationProxy.WalkSpeed", 0, true},
        {"fly speed is fixed", [](UWorld& W) { return W.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>()); },
         "AttributeReplicationProxy.FlySpeed", 1400, true},
        {"walk speed from the player state's movement set",
         [](UWorld& W) {
             auto* P = W.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
             P->PlayerState = DeclValuesPlayerState(W, 550.0f, 80.0f);
             return P;
         },
         "AttributeReplicationProxy.WalkSpeed", 550, true},
        {"fly speed with a movement set",
         [](UWorld& W) {
             auto* P = W.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
             P->PlayerState = DeclValuesPlayerState(W, 550.0f, 80.0f);
             return P;
         },
         "AttributeReplicationProxy.FlySpeed", 1400, true},
        {"no movement base", [](UWorld& W) { return W.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>()); },
         "ReplicatedBasedMovement.bServerHasBaseComponent", 0},
        {"a movement base",
         [](UWorld& W) {
             auto* P = W.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
             P->ReplicatedBasedMovement.MovementBase = W.SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
             return P;
         },
         "ReplicatedBasedMovement.bServerHasBaseComponent", 1},
        {"base velocity is never sent",
         [](UWorld& W) {
             auto* P = W.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
             P->ReplicatedBasedMovement.MovementBase = W.SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
             return P;
         },
         "ReplicatedBasedMovement.bServerHasVelocity", 0},
        {"nothing held is building state 2", [](UWorld& W) { return W.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>()); },
         "BuildingState", 2},
        {"fiend health below zero",
         [](UWorld& W) {
             auto* F = W.SpawnActor<AZorvRaduriPawn>(GUClassArray::StaticClass<AZorvRaduriPawn>());
             F->Health = -3.5f;
             return F;
         },
         "AttributeReplicationProxy.Health", 0},
        {"fiend health rounds up",
         [](UWorld& W) {
             auto* F = W.SpawnActor<AZorvRaduriPawn>(GUClassArray::StaticClass<AZorvRaduriPawn>());
             F->Health = 99.2f;
             return F;
         },
         "AttributeReplicationProxy.Health", 100},
        {"fiend maximum is not clamped",
         [](UWorld& W) {
             auto* F = W.SpawnActor<AZorvRaduriPawn>(GUClassArray::StaticClass<AZorvRaduriPawn>());
             F->MaxHealth = -3.5f;
             return F;
         },
         "AttributeReplicationProxy.MaxHealth", -3},
        {"player state without health set",
         [](UWorld& W) { return W.SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>()); }, "CurrentHealth",
         0, true},
        {"health from the player state's health set", [](UWorld& W) { return DeclValuesPlayerState(W, 0.0f, 64.5f); },
         "CurrentHealth", 64.5, true},
        {"world player id is the player id",
         [](UWorld& W) {
             auto* S = W.SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
             S->PlayerID = 321;
             return S;
         },
         "WorldPlayerId", 321},
        {"game state flight mid line",
         [](UWorld& W) {
             auto* G = W.SpawnActor<AGameState>(GUClassArray::StaticClass<AGameState>());
             G->FlightPathMidLine.FlightSpeed = 1250.0f;
             return G;
         },
         "FlightPathMidLine.FlightSpeed", 1250, true},
        {"backpack size unset is 5",
         [](UWorld& W) { return W.SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>()); },
         "OverriddenBackpackSize", 5},
        {"building actor without a team", [](UWorld& W) { return DeclValuesNew<ABuildingActor>(W); }, "TeamIndex", 255},
        {"building actor of team 4",
         [](UWorld& W) {
             auto* B = DeclValuesNew<ABuildingActor>(W);
             B->Team = uint8_t(4);
             return B;
         },
         "TeamIndex", 4},
        {"a piece's collision is never off", [](UWorld& W) { return DeclValuesNew<ABuildingActor>(W); }, "bNoCollision", 0},
        {"difficulty rating unset is 1", [](UWorld& W) { return DeclValuesNew<ABuildingContainer>(W); },
         "HealthBarIndicatorDifficultyRating", 1},
        {"building health above 16 bits is passed whole",
         [](UWorld& W) {
             auto* B = DeclValuesNew<ABuildingActor>(W);
             B->Health = 70000;
             B->SyncAttributeSet();
             return B;
         },
         "MinimalReplicationProxy.Health", 70000},
        {"a gravity item can always be picked up",
         [](UWorld& W) {
             auto* F = DeclValuesNew<AZorvForagedItemActor>(W);
             F->bSimulatesPhysics = true;
             return F;
         },
         "ReplicatedCanInteract", 1},
        {"a gravity item's collision follows its simulation flag",
         [](UWorld& W) {
             auto* F = DeclValuesNew<AZorvForagedItemActor>(W);
             F->bSimulatesPhysics = true;
             F->bResumeSimulation = true;
             return F;
         },
         "RepCollision", 1},
        {"a resource box's hidden flag",
         [](UWorld& W) {
             auto* Box = DeclValuesNew<AZorvJunkRiftResourceBox>(W);
             Box->HiddenInGame = true;
             return Box;
         },
         "HiddenInGame", 1},
        {"a vehicle without a driver", [](UWorld& W) { return DeclValuesNew<AZorvOrvaneVehicle>(W); }, "bHasDriver", 0},
        {"a vehicle with a driver",
         [](UWorld& W) {
             auto* V = DeclValuesNew<AZorvOrvaneVehicle>(W);
             V->Driver = DeclValuesNew<APawn>(W);
             return V;
         },
         "bHasDriver", 1},
        {"a minigame always sorts its scoreboard", [](UWorld& W) { return DeclValuesNew<AZorvMinigame>(W); },
         "bSortScoreboardEntries", 1},
        {"round statistics are the player-statistics list",
         [](UWorld& W) {
             auto* M = DeclValuesNew<AZorvMinigame>(W);
             M->PlayerStats.resize(3);
             return M;
         },
         "RoundStats.PlayerStats", 3, false, nullptr, EDeclCheck::Elements},
        {"game statistics are the same list",
         [](UWorld& W) {
             auto* M = DeclValuesNew<AZorvMinigame>(W);
             M->PlayerStats.resize(3);
             return M;
         },
         "GameStats.PlayerStats", 3, false, nullptr, EDeclCheck::Elements},
        {"a spawner capped at 2 of 5", [](UWorld& W) { return DeclValuesSpawner(W, 2); }, "ToSpawnList", 2, false,
         "MinigameSpawnerComponent", EDeclCheck::Elements},
        {"an uncapped spawner", [](UWorld& W) { return DeclValuesSpawner(W, 2147483647); }, "ToSpawnList", 5, false,
         "MinigameSpawnerComponent", EDeclCheck::Elements},
        {"a spawner capped at 0", [](UWorld& W) { return DeclValuesSpawner(W, 0); }, "ToSpawnList", 0, false,
         "MinigameSpawnerComponent", EDeclCheck::Elements},
        {"a spawner with a negative cap", [](UWorld& W) { return DeclValuesSpawner(W, -4); }, "ToSpawnList", 0, false,
         "MinigameSpawnerComponent", EDeclCheck::Elements},
        {"flying braking is fixed",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvAdvancedMovementSet>(W);
             S->BrakingDecelerationFalling = 123.0f;
             return S;
         },
         "BrakingDecelerationFlying.BaseValue", 2000, true, "AdvancedMovementSet"},
        {"flying acceleration is fixed", [](UWorld& W) { return DeclValuesNew<UZorvAdvancedMovementSet>(W); },
         "MaxAccelerationFlying.CurrentValue", 5000, true, "AdvancedMovementSet"},
        {"ground friction from the set", [](UWorld& W) { return DeclValuesNew<UZorvAdvancedMovementSet>(W); },
         "GroundFriction.CurrentValue", 8, true, "AdvancedMovementSet"},
        {"base gravity scale is always 1",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvMovementSet>(W);
             S->GravityZScale = 0.25f;
             return S;
         },
         "GravityZScale.BaseValue", 1, true, "MovementSet"},
        {"current gravity scale follows the set",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvMovementSet>(W);
             S->GravityZScale = 0.25f;
             return S;
         },
         "GravityZScale.CurrentValue", 0.25, true, "MovementSet"},
        {"speed multiplier after the nine-member attributes",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvMovementSet>(W);
             S->SpeedMultiplier = 1.5f;
             return S;
         },
         "SpeedMultiplier.BaseValue", 1.5, true, "MovementSet"},
        {"a movement source refuses another set", [](UWorld& W) { return DeclValuesNew<UZorvPlayerAttrSet>(W); },
         "WalkSpeed.BaseValue", 0, true, "MovementSet", EDeclCheck::Throws},
        {"stamina from the player set",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvPlayerAttrSet>(W);
             S->Stamina = 42.0f;
             return S;
         },
         "Stamina.CurrentValue", 42, true, "PlayerAttrSet"},
        {"the jump boost's third attribute is its third value",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvJumpBoostSet>(W);
             S->Values[2] = 30.0f;
             return S;
         },
         "Fuel.CurrentValue", 30, true, "JumpBoostSet"},
        {"the client's current shield is the set's shield",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvHealthSet>(W);
             S->Shield = 35.0f;
             return S;
         },
         "CurrentShield.BaseValue", 35, true, "HealthSet"},
        {"the client's shield is the set's maximum",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvHealthSet>(W);
             S->MaxShield = 80.0f;
             return S;
         },
         "Shield.CurrentValue", 80, true, "HealthSet"},
        {"the unclamped health is the health",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvHealthSet>(W);
             S->Health = 64.0f;
             return S;
         },
         "Health.UnclampedCurrentValue", 64, true, "HealthSet"},
        {"a building set passes the health sources",
         [](UWorld& W) {
             auto* S = DeclValuesNew<UZorvBuildingActorSet>(W);
             S->MaxHealth = 500.0f;
             return S;
         },
         "MaxHealth.UnclampedBaseValue", 500, true, "HealthSet"},
        {"a health set fails the building sources", [](UWorld& W) { return DeclValuesNew<UZorvHealthSet>(W); },
         "Health.BaseValue", 0, true, "BuildingActorSet", EDeclCheck::Throws},
    };
    for (const FDeclValueCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        auto World = test::MakeWorldForTest();
        const UObject* Object = Case.Make(*World);
        const FRepLayout& Layout =
            Case.Layout != nullptr ? *NativeRepLayouts::Find(Case.Layout)
                                   : NativeRepLayouts::Get(dynamic_cast<const AActor*>(Object));
        const int32_t Index = Layout.IndexOf(Case.Property);
        ASSERT_GE(Index, 0) << Case.Property;
        const FRepLayoutCmd& Cmd = Layout.Cmds[size_t(Index)];
        if (Case.Check == EDeclCheck::Throws)
        {
            EXPECT_THROW(Layout.GetComparableValue(Cmd, Object), std::bad_cast);
            continue;
        }
        if (Case.Check == EDeclCheck::Elements)
        {
            ASSERT_NE(Cmd.Def->GetStructArrayValue, nullptr);
            EXPECT_EQ(Cmd.Def->GetStructArrayValue(Object, Cmd.Def->GetterParam).Num, size_t(Case.Expected));
            continue;
        }
        const FRepValue Value = Layout.GetComparableValue(Cmd, Object);
        if (Case.Check == EDeclCheck::VectorX)
        {
            ASSERT_EQ(Value.Type, ERepValueType::Hundredths);
            EXPECT_EQ(Value.A, int64_t(Case.Expected * 100));
        }
        else if (Case.bFloat)
        {
            ASSERT_EQ(Value.Type, ERepValueType::Float);
            EXPECT_FLOAT_EQ(Value.F, float(Case.Expected));
        }
        else
        {
            ASSERT_EQ(Value.Type, ERepValueType::Int);
            EXPECT_EQ(Value.A, int64_t(Case.Expected));
        }
    }
}

TEST(NativeRepValues, RemoteRoleIsSeenPerConnectionAndRoleIsNot)
{
    auto World = test::MakeWorldForTest();
    auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    Pawn->RemoteRole = ENetRole::AutonomousProxy;
    {
        // A connection that does not own the pawn sees a simulated proxy.
        const AActor::FScopedRemoteRole Override(*Pawn, ENetRole::SimulatedProxy);
        EXPECT_EQ(DeclValueOf(*Pawn, "RemoteRole").A, 1);
        EXPECT_EQ(DeclValueOf(*Pawn, "Role").A, 3);
    }
    EXPECT_EQ(DeclValueOf(*Pawn, "RemoteRole").A, 2);
}

TEST(NativeRepValues, GetPicksTheMechTheFiendAndTheStates)
{
    auto World = test::MakeWorldForTest();
    const auto Layout = [&](AActor* Actor) { return int32_t(NativeRepLayouts::Get(Actor).Cmds.size()); };
    EXPECT_EQ(Layout(World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>())), 240);
    EXPECT_EQ(Layout(World->SpawnActor<AZorvRaduriPawn>(GUClassArray::StaticClass<AZorvRaduriPawn>())), 108);
    EXPECT_EQ(Layout(World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>())), 232);
    EXPECT_EQ(Layout(World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>())), 263);
    EXPECT_EQ(Layout(World->SpawnActor<AGameState>(GUClassArray::StaticClass<AGameState>())), 185);
    EXPECT_EQ(Layout(World->SpawnActor<AZorvOrvaneAircraft>(GUClassArray::StaticClass<AZorvOrvaneAircraft>())), 28);
    EXPECT_EQ(Layout(World->SpawnActor<AZorvSafeZoneIndicator>(GUClassArray::StaticClass<AZorvSafeZoneIndicator>())), 32);
}

namespace
{

// Everything the actor's layout sends against an empty shadow, as the
// client decodes it, by property name.
std::map<std::string, FDecodedValue> DeclReplicateAll(FRepTestConnection& Net, const AActor& Actor)
{
    const FRepLayout& Layout = NativeRepLayouts::Get(&Actor);
    FRepNameSet All;
    for (const std::string& Name : Layout.PropertyNames()) All.Add(Name);
    FRepShadow Shadow;
    FRepChangeList Changes;
    EXPECT_TRUE(Layout.CompareProperties(Actor, All, Shadow, Changes));

    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, &Net.Map);
    Layout.WriteChangedProperties(Writer, Actor, Changes);
    EXPECT_FALSE(Bits.IsError);

    NetTest::FReaderOf Copy(Bits);
    std::map<std::string, FDecodedValue> Values;
    for (FDecodedCommand& Command : FRepBlockReader(Layout).ReadPropertyBlock(Copy.Reader))
        Values[Command.Name] = std::move(Command.Value);
    EXPECT_EQ(Copy.Reader.GetBitsLeft(), 0);
    return Values;
}

} // namespace

TEST(NativeRepValues, PawnPlayerStateAndGameStateDecodeToTheirFields)
{
    auto World = test::MakeWorldForTest();
    FRepTestConnection Net;

    APlayerState* State = DeclValuesPlayerState(*World, 600.0f, 75.0f);
    State->PlayerNamePrivate = "Vorel";
    State->PlayerID = 42;
    State->TeamIndex = 5;
    State->SquadId = 2;
    State->KillScore = 3;
    State->DeathInfo.DeathCause = 12;

    auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    Pawn->PlayerState = State;
    Pawn->bIsCrouched = true;
    Pawn->RemoteViewPitch = 77;
    Pawn->ReplicatedMovementMode = APawn::MoveFalling;
    Pawn->AccelerationPack = 0x1234;
    Pawn->VehicleStateRep.EntryTime = 3.25f;

    auto* Game = World->SpawnActor<AGameState>(GUClassArray::StaticClass<AGameState>());
    Game->MatchState = FName("InProgress");
    Game->GamePhase = 2;
    Game->PlayersLeft = 17;
    Game->AdditionalPlaylistLevelsStreamed = {FName("LevelA"), FName("LevelB")};
    FAircraftFlightInfo Flight;
    Flight.FlightSpeed = 900.0f;
    Flight.TimeTillDropEnd = 60.0f;
    Game->TeamFlightPaths = {Flight};

    const auto PawnValues = DeclReplicateAll(Net, *Pawn);
    EXPECT_EQ(PawnValues.at("bIsCrouched").Int, 1);
    EXPECT_EQ(PawnValues.at("RemoteViewPitch").Int, 77);
    EXPECT_EQ(PawnValues.at("ReplicatedMovementMode").Int, APawn::MoveFalling);
    EXPECT_EQ(PawnValues.at("AccelerationPack").Int, 0x1234);
    EXPECT_FLOAT_EQ(PawnValues.at("VehicleStateRep.EntryTime").Float, 3.25f);
    EXPECT_FLOAT_EQ(PawnValues.at("AttributeReplicationProxy.WalkSpeed").Float, 600.0f);
    EXPECT_FLOAT_EQ(PawnValues.at("AttributeReplicationProxy.FlySpeed").Float, 1400.0f);
    EXPECT_EQ(PawnValues.at("PlayerState").Guid, Net.Cache.GetOrAssignNetGUID(State).Value);
    EXPECT_EQ(PawnValues.at("BuildingState").Int, 2);
    EXPECT_EQ(PawnValues.count("CurrentSentence.DisplayDuration"), 0u); // a placeholder is never written

    const auto StateValues = DeclReplicateAll(Net, *State);
    EXPECT_EQ(StateValues.at("PlayerNamePrivate").Text, "Vorel");
    EXPECT_EQ(StateValues.at("PlayerID").Int, 42);
    EXPECT_EQ(StateValues.at("WorldPlayerId").Int, 42);
    EXPECT_EQ(StateValues.at("TeamIndex").Int, 5);
    EXPECT_EQ(StateValues.at("SquadId").Int, 2);
    EXPECT_EQ(StateValues.at("KillScore").Int, 3);
    EXPECT_EQ(StateValues.at("DeathInfo.DeathCause").Int, 12);
    EXPECT_FLOAT_EQ(StateValues.at("CurrentHealth").Float, 75.0f);
    EXPECT_FLOAT_EQ(StateValues.at("MaxHealth").Float, 100.0f);

    const auto GameValues = DeclReplicateAll(Net, *Game);
    EXPECT_EQ(GameValues.at("MatchState").Name, FName("InProgress"));
    EXPECT_EQ(GameValues.at("GamePhase").Int, 2);
    EXPECT_EQ(GameValues.at("PlayersLeft").Int, 17);
    EXPECT_FLOAT_EQ(GameValues.at("DefaultParachuteDeployTraceForGroundDistance").Float, 10000.0f);
    const auto& Levels = GameValues.at("AdditionalPlaylistLevelsStreamed").Elements;
    ASSERT_EQ(Levels.size(), 2u);
    ASSERT_EQ(Levels[1].size(), 1u);
    EXPECT_EQ(Levels[1][0].Value.Name, FName("LevelB"));
    const auto& Paths = GameValues.at("TeamFlightPaths").Elements;
    ASSERT_EQ(Paths.size(), 1u);
    std::map<std::string, float> PathFloats;
    for (const FDecodedCommand& Member : Paths[0]) PathFloats[Member.Name] = Member.Value.Float;
    EXPECT_FLOAT_EQ(PathFloats.at("FlightSpeed"), 900.0f);
    EXPECT_FLOAT_EQ(PathFloats.at("TimeTillDropEnd"), 60.0f);
}

TEST(NativeRepValues, WeaponsPickTheirLayoutByTheirHostAndSendTheirGuidAndMetadata)
{
    auto World = test::MakeWorldForTest();
    const auto Handles = [&](const AActor* Actor) { return int32_t(NativeRepLayouts::Get(Actor).Cmds.size()); };
    auto* Weapon = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
    EXPECT_EQ(Handles(Weapon), 36);
    Weapon->MountedWeaponInfoRepped.HostVehicleCachedActor = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
    EXPECT_EQ(Handles(Weapon), 41);
    Weapon->MountedWeaponInfoRepped.HostVehicleCachedActor = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
    EXPECT_EQ(Handles(Weapon), 40);
    EXPECT_EQ(Handles(World->SpawnActor<AZorvDecoTool>(GUClassArray::StaticClass<AZorvDecoTool>())), 38);

    auto* Tool = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
    Tool->ItemEntryGuid = FGuid{0x01020304u, 0xFFFFFFFEu, 7u, 0x80000000u};
    const int32_t Words[] = {0x01020304, -2, 7, int32_t(0x80000000u)};
    for (int32_t Part = 0; Part < 4; ++Part) EXPECT_EQ(NativeRepLayouts::WeaponGuidPart(*Tool, Part), Words[Part]);
    EXPECT_EQ(DeclValueOf(*Tool, "ItemEntryGuid.B").A, -2);
    EXPECT_THROW(NativeRepLayouts::WeaponGuidPart(*Tool, 4), std::out_of_range);

    const FRepLayout& Layout = NativeRepLayouts::Get(Tool);
    const FRepPropertyDef& Metadata = *Layout.Cmds[size_t(Layout.IndexOf("DefaultMetadata/EditActor"))].Def;
    const auto Read = [&] { return Metadata.GetObjectValue(static_cast<const UObject*>(Tool), 0); };
    EXPECT_EQ(Read(), nullptr);
    auto* Edited = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
    Tool->EditTarget = Edited;
    EXPECT_EQ(Read(), Edited);
    auto* MetadataObject = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
    Tool->DefaultMetadata = MetadataObject;
    EXPECT_EQ(Read(), MetadataObject); // the metadata wins over the edited actor
}

TEST(NativeRepValues, PickupPositionsAndEntry)
{
    auto World = test::MakeWorldForTest();
    auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
    EXPECT_EQ(int32_t(NativeRepLayouts::Get(Pickup).Cmds.size()), 56);
    try
    {
        NativeRepLayouts::Entry(*Pickup);
        ADD_FAILURE() << "a pickup without an entry";
    }
    catch (const std::logic_error& Error)
    {
        EXPECT_STREQ(Error.what(), "AZorvPickup.PrimaryPickupItemEntry is null - nothing to replicate.");
    }

    FZorvItemEntry Entry;
    Entry.Count = 12;
    Entry.OrderIndex = 0xFFFF; // -1 as the 16-bit field holds it
    Pickup->PrimaryPickupItemEntry = Entry;
    Pickup->FinalTossRestLocation = FVector{10.0f, 20.0f, 30.0f};
    EXPECT_EQ(DeclValueOf(*Pickup, "PrimaryPickupItemEntry.Count").A, 12);
    EXPECT_EQ(DeclValueOf(*Pickup, "PrimaryPickupItemEntry.OrderIndex").A, -1);
    EXPECT_EQ(DeclValueOf(*Pickup, "PrimaryPickupItemEntry.ItemGuid.C").A, int32_t(Entry.ItemGuid.C));

    // Without an initial position both positions are the final one; the rest
    // location always is.
    const FRepValue Final = DeclValueOf(*Pickup, "PickupLocationData.LootFinalPosition");
    EXPECT_EQ(DeclValueOf(*Pickup, "PickupLocationData.LootInitialPosition"), Final);
    EXPECT_EQ(DeclValueOf(*Pickup, "PickupLocationData.FinalTossRestLocation"), Final);
    Pickup->LootInitialPosition = FVector{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(DeclValueOf(*Pickup, "PickupLocationData.LootInitialPosition").A, 100);
    EXPECT_EQ(DeclValueOf(*Pickup, "PickupLocationData.FinalTossRestLocation"), Final);
}

TEST(NativeRepValues, ProjectilesPickTheirFormAndDefaultTheirHit)
{
    auto World = test::MakeWorldForTest();
    const auto Spawn = [&](std::string_view ClassPath) {
        return World->SpawnActor<AZorvProjectileBase>(
            GUClassArray::StaticClassForPath<AZorvProjectileBase>(ClassPath));
    };
    const auto HandlesOf = [](AZorvProjectileBase* Of) { return int32_t(NativeRepLayouts::Get(Of).Cmds.size()); };
    EXPECT_EQ(HandlesOf(World->SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClass<AZorvProjectileBase>())), 25);
    EXPECT_EQ(HandlesOf(Spawn("/Game/Prj/B_Prj_Orvane_TNT.B_Prj_Orvane_TNT_C")), 27);
    auto* Projectile = Spawn("/Game/Prj/B_Prj_Arrow_ExplodeOnImpact_Orvane.B_Prj_Arrow_ExplodeOnImpact_Orvane_C");
    const auto Handles = [&] { return HandlesOf(Projectile); };
    EXPECT_EQ(Handles(), 30);
    // The towing hook wins even over the exploding arrow.
    Projectile->OwningVehicle = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
    EXPECT_EQ(Handles(), 33);

    Projectile->OwningVehicle = nullptr;
    const FRepLayout& Arrow = NativeRepLayouts::Get(Projectile);
    const FRepPropertyDef& Hit = *Arrow.Cmds[size_t(Arrow.IndexOf("SimulationStoppingHit"))].Def;
    EXPECT_EQ(Hit.GetHitResultValue(static_cast<const UObject*>(Projectile), 0), FHitResult{});
    EXPECT_EQ(DeclValueOf(*Projectile, "HitLocation").Type, ERepValueType::Hundredths);
    EXPECT_EQ(DeclValueOf(*Projectile, "HitLocation").A, 0);
}

namespace
{

// Everything a layout sends of an object against an empty shadow, decoded.
std::map<std::string, FDecodedValue> DeclReplicateWith(FRepTestConnection& Net, const FRepLayout& Layout,
                                                       const UObject& Object)
{
    FRepNameSet All;
    for (const std::string& Name : Layout.PropertyNames()) All.Add(Name);
    FRepShadow Shadow;
    FRepChangeList Changes;
    EXPECT_TRUE(Layout.CompareProperties(Object, All, Shadow, Changes));
    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, &Net.Map);
    Layout.WriteChangedProperties(Writer, Object, Changes);
    EXPECT_FALSE(Bits.IsError);
    NetTest::FReaderOf Copy(Bits);
    std::map<std::string, FDecodedValue> Values;
    for (FDecodedCommand& Command : FRepBlockReader(Layout).ReadPropertyBlock(Copy.Reader))
        Values[Command.Name] = std::move(Command.Value);
    EXPECT_EQ(Copy.Reader.GetBitsLeft(), 0);
    return Values;
}

std::map<std::string, const FDecodedValue*> DeclElementByName(const std::vector<FDecodedCommand>& Element)
{
    std::map<std::string, const FDecodedValue*> Members;
    for (const FDecodedCommand& Member : Element) Members[Member.Name] = &Member.Value;
    return Members;
}

} // namespace

TEST(NativeRepValues, BuildingActorsSendTheirTeamHealthAndCustomState)
{
    auto World = test::MakeWorldForTest();
    FRepTestConnection Net;
    auto* Piece = DeclValuesNew<ABuildingActor>(*World);
    Piece->Health = 70000; // more than 16 bits: the client gets the low 16
    Piece->MaxHealth = 1000;
    Piece->SyncAttributeSet();
    const auto Values = DeclReplicateWith(Net, NativeRepLayouts::Get(Piece), *Piece);
    EXPECT_EQ(Values.at("TeamIndex").Int, 255);
    EXPECT_EQ(Values.at("MinimalReplicationProxy.Health").Int, 70000 & 0xFFFF);
    EXPECT_EQ(Values.at("MinimalReplicationProxy.MaxHealth").Int, 1000);
    EXPECT_EQ(Values.at("bPlayerPlaced").Int, 1);
    EXPECT_EQ(Values.at("CustomState").Text, "");
    EXPECT_EQ(Values.at("HealthBarIndicatorDifficultyRating").Int, 1);
    EXPECT_EQ(Values.count("BaselineScale"), 0u); // a placeholder is never written

    // A hydrant is the one building actor whose custom state the client sees.
    auto* Hydrant = DeclValuesNew<AZorvHydrant>(*World);
    const FRepPropertyDef& Custom = *NativeRepLayouts::Get(Hydrant).Cmds[35].Def;
    ASSERT_EQ(Custom.Name, "CustomState");
    EXPECT_EQ(Custom.GetStringValue(static_cast<const UObject*>(Hydrant), 0), std::optional<std::string_view>(""));
    Hydrant->CustomState = "Spraying";
    EXPECT_EQ(Custom.GetStringValue(static_cast<const UObject*>(Hydrant), 0), std::optional<std::string_view>("Spraying"));
    auto* Container = DeclValuesNew<ABuildingContainer>(*World);
    EXPECT_EQ(Custom.GetStringValue(static_cast<const UObject*>(Container), 0), std::optional<std::string_view>(""));
}

TEST(NativeRepValues, NestedElementListsDecodeToTheirRecords)
{
    auto World = test::MakeWorldForTest();
    FRepTestConnection Net;

    auto* Minigame = DeclValuesNew<AZorvMinigame>(*World);
    Minigame->CurrentState = 4;
    Minigame->RoundWinHistory = {2, 0};
    FMinigamePlayerBucket Bucket;
    Bucket.TeamIdAtGameStart = 3;
    Bucket.DesiredTeamSizePercent = 0.5f;
    Bucket.PlayerIds = {FUniqueNetIdRepl(FName("T"), "AB01"), FUniqueNetIdRepl(FName("T"), "CD02")};
    Minigame->PlayerBuckets = {Bucket};
    const auto Values = DeclReplicateWith(Net, NativeRepLayouts::Get(Minigame), *Minigame);
    EXPECT_EQ(Values.at("CurrentState").Int, 4);
    EXPECT_EQ(Values.at("bSortScoreboardEntries").Int, 1);
    const auto& Wins = Values.at("RoundWinHistory").Elements;
    ASSERT_EQ(Wins.size(), 2u);
    EXPECT_EQ(Wins[0].at(0).Value.Int, 2);
    EXPECT_EQ(Wins[1].at(0).Value.Int, 0);
    const auto& Buckets = Values.at("PlayerBuckets").Elements;
    ASSERT_EQ(Buckets.size(), 1u);
    const auto Members = DeclElementByName(Buckets[0]);
    EXPECT_EQ(Members.at("TeamIdAtGameStart")->Int, 3);
    EXPECT_EQ(Members.at("TeamIdAtRoundStart")->Int, 3);
    EXPECT_FLOAT_EQ(Members.at("DesiredTeamSizePercent")->Float, 0.5f);
    const auto& Ids = Members.at("PlayerIds")->Elements;
    ASSERT_EQ(Ids.size(), 2u);
    EXPECT_EQ(Ids[1].at(0).Value.NetId, Bucket.PlayerIds[1]);

    // A spawner hands out its visible entries, each upright at full size.
    auto* Spawner = DeclValuesSpawner(*World, 1);
    Spawner->ToSpawnList[0].PickupToSpawn = "WID_Shotgun";
    Spawner->ToSpawnList[0].PickupQuantity = 2;
    Spawner->ToSpawnList[0].Translation = FVector{10.0f, 20.0f, 30.0f};
    const auto SpawnerValues = DeclReplicateWith(Net, *NativeRepLayouts::Find("MinigameSpawnerComponent"), *Spawner);
    const auto& Spawns = SpawnerValues.at("ToSpawnList").Elements;
    ASSERT_EQ(Spawns.size(), 1u);
    const auto Spawn = DeclElementByName(Spawns[0]);
    EXPECT_EQ(Spawn.at("PickupToSpawn")->Text, "WID_Shotgun");
    EXPECT_EQ(Spawn.at("PickupQuantity")->Int, 2);
    EXPECT_EQ(Spawn.at("PickupInstigatorHandle")->Int, 0);
    EXPECT_EQ(Spawn.at("SpawnTransform.Rotation")->Vector, (FVector{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Spawn.at("SpawnTransform.Translation")->Vector, (FVector{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(Spawn.at("SpawnTransform.Scale3D")->Vector, (FVector{1.0f, 1.0f, 1.0f}));

    // Of a vending machine's offers only the item handed out is sent.
    auto* Machine = DeclValuesNew<AZorvVendingMachine>(*World);
    auto* Item = DeclValuesNew<AActor>(*World);
    Machine->ItemCollections = {FCollectorUnitInfo{Item, {}}, FCollectorUnitInfo{}};
    const auto MachineValues = DeclReplicateWith(Net, NativeRepLayouts::Get(Machine), *Machine);
    const auto& Offers = MachineValues.at("ItemCollections").Elements;
    ASSERT_EQ(Offers.size(), 2u);
    ASSERT_EQ(Offers[0].size(), 1u);
    EXPECT_EQ(Offers[0][0].Name, "OutputItem");
    EXPECT_EQ(Offers[0][0].Value.Guid, Net.Cache.GetOrAssignNetGUID(Item).Value);
}

TEST(NativeRepValues, AttributeSetsAndComponentsDecodeToTheirFields)
{
    auto World = test::MakeWorldForTest();
    FRepTestConnection Net;
    auto* Health = DeclValuesNew<UZorvHealthSet>(*World);
    Health->Health = 90.0f;
    Health->Shield = 25.0f;
    Health->MaxShield = 100.0f;
    const auto Values = DeclReplicateWith(Net, *NativeRepLayouts::Find("HealthSet"), *Health);
    EXPECT_FLOAT_EQ(Values.at("Health.BaseValue").Float, 90.0f);
    EXPECT_FLOAT_EQ(Values.at("Health.UnclampedBaseValue").Float, 90.0f);
    EXPECT_FLOAT_EQ(Values.at("CurrentShield.CurrentValue").Float, 25.0f);
    EXPECT_FLOAT_EQ(Values.at("Shield.BaseValue").Float, 100.0f);
    EXPECT_EQ(Values.count("Health.Minimum"), 0u);
    EXPECT_EQ(Values.size(), 16u); // four attributes, four members each

    auto* Movement = DeclValuesNew<UZorvMovementSet>(*World);
    Movement->WalkSpeed = 600.0f;
    const auto MovementValues = DeclReplicateWith(Net, *NativeRepLayouts::Find("MovementSet"), *Movement);
    EXPECT_EQ(MovementValues.size(), 20u); // nine attributes and the multiplier, two members each
    EXPECT_EQ(MovementValues.count("VehicleGravityZScale.BaseValue"), 0u);
    EXPECT_FLOAT_EQ(MovementValues.at("WalkSpeed.CurrentValue").Float, 600.0f);

    auto* Seats = DeclValuesNew<UZorvVehicleSeatComponent>(*World);
    auto* Driver = DeclValuesNew<APawn>(*World);
    Seats->Seats.resize(2);
    Seats->Seats[0].Player = Driver;
    const auto SeatValues = DeclReplicateWith(Net, *NativeRepLayouts::Find("VehicleSeatComponent"), *Seats);
    const auto& Slots = SeatValues.at("PlayerSlots").Elements;
    ASSERT_EQ(Slots.size(), 2u);
    EXPECT_EQ(Slots[0].at(0).Value.Guid, Net.Cache.GetOrAssignNetGUID(Driver).Value);
    EXPECT_EQ(Slots[1].at(0).Value.Guid, 0u);
}

TEST(NativeRepValues, TheMoveToolMakesItsBehavioursOnceOnFirstUse)
{
    auto World = test::MakeWorldForTest();
    auto* Tool = DeclValuesNew<AZorvCreativeMoveTool>(*World);
    UObject* Delete = AZorvCreativeMoveTool::DeleteObjects(*Tool);
    ASSERT_NE(Delete, nullptr);
    EXPECT_EQ(Delete->Outer, Tool);
    const std::span<UObject* const> Behaviors = AZorvCreativeMoveTool::InteractionBehaviors(*Tool);
    ASSERT_EQ(Behaviors.size(), 3u);
    EXPECT_EQ(Behaviors[2], Delete); // the delete behaviour is the one already made
    EXPECT_NE(Behaviors[0], Behaviors[1]);
    EXPECT_EQ(AZorvCreativeMoveTool::InteractionBehaviors(*Tool).data(), Behaviors.data());
    EXPECT_EQ(AZorvCreativeMoveTool::InteractionBehaviors(*Tool)[0], Behaviors[0]);

    FRepTestConnection Net;
    const auto Values = DeclReplicateWith(Net, NativeRepLayouts::Get(Tool), *Tool);
    EXPECT_EQ(Values.at("InteractionBehaviors").Guids.size(), 3u);
    EXPECT_EQ(Values.at("DeleteObjectsInteractionBehavior").Guid, Values.at("InteractionBehaviors").Guids[2]);
}

TEST(NativeRepValues, DeclaredFamiliesCompareAndWriteWithoutAllocatingOnceWarm)
{
    // Plain sources are a field read and struct arrays are views of the live
    // lists, so once the shadows have grown a pass allocates nothing.
    auto World = test::MakeWorldForTest();
    FRepTestConnection Net;
    auto* Piece = DeclValuesNew<ABuildingTrap>(*World);
    auto* Minigame = DeclValuesNew<AZorvMinigame>(*World);
    Minigame->PlayerBuckets.resize(2);
    Minigame->PlayerBuckets[0].PlayerIds = {FUniqueNetIdRepl(FName("T"), "AB01")};
    Minigame->RoundWinHistory = {1, 0, 1};
    auto* Machine = DeclValuesNew<AZorvVendingMachine>(*World);
    Machine->ItemCollections.resize(3);
    auto* Vehicle = DeclValuesNew<AZorvOrvaneVehicle>(*World);
    auto* Health = DeclValuesNew<UZorvHealthSet>(*World);
    auto* Spawner = DeclValuesSpawner(*World, 3);
    struct FSubject
    {
        const FRepLayout* Layout;
        const UObject* Object;
        FRepNameSet All;
        FRepShadow Shadow;
    };
    std::vector<std::unique_ptr<FSubject>> Subjects;
    const auto Add = [&](const FRepLayout& Layout, const UObject* Object)
    {
        auto Subject = std::make_unique<FSubject>();
        Subject->Layout = &Layout;
        Subject->Object = Object;
        for (const std::string& Name : Layout.PropertyNames()) Subject->All.Add(Name);
        Subjects.push_back(std::move(Subject));
    };
    Add(NativeRepLayouts::Get(Piece), Piece);
    Add(NativeRepLayouts::Get(Minigame), Minigame);
    Add(NativeRepLayouts::Get(Machine), Machine);
    Add(NativeRepLayouts::Get(Vehicle), Vehicle);
    Add(*NativeRepLayouts::Find("HealthSet"), Health);
    Add(*NativeRepLayouts::Find("MinigameSpawnerComponent"), Spawner);

    FRepChangeList Changes;
    const auto Pass = [&](int32_t Step, bool bCount)
    {
        Piece->Health = Step;
        Piece->SyncAttributeSet();
        Piece->TrapLevel = Step % 3;
        Minigame->CurrentRound = Step;
        Minigame->PlayerBuckets[1].DesiredTeamSizePercent = float(Step % 4);
        Machine->WasHit = Step % 2 == 0;
        Vehicle->CorrectTargetOrientation.Location = FVector{float(Step), 0.0f, 0.0f};
        Health->Health = float(Step % 100);
        Spawner->ToSpawnList[1].PickupQuantity = Step % 5;
        std::optional<test::FAllocationScope> Counter;
        if (bCount) Counter.emplace();
        for (const auto& Subject : Subjects)
        {
            FBitWriter Bits(64, true, true);
            FRepWriter Writer(Bits, &Net.Map);
            if (Subject->Layout->CompareProperties(*Subject->Object, Subject->All, Subject->Shadow, Changes))
            {
                Subject->Layout->WriteChangedProperties(Writer, *Subject->Object, Changes);
                FRepLayout::CommitShadowState(Changes, Subject->Shadow);
            }
            Net.Map.ClearMustBeMappedGuids();
        }
        return Counter ? Counter->Allocations() : 0;
    };
    for (int32_t Step = 0; Step < 8; ++Step) Pass(Step, false);
    int64_t Allocations = 0;
    for (int32_t Step = 8; Step < 24; ++Step) Allocations += Pass(Step, true);
    EXPECT_EQ(Allocations, 0);
}
