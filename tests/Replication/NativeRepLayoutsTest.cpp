#include "Replication/NativeRepLayouts.h"

#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Loot/ZorvHydrant.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Replication/NativeRepDecl.h"
#include "World/Info.h"
#include "World/Controller.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
        {"MoveTool", 44, {{35, "AppliedAlterations", K::EmptyDynamicArray}, {36, "bIsPreviewingMove", K::Bool},
                          {37, "InteractionBehaviors", K::ObjectRefArray},
                          {38, "DeleteObjectsInteractionBehavior", K::ObjectRef}, {39, "ScaleModifier", K::StructAtomic},
                          {42, "CutActors.Actors", K::EmptyDynamicArray}, {44, "bAllowGravityOnPlace", K::Bool}}},
        {"BuildingActor", 67, {{16, "OwnerPersistentID", K::Int}, {17, "InitialOverlappingVehicles", K::EmptyDynamicArray},
                               {21, "HealthBarIndicatorDifficultyRating", K::Int}, {33, "TeamIndex", K::ByteEnum, 256},
                               {36, "CustomState", K::String}, {37, "BaselineScale", K::Float},
                               {38, "TextureData[0]", K::ObjectRef}, {41, "TextureData[3]", K::ObjectRef},
                               {43, "AltMeshIdx", K::Int}, {44, "ResourceType", K::ByteEnum},
                               {57, "BuildingAnimation", K::ByteEnum, 7}, {58, "ReplicatedDrawScale3D", K::VectorQuantize100},
                               {59, "MinimalReplicationProxy.BuildTime", K::QuantizedBuildingAttribute},
                               {62, "MinimalReplicationProxy.MaxHealth", K::UInt16},
                               {67, "ProxyGameplayCueDamagePhysical.ProxyGameplayCueDamagePhysicalMagnitude", K::Float}}},
        {"BuildingContainer", 77, {{68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic},
                                   {70, "ReplicatedLootTier", K::Int}, {75, "SearchBounceData.BounceNormal", K::StructAtomic},
                                   {76, "SearchBounceData.SearchAnimationCount", K::Int},
                                   {77, "TimeUntilLootRegenerates", K::Float}}},
        {"Trap", 73, {{69, "TrapData", K::ObjectRef}, {70, "AppliedAlterations", K::EmptyDynamicArray},
                      {72, "TrapLevel", K::Int}, {73, "OriginalTrapLevel", K::Int}}},
        {"TrapLauncher", 75, {{73, "OriginalTrapLevel", K::Int}, {74, "ServerLaunchInfo.LaunchServerTime", K::Float},
                              {75, "ServerLaunchInfo.LaunchedPawn", K::ObjectRef}}},
        {"TrapCampfire", 74, {{74, "IsActive", K::Bool}}},
        {"TrapVolume", 74, {{74, "bEnabled", K::Bool}}},
        {"SprayDecal", 72, {{69, "SprayInfo.SprayAsset", K::ObjectRef}, {71, "SprayInfo.BannerColor", K::Name},
                            {72, "SprayInfo.SavedStatValue", K::Int}}},
        {"BuildingWall", 74, {{70, "DoorDesiredRotOffset", K::Rotator}, {72, "SlidingDoorDesiredXLocation", K::Float},
                              {74, "bDoorCollisionDisabled", K::Bool}}},
        {"SupplyDropLlama", 40, {{37, "BaselineScale", K::Float}, {38, "SpecialActorID", K::Name}, {39, "Looted", K::Bool},
                                 {40, "FinalDestination", K::StructAtomic}}},
        {"SupplyDrop", 43, {{39, "Opened", K::Bool}, {42, "LandingLocation", K::Vector}, {43, "FallHeight", K::Float}}},
        {"RaduriRift", 41, {{40, "CosmeticState", K::ByteEnum, 5}, {41, "DamageState", K::Int}}},
        {"ForagedGravity", 40, {{38, "ReplicatedCanInteract", K::Bool}, {40, "RepCollision", K::Bool}}},
        {"C4", 45, {{38, "Impact_Loc", K::Vector}, {41, "IsDead?", K::Bool}, {44, "bResumeSimulation", K::Bool},
                    {45, "LandedTime", K::Float}}},
        {"OstrichDrop", 41, {{38, "GroundLocation", K::Vector}, {39, "SpawnedOst", K::ObjectRef}, {40, "InitialRot", K::Rotator},
                             {41, "InitialLoc", K::Vector}}},
        {"OstrichShieldBubble", 48, {{38, "CurrentShield", K::Float}, {44, "mech", K::ObjectRef},
                                     {47, "MechGunner", K::ObjectRef}, {48, "EndSounds", K::Bool}}},
        {"Zipline", 40, {{38, "StartPosition", K::Vector}, {40, "bInitialized", K::Bool}}},
        {"VendingMachine", 48, {{38, "ItemCollectorState", K::ByteEnum}, {40, "ControllingPlayer", K::ObjectRef},
                                {43, "ItemCollections", K::StructArray}, {44, "ActiveInputItem", K::ObjectRef},
                                {48, "OverrideVendingMachineRarity", K::ByteEnum, 9}}},
        {"DynamicFoundation", 73, {{69, "bServerStreamedInLevel", K::Bool}, {70, "LevelToStream", K::Name},
                                   {72, "DynamicFoundationRepData.Rotation", K::Vector},
                                   {73, "DynamicFoundationRepData.EnabledState", K::ByteEnum, 3}}},
        {"Doorbell", 70, {{69, "DoorbellRungNum", K::Int}, {70, "CanInteract", K::Bool}}},
        {"EnvCampfire", 44, {{38, "InteractingPawn", K::ObjectRef}, {43, "BlockInteraction", K::Bool}, {44, "LitRepBool", K::Int}}},
        {"JunkRiftSpawner", 37, {{36, "CustomState", K::String}, {37, "BaselineScale", K::Float}}},
        {"Deployed", 37, {{33, "TeamIndex", K::ByteEnum, 256}, {37, "BaselineScale", K::Float}}},
        {"JunkRiftDrop", 42, {{38, "GroundLocation", K::Vector}, {41, "SpawnedProp", K::ObjectRef}, {42, "MeshHidden", K::Bool}}},
        {"DudeBroVent", 42, {{38, "MeshComponent", K::ObjectRef}, {39, "GroundLocation", K::Vector}, {41, "IsActive", K::Bool},
                             {42, "isDisabled", K::Bool}}},
        {"DivoVerazozZone", 50, {{40, "CurrentPlayset", K::ObjectRef}, {49, "BoundsCollisionSetting", K::Bool},
                                 {50, "PulseState", K::Int}}},
        {"PossessedProp", 48, {{38, "PawnAttachedTo", K::ObjectRef}, {41, "NewScale", K::Vector}, {45, "OldScale", K::Vector},
                               {47, "CopiedProp", K::ObjectRef}, {48, "SoundTimeRemaining", K::Bool}}},
        {"JunkRiftAmmoBox", 38, {{38, "HiddenInGame", K::Bool}}},
        {"JunkRiftResourceBox", 42, {{38, "ResourceType", K::ByteEnum, 5}, {40, "ItemDefToSpawn", K::ObjectRef},
                                     {42, "HiddenInGame", K::Bool}}},
        {"DidodezoMine", 40, {{38, "bResumeSimulation", K::Bool}, {39, "RepCollision", K::Bool}, {40, "ImpactNormal", K::Vector}}},
        {"SleepyStar", 41, {{39, "RepCollision", K::Bool}, {40, "Landed", K::Bool}, {41, "Hide", K::Bool}}},
        {"CreativeTrigger", 70, {{69, "ChannelIndex", K::Int}, {70, "DeviceCurrentState", K::ByteEnum, 3}}},
        {"CreativeButton", 69, {{68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic},
                                {69, "DeviceCurrentState", K::ByteEnum, 3}}},
        {"CreativeHudMessage", 70, {{69, "HideReceiverFlashCount", K::ByteEnum, 256},
                                    {70, "ShowReceiverFlashServerTime", K::Float}}},
        {"CreativeScoreManager", 70, {{69, "ScoreManagerEnabled", K::Bool}, {70, "ScoreManagerNextScore", K::Int}}},
        {"SpeedSign", 69, {{69, "VehicleSpeed", K::Float}}},
        {"CreativePortal", 60, {{40, "bUserInitiatedLoad", K::Bool}, {44, "IslandInfo.Version", K::Int},
                                {45, "IslandInfo.LinkTitle", K::EmptyDynamicArray}, {46, "IslandInfo.AltTitle", K::Text},
                                {54, "VolumeStatus", K::Text}, {55, "CurrentPopulation", K::ByteEnum},
                                {56, "OwningPlayer", K::NetId}, {57, "PlayersReady", K::StructArray},
                                {59, "TeleportLocation", K::Vector}, {60, "bPortalOpen", K::Bool}}},
        {"Volume", 41, {{40, "CurrentPlayset", K::ObjectRef}, {41, "VolumeState", K::ByteEnum, 4}}},
        {"MinigameSettings", 19, {{16, "GameDescriptionData", K::EmptyDynamicArray}, {17, "GameNameData", K::Text},
                                  {18, "TamerixString", K::String}, {19, "SettingsVolume", K::ObjectRef}}},
        {"Minigame", 64, {{16, "UIExtensionTags", K::GameplayTagContainer}, {22, "EndConditionArray", K::EmptyDynamicArray},
                          {23, "DisplayName", K::Text}, {25, "SpawnLocationSetting", K::ByteEnum},
                          {36, "TrackedStats", K::ObjectRefArray}, {39, "RoundStats.PlayerStats", K::StructArray},
                          {43, "GameStats.PlayerBucketStats", K::StructArray}, {44, "CurrentState", K::ByteEnum, 11},
                          {49, "ServerTime.ResetTime", K::Float}, {59, "MinigameMapWidget", K::ByteEnum, 2},
                          {60, "WinCondition", K::ByteEnum, 2}, {63, "RoundWinHistory", K::StructArray},
                          {64, "PlayerBuckets", K::StructArray}}},
        {"MinigameVolumeComponent", 4, {{3, "MinigameClass", K::ObjectRef}, {4, "CurrentMinigame", K::ObjectRef}}},
        {"MinigameLogicComponent", 4, {{3, "MinigameTags", K::StructAtomic}, {4, "CurrentMinigame", K::ObjectRef}}},
        {"MinigameSpawnerComponent", 3, {{1, "bReplicates", K::Bool}, {3, "ToSpawnList", K::StructArray}}},
        {"PlaysetLevelStreamComponent", 7, {{3, "ClientPlaysetData.PackageName", K::Name},
                                            {6, "ClientPlaysetData.Rotation", K::Rotator},
                                            {7, "ClientPlaysetData.bValid", K::Bool}}},
        {"LevelSaveComponent", 21, {{3, "AccountIdOfOwner", K::NetId}, {5, "PlotPermissions.Permission", K::ByteEnum},
                                    {6, "PlotPermissions.WhiteList", K::EmptyDynamicArray},
                                    {11, "LoadedLinkData.Version", K::Int}, {13, "LoadedLinkData.AltTitle", K::Text},
                                    {20, "LoadedLinkData.AccountId", K::String}, {21, "bIsLoaded", K::Bool}}},
        {"Vehicle", 52, {{16, "RemoteViewPitch", K::Bool}, {22, "bHasDriver", K::Bool},
                         {46, "IgnoredBuildingActors", K::Bool}, {47, "CorrectTargetOrientation.UpVector", K::Vector},
                         {51, "HealthSet", K::Bool}, {52, "bPendingDeath", K::Bool}}},
        {"OctopusVehicle", 57, {{52, "bPendingDeath", K::Bool}, {53, "SurfaceTypeVehicleOn", K::ByteEnum},
                                {54, "ReplicatedAttachState.Component", K::ObjectRef},
                                {56, "ReplicatedAttachState.LocalNormal", K::VectorQuantize100},
                                {57, "NetTowhookAimDir", K::Bool}}},
        {"AbilitySystemComponent", 28, {{3, "SimulatedTasks", K::EmptyDynamicArray}, {4, "SpawnedAttributes", K::ObjectRefArray},
                                        {7, "OwnerActor", K::ObjectRef}, {8, "AvatarActor", K::ObjectRef},
                                        {9, "ActivatableAbilities.Items", K::EmptyDynamicArray},
                                        {15, "RepAnimMontageInfo.NextSectionID", K::ByteEnum},
                                        {20, "RepAnimMontageInfo.PredictionKey", K::StructAtomic},
                                        {24, "ActiveGameplayCues.Owner", K::ObjectRef},
                                        {28, "MinimalReplicationTags", K::MinimalTagCountMap}}},
        {"VehicleSeatComponent", 3, {{2, "bIsActive", K::Bool}, {3, "PlayerSlots", K::StructArray}}},
        {"ZiplineMotorComponent", 14, {{6, "RelativeLocation", K::Vector}, {7, "RelativeRotation", K::Rotator},
                                       {8, "RelativeScale3D", K::Vector}, {14, "StaticMesh", K::ObjectRef}}},
        {"HealthBarComponent", 15, {{7, "RelativeRotation", K::Rotator}, {14, "DisplayText", K::Bool},
                                    {15, "bIsHealthBarVisible", K::Bool}}},
        {"JetpackAbility", 2, {{1, "ServerCurrentState", K::ByteEnum, 5}, {2, "bAbilityMarkedForPendingKill", K::Bool}}},
        {"PlayerAttrSet", 36, {{1, "Stamina.BaseValue", K::Float}, {3, "Stamina.Minimum", K::Bool},
                               {11, "StaminaRegenRate.CurrentValue", K::Float}, {29, "MaxStamina.CurrentValue", K::Float},
                               {36, "MaxStamina.UnclampedCurrentValue", K::Bool}}},
        {"AdvancedMovementSet", 63, {{1, "GroundFriction.BaseValue", K::Float}, {9, "GroundFriction.UnclampedCurrentValue", K::Bool},
                                     {28, "BrakingDecelerationFlying.BaseValue", K::Float},
                                     {47, "MaxAccelerationFlying.CurrentValue", K::Float},
                                     {63, "BrakingFrictionFactor.UnclampedCurrentValue", K::Bool}}},
        {"JumpBoostSet", 117, {{1, "BoostActive.BaseValue", K::Float}, {2, "BoostActive.CurrentValue", K::Float},
                               {10, "MaxFuel.BaseValue", K::Float}, {109, "LateralAcceleration.BaseValue", K::Float},
                               {117, "LateralAcceleration.UnclampedCurrentValue", K::Bool}}},
        {"MovementSet", 92, {{1, "WalkSpeed.BaseValue", K::Float}, {3, "WalkSpeed.Minimum", K::Bool},
                             {64, "JumpHeight.BaseValue", K::Float}, {73, "GravityZScale.BaseValue", K::Float},
                             {74, "GravityZScale.CurrentValue", K::Float}, {82, "VehicleGravityZScale.BaseValue", K::Bool},
                             {90, "VehicleGravityZScale.UnclampedCurrentValue", K::Bool},
                             {91, "SpeedMultiplier.BaseValue", K::Float}, {92, "SpeedMultiplier.CurrentValue", K::Float}}},
        {"BuildingActorSet", 18, {{1, "Health.BaseValue", K::Float}, {7, "Health.bShouldClampBase", K::Bool},
                                  {8, "Health.UnclampedBaseValue", K::Float}, {17, "MaxHealth.UnclampedBaseValue", K::Float},
                                  {18, "MaxHealth.UnclampedCurrentValue", K::Float}}},
        {"HealthSet", 36, {{19, "CurrentShield.BaseValue", K::Float}, {20, "CurrentShield.CurrentValue", K::Float},
                           {21, "CurrentShield.Minimum", K::Bool}, {28, "Shield.BaseValue", K::Float},
                           {29, "Shield.CurrentValue", K::Float}, {36, "Shield.UnclampedCurrentValue", K::Float}}},
    };
    return Cases;
}

} // namespace

