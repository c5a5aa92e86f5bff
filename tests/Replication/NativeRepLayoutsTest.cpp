#include "Replication/NativeRepLayouts.h"

#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Replication/NativeRepDecl.h"
#include "World/Controller.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "../World/WorldTestKit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace vorel;

namespace
{

struct FDeclSpot
{
    int32_t Handle;
    const char* Name;
    ERepPropertyKind Kind;
    int32_t EnumMax = 0;
};

struct FDeclLayoutCase
{
    const char* Layout;
    int32_t Handles;
    std::vector<FDeclSpot> Spots;
};

using K = ERepPropertyKind;

const std::vector<FDeclLayoutCase>& DeclLayoutCases()
{
    static const std::vector<FDeclLayoutCase> Cases = {
        {"Actor", 15, {{1, "bHidden", K::Bool}, {5, "RemoteRole", K::ByteEnum, 4}, {6, "ReplicatedMovement", K::RepMovement},
                       {7, "AttachmentReplication.AttachParent", K::ObjectRef},
                       {12, "AttachmentReplication.AttachComponent", K::ObjectRef}, {13, "Owner", K::ObjectRef},
                       {14, "Role", K::ByteEnum, 4}, {15, "Instigator", K::ObjectRef}}},
        {"Controller", 17, {{16, "PlayerState", K::ObjectRef}, {17, "Pawn", K::ObjectRef}}},
        {"PlayerController", 82, {{22, "bHasServerFinishedLoading", K::Bool}, {39, "LatestRewardReport.DifficultyValue", K::Float},
                                  {52, "OverriddenBackpackSize", K::Int}, {76, "CreativeIslands", K::StructArray},
                                  {77, "LastUsedCreativeIsland", K::String}, {82, "OwnedPortal", K::ObjectRef}}},
        {"Inventory", 18, {{16, "InventoryType", K::ByteEnum, 3}, {18, "ReplayPawn", K::Bool}}},
        {"BroadcastRemoteClientInfo", 21, {{16, "bActive", K::Bool}, {20, "RemoteBuildableClass", K::ObjectRef},
                                           {21, "RemoteBuildingMaterial", K::ByteEnum}}},
        {"ZiplineHarness", 17, {{16, "AttachedPlayer", K::ObjectRef}, {17, "HasHitAnotherPlayer", K::Bool}}},
        {"Pawn", 232, {{16, "RemoteViewPitch", K::ByteEnum, 256}, {21, "ReplicatedBasedMovement.Location", K::VectorQuantize100},
                       {65, "PushMomentum", K::VectorQuantize}, {86, "CurrentSentence.DisplayDuration", K::Bool},
                       {87, "VehicleInputStateReliable.bIgnoreForwardInAir", K::Bool},
                       {98, "BuildingState", K::ByteEnum, 3},
                       {149, "CosmeticLoadout.CharacterVariantChannels", K::StructArray},
                       {175, "AccelerationPack", K::UInt16}, {216, "AttributeReplicationProxy.FlySpeed", K::Float},
                       {232, "bIsCreativeGhostModeActivated", K::Bool}}},
        {"Mech", 240, {{232, "bIsCreativeGhostModeActivated", K::Bool}, {233, "OverrideAbilitySystemComponent", K::ObjectRef},
                       {238, "DetonationState", K::ByteEnum, 4}, {240, "bKickRep", K::Bool}}},
        {"RaduriPawn", 108, {{86, "CurrentSentence.DisplayDuration", K::Bool},
                             {87, "AttributeReplicationProxy.Health", K::UInt16},
                             {89, "RepSharedAnimInfo.AnimState", K::ByteEnum, 11}, {108, "AIType", K::ByteEnum, 6}}},
        {"PlayerState", 263, {{17, "PlayerID", K::Int}, {25, "UniqueId", K::NetId}, {26, "PlayerNamePrivate", K::String},
                              {55, "CharacterData.Parts[5]", K::ObjectRef}, {216, "CurrentHealth", K::Float},
                              {219, "MaxShield", K::Float}, {233, "Place", K::Int}, {235, "KillScore", K::Int},
                              {260, "DeathInfo.DeathCause", K::ByteEnum, 49}, {263, "DeathInfo.DeathTags", K::StructAtomic}}},
        {"GameState", 185, {{20, "MatchState", K::Name}, {34, "AdditionalPlaylistLevelsStreamed", K::StructArray},
                            {128, "TeamFlightPaths", K::StructArray},
                            {129, "FlightPathMidLine.FlightStartLocation", K::VectorQuantize100},
                            {152, "GamePhase", K::ByteEnum, 7}, {157, "SafeZonePhase", K::ByteEnum, 256},
                            {159, "Aircrafts", K::ObjectRefArray}, {185, "VolumeManager", K::ObjectRef}}},
        {"Aircraft", 28, {{16, "JumpFlashCount", K::Int}, {17, "FlightInfo.FlightStartLocation", K::VectorQuantize100},
                          {18, "FlightInfo.FlightStartRotation", K::Rotator}, {28, "AircraftIndex", K::Int}}},
        {"Pickup", 56, {{16, "bRandomRotation", K::Bool}, {19, "PrimaryPickupItemEntry.OrderIndex", K::UInt16},
                        {32, "PrimaryPickupItemEntry.StateValues", K::EmptyDynamicArray},
                        {37, "MultiItemPickupEntries", K::EmptyDynamicArray},
                        {41, "PickupLocationData.LootInitialPosition", K::VectorQuantize10},
                        {44, "PickupLocationData.StartDirection", K::VectorNormal},
                        {46, "PickupLocationData.TossState", K::ByteEnum, 3}, {56, "SpecialActorID", K::Name}}},
        {"Projectile", 25, {{16, "bHasExploded", K::Bool}, {23, "SimulationStoppingHit", K::HitResult},
                            {25, "CurrentSkyTube", K::Bool}}},
        {"TowhookProjectile", 33, {{25, "CurrentSkyTube", K::Bool}, {30, "AttachedInfo.NarrowPlacementAgainstVelocityThreshold", K::Float},
                                   {33, "OwningVehicle", K::ObjectRef}}},
        {"ExplodingArrow", 30, {{27, "PawnHitResult", K::HitResult}, {29, "HitLocation", K::Vector}, {30, "HitPlayer", K::Bool}}},
        {"TntProjectile", 27, {{26, "DetonationTime", K::Float}, {27, "bSimulationRunning", K::Bool}}},
        {"Weapon", 36, {{16, "bIsEquippingWeapon", K::Bool}, {19, "WeaponData", K::ObjectRef}, {23, "ItemEntryGuid.A", K::Int},
                        {29, "ChargeStatusPack", K::UInt16}, {35, "AppliedAlterations", K::EmptyDynamicArray},
                        {36, "DefaultMetadata/EditActor", K::ObjectRef}}},
        {"DecoTool", 38, {{35, "AppliedAlterations", K::EmptyDynamicArray}, {36, "ItemDefinition", K::ObjectRef},
                          {37, "CarriedActor", K::ObjectRef}, {38, "ContextTrapItemDefinition", K::ObjectRef}}},
        {"VehicleWeapon", 40, {{35, "AppliedAlterations", K::EmptyDynamicArray}, {36, "bIsMuzzleTraceNearWall", K::ByteEnum},
                               {39, "MountedWeaponInfoRepped.HostVehicleCachedActor", K::ObjectRef},
                               {40, "MountedWeaponInfoRepped.HostVehicleSeatIndexCached", K::Int}}},
        {"OstrichWeapon", 41, {{40, "MountedWeaponInfoRepped.HostVehicleSeatIndexCached", K::Int},
                               {41, "bRocketsOnCooldown", K::Bool}}},
        {"SafeZoneIndicator", 32, {{16, "LastRadius", K::Float}, {19, "LastCenter", K::VectorQuantize100},
                                   {29, "MegaStormDelayTimeBeforeDestruction", K::Float}, {32, "Radius", K::Float}}},
    };
    return Cases;
}

} // namespace

