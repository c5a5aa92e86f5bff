// The world's other loot sources and props: hydrants and the stand-ins of
// map props, supply llamas, campfires and vending machines.

#include "TestKit/MatchTestKit.h"
#include "TestKit/WorldTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Level.h"
#include "Data/MapWalls.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/EnvCampfires.h"
#include "Game/Loot/Hydrants.h"
#include "Game/Loot/SupplyLlamas.h"
#include "Game/Loot/VendingMachines.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Loot/ZorvHydrant.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "GameModes/WarmupStarts.h"
#include "Physics/TerrainHeightMap.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <typeinfo>

using namespace vorel;
using namespace vorel::test;

namespace
{

FVector operator+(const FVector& A, const FVector& B) { return FVector{A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }

class WorldLootSources : public ::testing::Test
{
protected:
    void Start(const std::vector<FSettingPair>& Settings = {})
    {
        Channels.reset();
        World = MakeMatchTestWorld(Settings);
        Players = 0;
    }
    APlayerController* Player(const FVector& At)
    {
        APlayerController* Added = AddMatchPlayer(*World, uint32_t(Players++));
        Added->Pawn->SetActorLocation(At);
        return Added;
    }
    void TearDown() override
    {
        if (World && Channels) Channels->Clear(*World);
    }
    template <typename T>
    std::vector<T*> All() const
    {
        std::vector<T*> Out;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Typed = dynamic_cast<T*>(Actor); Typed != nullptr && !Actor->bActorIsBeingDestroyed)
                    Out.push_back(Typed);
        return Out;
    }

    FQuietLog Quiet;
    std::unique_ptr<FMatchChannels> Channels = std::make_unique<FMatchChannels>();
    std::unique_ptr<UWorld> World;
    int Players = 0;
};

// ---- Hydrants and prop stand-ins -----------------------------------------------------------

TEST_F(WorldLootSources, StandInsTakeTheirClassFromThePathAlone)
{
    Start();
    // A town's kit wall that the map's wall set lists.
    std::string WallPath;
    static const std::regex KitWall("PBWA_[WSM][12]_[A-Za-z]+_C_[0-9]+");
    for (const std::string_view Key : ZorvMapWalls::KeyList())
        if (const size_t Dot = Key.find('.'); std::regex_match(std::string(Key.substr(Dot + 1)), KitWall))
        {
            const std::string Level(Key.substr(0, Dot));
            WallPath = "/Game/Vorel/Maps/Towns/" + Level + "." + Level + ":PersistentLevel." + std::string(Key.substr(Dot + 1));
            break;
        }
    ASSERT_FALSE(WallPath.empty());
    const struct
    {
        std::string_view Path;
        const std::type_info* Class;
    } Cases[] = {
        {"/Game/Maps/Town.Town:PersistentLevel.FireHydrant_3", &typeid(AZorvHydrant)},
        {"/Game/Maps/Town.Town:PersistentLevel.fire_HYDRANT_7", &typeid(AZorvHydrant)},
        {"/Game/Maps/HydrantPark.HydrantPark:PersistentLevel.Bench_1", &typeid(ABuildingActor)},
        {WallPath, &typeid(ABuildingWall)},
        {"/Game/Maps/Town.Town:PersistentLevel.PBWA_W1_Solid_C_17", &typeid(ABuildingActor)},
        {"/Game/Maps/Town.Town:PersistentLevel.PBWA_W1_Solid_Hydrant_C_2", &typeid(AZorvHydrant)},
        {"/Game/Maps/Town.Town:PersistentLevel.PBWA_W1_Floor_C_3", &typeid(ABuildingActor)},
    };
    for (const auto& Case : Cases)
    {
        ABuildingActor* Actor = ZorvHydrants::StandInFor(*World, Case.Path);
        ASSERT_NE(Actor, nullptr) << Case.Path;
        EXPECT_EQ(typeid(*Actor), *Case.Class) << Case.Path;
        EXPECT_EQ(ZorvHydrants::StandInFor(*World, Case.Path), Actor) << "one path, one actor";
    }
    EXPECT_EQ(ZorvHydrants::StandInFor(*World, "FireHydrant_3"), nullptr) << "no package part: no stand-in";
    EXPECT_FALSE(ZorvHydrants::IsKnownProp("/Game/Maps/Town.Town:PersistentLevel.FireHydrant_3", FVector{}))
        << "the prop bake knows no prop yet";
}

TEST_F(WorldLootSources, AHydrantBurstsOnce)
{
    Start();
    const std::string Path = "/Game/Maps/Town.Town:PersistentLevel.FireHydrant_3";
    auto* Hydrant = static_cast<AZorvHydrant*>(ZorvHydrants::StandInFor(*World, Path));
    FLogCapture Capture;
    ZorvHydrants::OnDamaged(*World, *Hydrant, Path, FVector{});
    EXPECT_EQ(Hydrant->CustomState, "Exploded");
    EXPECT_TRUE(Capture.Contains("ZorvHydrants: FireHydrant_3 burst, but it is not in the props bake - no fall-damage "
                                 "cover for its launch."));
    const size_t Before = Capture.Text().size();
    ZorvHydrants::OnDamaged(*World, *Hydrant, Path, FVector{});
    // The capture holds the whole process's lines (the world's own start
    // may still be logging), so only the hydrants' are looked at.
    EXPECT_EQ(Capture.Text().find("ZorvHydrants", Before), std::string::npos)
        << "a burst hydrant changes nothing and writes nothing";

    Start({{"HYDRANT_BURST", "0"}});
    auto* Dry = static_cast<AZorvHydrant*>(ZorvHydrants::StandInFor(*World, Path));
    ZorvHydrants::OnDamaged(*World, *Dry, Path, FVector{});
    EXPECT_FALSE(Dry->CustomState.has_value());
}

TEST_F(WorldLootSources, TheWaterColumnCoversOncePerSecond)
{
    Start();
    auto* First = static_cast<AZorvHydrant*>(ZorvHydrants::StandInFor(*World, "/Game/M/T.T:PersistentLevel.Hydrant_1"));
    auto* Second = static_cast<AZorvHydrant*>(ZorvHydrants::StandInFor(*World, "/Game/M/T.T:PersistentLevel.Hydrant_2"));
    ZorvHydrants::FState& State = World->GetSubsystem<ZorvHydrants::FState>();
    const FVector Water{1000.0f, 0.0f, 0.0f};
    State.Bursts.push_back({First, Water});
    State.Bursts.push_back({Second, Water});
    const struct
    {
        FVector Offset;
        bool bCovered;
    } Cases[] = {
        {{89.0f, 0.0f, 300.0f}, true}, {{91.0f, 0.0f, 0.0f}, false}, {{0.0f, 0.0f, 331.0f}, false},
        {{0.0f, 0.0f, -61.0f}, false}, {{0.0f, 0.0f, -60.0f}, true},
    };
    std::vector<APlayerController*> Standing;
    for (const auto& Case : Cases) Standing.push_back(Player(Water + Case.Offset));
    FLogCapture Capture;
    ZorvHydrants::Tick(*World, 10.0f);
    for (size_t Index = 0; Index < std::size(Cases); ++Index)
        EXPECT_EQ(Standing[Index]->Pawn->ShockwaveImmuneUntil == 18.0f, Cases[Index].bCovered) << Index;
    EXPECT_EQ(Capture.CountOf("'s water - launched by its own client, no fall damage."), 2u)
        << "two hydrants, one cover a second";
    EXPECT_EQ(Capture.CountOf("is in Hydrant_1's water"), 2u);
    ZorvHydrants::Tick(*World, 10.5f);
    EXPECT_EQ(Standing[0]->Pawn->ShockwaveImmuneUntil, 18.0f);
    ZorvHydrants::Tick(*World, 11.0f);
    EXPECT_EQ(Standing[0]->Pawn->ShockwaveImmuneUntil, 19.0f);
    First->Destroy();
    Second->Destroy();
    ZorvHydrants::Tick(*World, 12.0f);
    EXPECT_EQ(Standing[0]->Pawn->ShockwaveImmuneUntil, 19.0f) << "a destroyed hydrant covers no more";
    EXPECT_TRUE(State.Bursts.empty());
}

// ---- Supply llamas -------------------------------------------------------------------------

TEST_F(WorldLootSources, LlamasStandOnTheWarmupRing)
{
    Start({{"LLAMA_SEED", "77"}});
    FLogCapture Capture;
    ZorvSupplyLlamas::Tick(*World, 0.0);
    ZorvSupplyLlamas::Tick(*World, 1.0);
    const std::vector<AZorvOrvaneSupplyDropLlama*> Llamas = All<AZorvOrvaneSupplyDropLlama>();
    ASSERT_EQ(Llamas.size(), 5u);
    const FVector Anchor = ZorvWarmupStarts::Anchor();
    for (size_t Index = 0; Index < Llamas.size(); ++Index)
    {
        const float Angle = float(Index) * 72.0f * std::numbers::pi_v<float> / 180.0f;
        EXPECT_NEAR(Llamas[Index]->Location.X, Anchor.X + std::cos(Angle) * 1200.0f, 0.05f) << Index;
        EXPECT_NEAR(Llamas[Index]->Location.Y, Anchor.Y + std::sin(Angle) * 1200.0f, 0.05f) << Index;
        EXPECT_EQ(Llamas[Index]->Location.Z, Anchor.Z + 87.0f);
        EXPECT_GE(Llamas[Index]->Rotation.Yaw, -180.0f);
        EXPECT_LT(Llamas[Index]->Rotation.Yaw, 180.0f);
        EXPECT_TRUE(Llamas[Index]->bReplicates);
    }
    EXPECT_TRUE(Capture.Contains("ZorvSupplyLlamas: SPAWN_AT_WARMUP - placing 5 llama(s) in a 1200u ring around"));
    EXPECT_TRUE(Capture.Contains("ZorvSupplyLlamas: llama 5 at ("));
    EXPECT_TRUE(Llamas[0]->Search());
    EXPECT_FALSE(Llamas[0]->Search()) << "only the first opening";
    const float FirstYaw = Llamas[0]->Rotation.Yaw;

    Start({{"LLAMA_SEED", "77"}});
    ZorvSupplyLlamas::Tick(*World, 0.0);
    EXPECT_EQ(All<AZorvOrvaneSupplyDropLlama>().front()->Rotation.Yaw, FirstYaw) << "the same seed, the same yaws";
}

TEST_F(WorldLootSources, LlamaCountsAndSwitches)
{
    for (const char* Count : {"0", "-2"})
    {
        Start({{"LLAMA_COUNT", Count}});
        FLogCapture Capture;
        ZorvSupplyLlamas::Tick(*World, 0.0);
        EXPECT_TRUE(All<AZorvOrvaneSupplyDropLlama>().empty()) << Count;
        EXPECT_TRUE(Capture.Contains(std::string("placing ") + Count + " llama(s)")) << Count;
    }
    Start({{"LLAMAS_ENABLED", "0"}});
    ZorvSupplyLlamas::Tick(*World, 0.0);
    EXPECT_TRUE(All<AZorvOrvaneSupplyDropLlama>().empty());
    EXPECT_FALSE(World->GetSubsystem<ZorvSupplyLlamas::FSupplyLlamaState>().Placed);

    SCOPED_TRACE("across the map: on the test map's land, 87 above it");
    Start({{"SPAWN_AT_WARMUP", "0"}, {"LLAMA_COUNT", "3"}});
    ZorvSupplyLlamas::Tick(*World, 0.0);
    const std::vector<AZorvOrvaneSupplyDropLlama*> Llamas = All<AZorvOrvaneSupplyDropLlama>();
    EXPECT_EQ(Llamas.size(), 3u);
    for (const AZorvOrvaneSupplyDropLlama* Llama : Llamas)
    {
        const std::optional<float> Ground = TerrainHeightMap::LandscapeAt(Llama->Location.X, Llama->Location.Y);
        ASSERT_TRUE(Ground);
        EXPECT_GT(*Ground, 0.0f);
        EXPECT_EQ(Llama->Location.Z, *Ground + 87.0f);
    }
}

// ---- Campfires -----------------------------------------------------------------------------

TEST_F(WorldLootSources, CampfirePathsAndPlacements)
{
    const std::span<const FMapPlacement> Rows = ZorvEnvCampfires::CampfirePlacements();
    ASSERT_EQ(Rows.size(), 52u) << "the map generator writes Campfires.txt beside the program";
    const struct
    {
        std::string Path;
        bool bCampfire;
    } Cases[] = {
        {"/Game/M/T.T:PersistentLevel.Orvane_Prop_Recreation_CampFire_C_9", true},
        {"/Game/M/T.T:PersistentLevel.B_EnvCampfire_2", true},
        {"zov_orvane_season7_b_fire", true},
        {"/Game/M/T.T:PersistentLevel." + Rows[0].Actor, true},
        {"/Game/M/T.T:PersistentLevel." + Rows[0].Actor + "x", false},
        {Rows[0].Actor, Rows[0].Actor.find("CampFire") != std::string::npos},
        {"/Game/M/T.T:PersistentLevel.Barrel_2", false},
    };
    for (const auto& Case : Cases) EXPECT_EQ(ZorvEnvCampfires::IsCampfirePath(Case.Path), Case.bCampfire) << Case.Path;
    // The generator names two campfires twice: the nearest row gives the centre.
    std::map<std::string, std::vector<FVector>> ByName;
    for (const FMapPlacement& Row : Rows) ByName[Row.Actor].push_back(Row.Location);
    size_t Twice = 0;
    for (const auto& [Name, Locations] : ByName)
        if (Locations.size() == 2)
        {
            ++Twice;
            for (const FVector& Near : Locations)
                EXPECT_EQ(ZorvEnvCampfires::LocationFor("/Game/M/T.T:PersistentLevel." + Name, Near + FVector{5, 5, 5}),
                          Near);
        }
    EXPECT_EQ(Twice, 2u);
    EXPECT_FALSE(ZorvEnvCampfires::LocationFor("/Game/M/T.T:PersistentLevel.Nowhere_1", FVector{}).has_value());
}

TEST_F(WorldLootSources, ALitCampfireHealsForTwentyFiveSecondsThenDouses)
{
    Start();
    const FVector Fire{5000.0f, 5000.0f, 100.0f};
    APlayerController* Lighter = Player(Fire);
    APlayerController* Above = Player(Fire + FVector{0.0f, 0.0f, 100.0f});
    APlayerController* Below = Player(Fire + FVector{0.0f, 0.0f, -100.0f});
    APlayerController* Aside = Player(Fire + FVector{257.0f, 0.0f, 0.0f});
    for (APlayerController* Each : {Lighter, Above, Below, Aside})
    {
        UZorvHealthSet* Health = UZorvHealthSet::Of(Each->PlayerState.Get());
        ASSERT_NE(Health, nullptr);
        Health->MaxHealth = 100.0f;
        Health->Health = 30.0f;
        Health->Shield = 0.0f;
    }
    auto* Campfire = World->MapActorRegistry.GetOrCreate<AZorvEnvCampfire>("/Game/M/T.T:PersistentLevel.EnvCampfire_1");
    ASSERT_NE(Campfire, nullptr);
    EXPECT_EQ(Campfire->LitRepBool, -1);
    World->TimeSeconds = 10.0f;
    EXPECT_TRUE(ZorvEnvCampfires::Light(*World, *Campfire, "/Game/M/T.T:PersistentLevel.EnvCampfire_1",
                                        Lighter->Pawn.Get()));
    EXPECT_EQ(Campfire->FireLocation, Fire) << "not a placement: centred on the lighter";
    EXPECT_EQ(Campfire->LitRepBool, 1);
    ASSERT_NE(Campfire->AbilitySystem, nullptr);
    EXPECT_TRUE(Campfire->AbilitySystem->HasGameplayCue("GameplayCue.Orvane.EnvCampfire.Fire"));
    EXPECT_FALSE(ZorvEnvCampfires::Light(*World, *Campfire, "", Lighter->Pawn.Get())) << "already lit";

    for (int32_t Second = 1; Second <= 25; ++Second) ZorvEnvCampfires::Tick(*World, 10.0f + float(Second));
    EXPECT_EQ(UZorvHealthSet::Of(Lighter->PlayerState.Get())->Health, 80.0f);
    EXPECT_EQ(UZorvHealthSet::Of(Above->PlayerState.Get())->Health, 80.0f);
    EXPECT_EQ(UZorvHealthSet::Of(Below->PlayerState.Get())->Health, 30.0f);
    EXPECT_EQ(UZorvHealthSet::Of(Aside->PlayerState.Get())->Health, 30.0f);
    EXPECT_EQ(UZorvHealthSet::Of(Lighter->PlayerState.Get())->Shield, 0.0f);
    EXPECT_EQ(Campfire->LitRepBool, 0);
    EXPECT_TRUE(Campfire->BeenUsed);
    EXPECT_FALSE(Campfire->AbilitySystem->HasGameplayCue("GameplayCue.Orvane.EnvCampfire.Fire"));
    EXPECT_TRUE(Campfire->AbilitySystem->HasGameplayCue("GameplayCue.Orvane.EnvCampfire.Doused"));
    ZorvEnvCampfires::Tick(*World, 36.0f);
    EXPECT_EQ(UZorvHealthSet::Of(Lighter->PlayerState.Get())->Health, 80.0f) << "burnt out";
    EXPECT_FALSE(ZorvEnvCampfires::Light(*World, *Campfire, "", Lighter->Pawn.Get()));
    ZorvEnvCampfires::Tick(*World, 94.9f);
    EXPECT_TRUE(Campfire->AbilitySystem->HasGameplayCue("GameplayCue.Orvane.EnvCampfire.Doused"));
    ZorvEnvCampfires::Tick(*World, 95.0f);
    EXPECT_FALSE(Campfire->AbilitySystem->HasGameplayCue("GameplayCue.Orvane.EnvCampfire.Doused"));

    Start({{"ENV_CAMPFIRES", "0"}});
    auto* Off = World->MapActorRegistry.GetOrCreate<AZorvEnvCampfire>("/Game/M/T.T:PersistentLevel.EnvCampfire_1");
    EXPECT_FALSE(ZorvEnvCampfires::Light(*World, *Off, "", nullptr));
    EXPECT_EQ(Off->LitRepBool, -1);
    SCOPED_TRACE("without a pawn and a placement the fire is at the origin");
    Start();
    auto* Alone = World->MapActorRegistry.GetOrCreate<AZorvEnvCampfire>("/Game/M/T.T:PersistentLevel.EnvCampfire_1");
    EXPECT_TRUE(ZorvEnvCampfires::Light(*World, *Alone, "/Game/M/T.T:PersistentLevel.EnvCampfire_1", nullptr));
    EXPECT_EQ(Alone->FireLocation, FVector{});
}

// ---- Vending machines ------------------------------------------------------------------------

class VendingMachinesTest : public WorldLootSources
{
protected:
    using V = ZorvVendingMachines;