TEST(NativeRepLayouts, EveryLayoutHasItsHandleCountAndSpotHandles)
{
    // Every layout the tables declare has a case here.
    for (const NativeRepLayouts::FLayoutEntry& Entry : NativeRepLayouts::Layouts())
        EXPECT_TRUE(std::any_of(DeclLayoutCases().begin(), DeclLayoutCases().end(),
                                [&](const FDeclLayoutCase& Case) { return Entry.Name == Case.Layout; }))
            << Entry.Name;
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
    const auto& Actor = NativeRepLayouts::Tables().List("ActorProps");
    ASSERT_EQ(Actor.size(), 10u);
    EXPECT_EQ(NativeRepLayouts::HandleCount(Actor[6]), 6); // AttachmentReplication
    const FRepPropertyDef* CreativeIslands = nullptr;
    for (const FRepPropertyDef& Def : NativeRepLayouts::Tables().List("PlayerControllerProps"))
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

TEST(NativeRepLayouts, OwnEntriesAddUpToTheDeclaredCounts)
{
    // Every own entry of every list once: the modelled ones with their value
    // sources, the placeholders and the six without a source, the enums with
    // a maximum and the struct arrays. A row lost or doubled in transcription
    // moves one of these.
    const auto& Counts = NativeRepLayouts::Tables().Counts;
    EXPECT_EQ(Counts.Modelled, 500);
    EXPECT_EQ(Counts.Unmodelled, 927 + 6);
    EXPECT_EQ(Counts.ByteEnums, 38);
    EXPECT_EQ(Counts.StructArrays, 17);
    EXPECT_EQ(NativeRepLayouts::Layouts().size(), 80u);
    EXPECT_EQ(NativeRepLayouts::Tables().List("MovementSetReservedNames").size(), 90u);
    EXPECT_EQ(NativeRepLayouts::Tables().List("MovementSetReservedNames").front().Name, "WalkSpeed.BaseValue");
    EXPECT_EQ(NativeRepLayouts::Tables().List("MovementSetReservedNames").back().Name, "VehicleGravityZScale.UnclampedCurrentValue");
}

namespace
{

const FRepPropertyDef& DeclDefOf(std::string_view Layout, std::string_view Name)
{
    const FRepLayout& Found = *NativeRepLayouts::Find(Layout);
    return *Found.Cmds[size_t(Found.IndexOf(Name))].Def;
}

// The positions of an element list that carry a value source.
std::vector<int32_t> DeclModelledPositions(const FRepPropertyDef& Array)
{
    std::vector<int32_t> Positions;
    for (size_t I = 0; I < Array.Children.size(); ++I)
        if (Array.Children[I].HasGetter()) Positions.push_back(int32_t(I + 1));
    return Positions;
}

} // namespace

TEST(NativeRepLayouts, StructArraysCarryTheirElementLists)
{
    struct FCase
    {
        const char* Layout;
        const char* Array;
        size_t Positions;
        std::vector<int32_t> Modelled;
    };
    const FCase Cases[] = {
        {"VendingMachine", "ItemCollections", 24, {7}},
        {"VehicleSeatComponent", "PlayerSlots", 31, {24}},
        {"CreativePortal", "PlayersReady", 1, {1}},
        {"Minigame", "RoundStats.PlayerStats", 2, {1, 2}},
        {"Minigame", "GameStats.PlayerBucketStats", 2, {1, 2}},
        {"Minigame", "RoundWinHistory", 1, {1}},
        {"Minigame", "PlayerBuckets", 4, {1, 2, 3, 4}},
        {"MinigameSpawnerComponent", "ToSpawnList", 6, {1, 2, 3, 4, 5, 6}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Layout) + "." + Case.Array);
        const FRepPropertyDef& Array = DeclDefOf(Case.Layout, Case.Array);
        EXPECT_EQ(Array.Kind, K::StructArray);
        EXPECT_EQ(NativeRepLayouts::HandleCount(Array), 1);
        EXPECT_EQ(Array.Children.size(), Case.Positions);
        EXPECT_EQ(DeclModelledPositions(Array), Case.Modelled);
    }
    // Arrays nest: a bucket's fourth position is an array of one-position ids,
    // a player's statistics an array of two-position records.
    const FRepPropertyDef& Buckets = DeclDefOf("Minigame", "PlayerBuckets");
    EXPECT_EQ(Buckets.Children[3].Name, "PlayerIds");
    ASSERT_EQ(Buckets.Children[3].Children.size(), 1u);
    EXPECT_EQ(Buckets.Children[3].Children[0].Kind, K::NetId);
    EXPECT_EQ(Buckets.Children[0].EnumMaxValue, 256);
    EXPECT_EQ(DeclDefOf("Minigame", "RoundStats.PlayerStats").Children[0].Children.size(), 2u);
    // Of the logic component only the minigame reference is sent.
    const FRepLayout& Logic = *NativeRepLayouts::Find("MinigameLogicComponent");
    for (const FRepLayoutCmd& Cmd : Logic.Cmds) EXPECT_EQ(Cmd.Def->HasGetter(), Cmd.Handle == 4) << Cmd.Def->Name;
}