TEST(NativeRepLayouts, EveryLayoutHasItsHandleCountAndSpotHandles)
{
    for (const FDeclLayoutCase& Case : DeclLayoutCases())
    {
        SCOPED_TRACE(Case.Layout);
        const FRepLayout* Layout = NativeRepLayouts::Find(Case.Layout);
        ASSERT_NE(Layout, nullptr);
        EXPECT_EQ(int32_t(Layout->Cmds.size()), Case.Handles);
        for (const FDeclSpot& Spot : Case.Spots)
        {
            SCOPED_TRACE(Spot.Name);
            const FRepLayoutCmd& Cmd = Layout->Cmds[size_t(Spot.Handle - 1)];
            EXPECT_EQ(Cmd.Handle, Spot.Handle);
            EXPECT_EQ(Cmd.Def->Name, Spot.Name);
            EXPECT_EQ(Cmd.Def->Kind, Spot.Kind);
            EXPECT_EQ(Cmd.Def->EnumMaxValue, Spot.EnumMax);
        }
    }
}

TEST(NativeRepLayouts, EveryLayoutIsCheckedAndIndexed)
{
    // The build checks every layout against the count its table states; the
    // index and the name list follow declaration order.
    size_t Names = 0;
    for (const NativeRepLayouts::FLayoutEntry& Entry : NativeRepLayouts::Layouts())
    {
        EXPECT_EQ(int32_t(Entry.Layout->Cmds.size()), Entry.ExpectedHandles) << Entry.Name;
        Names += Entry.Layout->Cmds.size();
    }
    EXPECT_EQ(NativeRepLayouts::AllPropertyNames().size(), Names);
    EXPECT_EQ(NativeRepLayouts::AllPropertyNames().front(), "bHidden");
    EXPECT_EQ(NativeRepLayouts::Layouts().front().Name, "Actor");
}

