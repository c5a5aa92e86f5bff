#include "Game/Building/Traps/Traps.h"

#include "Core/AssetRegistry.h"
#include "Core/ObjectPathName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace vorel
{
namespace
{

using A = EBuildingAttachmentType;

TEST(TrapTables, CountsAndSplits)
{
    const std::vector<FTrapDef>& Defs = ZorvTraps::Defs();
    ASSERT_EQ(Defs.size(), 97u);
    EXPECT_EQ(ZorvTraps::BehaviourCount(), 45u);
    EXPECT_EQ(ZorvTraps::AbilityPathCount(), 45u);
    EXPECT_EQ(ZorvTraps::VehicleSpawnerClassCount(), 7u);

    int Context = 0, WithCeiling = 0, FloorAndWall = 0, FloorOnly = 0, Plain = 0, Devices = 0;
    int BuildFloor = 0, BuildWall = 0, BuildNothing = 0, ContextTool = 0;
    std::map<float, int> Offsets;
    std::set<std::string> Actors;
    for (const FTrapDef& Def : Defs)
    {
        std::string Lower = Def.ActorClass;
        for (char& C : Lower) C = char(std::tolower(static_cast<unsigned char>(C)));
        EXPECT_TRUE(Actors.insert(Lower).second) << "an actor class twice: " << Def.ActorClass;
        EXPECT_EQ(Def.AutoCreateAttachmentBuilding, !Def.AutoCreateShapes.empty()) << Def.ItemPath;
        if (Def.IsContext)
        {
            ++Context;
            WithCeiling += Def.CeilingTrap.has_value();
            const bool Both = Def.AutoCreateShapes ==
                              std::vector<EAutoCreateShape>{EAutoCreateShape::Floor, EAutoCreateShape::Wall};
            FloorAndWall += Both;
            FloorOnly += Def.AutoCreateShapes == std::vector<EAutoCreateShape>{EAutoCreateShape::Floor};
            EXPECT_EQ(Def.GridPlacementOffset, 0.0f);
            for (const auto* Variant : {&Def.FloorTrap, &Def.WallTrap, &Def.CeilingTrap})
                if (*Variant)
                {
                    const FTrapDef* Row = ZorvTraps::ForPath(**Variant);
                    ASSERT_NE(Row, nullptr) << **Variant;
                    EXPECT_FALSE(Row->IsContext);
                }
        }
        else if (Def.ToolClass)
        {
            ++Plain;
            ContextTool += *Def.ToolClass != ZorvTraps::TrapToolClassPath;
            if (Def.AutoCreateShapes.empty())
                ++BuildNothing;
            else if (Def.AutoCreateShapes.front() == EAutoCreateShape::Floor)
                ++BuildFloor;
            else
                ++BuildWall;
            ++Offsets[Def.GridPlacementOffset];
        }
        else
        {
            ++Devices;
            EXPECT_TRUE(Def.AutoCreateShapes.empty());
            EXPECT_FALSE(Def.StatRow.has_value());
            EXPECT_EQ(Def.GridPlacementOffset, 0.0f);
            EXPECT_FALSE(Def.IsContext);
        }
    }
    EXPECT_EQ(Context, 9);
    EXPECT_EQ(WithCeiling, 7);
    EXPECT_EQ(FloorAndWall, 5);
    EXPECT_EQ(FloorOnly, 4);
    EXPECT_EQ(Plain, 59);
    EXPECT_EQ(Devices, 29);
    EXPECT_EQ(BuildFloor, 36);
    EXPECT_EQ(BuildWall, 5);
    EXPECT_EQ(BuildNothing, 18);
    EXPECT_EQ(ContextTool, 1);
    EXPECT_EQ(Offsets, (std::map<float, int>{{-20.0f, 15}, {-17.0f, 1}, {-10.0f, 33}, {-5.0f, 1}, {0.0f, 9}}));

    // Every behaviour has an ability row under the same key, and belongs to a definition.
    int Behaving = 0;
    for (const FTrapDef& Def : Defs)
        if (ZorvTraps::BehaviourFor(Def.ActorClass) != nullptr)
        {
            ++Behaving;
            EXPECT_NE(ZorvTraps::AbilityFor(Def.ActorClass), nullptr) << Def.ActorClass;
        }
    EXPECT_EQ(Behaving, 45);

    // The zapper's context item is a context row with a ceiling variant.
    const FTrapDef* Zapper = ZorvTraps::ForPath(ZorvTraps::ZapperContextItemPath());
    ASSERT_NE(Zapper, nullptr);
    EXPECT_TRUE(Zapper->IsContext);
    EXPECT_EQ(ZorvTraps::BehaviourFor(ZorvTraps::PlacedFor(*Zapper, A::ATTACH_Ceiling)->ActorClass)->Damage, 50.0f);
}

const FTrapBehaviour& BehaviourOf(std::string_view ItemName, A Surface = A::ATTACH_Floor)
{
    const FTrapDef* Def = ZorvTraps::ForPath(ItemName);
    EXPECT_NE(Def, nullptr) << ItemName;
    const FTrapDef* Placed = ZorvTraps::PlacedFor(*Def, Surface);
    const FTrapBehaviour* B = ZorvTraps::BehaviourFor(Placed->ActorClass);
    EXPECT_NE(B, nullptr) << ItemName;
    static FTrapBehaviour None;
    return B != nullptr ? *B : None;
}

TEST(TrapTables, BehavioursFieldByField)
{
    struct FCase
    {
        const char* Item;
        A Surface;
        ETrapKind Kind;
        FVector Center, Extent;
        float Arm, Fire, Reload, Damage;
        bool Enemies;
        int Darts;
    };
    using K = ETrapKind;
    const FCase Cases[] = {
        {"TID_Floor_Player_Launch_Pad_Orvane", A::ATTACH_Floor, K::LaunchPad, {0, 256, 48}, {110, 110, 48}, 0, 0, 0, 0, false, -1},
        {"TID_Context_Bouncer", A::ATTACH_Floor, K::FloorBouncer, {0, 256, 61.67f}, {236, 236, 18.75f}, 0, 0, 0, 0, false, -1},
        {"TID_Context_Bouncer", A::ATTACH_Wall, K::WallBouncer, {0, 76.1f, 209}, {230, 40, 162}, 0, 0, 0, 0, false, -1},
        {"TID_Context_Bouncer", A::ATTACH_Ceiling, K::CeilingBouncer, {0, 256, -50}, {240, 240, 40}, 0, 0, 0, 0, false, -1},
        {"TID_Floor_Jump_Pad", A::ATTACH_Floor, K::JumpPad, {-128, 384, 66}, {128, 128, 64}, 0, 0, 0, 0, false, -1},
        {"TID_Floor_Jump_Pad_Free", A::ATTACH_Floor, K::JumpPadDirectional, {-128, 378.6f, 91}, {105, 105, 64}, 0, 0, 0, 0, false, -1},
        {"TID_Context_Spikes", A::ATTACH_Floor, K::Damage, {0, 256, 58}, {200, 200, 30}, 1, 0.5f, 5, 150, true, -1},
        {"TID_Context_Spikes", A::ATTACH_Wall, K::Damage, {0, 208, 200}, {240, 180, 173}, 1, 0.5f, 5, 150, true, -1},
        {"TID_Context_Spikes", A::ATTACH_Ceiling, K::Damage, {0, 256, -192}, {240, 240, 176}, 1, 0.5f, 5, 150, true, -1},
        {"TID_Context_Zapper", A::ATTACH_Floor, K::Damage, {0, 256, 24}, {240, 240, 380}, 1.5f, 0.5f, 2, 50, true, -1},
        {"TID_Context_Zapper", A::ATTACH_Wall, K::Damage, {0, 0, 200}, {240, 500, 175}, 1.5f, 0.5f, 2, 50, true, -1},
        {"TID_Context_Zapper", A::ATTACH_Ceiling, K::Damage, {0, 256, 0}, {240, 240, 380}, 1.5f, 0.5f, 2, 50, true, -1},
        {"TID_Context_PoisonDarts", A::ATTACH_Floor, K::PoisonDart, {0, 256, 588}, {240, 240, 556}, 1, 0.5f, 5, 10, true, 0},
        {"TID_Context_PoisonDarts", A::ATTACH_Wall, K::PoisonDart, {0, 780, 204}, {240, 768, 192}, 1, 0.5f, 5, 10, true, 1},
        {"TID_Context_PoisonDarts", A::ATTACH_Ceiling, K::PoisonDart, {0, 256, -588}, {240, 240, 556}, 1, 0.5f, 5, 10, true, 2},
        {"TID_Context_Freeze", A::ATTACH_Floor, K::Chiller, {0, 256, 58}, {220, 220, 30}, 1, 0.25f, 3, 0, true, -1},
        {"TID_Context_Freeze", A::ATTACH_Wall, K::Chiller, {0, 208, 200}, {256, 180, 173}, 1, 0.25f, 3, 0, true, -1},
        {"TID_Context_Freeze", A::ATTACH_Ceiling, K::Chiller, {0, 256, -192}, {256, 256, 176}, 1, 0.25f, 3, 0, true, -1},
        {"TID_Floor_Damage_Rail", A::ATTACH_Floor, K::DamageRail, {0, 9.75f, 53.4f}, {260, 50, 60}, 0, 0, 0.5f, 5, false, -1},
        {"TID_Floor_Damage_Rail_Half", A::ATTACH_Floor, K::DamageRail, {128, 9.4f, 52.4f}, {138, 50, 70}, 0, 0, 0.5f, 5, false, -1},
        {"TID_Context_SpeedBoost", A::ATTACH_Floor, K::SpeedBoost, {0, 300, 40}, {230, 230, 80}, 0, 0, 1, 0, false, -1},
        {"TID_Context_SpeedBoost", A::ATTACH_Wall, K::SpeedBoost, {0, 88, 192}, {230, 60, 170}, 0, 0, 1, 0, false, -1},
        {"TID_Floor_Speed_Adjuster", A::ATTACH_Floor, K::SpeedAdjust, {0, 260, 80}, {230, 230, 80}, 0, 0, 0.5f, 0, false, -1},
        {"TID_Floor_Oil_Slick", A::ATTACH_Floor, K::OilSlick, {0, 256, 40}, {245, 245, 20}, 0, 0, 1, 0, false, -1},
        {"DID_Device_Floor_FerretSpawners", A::ATTACH_Floor, K::VehicleSpawner, {0, 255, 76}, {0, 0, 0}, 0, 0, 0, 0, false, -1},
        {"DID_Device_Floor_MechSpawners", A::ATTACH_Floor, K::VehicleSpawner, {0, 255, 0}, {0, 0, 0}, 0, 0, 0, 0, false, -1},
        {"DID_Device_Floor_Barrier", A::ATTACH_Floor, K::Barrier, {0, 256, 208}, {256, 256, 192}, 0, 0, 0, 0, false, -1},
        {"DID_Device_Wall_NoWeaponZone", A::ATTACH_Floor, K::NoWeaponZone, {0, 256, 192}, {256, 256, 192}, 0, 0, 0, 0, false, -1},
        {"DID_Device_Ceiling_EliminationZone", A::ATTACH_Floor, K::EliminationZone, {0, 256, -176}, {256, 256, 192}, 0, 0, 0, 0, false, -1},
        {"DID_Trap_Floor_Minigame_Spawner", A::ATTACH_Floor, K::ItemSpawner, {0, 256, 23}, {256, 256, 10}, 0, 0, 0, 0, false, -1},
        {"DID_Trap_Floor_GameStartingInventory", A::ATTACH_Floor, K::StartingInventory, {0, 256, 23}, {256, 256, 10}, 0, 0, 0, 0, false, -1},
        {"DID_Device_Floor_PlayerCheckpoint", A::ATTACH_Floor, K::Checkpoint, {0, 256, 56}, {225, 225, 32}, 0, 0, 0, 0, false, -1},
        {"TID_Floor_Campfire", A::ATTACH_Floor, K::Campfire, {0, 256, 192}, {256, 256, 192}, 0, 0, 0, 0, false, -1},
    };
    const FDartVolley* Volleys[] = {&ZorvTraps::FloorDarts(), &ZorvTraps::WallDarts(), &ZorvTraps::CeilingDarts()};
    for (const FCase& C : Cases)
    {
        FTrapBehaviour Expected;
        Expected.Kind = C.Kind;
        Expected.Center = C.Center;
        Expected.Extent = C.Extent;
        Expected.ArmTime = C.Arm;
        Expected.FireDelay = C.Fire;
        Expected.ReloadTime = C.Reload;
        Expected.Damage = C.Damage;
        Expected.EnemiesOnly = C.Enemies;
        if (C.Darts >= 0) Expected.Darts = *Volleys[C.Darts];
        EXPECT_EQ(BehaviourOf(C.Item, C.Surface), Expected) << C.Item << " " << ToString(C.Surface);
    }
    // Both speed boosts: the wall one's class ends with the name the boost reads.
    const FTrapDef* Wall = ZorvTraps::PlacedFor(*ZorvTraps::ForPath("TID_Context_SpeedBoost"), A::ATTACH_Wall);
    std::string Lower = Wall->ActorClass;
    for (char& C : Lower) C = char(std::tolower(static_cast<unsigned char>(C)));
    EXPECT_TRUE(Lower.ends_with("toy_wall_speedboost_c"));
}

TEST(TrapTables, DartVolleys)
{
    const FDartVolley& Floor = ZorvTraps::FloorDarts();
    const FDartVolley& Wall = ZorvTraps::WallDarts();
    const FDartVolley& Ceiling = ZorvTraps::CeilingDarts();
    EXPECT_EQ(Floor.Direction, (FVector{0, 0, 1}));
    EXPECT_EQ(Wall.Direction, (FVector{0, 1, 0}));
    EXPECT_EQ(Ceiling.Direction, (FVector{0, 0, -1}));
    for (const FDartVolley* V : {&Floor, &Wall, &Ceiling})
    {
        EXPECT_EQ(V->Muzzles.size(), 8u);
        EXPECT_EQ(V->Range, 1536.0f);
    }
    EXPECT_EQ(Floor.Muzzles.front(), (FVector{-55, 72, 35}));
    EXPECT_EQ(Floor.Muzzles.back(), (FVector{56, 441, 35}));
    EXPECT_EQ(Wall.Muzzles[3], (FVector{40, 35, 71}));
    EXPECT_EQ(Wall.Muzzles.back(), (FVector{91, 35, 274}));
    EXPECT_EQ(Ceiling.Muzzles[2], (FVector{-52, 176, -25}));
    EXPECT_EQ(Ceiling.Muzzles.back(), (FVector{-56, 441, -25}));
}

TEST(TrapTables, Lookups)
{
    const FTrapDef* Short = ZorvTraps::ForPath("TID_Floor_Spikes");
    ASSERT_NE(Short, nullptr);
    EXPECT_EQ(ZorvTraps::ForPath(Short->ItemPath), Short);
    EXPECT_EQ(ZorvTraps::ForPath("tid_FLOOR_spikes"), Short);
    EXPECT_EQ(ZorvTraps::ForPath("x."), nullptr);
    EXPECT_EQ(ZorvTraps::ForPath(std::nullopt), nullptr);
    EXPECT_EQ(ZorvTraps::For(nullptr), nullptr);
    EXPECT_EQ(ZorvTraps::For(UAssetRegistry::GetOrCreate(Short->ItemPath)), Short);
    EXPECT_EQ(ZorvTraps::For(UAssetRegistry::GetOrCreate("/Game/X/NotATrap.NotATrap")), nullptr);

    std::string Upper = Short->ActorClass;
    for (char& C : Upper) C = char(std::toupper(static_cast<unsigned char>(C)));
    EXPECT_EQ(ZorvTraps::ForActorClass(Upper), Short);
    EXPECT_EQ(ZorvTraps::ForActorClass(ObjectNameOfPath(Short->ActorClass)), nullptr);  // the whole path is compared
    EXPECT_EQ(ZorvTraps::ToolClassFor("TID_Floor_Spikes"), Short->ToolClass);
    EXPECT_EQ(ZorvTraps::ToolClassFor("nothing"), std::nullopt);
    EXPECT_EQ(ZorvTraps::ToolClassFor("DID_Device_Floor_Barrier"), std::nullopt);  // a device has no tool
    EXPECT_EQ(ZorvTraps::BehaviourFor(std::nullopt), nullptr);
    EXPECT_EQ(ZorvTraps::AbilityFor("/Game/X/Y.Nothing_C"), nullptr);
    EXPECT_EQ(ZorvTraps::BehaviourFor("/Game/X/Y.trap_floor_spikes_c"), ZorvTraps::BehaviourFor(Short->ActorClass));
    // A trap item without a behaviour row.
    const FTrapDef* Lantern = ZorvTraps::ForPath("TID_Floor_Lantern");
    ASSERT_NE(Lantern, nullptr);
    EXPECT_EQ(ZorvTraps::BehaviourFor(Lantern->ActorClass), nullptr);
    // Several traps share an ability.
    EXPECT_EQ(*ZorvTraps::AbilityFor(ZorvTraps::ForPath("TID_Wall_Spikes")->ActorClass),
              *ZorvTraps::AbilityFor(Short->ActorClass));
}

TEST(TrapTables, PlacedForEveryAttachmentType)
{
    const FTrapDef& Context = *ZorvTraps::ForPath("TID_Context_Spikes");
    const FTrapDef& NoCeiling = *ZorvTraps::ForPath("TID_Context_Totem");
    const FTrapDef& PlainWall = *ZorvTraps::ForPath("TID_Wall_Spikes");
    const FTrapDef* Floor = ZorvTraps::ForPath(*Context.FloorTrap);
    const FTrapDef* Wall = ZorvTraps::ForPath(*Context.WallTrap);
    const FTrapDef* Ceiling = ZorvTraps::ForPath(*Context.CeilingTrap);
    struct FCase
    {
        A Type;
        const FTrapDef* Expected;
        bool bCeiling;
    };
    const FCase Cases[] = {{A::ATTACH_Floor, Floor, false},          {A::ATTACH_Wall, Wall, false},
                           {A::ATTACH_Ceiling, Ceiling, true},       {A::ATTACH_Corner, Floor, false},
                           {A::ATTACH_All, Floor, false},            {A::ATTACH_WallThenFloor, Floor, false},
                           {A::ATTACH_FloorAndStairs, Floor, false}, {A::ATTACH_CeilingAndStairs, Ceiling, true},
                           {A::ATTACH_None, Floor, false}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvTraps::PlacedFor(Context, C.Type), C.Expected) << ToString(C.Type);
        EXPECT_EQ(ZorvTraps::PlacedFor(PlainWall, C.Type), &PlainWall) << ToString(C.Type);
        if (C.bCeiling)
            EXPECT_EQ(ZorvTraps::PlacedFor(NoCeiling, C.Type), nullptr) << ToString(C.Type);
        else
            EXPECT_NE(ZorvTraps::PlacedFor(NoCeiling, C.Type), nullptr) << ToString(C.Type);
    }
}

TEST(TrapTables, RecordsEqualityCopyAndText)
{
    const FTrapBehaviour& Spikes = BehaviourOf("TID_Floor_Spikes");
    FTrapBehaviour Copy(Spikes);
    EXPECT_EQ(Copy, Spikes);
    Copy.Extent = ZorvTraps::V(1, 2, 3);
    EXPECT_NE(Copy, Spikes);
    // Two behaviours with distinct vectors are unequal.
    FTrapBehaviour Other(Spikes);
    Other.Center.Z += 1.0f;
    EXPECT_NE(Other, Spikes);
    // NaN equals NaN.
    FTrapBehaviour NaNA(Spikes), NaNB(Spikes);
    NaNA.Damage = NaNB.Damage = std::nanf("");
    EXPECT_EQ(NaNA, NaNB);
    EXPECT_EQ(BehaviourOf("TID_Context_PoisonDarts").ToString().find("Muzzles = FVector[]") != std::string::npos, true);
    EXPECT_NE(ZorvTraps::ForPath("TID_Context_Spikes")->ToString().find("AutoCreateShapes = EAutoCreateShape[]"),
              std::string::npos);
}

} // namespace
} // namespace vorel