TEST(NativeRepLayouts, LifetimeConditionKeysEachNameADeclaredProperty)
{
    // The actor channel's lifetime conditions are keyed by property name; a
    // key that names nothing would let owner-only data go to everyone. A key
    // matches a name or the head of dotted member names.
    const char* const Keys[] = {
        "ReplicatedMovement", "RemoteViewPitch", "RemoteViewData32", "BuildingState", "bIsTargeting",
        "CurrentMovementStyle", "RepAnimMontageInfo", "bWeaponHolstered", "AttributeReplicationProxy.WalkSpeed",
        "AttributeReplicationProxy.RunSpeed", "AttributeReplicationProxy.SprintSpeed",
        "AttributeReplicationProxy.FlySpeed", "AttributeReplicationProxy.CrouchedRunSpeed",
        "AttributeReplicationProxy.CrouchedSprintSpeed", "AccelerationPack", "JumpFlashCountPacked",
        "LandingFlashCountPacked", "RepRootMotion", "ReplicatedBasedMovement", "ReplicatedMovementMode", "bIsCrouched",
        "bProxyIsJumpForceApplied", "AnimRootMotionTranslationScale", "ReplicatedServerLastTransformUpdateTimeStamp",
        "ReplayLastTransformUpdateTimeStamp", "TargetViewRotation", "SpawnLocation", "Ping", "PlayerID", "bIsABot",
        "bIsInactive", "UniqueId", "GameModeClass", "ElapsedTime", "bIsSkydiving", "bIsParachuteOpen", "ZiplineState"};
    const std::vector<std::string>& Names = NativeRepLayouts::AllPropertyNames();
    int32_t Matched = 0;
    for (const char* Key : Keys)
    {
        const std::string Head = std::string(Key) + ".";
        const bool bFound = std::any_of(Names.begin(), Names.end(), [&](const std::string& Name)
                                        { return Name == Key || Name.starts_with(Head); });
        EXPECT_TRUE(bFound) << Key;
        Matched += bFound ? 1 : 0;
    }
    EXPECT_EQ(Matched, 37);
}