TEST(NativeRepLayouts, HandleCountAndPrefixCutAtEntryBoundaries)
{
    const auto& Actor = NativeRepLayouts::Tables().ActorProps;
    ASSERT_EQ(Actor.size(), 10u);
    EXPECT_EQ(NativeRepLayouts::HandleCount(Actor[6]), 6); // AttachmentReplication
    const FRepPropertyDef* CreativeIslands = nullptr;
    for (const FRepPropertyDef& Def : NativeRepLayouts::Tables().PlayerControllerProps)
        if (Def.Name == "CreativeIslands") CreativeIslands = &Def;
    ASSERT_NE(CreativeIslands, nullptr);
    EXPECT_EQ(CreativeIslands->Children.size(), 7u);
    EXPECT_EQ(NativeRepLayouts::HandleCount(*CreativeIslands), 1);

    EXPECT_EQ(NativeRepLayouts::HandlePrefix(Actor, 12).size(), 7u);
    EXPECT_EQ(NativeRepLayouts::HandlePrefix(Actor, 0).size(), 0u);
    try
    {
        NativeRepLayouts::HandlePrefix(Actor, 8);
        FAIL() << "cut inside AttachmentReplication";
    }
    catch (const std::logic_error& Error)
    {
        EXPECT_STREQ(Error.what(), "HandlePrefix: cannot cut this table at handle 8 - the nearest entry boundary is 6. "
                                   "A struct property must straddle the cut.");
    }
    EXPECT_THROW(NativeRepLayouts::HandlePrefix(Actor, 16), std::logic_error);

    const FRepPropertyDef Reserved = NativeRepLayouts::Reserved("bCanBeDamaged", K::Bool);
    EXPECT_EQ(Reserved.Name, "bCanBeDamaged");
    EXPECT_FALSE(Reserved.HasGetter());
}

