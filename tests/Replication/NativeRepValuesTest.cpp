#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Core/ClassArray.h"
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

#include "../Net/NetTestUtil.h"
#include "../World/WorldTestKit.h"
#include "RepTestObjects.h"
#include "RepTestReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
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

struct FDeclValueCase
{
    const char* What;
    std::function<AActor*(UWorld&)> Make;
    const char* Property;
    // Int values (bytes, integers) or, with bFloat, a float.
    double Expected;
    bool bFloat = false;
};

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
    };
    for (const FDeclValueCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        auto World = test::MakeWorldForTest();
        const AActor* Actor = Case.Make(*World);
        const FRepValue Value = DeclValueOf(*Actor, Case.Property);
        if (Case.bFloat)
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
    Weapon->HostVehicleCachedActor = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
    EXPECT_EQ(Handles(Weapon), 41);
    Weapon->HostVehicleCachedActor = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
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
    Tool->EditActor = Edited;
    EXPECT_EQ(Read(), Edited);
    auto* MetadataObject = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
    Tool->BuildingMetadata = MetadataObject;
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
    Pickup->PickupLocationData.LootFinalPosition = FVector{10.0f, 20.0f, 30.0f};
    EXPECT_EQ(DeclValueOf(*Pickup, "PrimaryPickupItemEntry.Count").A, 12);
    EXPECT_EQ(DeclValueOf(*Pickup, "PrimaryPickupItemEntry.OrderIndex").A, -1);
    EXPECT_EQ(DeclValueOf(*Pickup, "PrimaryPickupItemEntry.ItemGuid.C").A, int32_t(Entry.ItemGuid.C));

    // Without an initial position both positions are the final one; the rest
    // location always is.
    const FRepValue Final = DeclValueOf(*Pickup, "PickupLocationData.LootFinalPosition");
    EXPECT_EQ(DeclValueOf(*Pickup, "PickupLocationData.LootInitialPosition"), Final);
    EXPECT_EQ(DeclValueOf(*Pickup, "PickupLocationData.FinalTossRestLocation"), Final);
    Pickup->PickupLocationData.LootInitialPosition = FVector{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(DeclValueOf(*Pickup, "PickupLocationData.LootInitialPosition").A, 100);
    EXPECT_EQ(DeclValueOf(*Pickup, "PickupLocationData.FinalTossRestLocation"), Final);
}

TEST(NativeRepValues, ProjectilesPickTheirFormAndDefaultTheirHit)
{
    auto World = test::MakeWorldForTest();
    auto* Projectile = World->SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClass<AZorvProjectileBase>());
    const auto Handles = [&] { return int32_t(NativeRepLayouts::Get(Projectile).Cmds.size()); };
    EXPECT_EQ(Handles(), 25);
    Projectile->IsTnt = true;
    EXPECT_EQ(Handles(), 27);
    Projectile->IsExplodingArrow = true;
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