namespace
{

class ADeclTestDeployed : public AZorvDeployedActor
{
    VOREL_CLASS(ADeclTestDeployed)
};

class ADeclTestBuilding : public ABuildingActor
{
    VOREL_CLASS(ADeclTestBuilding)
};

class ADeclTestInfo : public AInfo
{
    VOREL_CLASS(ADeclTestInfo)
};

template <typename T>
T* DeclSpawn(UWorld& World)
{
    return World.SpawnActor<T>(GUClassArray::StaticClass<T>());
}

ABuildingTrap* DeclTrap(UWorld& World, ETrapKind Kind)
{
    auto* Trap = DeclSpawn<ABuildingTrap>(World);
    Trap->TrapKind = Kind;
    return Trap;
}

// A building actor whose client class is the given Blueprint path.
AActor* DeclBuildingOfPath(UWorld& World, std::string_view Path)
{
    return World.SpawnActor<ABuildingActor>(GUClassArray::StaticClassForPath<ABuildingActor>(Path));
}

} // namespace

TEST(NativeRepLayouts, GetPicksEveryFamilyByItsRule)
{
    struct FCase
    {
        const char* What;
        std::function<AActor*(UWorld&)> Make;
        const char* Layout;
    };
    const std::vector<FCase> Cases = {
        {"a management actor", [](UWorld& W) { return DeclSpawn<ADeclTestInfo>(W); }, "Actor"},
        {"a building piece", [](UWorld& W) { return DeclSpawn<ABuildingActor>(W); }, "BuildingActor"},
        {"a building actor of a class no rule names", [](UWorld& W) { return DeclSpawn<ADeclTestBuilding>(W); },
         "BuildingActor"},
        {"a hydrant is a plain building actor", [](UWorld& W) { return DeclSpawn<AZorvHydrant>(W); }, "BuildingActor"},
        {"a trap without behaviour", [](UWorld& W) { return DeclTrap(W, ETrapKind::None); }, "Trap"},
        {"a damage trap", [](UWorld& W) { return DeclTrap(W, ETrapKind::Damage); }, "Trap"},
        {"a launch pad", [](UWorld& W) { return DeclTrap(W, ETrapKind::LaunchPad); }, "TrapLauncher"},
        {"a campfire trap", [](UWorld& W) { return DeclTrap(W, ETrapKind::Campfire); }, "TrapCampfire"},
        {"an elimination zone", [](UWorld& W) { return DeclTrap(W, ETrapKind::EliminationZone); }, "TrapVolume"},
        {"a barrier", [](UWorld& W) { return DeclTrap(W, ETrapKind::Barrier); }, "TrapVolume"},
        {"a no-weapon zone", [](UWorld& W) { return DeclTrap(W, ETrapKind::NoWeaponZone); }, "TrapVolume"},
        {"a checkpoint", [](UWorld& W) { return DeclTrap(W, ETrapKind::Checkpoint); }, "Trap"},
        {"a creative trigger",
         [](UWorld& W) { return DeclBuildingOfPath(W, "/Game/Creative/Devices/BP_Creative_Trigger.BP_Creative_Trigger_C"); },
         "CreativeTrigger"},
        {"a creative button",
         [](UWorld& W) { return DeclBuildingOfPath(W, "/Game/Creative/Devices/BP_Creative_Button.bp_creative_button_c"); },
         "CreativeButton"},
        {"a HUD message device",
         [](UWorld& W) { return DeclBuildingOfPath(W, "/Game/Creative/Devices/BP_HUDMessage.BP_HUDMessage_C"); },
         "CreativeHudMessage"},
        {"a score manager",
         [](UWorld& W) {
             return DeclBuildingOfPath(W, "/Game/Creative/Devices/BP_Creative_ScoreManager.BP_Creative_ScoreManager_C");
         },
         "CreativeScoreManager"},
        {"a path that only contains a device name",
         [](UWorld& W) { return DeclBuildingOfPath(W, "/Game/BP_Creative_Trigger_C.BP_Creative_Trigger_Old_C"); },
         "BuildingActor"},
        {"a drone box looks like a rift spawner", [](UWorld& W) { return DeclSpawn<AZorvJunkRiftDroneBox>(W); },
         "JunkRiftSpawner"},
        {"an ammo box", [](UWorld& W) { return DeclSpawn<AZorvJunkRiftAmmoBox>(W); }, "JunkRiftAmmoBox"},
        {"a foraged item without gravity", [](UWorld& W) { return DeclSpawn<AZorvForagedItemActor>(W); }, "Deployed"},
        {"a foraged item with gravity",
         [](UWorld& W) {
             auto* Item = DeclSpawn<AZorvForagedItemActor>(W);
             Item->bSimulatesPhysics = true;
             return Item;
         },
         "ForagedGravity"},
        {"a deployed actor", [](UWorld& W) { return DeclSpawn<AZorvDeployedActor>(W); }, "Deployed"},
        {"a subclass of the deployed actor", [](UWorld& W) { return DeclSpawn<ADeclTestDeployed>(W); }, "Deployed"},
        {"a vehicle", [](UWorld& W) { return DeclSpawn<AZorvOrvaneVehicle>(W); }, "Vehicle"},
        {"the ball vehicle",
         [](UWorld& W) {
             return W.SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(
                 "/Game/Vehicles/Octopus/OctopusVehicle.OctopusVehicle_C"));
         },
         "OctopusVehicle"},
        {"a car of another Blueprint",
         [](UWorld& W) {
             return W.SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(
                 "/Game/Vehicles/Sedan/OctopusVehicleSedan.OctopusVehicleSedan_C"));
         },
         "Vehicle"},
        {"the creative phone", [](UWorld& W) { return DeclSpawn<AZorvCreativeMoveTool>(W); }, "MoveTool"},
        {"the creative phone on a vehicle stays the phone",
         [](UWorld& W) {
             auto* Tool = DeclSpawn<AZorvCreativeMoveTool>(W);
             Tool->MountedWeaponInfoRepped.HostVehicleCachedActor = DeclSpawn<AZorvOrvaneVehicle>(W);
             return Tool;
         },
         "MoveTool"},
        {"a minigame", [](UWorld& W) { return DeclSpawn<AZorvMinigame>(W); }, "Minigame"},
        {"a minigame settings building", [](UWorld& W) { return DeclSpawn<AZorvMinigameSettingsBuilding>(W); },
         "MinigameSettings"},
        {"a projectile", [](UWorld& W) { return DeclSpawn<AZorvProjectileBase>(W); }, "Projectile"},
    };
    auto World = test::MakeWorldForTest();
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const AActor* Actor = Case.Make(*World);
        ASSERT_NE(Actor, nullptr);
        const FRepLayout* Expected = NativeRepLayouts::Find(Case.Layout);
        ASSERT_NE(Expected, nullptr);
        EXPECT_EQ(&NativeRepLayouts::Get(Actor), Expected);
    }
    // The two 37-handle layouts are separate objects.
    EXPECT_NE(NativeRepLayouts::Find("JunkRiftSpawner"), NativeRepLayouts::Find("Deployed"));
}