TEST(NativeRepLayouts, HealthBarDifficultyIsAnIntegerElseOne)
{
    struct FCase
    {
        std::optional<std::string> Value;
        int32_t Expected;
    };
    const FCase Cases[] = {{"3", 3}, {"x", 1}, {std::nullopt, 1}, {"-2", -2}, {"", 1}};
    for (const FCase& Case : Cases)
    {
        RErederIzuravi Settings;
        if (Case.Value) Settings = RErederIzuravi({{"HEALTH_BAR_DIFFICULTY", *Case.Value}});
        EXPECT_EQ(NativeRepLayouts::ParseHealthBarDifficulty(Settings), Case.Expected) << Case.Value.value_or("unset");
    }
}

namespace
{

class ADeclTestController : public APlayerController
{
    VOREL_CLASS(ADeclTestController)
};

uint8_t DeclTestFlag(const AActor& Actor)
{
    return Actor.bHidden ? 1 : 0;
}

} // namespace

TEST(NativeRepLayouts, GetPicksByClass)
{
    auto World = test::MakeWorldForTest();
    EXPECT_EQ(&NativeRepLayouts::Get(nullptr), NativeRepLayouts::Find("Actor"));
    auto* Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    EXPECT_EQ(&NativeRepLayouts::Get(Controller), NativeRepLayouts::Find("PlayerController"));
    // A subclass of the player controller is only a controller to the client.
    auto* Derived = World->SpawnActor<ADeclTestController>(GUClassArray::StaticClass<ADeclTestController>());
    EXPECT_EQ(&NativeRepLayouts::Get(Derived), NativeRepLayouts::Find("Controller"));
    auto* Plain = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
    EXPECT_EQ(&NativeRepLayouts::Get(Plain), NativeRepLayouts::Find("Actor"));
}

TEST(NativeRepLayouts, TablesOutOfStepWithTheirClassFailTheBuild)
{
    using R = ERepDeclRow;
    const FRepDeclSource Sources[] = {
        {"bHidden", +[](FRepPropertyDef& Def) { Def.GetByteValue = RepGetter<AActor, DeclTestFlag>(); }}};
    const FRepDeclSource FloatSource[] = {
        {"bHidden", +[](FRepPropertyDef& Def) {
             Def.GetFloatValue = RepGetter<AActor, [](const AActor&) { return 0.0f; }>();
         }}};
    struct FCase
    {
        const char* What;
        std::vector<FRepDeclRow> Rows;
        std::span<const FRepDeclSource> Sources;
        const char* Message;
    };
    const std::vector<FCase> Cases = {
        {"wrong handle", {{2, "bHidden", K::Bool, 0, R::Modelled}}, Sources,
         "NativeRepLayouts: Test: bHidden states handle 2 but lands on 1"},
        {"no source", {{1, "bHidden", K::Bool, 0, R::Modelled}, {2, "bTearOff", K::Bool, 0, R::Modelled}}, Sources,
         "NativeRepLayouts: Test: bTearOff has no value source"},
        {"unused source", {{1, "bHidden", K::Bool, 0, R::Placeholder}}, Sources,
         "NativeRepLayouts: Test: bHidden is a value source of no property"},
        {"source of another kind", {{1, "bHidden", K::Bool, 0, R::Modelled}}, FloatSource,
         "NativeRepLayouts: Test: bHidden has a value source of another kind than Bool"},
        {"enum without maximum", {{1, "bHidden", K::ByteEnum, 0, R::Modelled}}, Sources,
         "NativeRepLayouts: Test: bHidden is an enum without a maximum"},
        {"struct array without elements", {{1, "bHidden", K::StructArray, 0, R::Placeholder}}, {},
         "NativeRepLayouts: Test: bHidden has no element list"},
    };
    for (const FCase& Case : Cases)
    {
        try
        {
            BuildRepDeclList("Test", 1, Case.Rows, Case.Sources);
            ADD_FAILURE() << Case.What;
        }
        catch (const std::logic_error& Error)
        {
            EXPECT_STREQ(Error.what(), Case.Message) << Case.What;
        }
    }
    EXPECT_EQ(BuildRepDeclList("Test", 1, std::vector<FRepDeclRow>{{1, "bHidden", K::Bool, 0, R::Modelled}}, Sources).size(),
              1u);
}
