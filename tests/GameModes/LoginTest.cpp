#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/WarmupStarts.h"
#include "GameModes/ZorvTeamPrivateInfo.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"
#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

using namespace vorel;

namespace
{

std::unique_ptr<UWorld> MakeLoginWorld(std::initializer_list<FSettingPair> Settings = {})
{
    auto World = std::make_unique<UWorld>();
    EXPECT_TRUE(StartMatchWorld(*World, RErederIzuravi(Settings), FUrl{}, false));
    return World;
}

APlayerController* LoginForTest(UWorld& World, std::string_view Options, const FUniqueNetIdRepl& Id = {})
{
    std::string Error;
    APlayerController* Controller = World.GameMode->Login(Options, Id, Error);
    EXPECT_EQ(Error, "");
    return Controller;
}

} // namespace

TEST(Login, TheFirstPlayerGetsTeam3Squad0AndEverythingAPlayerOwns)
{
    auto World = MakeLoginWorld();
    AGameModeBase& Mode = *World->GameMode;
    APlayerController* Controller = LoginForTest(*World, "?Game=Solo", FUniqueNetIdRepl(FName("QTL"), "ab12"));
    ASSERT_NE(Controller, nullptr);
    APlayerState* State = Controller->PlayerState.Get();
    ASSERT_NE(State, nullptr);
    EXPECT_EQ(State->TeamIndex, 3);
    EXPECT_EQ(State->SquadId, 0);
    EXPECT_EQ(State->PlayerNamePrivate, "Player1");
    EXPECT_EQ(State->Owner.Get(), Controller);
    EXPECT_TRUE(State->bHasFinishedLoading);
    EXPECT_EQ(State->CharacterData.WasPartReplicatedFlags, 11);
    EXPECT_GT(State->PlayerID, 255);
    EXPECT_TRUE(Mode.bWarmupClockStarted);

    AZorvInventory* Inventory = Controller->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    // Pickaxe, five building tools, three resources, rifle, its ammo, the
    // five extra ammo kinds of which the rifle's own merges, and the two
    // default consumables.
    EXPECT_EQ(Inventory->Inventory.Items.size(), 1u + 5u + 3u + 1u + 1u + 4u + 2u);
    EXPECT_EQ(Inventory->Inventory.Items[6].Count, 500);
    EXPECT_EQ(Inventory->Inventory.Items[10].Count, 150) << "the rifle's ammo row takes the larger count";
    ASSERT_TRUE(Controller->BroadcastRemoteClientInfo.IsValid());
    EXPECT_TRUE(Controller->BroadcastRemoteClientInfo->bActive);

    ASSERT_NE(State->AbilitySystemComponent, nullptr);
    EXPECT_EQ(State->AbilitySystemComponent->SpawnedAttributes.size(), 10u);
    ASSERT_NE(State->HealthSet, nullptr);
    EXPECT_EQ(UZorvHealthSet::Of(State), State->HealthSet);
    EXPECT_EQ(State->HealthSet->Health, 100.0f);
    EXPECT_NE(State->MovementSet, nullptr);
    EXPECT_NE(State->StaminaSet, nullptr);

    ASSERT_TRUE(State->PlayerTeamPrivate.IsValid());
    EXPECT_EQ(State->PlayerTeamPrivate->TeamIndex, 3);
    const AGameState& Game = *Mode.GameState;
    ASSERT_EQ(Game.GameMemberInfoArray.Items.size(), 1u);
    EXPECT_EQ(Game.GameMemberInfoArray.Items[0].MemberUniqueId, State->UniqueId);
    EXPECT_EQ(Game.TotalPlayers, 1);
    EXPECT_EQ(Game.PlayersLeft, 1);
}

TEST(Login, TeamsGrowTo255AndSquadsWrap)
{
    auto World = MakeLoginWorld();
    std::vector<APlayerController*> Controllers;
    for (int32_t Index = 0; Index < 257; ++Index) Controllers.push_back(LoginForTest(*World, ""));
    EXPECT_EQ(Controllers[251]->PlayerState->TeamIndex, 254);
    EXPECT_EQ(Controllers[252]->PlayerState->TeamIndex, 255);
    EXPECT_EQ(Controllers[256]->PlayerState->TeamIndex, 255);
    EXPECT_EQ(Controllers[255]->PlayerState->SquadId, 255);
    EXPECT_EQ(Controllers[256]->PlayerState->SquadId, 0);
    EXPECT_EQ(World->GameMode->GameState->PlayersLeft, 257);
}