    V::FVendingState& State() { return World->GetSubsystem<V::FVendingState>(); }
    // A client that reports every machine's level as loaded.
    APlayerController* Knowing(const FVector& At)
    {
        APlayerController* Added = Player(At);
        for (const std::unique_ptr<V::FMachine>& Machine : State().Machines)
            Added->NetConnection->VisibleLevelNames.insert(Machine->Prop.Package);
        Added->NetConnection->LevelVisibilityVersion = UNetConnection::NextLevelVisibilityVersion();
        return Added;
    }
    V::FMachine* FirstStocked()
    {
        for (const std::unique_ptr<V::FMachine>& Machine : State().Machines)
            if (!Machine->Gone) return Machine.get();
        return nullptr;
    }
    std::string PathOf(const V::FMachine& Machine) const { return *Machine.Prop.PathFor(Players0()); }
    UNetConnection* Players0() const { return World->NetDriver->GetClientConnections()[0]; }
};

TEST_F(VendingMachinesTest, RarityRulesAndTheSeed)
{
    const auto Rarities = [&](const std::vector<FSettingPair>& Settings) {
        Start(Settings);
        V::Tick(*World, 0.0f);
        std::vector<int32_t> Out;
        for (const std::unique_ptr<V::FMachine>& Machine : State().Machines)
            Out.push_back(Machine->Gone ? -1 : Machine->Rarity);
        return Out;
    };
    ASSERT_EQ(V::BakedMachines().size(), 59u) << "the map generator writes VendingMachines.txt beside the program";
    const std::vector<int32_t> Defaults = Rarities({{"VENDING_SEED", "5"}});
    EXPECT_EQ(Defaults, Rarities({{"VENDING_SEED", "5"}}));
    EXPECT_GT(std::count(Defaults.begin(), Defaults.end(), -1), 10);
    for (const int32_t Rarity : Defaults) EXPECT_TRUE(Rarity == -1 || (Rarity >= 2 && Rarity <= 4)) << Rarity;
    for (const int32_t Rarity : Rarities({{"VENDING_SEED", "5"}, {"VENDING_KEEP_ALL", "1"}}))
        EXPECT_TRUE(Rarity >= 2 && Rarity <= 4) << Rarity;
    for (const int32_t Rarity : Rarities({{"VENDING_SEED", "5"}, {"VENDING_RARITY_KEYS", "direct"}}))
        EXPECT_TRUE(Rarity == -1 || Rarity == 3 || Rarity == 4) << Rarity;
    Rarities({{"VENDING_MACHINES", "0"}});
    EXPECT_FALSE(State().Stocked);
    auto Unlistening = MakeWorldForTest();
    V::Tick(*Unlistening, 0.0f);
    EXPECT_FALSE(Unlistening->GetSubsystem<V::FVendingState>().Stocked) << "no driver, no rolling";
}

TEST_F(VendingMachinesTest, StandInsServeOnlyTheClientsThatKnowTheirPath)
{
    Start({{"VENDING_SEED", "5"}, {"VENDING_KEEP_ALL", "1"}});
    APlayerController* Plain = Knowing(FVector{});
    APlayerController* Instanced = Player(FVector{});
    APlayerController* Unloaded = Player(FVector{});
    V::FMachine& Machine = *State().Machines[0];
    Instanced->NetConnection->LatestLevelInstanceByFile[Machine.Prop.Package] = "/Game/Inst/Town_Instance_2";
    Instanced->NetConnection->LevelVisibilityVersion = UNetConnection::NextLevelVisibilityVersion();
    V::Tick(*World, 0.0f);
    ASSERT_EQ(Machine.StandIns.size(), 2u);
    const AZorvVendingMachine* ForPlain = Machine.StandIns[0].Get();
    const AZorvVendingMachine* ForInstance = Machine.StandIns[1].Get();
    EXPECT_NE(ForPlain->MachinePath, ForInstance->MachinePath);
    EXPECT_TRUE(ForInstance->MachinePath.starts_with("/Game/Inst/Town_Instance_2."));
    EXPECT_TRUE(ForPlain->IsNetRelevantFor(Plain, std::nullopt));
    EXPECT_FALSE(ForPlain->IsNetRelevantFor(Instanced, std::nullopt));
    EXPECT_TRUE(ForInstance->IsNetRelevantFor(Instanced, std::nullopt));
    EXPECT_FALSE(ForInstance->IsNetRelevantFor(Plain, std::nullopt));
    EXPECT_FALSE(ForPlain->IsNetRelevantFor(Unloaded, std::nullopt));
    EXPECT_FALSE(ForPlain->IsNetRelevantFor(Plain->Pawn.Get(), std::nullopt)) << "only a player controller views";
    EXPECT_FALSE(ForPlain->bPlayerPlaced);
    EXPECT_TRUE(ForPlain->bUseInstanceLootValueOverrides);
    EXPECT_EQ(ForPlain->OverrideVendingMachineRarity, Machine.Rarity);
    for (size_t Slot = 0; Slot < 3; ++Slot) EXPECT_EQ(ForPlain->ItemCollections[Slot].OutputItem, Machine.SlotItems[Slot]);

    SCOPED_TRACE("once it reports the level, the next scan serves it");
    Unloaded->NetConnection->VisibleLevelNames.insert(Machine.Prop.Package);
    Unloaded->NetConnection->LevelVisibilityVersion = UNetConnection::NextLevelVisibilityVersion();
    V::Tick(*World, 0.5f);
    EXPECT_EQ(Machine.StandIns.size(), 2u) << "scans are a second apart";
    V::Tick(*World, 1.0f);
    EXPECT_EQ(Machine.StandIns.size(), 2u) << "the same path as the first client: its stand-in serves";
    EXPECT_TRUE(ForPlain->IsNetRelevantFor(Unloaded, std::nullopt));
}

TEST_F(VendingMachinesTest, ClaimDispenseAndGone)
{
    Start({{"VENDING_SEED", "5"}, {"VENDING_DISPENSE_DELAY", "abc"}});
    APlayerController* Claimer = Knowing(FVector{});
    V::Tick(*World, 0.0f);
    V::FMachine* Machine = FirstStocked();
    ASSERT_NE(Machine, nullptr);
    Claimer->Pawn->SetActorLocation(Machine->Prop.Location + FVector{100.0f, 0.0f, 0.0f});
    const std::string Path = PathOf(*Machine);
    FLogCapture Capture;
    EXPECT_FALSE(V::TryClaim(*Claimer, "/Game/M/T.T:PersistentLevel.Barrel_2"));
    EXPECT_TRUE(V::TryClaim(*Claimer, "/Game/M/T.T:PersistentLevel.B_Orvane_VendingMachine_C_999"));
    EXPECT_TRUE(Capture.Contains("claim on '/Game/M/T.T:PersistentLevel.B_Orvane_VendingMachine_C_999' ignored - not "
                                 "a known machine"));
    World->TimeSeconds = 2.0f;
    EXPECT_TRUE(V::TryClaim(*Claimer, Path));
    EXPECT_TRUE(Machine->Claimed);
    EXPECT_EQ(Machine->DispenseTime, 3.0f) << "an unparsable delay is 1 s";
    EXPECT_TRUE(Capture.Contains("ZorvVendingMachines: " + Claimer->Name.ToString() + " claimed " + Machine->Name()));
    EXPECT_TRUE(V::TryClaim(*Claimer, Path));
    EXPECT_TRUE(Capture.Contains("ignored - already claimed"));
    const int32_t Shown = Machine->ShownSlot;
    V::ForceCycle(World.get(), Path);
    EXPECT_EQ(Machine->ShownSlot, Shown) << "a claimed machine does not cycle";

    V::Tick(*World, 3.0f);
    size_t Dispensed = 0;
    for (const AZorvPickup* Pickup : All<AZorvPickup>()) Dispensed += Pickup->bTossedFromContainer;
    EXPECT_EQ(Dispensed, Machine->SlotDrops[size_t(Machine->ClaimedSlot)].size());
    EXPECT_EQ(Machine->DestroyTime, 4.0f);
    V::Tick(*World, 4.0f);
    EXPECT_TRUE(Machine->Gone);
    for (const TWeakObjectPtr<AZorvVendingMachine>& StandIn : Machine->StandIns)
        EXPECT_TRUE(StandIn.Get() == nullptr || StandIn.Get()->bActorIsBeingDestroyed);
    EXPECT_TRUE(V::TryClaim(*Claimer, Path));
    EXPECT_TRUE(Capture.Contains("ignored - it is gone"));
}

TEST_F(VendingMachinesTest, ClaimsOutOfReachAreRefused)
{
    Start({{"VENDING_SEED", "5"}});
    APlayerController* Claimer = Knowing(FVector{});
    V::Tick(*World, 0.0f);
    V::FMachine* Machine = FirstStocked();
    ASSERT_NE(Machine, nullptr);
    Claimer->Pawn->SetActorLocation(Machine->Prop.Location + FVector{5000.0f, 0.0f, 0.0f});
    FLogCapture Capture;
    EXPECT_TRUE(V::TryClaim(*Claimer, PathOf(*Machine)));
    EXPECT_FALSE(Machine->Claimed);
    EXPECT_TRUE(Capture.Contains("ignored - out of reach"));
}

TEST_F(VendingMachinesTest, APickaxeHitCyclesAtOnce)
{
    Start({{"VENDING_SEED", "5"}});
    Knowing(FVector{});
    V::Tick(*World, 0.0f);
    V::FMachine* Machine = FirstStocked();
    ASSERT_NE(Machine, nullptr);
    V::Tick(*World, 0.1f); // the first advance falls on the tick after the stand-in appears
    const int32_t Shown = Machine->ShownSlot;
    World->TimeSeconds = 1.0f;
    V::ForceCycle(World.get(), PathOf(*Machine));
    EXPECT_EQ(Machine->ShownSlot, (Shown + 1) % 3);
    AZorvVendingMachine* StandIn = Machine->StandIns[0].Get();
    EXPECT_TRUE(StandIn->WasHit);
    constexpr std::array<std::string_view, 3> Costs{"WoodItemData", "StoneItemData", "MetalItemData"};
    EXPECT_EQ(StandIn->ActiveInputItem->Name.ToString(), Costs[size_t(Machine->ShownSlot)]);
    EXPECT_GE(Machine->NextAdvanceTime, 4.5f);
    EXPECT_LE(Machine->NextAdvanceTime, 5.5f);
    V::Tick(*World, 1.4f);
    EXPECT_TRUE(StandIn->WasHit);
    V::Tick(*World, 1.5f);
    EXPECT_FALSE(StandIn->WasHit);
}

// A client that knew no machine at one scan and reports a level afterwards
// is served at the next scan, whichever way it loaded the level.
TEST_F(VendingMachinesTest, ALevelReportedAfterAScanIsServedAtTheNext)
{
    const struct
    {
        std::string_view Name;
        std::string_view Instance;
    } Cases[] = {{"loaded plainly", ""}, {"loaded as an instance", "/Game/Inst/Town_Instance_2"}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Start({{"VENDING_SEED", "5"}, {"VENDING_KEEP_ALL", "1"}});
        APlayerController* Late = Player(FVector{});
        V::Tick(*World, 0.0f);
        V::FMachine& Machine = *State().Machines[0];
        ASSERT_TRUE(Machine.StandIns.empty());
        if (Case.Instance.empty())
            Late->NetConnection->VisibleLevelNames.insert(Machine.Prop.Package);
        else
            Late->NetConnection->LatestLevelInstanceByFile[Machine.Prop.Package] = std::string(Case.Instance);
        Late->NetConnection->LevelVisibilityVersion = UNetConnection::NextLevelVisibilityVersion();
        V::Tick(*World, 1.0f);
        ASSERT_EQ(Machine.StandIns.size(), 1u);
        EXPECT_EQ(Machine.StandIns[0].Get()->MachinePath, PathOf(Machine));
        EXPECT_TRUE(Machine.StandIns[0].Get()->IsNetRelevantFor(Late, std::nullopt));
    }
}

// In a world where no machine cycles, a time set from outside the tick (a
// claim, a stand-in made for a path) is still met by the first tick at it.
TEST_F(VendingMachinesTest, TimesSetBetweenTicksFallDueOnTime)
{
    const struct
    {
        std::string_view Name;
        void (*Act)(UWorld& World, V::FMachine& Machine, APlayerController& Player, const std::string& Path);
        bool (*Done)(const V::FMachine& Machine);
    } Cases[] = {
        {"a claim dispenses after its delay",
         [](UWorld&, V::FMachine& Machine, APlayerController& Player, const std::string& Path) {
             Player.Pawn->SetActorLocation(Machine.Prop.Location + FVector{100.0f, 0.0f, 0.0f});
             EXPECT_TRUE(V::TryClaim(Player, Path));
             EXPECT_TRUE(Machine.Claimed);
         },
         [](const V::FMachine& Machine) { return Machine.DestroyTime == 3.0f; }},
        {"a first stand-in starts the cycle at once",
         [](UWorld& World, V::FMachine& Machine, APlayerController&, const std::string& Path) {
             V::EnsureStandIn(World, *World.NetDriver, Machine, Path, World.TimeSeconds);
             EXPECT_EQ(Machine.StandIns.size(), 1u);
         },
         [](const V::FMachine& Machine) { return Machine.ShownSlot == 1; }},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Start({{"VENDING_SEED", "5"}});
        APlayerController* Unknowing = Player(FVector{});
        V::Tick(*World, 0.0f);
        V::FMachine* Machine = FirstStocked();
        ASSERT_NE(Machine, nullptr);
        ASSERT_TRUE(Machine->StandIns.empty()) << "the client reported no level";
        V::Tick(*World, 0.5f);
        World->TimeSeconds = 1.0f;
        Case.Act(*World, *Machine, *Unknowing, Machine->Prop.Build("/Game/Elsewhere/Instance_9"));
        EXPECT_FALSE(Case.Done(*Machine));
        V::Tick(*World, 2.0f);
        EXPECT_TRUE(Case.Done(*Machine));
    }
}

} // namespace
