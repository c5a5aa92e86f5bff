#include "Replication/NativeClassNetCache.h"

#include "Core/ErederIzuravi.h"
#include "Core/BitTestUtil.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Replication/NetFieldIndex.h"
#include "Replication/VehicleNetCaches.h"
#include "Replication/WeaponNetCaches.h"

#include <gtest/gtest.h>

#include <map>

namespace vorel
{
namespace
{

using NCL = ENativeChainLevel;

const FClassNetCache& NativeLevel(NCL Level) { return NativeClassNetCache::Level(Level); }

TEST(NativeClassNetCache, ChainOrderIgnoresCaseThenComparesUtf16Units)
{
    struct FOrderCase
    {
        const char* A;
        const char* B;
        bool bALess;
        bool bBLess;
    };
    const FOrderCase Cases[] = {
        {"RemoteRole", "ReplicatedMovement", true, false}, // "rem" < "rep"
        {"IsActive", "isDisabled", true, false},           // case does not count
        {"bIsCrouched", "Bisa", false, true},
        {"Server_SpawnProjectile", "Spawn Server Projectile Involuntary", true, false},
        {"Mutator1", "Mutator_", true, false}, // a digit before "_"
        {"Mutator_", "MutatorA", true, false}, // "_" before every letter
        {"Mutator_", "Mutatora", true, false},
        {"Mutator Z", "Mutator0", true, false}, // a space before all of them
        {"Role", "RoleX", true, false},         // a prefix first
        {"ServerMove", "servermove", false, false},
        {"", "a", true, false},
        {"\xC3\x89t", "f", false, true},               // É lower-cases to é (U+00E9), after "f"
        {"\xC3\x89" "a", "\xC3\xA9" "b", true, false}, // Éa, éb: equal first letters
        // U+10000 is D800 DC00 in UTF-16 and sorts before U+FF21 there,
        // although its UTF-8 bytes are the larger ones.
        {"\xF0\x90\x80\x80", "\xEF\xBC\xA1", true, false},
    };
    for (const FOrderCase& Case : Cases)
    {
        EXPECT_EQ(NativeClassNetCache::ChainOrderLess(Case.A, Case.B), Case.bALess) << Case.A << " < " << Case.B;
        EXPECT_EQ(NativeClassNetCache::ChainOrderLess(Case.B, Case.A), Case.bBLess) << Case.B << " < " << Case.A;
    }
}

TEST(NativeClassNetCache, OwnFieldsSortedCopiesAndCollisionsAreFound)
{
    const std::vector<std::string> Declared = {"isDisabled", "MeshComponent", "IsActive", "EnableSafeZone"};
    const std::vector<std::string> Sorted = NativeClassNetCache::OwnFieldsSorted(Declared);
    EXPECT_EQ(Sorted, (std::vector<std::string>{"EnableSafeZone", "IsActive", "isDisabled", "MeshComponent"}));
    EXPECT_EQ(Declared[0], "isDisabled") << "the declared list keeps its order";
    EXPECT_FALSE(NativeClassNetCache::FindOrderCollision(Sorted));

    const std::vector<std::string> Clash =
        NativeClassNetCache::OwnFieldsSorted(std::vector<std::string>{"Hit", "mech", "Mech"});
    const auto Collision = NativeClassNetCache::FindOrderCollision(Clash);
    ASSERT_TRUE(Collision);
    EXPECT_EQ(NativeClassNetCache::ChainOrderLess(Collision->first, Collision->second), false);

    NativeClassNetCache::FDeclaredLists Lists = NativeClassNetCache::DeclaredLists();
    Lists[size_t(NCL::OstrichShieldBubbleLevel)].push_back("MECH");
    EXPECT_THROW(NativeClassNetCache::BuildLevels(Lists), std::logic_error);
}

// The table as transcribed: levels after their supers, the bases the rows
// state, names already in chain order and unique under it, and the sizes.
TEST(NativeClassNetCache, TableRowsAreConsistent)
{
    const auto Rows = NativeChainLevels::Rows();
    ASSERT_EQ(Rows.size(), 85u);
    size_t Names = 0;
    for (size_t Index = 0; Index < Rows.size(); ++Index)
    {
        const FNativeChainLevelRow& Row = Rows[Index];
        SCOPED_TRACE(std::string(Row.Name));
        EXPECT_EQ(size_t(Row.Level), Index);
        if (Row.Super)
        {
            EXPECT_LT(size_t(*Row.Super), Index);
        }
        const FClassNetCache& Level = NativeLevel(Row.Level);
        EXPECT_EQ(Level.GetFieldsBase(), Row.Base);
        EXPECT_EQ(Level.GetSuper(), Row.Super ? &NativeLevel(*Row.Super) : nullptr);
        const std::vector<std::string> Declared(Row.Fields.begin(), Row.Fields.end());
        EXPECT_EQ(NativeClassNetCache::OwnFieldsSorted(Declared), Declared);
        EXPECT_FALSE(NativeClassNetCache::FindOrderCollision(Declared));
        Names += Row.Fields.size();
    }
    EXPECT_EQ(Names, 1262u);

    const std::pair<NCL, int32_t> ChainCounts[] = {
        {NCL::PlayerControllerOrvaneLevel, 402}, {NCL::PlayerPawnBlueprintLevel, 183}, {NCL::MechBlueprintLevel, 200},
        {NCL::OrvaneVehicleLevel, 100}, {NCL::RaduriPawnLevel, 118}, {NCL::GameStateOrvaneLevel, 180},
        {NCL::PlayerStateOrvaneLevel, 118}, {NCL::ControllerLevel, 14}, {NCL::BroadcastRemoteClientInfoLevel, 37},
        {NCL::InventoryLevel, 13}, {NCL::MinigamePropHuntLevel, 54}, {NCL::VendingMachineLevel, 47},
        {NCL::SupplyDropLevel, 39}, {NCL::RaduriRiftLevel, 38}, {NCL::HookProjectileLevel, 27},
        {NCL::ZorvAbilitySystemLevel, 53}, {NCL::InteractionComponentLevel, 3}, {NCL::MarkerComponentLevel, 7},
        {NCL::TrajectoryThrowLevel, 2}, {NCL::AbilityInstanceLevel, 1}, {NCL::ActorLevel, 10},
        // Empty levels add no index.
        {NCL::JunkRiftDroneBoxLevel, 36}, {NCL::PhysicsGameplayLevel, 36}, {NCL::AiPawnExtraLevel, 117},
        {NCL::ControllerComponentLevel, 2}, {NCL::BuildingGameplayLevel, 32},
    };
    for (const auto& [Level, Count] : ChainCounts)
        EXPECT_EQ(NativeLevel(Level).GetMaxIndex(), Count) << NativeChainLevels::Row(Level).Name;
}

// Every index of every chain resolves, and every name resolves to its most
// derived occurrence (derived levels hold the higher indices).
TEST(NativeClassNetCache, NameAndIndexLookupsAgreeForEveryFieldOfEveryChain)
{
    size_t Checked = 0;
    for (const FNativeChainLevelRow& Row : NativeChainLevels::Rows())
    {
        SCOPED_TRACE(std::string(Row.Name));
        const FClassNetCache& Chain = NativeLevel(Row.Level);
        std::map<std::string, int32_t> Highest;
        for (int32_t Index = 0; Index < Chain.GetMaxIndex(); ++Index)
        {
            const FFieldNetCache* Field = Chain.GetFromIndex(Index);
            ASSERT_NE(Field, nullptr) << Index;
            ASSERT_EQ(Field->FieldNetIndex, Index);
            Highest[Field->Name] = Index;
        }
        for (const auto& [Name, Index] : Highest)
        {
            const FFieldNetCache* Found = Chain.GetFromName(Name);
            ASSERT_NE(Found, nullptr) << Name;
            EXPECT_EQ(Found->FieldNetIndex, Index) << Name;
            EXPECT_EQ(Found, Chain.GetFromIndex(Index)) << Name;
            ++Checked;
        }
        EXPECT_EQ(Chain.GetFromIndex(-1), nullptr);
        EXPECT_EQ(Chain.GetFromIndex(Chain.GetMaxIndex()), nullptr);
        // Own names of the level itself are found on this level.
        for (size_t Position = 0; Position < Row.Fields.size(); ++Position)
            EXPECT_EQ(Chain.GetFromName(Row.Fields[Position])->FieldNetIndex, Row.Base + int32_t(Position));
    }
    EXPECT_GT(Checked, 1262u);
}

TEST(NativeClassNetCache, IndicesTheClientUses)
{
    struct FIndexCase
    {
        NCL Chain;
        const char* Name;
        int32_t Index; // -1: not in the chain
    };
    const FIndexCase Cases[] = {
        {NCL::ActorLevel, "AttachmentReplication", 0},
        {NCL::ActorLevel, "RemoteRole", 7},
        {NCL::ActorLevel, "ReplicatedMovement", 8},
        {NCL::ActorLevel, "Role", 9},
        {NCL::DudeBroVentLevel, "IsActive", 34},
        {NCL::DudeBroVentLevel, "isDisabled", 35},
        {NCL::TrajectoryThrowLevel, "Server_SpawnProjectile", 0},
        {NCL::TrajectoryThrowLevel, "Spawn Server Projectile Involuntary", 1},
        {NCL::PlayerControllerOrvaneLevel, "ClientReceiveKillNotification", 298},
        {NCL::PlayerControllerOrvaneLevel, "VoiceChatChannel", 297},
        {NCL::PlayerControllerOrvaneLevel, "bCanUseTamerix", 299},
        {NCL::PlayerControllerOrvaneLevel, "ViewTargetInventory", 401},
        {NCL::PlayerPawnBlueprintLevel, "ServerMoveNoBase", 36},
        {NCL::MechBlueprintLevel, "ServerMoveNoBase", 36},
        {NCL::RaduriPawnLevel, "ServerMoveNoBase", 36},
        {NCL::AiPawnLevel, "ServerMoveNoBase", 36},
        {NCL::OrvaneVehicleLevel, "ServerMoveNoBase", 36},
        // The vehicle base level repeats two character names: the derived
        // occurrence wins by name.
        {NCL::OrvaneVehicleLevel, "ClientAckGoodMove", 83},
        {NCL::OrvaneVehicleLevel, "ServerMove", 87},
        {NCL::OrvaneVehicleLevel, "servermove", -1},
        {NCL::OrvaneVehicleLevel, "SERVERMOVE", -1},
        {NCL::JunkRiftDroneBoxLevel, "RepCollision", 35},
        {NCL::MechBlueprintLevel, "UpdateDamageState", 199},
        {NCL::ZorvAbilitySystemLevel, "RepSharedAnimInfo", 52},
        {NCL::InteractionComponentLevel, "ServerAttemptInteract", 2},
        {NCL::MarkerComponentLevel, "ServerRemoveMapMarker", 6},
        {NCL::ActorLevel, "ClientRestart", -1},
    };
    for (const FIndexCase& Case : Cases)
    {
        const FFieldNetCache* Field = NativeLevel(Case.Chain).GetFromName(Case.Name);
        if (Case.Index < 0)
            EXPECT_EQ(Field, nullptr) << Case.Name;
        else
        {
            ASSERT_NE(Field, nullptr) << Case.Name;
            EXPECT_EQ(Field->FieldNetIndex, Case.Index) << Case.Name;
        }
    }
    EXPECT_EQ(NativeLevel(NCL::OrvaneVehicleLevel).GetFromIndex(16)->Name, "ClientAckGoodMove");
    EXPECT_EQ(NativeLevel(NCL::OrvaneVehicleLevel).GetFromIndex(32)->Name, "ServerMove");

    EXPECT_EQ(&NativeClassNetCache::ActorLevel(), &NativeLevel(NCL::ActorLevel));
    EXPECT_EQ(&NativeClassNetCache::OrvaneVehicleLevel(), &NativeLevel(NCL::OrvaneVehicleLevel));
    EXPECT_EQ(&NativeClassNetCache::ZorvAbilitySystemLevel(), &NativeLevel(NCL::ZorvAbilitySystemLevel));
    EXPECT_EQ(&NativeClassNetCache::InteractionComponentLevel(), &NativeLevel(NCL::InteractionComponentLevel));
    EXPECT_EQ(&NativeClassNetCache::MarkerComponentLevel(), &NativeLevel(NCL::MarkerComponentLevel));
}

UClass* NativeClassNetCacheTestClass(std::string_view Path) { return GUClassArray::StaticClassForPath<UObject>(Path); }

// The chain an actor gets: the first rule that matches wins.
TEST(NativeClassNetCache, ActorChainByClassRules)
{
    UClass* Hook = NativeClassNetCacheTestClass("/Game/Prj/B_Prj_Hook.B_Prj_Hook_Orvane_C");
    UClass* Grape = NativeClassNetCacheTestClass("/Game/Prj/B_Prj_BadgerGrape.B_Prj_BadgerGrape_Orvane_C");
    UClass* Bangs = NativeClassNetCacheTestClass("/Game/Prj/B_Prj_BadgerBangs.B_Prj_Orvane_BadgerBangs_C");
    UClass* Prox = NativeClassNetCacheTestClass("/Game/Prj/B_Prj_Prox.B_Prj_GrenadeLauncher_Prox_Orvane_C");
    UClass* OtherProjectile = NativeClassNetCacheTestClass("/Game/Prj/B_Prj_Rocket.B_Prj_Rocket_Orvane_C");
    UClass* LowerHook = NativeClassNetCacheTestClass("/Game/Prj/B_Prj_Hook_Lower.b_prj_hook_orvane_c");

    struct FActorCase
    {
        const char* What;
        FNetCacheActorFacts Actor;
        NCL Expected;
    };
    const auto Facts = [](std::string_view ServerClass) {
        FNetCacheActorFacts Actor;
        Actor.ServerClass = ServerClass;
        return Actor;
    };
    const auto With = [](FNetCacheActorFacts Actor, auto&& Change) {
        Change(Actor);
        return Actor;
    };
    const FNetCacheActorFacts Building = With(Facts("ABuildingSMActor"), [](auto& A) { A.bIsBuildingActor = true; });
    const FNetCacheActorFacts Deployed =
        With(Facts("AZorvDeployedActor"), [](auto& A) { A.bIsDeployedActor = A.bIsBuildingActor = true; });
    const FNetCacheActorFacts Controller = With(Facts("APlayerController"), [](auto& A) { A.bIsController = true; });
    const FNetCacheActorFacts Pawn = With(Facts("AZorvPlayerPawn"), [](auto& A) { A.bIsPawn = true; });

    const FActorCase Cases[] = {
        {"no actor", FNetCacheActorFacts{}, NCL::ActorLevel},
        {"plain actor", Facts("AActor"), NCL::ActorLevel},
        {"player controller", Controller, NCL::PlayerControllerOrvaneLevel},
        {"controller subclass", With(Controller, [](auto& A) { A.ServerClass = "AZorvAiController"; }),
         NCL::ControllerLevel},
        {"player pawn", Pawn, NCL::PlayerPawnBlueprintLevel},
        {"other pawn", With(Pawn, [](auto& A) { A.ServerClass = "AZorvAiPawn"; }), NCL::PlayerPawnBlueprintLevel},
        {"mech", With(Pawn, [](auto& A) { A.ServerClass = "AZorvMechVehicle"; }), NCL::MechBlueprintLevel},
        {"raduri pawn", With(Pawn, [](auto& A) { A.ServerClass = "AZorvRaduriPawn"; }), NCL::RaduriPawnLevel},
        {"game state", Facts("AGameState"), NCL::GameStateOrvaneLevel},
        {"player state", Facts("APlayerState"), NCL::PlayerStateOrvaneLevel},
        {"player state subclass", Facts("AZorvPlayerStateBot"), NCL::ActorLevel},
        {"inventory", Facts("AZorvInventory"), NCL::InventoryLevel},
        {"minigame", Facts("AZorvMinigame"), NCL::MinigamePropHuntLevel},
        {"ostrich drop", Facts("ABGAOstrichDrop"), NCL::OstrichDropLevel},
        {"rift spawner", Facts("AZorvJunkRiftSpawner"), NCL::JunkRiftSpawnerLevel},
        {"unlisted building", Building, NCL::ActorLevel},
        {"vending machine", With(Building, [](auto& A) { A.ServerClass = "AZorvVendingMachine"; }),
         NCL::VendingMachineLevel},
        {"drone box", With(Building, [](auto& A) { A.ServerClass = "AZorvJunkRiftDroneBox"; }),
         NCL::JunkRiftDroneBoxLevel},
        {"trigger before class", With(Building, [](auto& A) { A.ServerClass = "AZorvRaduriRift", A.SignalKind = 1; }),
         NCL::CreativeTriggerLevel},
        {"button", With(Building, [](auto& A) { A.SignalKind = 2; }), NCL::CreativeButtonLevel},
        {"raduri rift", With(Building, [](auto& A) { A.ServerClass = "AZorvRaduriRift"; }), NCL::RaduriRiftLevel},
        {"deployed actor", Deployed, NCL::ActorLevel},
        {"barrel", With(Deployed, [](auto& A) { A.bIsCreativeBarrel = true, A.SignalKind = 1; }),
         NCL::CreativeBarrelLevel},
        {"deployed button", With(Deployed, [](auto& A) { A.SignalKind = 2; }), NCL::CreativeButtonLevel},
        {"rift portal", With(Deployed, [](auto& A) { A.DeployedClassPath = "/Game/Rift.ZOV_RiftPortal_Orvane_C"; }),
         NCL::RiftPortalLevel},
        {"rift portal item",
         With(Deployed, [](auto& A) { A.DeployedClassPath = "/Game/Rift.ZOV_RiftPortal_Item_Orvane_C"; }),
         NCL::RiftPortalItemLevel},
        {"rift portal in lower case",
         With(Deployed, [](auto& A) { A.DeployedClassPath = "/Game/Rift.zov_riftportal_orvane_c"; }),
         NCL::ActorLevel},
        {"rift portal suffix alone", With(Deployed, [](auto& A) { A.DeployedClassPath = ".ZOV_RiftPortal_Orvane_C"; }),
         NCL::RiftPortalLevel},
        {"hook", With(Facts("AZorvProjectileBase"), [&](auto& A) { A.Class = Hook; }), NCL::HookProjectileLevel},
        {"badger grape", With(Facts("AZorvProjectileBase"), [&](auto& A) { A.Class = Grape; }),
         NCL::HookProjectileLevel},
        {"badger bangs", With(Facts("AZorvProjectileBase"), [&](auto& A) { A.Class = Bangs; }),
         NCL::BadgerBangsProjectileLevel},
        {"proximity grenade", With(Facts("AZorvProjectileBase"), [&](auto& A) { A.Class = Prox; }),
         NCL::ProximityGrenadeLevel},
        {"other projectile", With(Facts("AZorvProjectileBase"), [&](auto& A) { A.Class = OtherProjectile; }),
         NCL::ActorLevel},
        {"hook in lower case", With(Facts("AZorvProjectileBase"), [&](auto& A) { A.Class = LowerHook; }),
         NCL::ActorLevel},
        {"projectile subclass", With(Facts("AZorvGrenadeProjectile"), [&](auto& A) { A.Class = Hook; }),
         NCL::ActorLevel},
    };
    for (const FActorCase& Case : Cases)
        EXPECT_EQ(&NativeClassNetCache::Get(Case.Actor), &NativeLevel(Case.Expected)) << Case.What;

    EXPECT_EQ(NativeClassNetCache::Get(FNetCacheActorFacts{}).GetMaxIndex(), 10);
    EXPECT_EQ(NativeClassNetCache::Get(Controller).GetMaxIndex(), 402);
    EXPECT_EQ(NativeClassNetCache::Get(Pawn).GetMaxIndex(), 183);
    EXPECT_EQ(NativeClassNetCache::Get(With(Facts("AZorvProjectileBase"), [&](auto& A) { A.Class = Grape; }))
                  .GetMaxIndex(),
              27);
    EXPECT_EQ(NativeClassNetCache::Get(Building).GetFromName("bDestroyed"), nullptr);
}

// Weapons and exact vehicles are handed to their generated chains.
TEST(NativeClassNetCache, WeaponsAndVehiclesGetGeneratedChains)
{
    FNetCacheActorFacts Weapon;
    Weapon.ServerClass = "AZorvWeaponRanged";
    Weapon.bIsWeapon = true;
    Weapon.Class = NativeClassNetCacheTestClass("/Game/Weapons/BP_Orv_Minigun.BP_Orv_Minigun_Spinner_C");
    EXPECT_EQ(&NativeClassNetCache::Get(Weapon),
              &ZorvWeaponNetCaches::ForClassName("BP_Orv_Minigun_Spinner_C", NativeClassNetCache::ActorLevel()));
    EXPECT_EQ(NativeClassNetCache::Get(Weapon).GetMaxIndex(), 42);

    FNetCacheActorFacts Vehicle;
    Vehicle.ServerClass = "AZorvOrvaneVehicle";
    Vehicle.bIsPawn = true;
    Vehicle.Class = NativeClassNetCacheTestClass("/Game/Vehicles/GolfCart.GolfCartVehicleSK_C");
    EXPECT_EQ(&NativeClassNetCache::Get(Vehicle),
              &ZorvVehicleNetCaches::ForClassName("GolfCartVehicleSK_C", NativeClassNetCache::OrvaneVehicleLevel()));
    EXPECT_EQ(NativeClassNetCache::Get(Vehicle).GetMaxIndex(), 107);
    // Only the exact vehicle class: a subclass is a pawn like any other.
    Vehicle.ServerClass = "AZorvOrvaneVehicleBoat";
    EXPECT_EQ(&NativeClassNetCache::Get(Vehicle), &NativeLevel(NCL::PlayerPawnBlueprintLevel));
}

TEST(NativeClassNetCache, AbilityInstanceChainByExactClassName)
{
    EXPECT_EQ(&NativeClassNetCache::ForAbilityInstance("GA_Orvane_TNT_WithTrajectory_C"),
              &NativeLevel(NCL::TrajectoryThrowLevel));
    for (const std::optional<std::string_view> Other :
         {std::optional<std::string_view>("ga_orvane_tnt_withtrajectory_c"),
          std::optional<std::string_view>("GA_Orvane_TNT_WithTrajectory"), std::optional<std::string_view>(""),
          std::optional<std::string_view>()})
        EXPECT_EQ(&NativeClassNetCache::ForAbilityInstance(Other), &NativeLevel(NCL::AbilityInstanceLevel));
}

TEST(NativeClassNetCache, StartupCheckPrintsItsVerdictAndReports)
{
    const std::vector<std::string> Expected = {
        "NativeClassNetCache: all 51 capture-known FieldNetIndex values match (PlayerController and Pawn chains).",
        "NativeClassNetCache: the M.A.R.D.O. chain has 200 fields (the player pawn has 183); ServerMoveNoBase is 36 "
        "on the mech and 36 on a player.",
        "NativeClassNetCache: ClientReceiveKillNotification is NOT among the capture-verified indices - we compute "
        "FieldNetIndex=298. If the elimination feed does not appear, this number is the first thing to doubt.",
    };
    EXPECT_EQ(NativeClassNetCache::StartupReport(RErederIzuravi{}), Expected);
    EXPECT_EQ(NativeClassNetCache::StartupReport(RErederIzuravi{{"VERIFY_NET_FIELDS", "1"}}), Expected);
    EXPECT_EQ(NativeClassNetCache::StartupReport(RErederIzuravi{{"VERIFY_NET_FIELDS", "false"}}), Expected);
    EXPECT_TRUE(NativeClassNetCache::StartupReport(RErederIzuravi{{"VERIFY_NET_FIELDS", "0"}}).empty());
    EXPECT_EQ(NativeClassNetCache::CaptureTable().size(), 51u);
}

// ctest runs every test in a process of its own, where this is the first use.
TEST(NativeClassNetCache, FirstUsePrintsTheStartupCheck)
{
    FLogCapture Capture;
    NativeClassNetCache::ActorLevel();
    if (Capture.Text().empty())
        GTEST_SKIP() << "the chains were built before this test ran, or VERIFY_NET_FIELDS is 0";
    std::string Expected;
    for (const std::string& Line : NativeClassNetCache::StartupReport(RErederIzuravi{})) Expected += Line + "\n";
    EXPECT_EQ(Capture.Text(), Expected);
}

TEST(NativeClassNetCache, StartupCheckMechLineFlagsDisagreement)
{
    // A pawn chain without the character level: the mech still has the name.
    const std::vector<std::string> Lines =
        NativeClassNetCache::VerifyLines(NativeLevel(NCL::PlayerControllerOrvaneLevel),
                                         NativeLevel(NCL::PlayerPawnBlueprintLevel), NativeLevel(NCL::ActorLevel));
    ASSERT_EQ(Lines.size(), 3u);
    EXPECT_EQ(Lines[1], "NativeClassNetCache: the M.A.R.D.O. chain has 10 fields (the player pawn has 183); "
                        "ServerMoveNoBase is MISSING on the mech and 36 on a player - THOSE SHOULD MATCH, a chain "
                        "level is wrong.");
}

// A declared name renamed so that it sorts elsewhere in its level shifts every
// capture name between its old and new place; the check names each of them
// and prints no report lines.
TEST(NativeClassNetCache, StartupCheckFailsOnARenamedControllerField)
{
    NativeClassNetCache::FDeclaredLists Lists = NativeClassNetCache::DeclaredLists();
    std::vector<std::string>& Controller = Lists[size_t(NCL::ZorvPlayerControllerLevel)];
    const auto Renamed = std::find(Controller.begin(), Controller.end(), "ClientActivateSlot");
    ASSERT_NE(Renamed, Controller.end());
    *Renamed = "ZClientActivateSlot"; // now between ..._GetConsoleVariable and ZorvClientPlaySound
    const auto Levels = NativeClassNetCache::BuildLevels(Lists);
    const auto Chain = [&](NCL Level) -> const FClassNetCache& { return *Levels[size_t(Level)]; };
    const int32_t NewPlace = Chain(NCL::PlayerControllerOrvaneLevel).GetFromName("ZClientActivateSlot")->FieldNetIndex;
    EXPECT_EQ(NewPlace, 244);

    std::vector<std::string> Expected = {
        "NativeClassNetCache: FIELD INDEX CHECK FAILED against the VR3.0 capture. Every RPC on the affected chain is "
        "landing on the wrong UFunction - fix the field tables before trusting anything else. (VERIFY_NET_FIELDS=0 "
        "silences this.)"};
    for (const NativeClassNetCache::FCapturePair& Pair : NativeClassNetCache::CaptureTable())
    {
        if (Pair.Index > 109 && Pair.Index <= NewPlace)
            Expected.push_back("  MISMATCH " + std::string(Pair.Name) + ": capture says " +
                               std::to_string(Pair.Index) + ", we have PC=" + std::to_string(Pair.Index - 1) +
                               " Pawn=-");
    }
    Expected.push_back("  MISSING  ClientActivateSlot: in the capture, in neither of our field tables");
    EXPECT_EQ(NativeClassNetCache::VerifyLines(Chain(NCL::PlayerControllerOrvaneLevel),
                                               Chain(NCL::PlayerPawnBlueprintLevel), Chain(NCL::MechBlueprintLevel)),
              Expected);
    EXPECT_EQ(Expected.size(), 26u);
}

TEST(NativeClassNetCache, FieldIndexWidthIsTheChainCountPlusOne)
{
    struct FWireCase
    {
        NCL Chain;
        const char* Name;
        const char* Bits;
    };
    const FWireCase Cases[] = {
        // 403 values: nine bits at most, fewer where a one could not stay below 403.
        {NCL::PlayerControllerOrvaneLevel, "ClientRestart", "111001000"},
        {NCL::PlayerControllerOrvaneLevel, "ViewTargetInventory", "100010011"},
        // 11 values: 9 stops after four bits.
        {NCL::ActorLevel, "Role", "1001"},
        {NCL::ActorLevel, "AttachmentReplication", "0000"},
        // 3 values.
        {NCL::TrajectoryThrowLevel, "Spawn Server Projectile Involuntary", "1"},
    };
    for (const FWireCase& Case : Cases)
    {
        const FClassNetCache& Chain = NativeLevel(Case.Chain);
        EXPECT_EQ(NetFieldIndex::WireMax(Chain), uint32_t(Chain.GetMaxIndex() + 1));
        FBitWriter Writer(0, true);
        NetFieldIndex::Write(Writer, Chain, *Chain.GetFromName(Case.Name));
        EXPECT_EQ(test::BitsOf(Writer), Case.Bits) << Case.Name;
        FBitReader Reader(std::vector<uint8_t>(Writer.GetData(), Writer.GetData() + Writer.GetNumBytes()),
                          Writer.GetNumBits());
        EXPECT_EQ(NetFieldIndex::Read(Reader, Chain), Chain.GetFromName(Case.Name));
    }
    // A field of another chain is refused, not written at the wrong width.
    FBitWriter Refused(0, true);
    EXPECT_THROW(NetFieldIndex::Write(Refused, NativeLevel(NCL::PlayerControllerOrvaneLevel),
                                      *NativeLevel(NCL::PlayerPawnBlueprintLevel).GetFromName("ServerMoveNoBase")),
                 std::logic_error);
    EXPECT_EQ(Refused.GetNumBits(), 0);

    // The one value past the last field names nothing.
    FBitWriter Writer(0, true);
    uint32_t PastEnd = 402;
    Writer.SerializeInt(PastEnd, 403);
    FBitReader Reader(std::vector<uint8_t>(Writer.GetData(), Writer.GetData() + Writer.GetNumBytes()),
                      Writer.GetNumBits());
    EXPECT_EQ(NetFieldIndex::Read(Reader, NativeLevel(NCL::PlayerControllerOrvaneLevel)), nullptr);
}

} // namespace
} // namespace vorel