TEST(Login, NamesAreSanitised)
{
    struct NameCase
    {
        std::initializer_list<FSettingPair> Settings;
        std::string Options;
        std::string Expected;
    };
    const NameCase Cases[] = {
        {{}, "?Name=  a\t\tb  ", "a b"},
        {{}, "?name=ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
        {{{"PLAYER_NAME", "Fixed"}}, "?Name=Other", "Fixed"},
        // The third unit would start a surrogate pair: cut before it.
        {{{"PLAYER_NAME_MAX_LENGTH", "3"}}, "?Name=ab\xF0\x9F\x98\x80", "ab"},
        {{}, "?Name=\x01\x02", "Player1"},
    };
    for (const NameCase& Case : Cases)
    {
        auto World = MakeLoginWorld(Case.Settings);
        EXPECT_EQ(LoginForTest(*World, Case.Options)->PlayerState->PlayerNamePrivate, Case.Expected) << Case.Options;
    }
}

TEST(Login, WithoutManagementActorsNoTeamRecord)
{
    auto World = MakeLoginWorld({{"MANAGEMENT_ACTORS", "0"}});
    APlayerController* Controller = LoginForTest(*World, "");
    EXPECT_FALSE(Controller->PlayerState->PlayerTeamPrivate.IsValid());
    EXPECT_TRUE(World->GameMode->TeamPrivateInfos.empty());
}

TEST(Login, SetTeamMovesTheRosterEntryOfThatPlayer)
{
    auto World = MakeLoginWorld();
    AGameModeBase& Mode = *World->GameMode;
    APlayerState& First = *LoginForTest(*World, "", FUniqueNetIdRepl(FName("QTL"), "aa"))->PlayerState;
    LoginForTest(*World, "", FUniqueNetIdRepl(FName("QTL"), "bb"));
    Mode.SetTeam(*World, First, 2);
    Mode.SetTeam(*World, First, 3);
    EXPECT_EQ(First.TeamIndex, 3);
    Mode.SetTeam(*World, First, 9);
    EXPECT_EQ(First.TeamIndex, 9);
    EXPECT_EQ(First.SquadId, 6);
    EXPECT_EQ(First.PlayerTeamPrivate->TeamIndex, 9);
    const auto& Members = Mode.GameState->GameMemberInfoArray.Items;
    ASSERT_EQ(Members.size(), 2u);
    EXPECT_EQ(Members[0].MemberUniqueId.ToDebugString(), "QTL:bb");
    EXPECT_EQ(Members[1].TeamIndex, 9);
}

TEST(Login, PostLoginAndLogoutRemoveEverythingThePlayerOwned)
{
    auto World = MakeLoginWorld();
    AGameModeBase& Mode = *World->GameMode;
    const size_t Before = World->NumLiveObjects();
    APlayerController* Staying = LoginForTest(*World, "", FUniqueNetIdRepl(FName("QTL"), "aa"));
    Mode.PostLogin(*Staying);
    APlayerController* Leaving = LoginForTest(*World, "", FUniqueNetIdRepl(FName("QTL"), "bb"));
    Mode.PostLogin(*Leaving);
    APawn* Pawn = Leaving->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    EXPECT_EQ(Pawn->Location, ZorvWarmupStarts::At(1));
    EXPECT_EQ(Pawn->RemoteRole, ENetRole::AutonomousProxy);
    EXPECT_EQ(Leaving->PlayerState->AbilitySystemComponent->AvatarActor.Get(), Pawn);
    // Both in one team and squad: the leaver's entry goes, not the other's.
    Leaving->PlayerState->TeamIndex = 3;
    Leaving->PlayerState->SquadId = 0;
    Mode.GameState->GameMemberInfoArray.Items[1].TeamIndex = 3;
    Mode.GameState->GameMemberInfoArray.Items[1].SquadId = 0;
    const size_t WithBoth = World->NumLiveObjects();

    TWeakObjectPtr<AActor> Inventory = Leaving->WorldInventory.Get();
    TWeakObjectPtr<AActor> State = Leaving->PlayerState.Get();
    TWeakObjectPtr<AActor> PawnRef = Pawn;
    Mode.Logout(*Leaving, nullptr);
    World->ReleaseDestroyedActors();
    EXPECT_FALSE(Inventory.IsValid());
    EXPECT_FALSE(State.IsValid());
    EXPECT_FALSE(PawnRef.IsValid());
    ASSERT_EQ(Mode.GameState->GameMemberInfoArray.Items.size(), 1u);
    EXPECT_EQ(Mode.GameState->GameMemberInfoArray.Items[0].MemberUniqueId.ToDebugString(), "QTL:aa");
    EXPECT_EQ(Mode.GameState->PlayersLeft, 1);
    // Everything of the leaver is gone; the team record of its team stays.
    EXPECT_LT(World->NumLiveObjects(), WithBoth);
    EXPECT_GT(World->NumLiveObjects(), Before);
    EXPECT_TRUE(Staying->Pawn.IsValid());
}

TEST(Login, SpawnLocationTakesExactlyThreeNumbers)
{
    struct SpawnCase
    {
        std::optional<std::string_view> Text;
        std::optional<FVector> Expected;
    };
    const SpawnCase Cases[] = {
        {std::nullopt, std::nullopt},
        {"   ", std::nullopt},
        {"100 , -200.5 , 3e2", FVector{100.0f, -200.5f, 300.0f}},
        {"1,2", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"here", std::nullopt},
    };
    for (const SpawnCase& Case : Cases)
        EXPECT_EQ(AGameModeBase::ParseSpawnLocation(Case.Text), Case.Expected) << Case.Text.value_or("(unset)");

    auto World = MakeLoginWorld({{"SPAWN_LOCATION", "10,20,30"}});
    APlayerController* Controller = LoginForTest(*World, "");
    World->GameMode->PostLogin(*Controller);
    EXPECT_EQ(Controller->Pawn->Location, (FVector{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(ZorvWarmupStarts::Next(*World), ZorvWarmupStarts::At(0)) << "the override takes no warmup start";
}

TEST(Login, PreCompensatedNamesAreShiftedDownByTheirPosition)
{
    struct ShiftCase
    {
        std::string Name;
        std::string Expected;
    };
    const ShiftCase Cases[] = {
        {"abcd", "a_]c"},
        // Pad 1: the space's shift of 6 would make it a control character,
        // so it goes as the ideographic space, shifted to U+2FFA.
        {"a b", "^\xE2\xBF\xBA" "a"},
    };
    for (const ShiftCase& Case : Cases)
    {
        auto World = MakeLoginWorld({{"NAME_PRECOMPENSATE", "0"}});
        EXPECT_EQ(World->GameMode->PreCompensateName(Case.Name), Case.Expected) << Case.Name;
    }
    auto Off = MakeLoginWorld({{"NAME_PRECOMPENSATE", "x"}});
    EXPECT_EQ(Off->GameMode->PreCompensateName("abcd"), "abcd");
}

TEST(Login, StartingLoadoutFollowsTheSettings)
{
    struct LoadoutCase
    {
        std::initializer_list<FSettingPair> Settings;
        size_t Rows;
        int32_t ResourceCount;
        int32_t LastCount;
    };
    const LoadoutCase Cases[] = {
        // Resources of count 0; no extra ammo.
        {{{"STARTING_RESOURCES", "0"}, {"STARTING_EXTRA_AMMO", "none"}, {"STARTING_CONSUMABLES", "none"}}, 11, 0, 120},
        // Two pieces for one item merge into one row of the larger count.
        {{{"STARTING_EXTRA_AMMO", "/Game/A/Ammo.Ammo:5 /Game/A/Ammo.Ammo:9"}, {"STARTING_CONSUMABLES", "none"}}, 12, 500, 9},
        // A count that does not parse gives 60; a bad resource count the default.
        {{{"STARTING_EXTRA_AMMO", "/Game/A/Ammo.Ammo:many"}, {"STARTING_RESOURCES", "-4"}, {"STARTING_CONSUMABLES", "none"}},
         12, 500, 60},
        // An extra piece for the rifle's own ammunition raises that row.
        {{{"STARTING_EXTRA_AMMO", "/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium:400"},
          {"STARTING_CONSUMABLES", "none"}},
         11, 500, 400},
    };
    for (const LoadoutCase& Case : Cases)
    {
        auto World = MakeLoginWorld(Case.Settings);
        const AZorvInventory& Inventory = *LoginForTest(*World, "")->WorldInventory;
        const std::string Label = RErederIzuravi(Case.Settings).ToString();
        ASSERT_EQ(Inventory.Inventory.Items.size(), Case.Rows) << Label;
        EXPECT_EQ(Inventory.Inventory.Items[6].Count, Case.ResourceCount) << Label;
        EXPECT_EQ(Inventory.Inventory.Items.back().Count, Case.LastCount) << Label;
    }
}

TEST(Login, EveryStartingWeaponWithAKnownAmmunitionGetsItsAmmoRow)
{
    constexpr std::string_view Weapons = "/Game/Orvane/Items/Weapons/";
    constexpr std::string_view Ammo = "/Game/Orvane/Items/Ammo/";
    struct WeaponCase
    {
        std::string Weapon;
        std::string StartingAmmo;
        std::optional<std::string> AmmoItem;
        int32_t AmmoCount;
    };
    const WeaponCase Cases[] = {
        {"", "", std::string(Ammo) + "AmmoDataBulletsMedium.AmmoDataBulletsMedium", 120},
        {std::string(Weapons) + "WID_Shotgun_Pump_T02.WID_Shotgun_Pump_T02", "",
         std::string(Ammo) + "AmmoDataShells.AmmoDataShells", 120},
        {std::string(Weapons) + "WID_Pistol_Vorel_Common.WID_Pistol_Vorel_Common", "30",
         std::string(Ammo) + "OrvaneAmmoDataBulletsLight.OrvaneAmmoDataBulletsLight", 30},
        {std::string(Weapons) + "WID_Sniper_Vorel_Bolt.WID_Sniper_Vorel_Bolt", "0",
         std::string(Ammo) + "AmmoDataBulletsHeavy.AmmoDataBulletsHeavy", 120},
        // A weapon the catalogue knows no ammunition for gets none.
        {"/Game/Elsewhere/WID_Unknown.WID_Unknown", "", std::nullopt, 0},
    };
    for (const WeaponCase& Case : Cases)
    {
        auto World = MakeLoginWorld({{"STARTING_WEAPON", Case.Weapon},
                                     {"STARTING_AMMO", Case.StartingAmmo},
                                     {"STARTING_EXTRA_AMMO", "none"},
                                     {"STARTING_CONSUMABLES", "none"}});
        const std::vector<FZorvItemEntry>& Rows = LoginForTest(*World, "")->WorldInventory->Inventory.Items;
        const std::string Label = Case.Weapon.empty() ? "the built-in rifle" : Case.Weapon;
        // Pickaxe, five building tools and three resources come first.
        ASSERT_EQ(Rows.size(), Case.AmmoItem ? 11u : 10u) << Label;
        const FZorvItemEntry& WeaponRow = Rows[9];
        EXPECT_EQ(WeaponRow.Count, 1) << Label;
        // The weapon row is a loot entry: it starts with a full clip.
        EXPECT_EQ(WeaponRow.LoadedAmmo, ZorvWeaponActorClasses::ClipSizeFor(WeaponRow.ItemDefinition)) << Label;
        if (!Case.AmmoItem) continue;
        EXPECT_EQ(Rows[10].ItemDefinition, UAssetRegistry::GetOrCreate(*Case.AmmoItem)) << Label;
        EXPECT_EQ(Rows[10].ItemDefinition, ZorvWeaponActorClasses::AmmoItemFor(WeaponRow.ItemDefinition)) << Label;
        EXPECT_EQ(Rows[10].Count, Case.AmmoCount) << Label;
    }
}

// The login's building rows are content of this project, and the rules that
// read them name them by fixed paths and words: every rule is asked about
// the rows the login really hands out.
TEST(Login, TheRulesThatReadTheLoginsBuildingRowsKnowThem)
{
    auto World = MakeLoginWorld({{"STARTING_EXTRA_AMMO", "none"}, {"STARTING_CONSUMABLES", "none"}});
    APlayerController* Controller = LoginForTest(*World, "");
    ASSERT_NE(Controller, nullptr);
    const std::vector<FZorvItemEntry> Rows = Controller->WorldInventory->Inventory.Items;
    ASSERT_GE(Rows.size(), 9u);
    APawn* Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, FVector{0.0f, 0.0f, 5000.0f});
    ASSERT_NE(Pawn, nullptr);

    // The pickaxe: a harvesting tool by its name, a pickaxe by the stack rules.
    EXPECT_TRUE(Rows[0].ItemDefinition->Name.ToString().starts_with("WID_Harvest_")) << Rows[0].ItemDefinition->Name.ToString();
    EXPECT_TRUE(ZorvItemStacks::IsPickaxe(*Rows[0].ItemDefinition));

    // Four building tools: building state 0 in hand, and each names the piece
    // a placement without a known handle falls back to.
    const EZorvBuildingType Pieces[] = {EZorvBuildingType::Wall, EZorvBuildingType::Floor, EZorvBuildingType::Stairs,
                                        EZorvBuildingType::Roof};
    for (size_t Index = 0; Index < 4; ++Index)
    {
        const FZorvItemEntry& Row = Rows[1 + Index];
        const std::string Name = Row.ItemDefinition->Name.ToString();
        Pawn->EquipInventoryItem(Row);
        EXPECT_EQ(Pawn->BuildingState(), 0) << Name;
        UClass* Piece = ZorvWeaponActorClasses::BuildingActorClassFor(Row.ItemDefinition);
        ASSERT_NE(Piece, nullptr) << Name;
        EXPECT_EQ(ABuildingActor::BuildingTypeFromClassPath(Piece->ClassPath), Pieces[Index]) << Name;
        const std::optional<FItemStackRule> Rule = ZorvItemStacks::Rule(*Row.ItemDefinition);
        ASSERT_TRUE(Rule) << Name << " is a row of the stack table";
        EXPECT_EQ(Rule->MaxStack, 1) << Name;
    }

    // The edit tool: the item the edit handler equips, building state 1 in hand.
    EXPECT_EQ(Rows[5].ItemDefinition, UAssetRegistry::GetOrCreate(ZorvPlayerBuilding::EditToolItem));
    Pawn->EquipInventoryItem(Rows[5]);
    EXPECT_EQ(Pawn->BuildingState(), 1);

    // Wood, stone and metal: the rows a placement and a repair charge, and
    // the rows harvesting tops up.
    const std::pair<uint8_t, const char*> Resources[] = {{1, "Tree_Oak_1"}, {2, "Rock_Boulder_1"}, {3, "Prop_Car_1"}};
    for (size_t Index = 0; Index < 3; ++Index)
    {
        const auto& [Material, Struck] = Resources[Index];
        const std::optional<std::string_view> Path = ZorvPlayerBuilding::BuildingResourcePathFor(Material);
        ASSERT_TRUE(Path);
        EXPECT_EQ(Rows[6 + Index].ItemDefinition, UAssetRegistry::GetOrCreate(*Path)) << *Path;
        const std::optional<ZorvHarvestResources::FResolvedHit> Hit = ZorvHarvestResources::ResolveHit(Struck);
        ASSERT_TRUE(Hit) << Struck;
        EXPECT_EQ(UAssetRegistry::GetOrCreate(Hit->ResourceItemPath), Rows[6 + Index].ItemDefinition) << Struck;
    }
}

TEST(Login, ALateJoinerSpectatesUnlessLateJoinPlays)
{
    auto World = MakeLoginWorld();
    AGameModeBase& Mode = *World->GameMode;
    LoginForTest(*World, "");
    Mode.bWarmupEnded = true;
    APlayerController* Late = LoginForTest(*World, "");
    EXPECT_FALSE(Late->bMarkedAlive);
    EXPECT_TRUE(Mode.LateJoiners.contains(Late));
    EXPECT_EQ(Mode.GameState->TeamCount, 2);
    EXPECT_EQ(Mode.GameState->TotalPlayers, 1);
    EXPECT_EQ(Mode.GameState->PlayersLeft, 1);
    // Leaving as a spectator changes no count.
    Mode.Logout(*Late, nullptr);
    EXPECT_EQ(Mode.GameState->PlayersLeft, 1);
    EXPECT_FALSE(Mode.LateJoiners.contains(Late));

    auto Playing = MakeLoginWorld({{"LATE_JOIN", "play"}});
    LoginForTest(*Playing, "");
    Playing->GameMode->bWarmupEnded = true;
    APlayerController* InAircraft = LoginForTest(*Playing, "");
    EXPECT_TRUE(InAircraft->bMarkedAlive);
    EXPECT_TRUE(InAircraft->PlayerState->bInAircraft);
    EXPECT_EQ(Playing->GameMode->GameState->PlayersLeft, 2);
}

TEST(Login, StartingConsumablesByNameWithCounts)
{
    using FRows = std::vector<std::pair<std::string, int32_t>>;
    struct FConsumableCase
    {
        std::initializer_list<FSettingPair> Settings;
        FRows Rows;
        size_t DefaultLines;
        size_t SkipLines;
    };
    const std::string Tonic = "Orvane_ShieldSmall";
    const std::string Wrap = "Orvane_Bandage";
    const FConsumableCase Cases[] = {
        // Unset and empty both hand out the default and say so.
        {{}, {{Tonic, 3}, {Wrap, 5}}, 1, 0},
        {{{"STARTING_CONSUMABLES", ""}}, {{Tonic, 3}, {Wrap, 5}}, 1, 0},
        {{{"STARTING_CONSUMABLES", "none"}}, {}, 0, 0},
        // No count, a count below 1 and a bad count give 1; an unknown name
        // is skipped with a line; a name twice gives two rows.
        {{{"STARTING_CONSUMABLES", "orvane_shieldsmall, Orvane_Bandage:0\tOrvane_FogCan:x Nothing:4 Orvane_FogCan:2"}},
         {{Tonic, 1}, {Wrap, 1}, {"Orvane_FogCan", 1}, {"Orvane_FogCan", 2}},
         0,
         1},
    };
    for (const FConsumableCase& Case : Cases)
    {
        const std::string Label = RErederIzuravi(Case.Settings).ToString();
        auto World = MakeLoginWorld(Case.Settings);
        FLogCapture Capture;
        const AZorvInventory& Inventory = *LoginForTest(*World, "")->WorldInventory;
        // Everything after the pickaxe, the tools, resources, rifle, its ammo
        // and the four other extra ammo kinds.
        ASSERT_EQ(Inventory.Inventory.Items.size(), 15u + Case.Rows.size()) << Label;
        for (size_t At = 0; At < Case.Rows.size(); ++At)
        {
            const FZorvItemEntry& Row = Inventory.Inventory.Items[15 + At];
            EXPECT_EQ(Row.ItemDefinition->Name.ToString(), Case.Rows[At].first) << Label;
            EXPECT_EQ(Row.Count, Case.Rows[At].second) << Label;
        }
        EXPECT_EQ(Capture.CountOf("STARTING_CONSUMABLES is unset, using the default 'Orvane_ShieldSmall:3,Orvane_Bandage:5'"),
                  Case.DefaultLines)
            << Label;
        EXPECT_EQ(Capture.CountOf("STARTING_CONSUMABLES names 'Nothing', which is in neither"), Case.SkipLines) << Label;
    }
}

TEST(Login, HealthAggregatorEffectIsGivenWithItsMagnitudeAndWarnedAbout)
{
    struct FAggregatorCase
    {
        std::initializer_list<FSettingPair> Settings;
        bool bEffect;
        size_t Warnings;
        size_t NotBlueprintLines;
    };
    const FAggregatorCase Cases[] = {
        {{}, false, 0, 0},
        {{{"HEALTH_AGGREGATOR_EFFECT", ""}}, false, 0, 0},
        {{{"HEALTH_AGGREGATOR_EFFECT", "/Game/Orvane/Effects/GE_Health.GE_Health_C"},
          {"HEALTH_AGGREGATOR_MAGNITUDE", "25"}},
         true, 1, 0},
        {{{"HEALTH_AGGREGATOR_EFFECT", "/Game/Orvane/Effects/GE_Health.GE_Health"}}, true, 1, 1},
        // No package.object path: warned about, but the login goes on.
        {{{"HEALTH_AGGREGATOR_EFFECT", "C"}}, false, 1, 1},
    };
    for (const FAggregatorCase& Case : Cases)
    {
        const std::string Label = RErederIzuravi(Case.Settings).ToString();
        auto World = MakeLoginWorld(Case.Settings);
        FLogCapture Capture;
        APlayerController* Controller = LoginForTest(*World, "");
        ASSERT_NE(Controller->PlayerState.Get(), nullptr) << Label;
        const UZorvAbilitySystemComponent& Component = *Controller->PlayerState->AbilitySystemComponent;
        ASSERT_EQ(Component.ActiveGameplayEffects.Items.size(), Case.bEffect ? 1u : 0u) << Label;
        if (Case.bEffect)
        {
            const FActiveGameplayEffect& Effect = Component.ActiveGameplayEffects.Items[0];
            ASSERT_NE(Effect.Spec.Def, nullptr);
            EXPECT_EQ(Effect.Spec.Def->Name.ToString().rfind("GE_Health", 0), 0u) << Label;
            ASSERT_EQ(Effect.Spec.Magnitudes.size(), 1u);
            EXPECT_EQ(Effect.Spec.Magnitudes[0], RErederIzuravi(Case.Settings).Contains("HEALTH_AGGREGATOR_MAGNITUDE")
                                                      ? 25.0f
                                                      : 0.0f);
            EXPECT_NE(Effect.ReplicationId, -1) << "the effect array was marked dirty";
        }
        EXPECT_EQ(Capture.CountOf("IF THE CLIENT CANNOT LOAD THAT ASSET, this poisons the PlayerState channel"),
                  Case.Warnings)
            << Label;
        EXPECT_EQ(Capture.CountOf("does not end in _C."), Case.NotBlueprintLines) << Label;
    }
}

TEST(Login, ALeaverInAVehicleIsTakenOutOfItFirst)
{
    auto World = MakeLoginWorld();
    AGameModeBase& Mode = *World->GameMode;
    APlayerController* Controller = LoginForTest(*World, "");
    Mode.PostLogin(*Controller);
    APawn* Pawn = Controller->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    auto* Vehicle = World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClass<AZorvOrvaneVehicle>());
    ASSERT_NE(Vehicle, nullptr);
    Vehicle->Driver = Pawn;
    Pawn->SetVehicleState(Vehicle, 0, 0.0f);

    FLogCapture Capture;
    Mode.Logout(*Controller, nullptr);
    EXPECT_EQ(Capture.CountOf(" - the player left the match"), 1u);
    EXPECT_FALSE(Vehicle->Driver.IsValid());
    EXPECT_FALSE(Vehicle->bPendingDeath);
    EXPECT_FALSE(Pawn->VehicleStateRep.Vehicle.IsValid());

    // On foot nobody leaves a vehicle.
    APlayerController* Walker = LoginForTest(*World, "");
    Mode.PostLogin(*Walker);
    FLogCapture Quiet;
    Mode.Logout(*Walker, nullptr);
    EXPECT_EQ(Quiet.CountOf("the player left the match"), 0u);
}

namespace
{

FLockerSelection LoginScoutLocker()
{
    FLockerSelection Locker;
    Locker.CharacterId = "AthenaCharacter:CID_Orvane_Scout";
    Locker.BackpackId = "BID_Orvane_Satchel";
    Locker.PickaxeId = "pickaxe_orvane_hatchet";
    Locker.GliderId = "Glider_Orvane_Kite";
    Locker.CharacterStyles = {{"Parts", "Dusk"}, {"parts", "HOOD"}, {"Parts", "Nope"}, {"Colour", "Red"}};
    return Locker;
}

} // namespace

TEST(Login, ALockerDressesThePlayerStateInventoryAndPawn)
{
    auto World = MakeLoginWorld();
    std::vector<std::string> Asked;
    World->LockerProvider = [&](std::string_view Account) -> std::optional<FLockerSelection> {
        Asked.emplace_back(Account);
        if (Account == "acc1") return LoginScoutLocker();
        if (Account == "boom") throw std::runtime_error("locker service down");
        return std::nullopt;
    };
    FLogCapture Capture;
    APlayerController* Controller = LoginForTest(*World, "", FUniqueNetIdRepl(FName("QTL"), "acc1"));
    ASSERT_TRUE(Controller->LockerLoadout.has_value());
    const APlayerState& State = *Controller->PlayerState;
    EXPECT_EQ(State.HeroType->Name.ToString(), "HID_Scout");
    EXPECT_EQ(State.CharacterData.Parts[0]->Name.ToString(), "Head_Scout");
    EXPECT_EQ(State.CharacterData.Parts[2]->Name.ToString(), "Hat_Hood") << "the Hood style swaps in a part";
    EXPECT_EQ(State.CharacterData.Parts[3]->Name.ToString(), "Backpack_Satchel");
    EXPECT_EQ(State.CharacterData.WasPartReplicatedFlags, 0b1111);
    EXPECT_EQ(Controller->WorldInventory->Inventory.Items[0].ItemDefinition,
              UAssetRegistry::GetOrCreate(*ZorvCosmeticLoadout::Pickaxes().Find("Pickaxe_Orvane_Hatchet")->WeaponPath))
        << "the locker's pickaxe is the harvesting tool";
    EXPECT_EQ(Capture.CountOf("AGameModeBase.Login: locker - character=CID_Orvane_Scout backpack=BID_Orvane_Satchel "
                              "pickaxe=pickaxe_orvane_hatchet glider=Glider_Orvane_Kite styles=1 parts-swapped "
                              "styles=2 on the wire"),
              1u);
    EXPECT_EQ(Capture.CountOf("'CID_Orvane_Scout' has no 'Nope' in its 'Parts' styles - ignoring it."), 1u);
    EXPECT_EQ(Capture.CountOf("'CID_Orvane_Scout' has no 'Colour' style channel - ignoring it."), 1u);

    World->GameMode->PostLogin(*Controller);
    const APawn& Pawn = *Controller->Pawn;
    EXPECT_EQ(Pawn.CosmeticLoadout.Character->Name.ToString(), "CID_Orvane_Scout");
    EXPECT_EQ(Pawn.CosmeticLoadout.Glider->Name.ToString(), "Glider_Orvane_Kite");
    EXPECT_EQ(Pawn.CosmeticLoadout.Backpack->Name.ToString(), "BID_Orvane_Satchel");
    EXPECT_EQ(Pawn.CosmeticLoadout.Pickaxe->Name.ToString(), "Pickaxe_Orvane_Hatchet");
    ASSERT_EQ(Pawn.CosmeticLoadout.CharacterVariantChannels.size(), 2u);
    EXPECT_EQ(Pawn.CosmeticLoadout.CharacterVariantChannels[0].ActiveTag.ToString(), "Cosmetics.Variant.Property.Dusk");
    EXPECT_EQ(Pawn.CosmeticLoadout.CharacterVariantChannels[1].UsedFor, Pawn.CosmeticLoadout.Character);
    EXPECT_TRUE(Pawn.CosmeticLoadout.bForceUpdateVariants);
    EXPECT_EQ(Capture.CountOf("AGameModeBase: 2 variant channel(s) on the pawn - Cosmetics.Variant.Property.Dusk, "
                              "Cosmetics.Variant.Property.Hood"),
              1u);

    // No locker, a failing provider and no account id: the defaults.
    for (const char* Account : {"acc2", "boom", ""})
    {
        APlayerController* Plain = LoginForTest(*World, "", FUniqueNetIdRepl(FName("QTL"), Account));
        EXPECT_FALSE(Plain->LockerLoadout.has_value()) << Account;
        EXPECT_EQ(Plain->PlayerState->CharacterData.WasPartReplicatedFlags, 11) << Account;
        EXPECT_EQ(Plain->WorldInventory->Inventory.Items[0].ItemDefinition->Name.ToString(), "WID_Harvest_Pickaxe_Default");
    }
    EXPECT_EQ(Asked, (std::vector<std::string>{"acc1", "acc2", "boom"})) << "an empty id asks nobody";
    EXPECT_EQ(Capture.CountOf("ZorvLockerProfile: no locker for 'acc2' - using the default loadout."), 1u);
    EXPECT_EQ(Capture.CountOf("ZorvLockerProfile: the locker provider failed for 'boom' (runtime_error: locker service "
                              "down) - using the default loadout."),
              1u);
}

TEST(Login, StylesWithoutAnOutfitAreNotSent)
{
    auto World = MakeLoginWorld();
    World->LockerProvider = [](std::string_view) -> std::optional<FLockerSelection> {
        FLockerSelection Locker = LoginScoutLocker();
        Locker.CharacterId = "CID_Unknown";
        return Locker;
    };
    // The outfit is unknown, so it has no styles either; give the back item
    // none too and check the pawn keeps no variants.
    FLogCapture Capture;
    APlayerController* Controller = LoginForTest(*World, "", FUniqueNetIdRepl(FName("QTL"), "acc"));
    ASSERT_TRUE(Controller->LockerLoadout.has_value());
    EXPECT_EQ(Capture.CountOf("'CID_Unknown' is not in ZorvCosmeticLoadout"), 1u);
    Controller->LockerLoadout->Variants.push_back(FLockerVariant{"Cosmetics.Variant.Channel.Look", "X", std::nullopt});
    World->GameMode->PostLogin(*Controller);
    const APawn& Pawn = *Controller->Pawn;
    EXPECT_EQ(Pawn.CosmeticLoadout.Character, nullptr);
    EXPECT_TRUE(Pawn.CosmeticLoadout.CharacterVariantChannels.empty());
    EXPECT_FALSE(Pawn.CosmeticLoadout.bForceUpdateVariants);
    EXPECT_EQ(Pawn.CosmeticLoadout.Glider->Name.ToString(), "Glider_Orvane_Kite");
    EXPECT_EQ(Capture.CountOf("the locker has styles but no outfit item to resolve them against"), 1u);
}
