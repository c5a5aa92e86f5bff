// Prefabs: the prefab table, which thrown items are prefab grenades, where a
// prefab lands and how it turns, the spawn queue with its budget of 60 parts
// a tick, and the part list file with its grid alignment.

#include "Game/Creative/CreativePrefabs.h"

#include "Game/Creative/CreativeWorldTestKit.h"

#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/CreativeContentRows.h"
#include "Game/Creative/CreativeDevices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

using FPart = ZorvCreativePrefabs::FPart;

class FPrefabLog
{
public:
    FPrefabLog()
    {
        FPeerLog::Reset();
        Log::SetSink([this](std::string_view Line) { Lines.emplace_back(Line); });
    }
    ~FPrefabLog() { Log::SetSink(nullptr); }
    size_t Count(std::string_view Part) const
    {
        return size_t(std::count_if(Lines.begin(), Lines.end(),
                                    [&](const std::string& Line) { return Line.find(Part) != std::string::npos; }));
    }
    std::vector<std::string> Lines;
};

TEST(CreativePrefabTable, HoldsItsFamiliesLevelsYawsAndTellingRows)
{
    EXPECT_EQ(ZorvCreativePrefabs::PrefabCount(), 505u);
    std::map<std::string, int> Families;
    std::set<std::string> Levels;
    std::map<float, int> Yaws;
    int32_t WidestX = 0, WidestY = 0, Tallest = 0;
    for (const FCreativePrefabRow& Row : GCreativePrefabRows)
    {
        ++Families[std::string(Row.Key.substr(0, Row.Key.find("_PlaysetGrenade_Instance_")))];
        std::string Level(Row.Level);
        for (char& C : Level) C = char(std::tolower(uint8_t(C)));
        Levels.insert(Level);
        ++Yaws[Row.DefaultYaw];
        WidestX = std::max(WidestX, Row.SizeX);
        WidestY = std::max(WidestY, Row.SizeY);
        Tallest = std::max(Tallest, Row.SizeZ);
    }
    EXPECT_EQ(Families, (std::map<std::string, int>{{"CP", 289}, {"Orvane", 185}, {"Creative", 31}}));
    EXPECT_EQ(Levels.size(), 499u);
    EXPECT_EQ(Yaws, (std::map<float, int>{{-90.0f, 498}, {0.0f, 4}, {90.0f, 2}, {270.0f, 1}}));
    EXPECT_EQ(WidestX, 37);
    EXPECT_EQ(WidestY, 25);
    EXPECT_EQ(Tallest, 25);

    using FPrefab = ZorvCreativePrefabs::FPrefab;
    const std::pair<std::string_view, FPrefab> Telling[] = {
        {"Orvane_PlaysetGrenade_Instance_BuildTheBox",
         {"/Game/Orvane/Maps/Playsets/Build_SK8_3x3_Terrain",
          "/Game/Playsets/PID_007_Orvane_BuildTheBox.PID_007_Orvane_BuildTheBox", 3, 3, 0, -90.0f}},
        {"orvane_playsetgrenade_instance_deathmatch",
         {"/Game/Orvane/Maps/Playsets/Deathmatch_24x24a",
          "/Game/Playsets/PID_018_Orvane_Deathmatch.PID_018_Orvane_Deathmatch", 23, 23, 0, 0.0f}},
        {"Creative_PlaysetGrenade_Instance_CP_Devices_RoundSettings",
         {"/Game/Creative/Maps/Devices/CP_Devices_RoundSettings",
          "/Game/Playsets/PID_CP_Devices_RoundSettings.PID_CP_Devices_RoundSettings", 0, 0, 1, 270.0f}},
    };
    for (const auto& [Key, Row] : Telling)
    {
        const FPrefab* Found = ZorvCreativePrefabs::Find(Key);
        ASSERT_NE(Found, nullptr) << Key;
        EXPECT_EQ(*Found, Row) << Found->ToString();
    }
}

TEST(CreativePrefabTable, HandlesEveryPlaysetGrenadeName)
{
    const std::pair<std::optional<std::string_view>, bool> Cases[] = {
        {std::nullopt, false},
        {"Orvane_PlaysetGrenade_Instance_BuildTheBox", true},
        {"SomethingWithplaysetgrenadeInIt", true},
        {"Orvane_PlaysetGrenade", true},
        {"Orvane_Grenade", false},
        {"", false},
    };
    for (const auto& [Name, bHandled] : Cases)
        EXPECT_EQ(ZorvCreativePrefabs::Handles(Name), bHandled) << Name.value_or("null");
}

TEST(CreativePrefabTable, ThrowersFaceTheirCardinalDirection)
{
    UWorld World;
    APawn* Pawn = World.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    const std::pair<float, int32_t> Cases[] = {{0.0f, 0}, {90.0f, 1}, {180.0f, 2}, {-90.0f, 3}, {45.0f, 0},
                                               {135.0f, 2}, {-45.0f, 0}, {100.0f, 1}, {270.0f, 3}};
    for (const auto& [Yaw, Direction] : Cases)
    {
        Pawn->Rotation.Yaw = Yaw;
        EXPECT_EQ(ZorvCreativePrefabs::CardinalDirection(Pawn), Direction) << Yaw;
    }
    EXPECT_EQ(ZorvCreativePrefabs::CardinalDirection(nullptr), 0);
    // Facing +Y with the usual -90 lands at yaw 90, -X at 0, +X at -90.
    EXPECT_EQ(-90.0f + ZorvCreativePrefabs::YawOffsets[1], 90.0f);
    EXPECT_EQ(-90.0f + ZorvCreativePrefabs::YawOffsets[2], 0.0f);
    EXPECT_EQ(-90.0f + ZorvCreativePrefabs::YawOffsets[0], -90.0f);
}

// ---- The part list file ---------------------------------------------------------------------

FPart Wall(float X, float Y, float Z, float Yaw = 0.0f)
{
    FPart Part;
    Part.ClassPath = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
    Part.Type = 0;
    Part.Local.Translation = {X, Y, Z};
    Part.Local.Rotation = FCreativeTransform::ToQuat(FRotator{0.0f, Yaw, 0.0f});
    return Part;
}

TEST(CreativePrefabParts, AlignToGridShiftsByAStrictMajorityOfMoreThanThree)
{
    struct FCase
    {
        const char* What;
        std::vector<FPart> Parts;
        bool bShifted;
        FVector FirstAfter;
    };
    FPart Prop = Wall(100.0f, 256.0f, 0.0f);
    Prop.Type = 12;
    const FCase Cases[] = {
        {"four walls off by 100 in X",
         {Wall(100, 256, 0), Wall(612, 256, 0), Wall(100, 768, 384), Wall(1124, 256, 0)},
         true,
         {0, 256, 0}},
        {"three walls are too few", {Wall(100, 256, 0), Wall(612, 256, 0), Wall(100, 768, 0)}, false, {100, 256, 0}},
        {"two off and two on is no majority",
         {Wall(100, 256, 0), Wall(612, 256, 0), Wall(0, 256, 0), Wall(512, 256, 0)},
         false,
         {100, 256, 0}},
        {"on the grid stays", {Wall(0, 256, 0), Wall(512, 256, 0), Wall(0, 768, 0), Wall(512, 768, 0)}, false, {0, 256, 0}},
        {"crosswise walls sit at a tile centre in X",
         {Wall(256, 0, 0, 90), Wall(768, 0, 0, 90), Wall(256, 512, 0, 90), Wall(768, 512, 0, 90)},
         false,
         {256, 0, 0}},
        {"props only never shift", {Prop, Prop, Prop, Prop, Prop}, false, {100, 256, 0}},
        {"a shifted level moves its props too",
         {Prop, Wall(100, 256, 0), Wall(612, 256, 0), Wall(100, 768, 0), Wall(1124, 256, 0)},
         true,
         {0, 256, 0}},
    };
    for (const FCase& Case : Cases)
    {
        std::vector<FPart> Parts = Case.Parts;
        EXPECT_EQ(ZorvCreativePrefabs::AlignToGrid(Parts), Case.bShifted) << Case.What;
        EXPECT_EQ(Parts.front().Local.Translation, Case.FirstAfter) << Case.What;
    }
}

TEST(CreativePrefabParts, TriplesAreThreeNumbersOrZeroOrUnreadable)
{
    const std::pair<std::string_view, std::optional<FVector>> Cases[] = {
        {"1,2,3", FVector{1, 2, 3}},   {" -1.5 , 2e1,+3", FVector{-1.5f, 20, 3}}, {"1,2", FVector{0, 0, 0}},
        {"1,2,3,4", FVector{0, 0, 0}}, {"", FVector{0, 0, 0}},                    {"1,x,3", std::nullopt},
    };
    for (const auto& [Text, Expected] : Cases) EXPECT_EQ(ZorvCreativePrefabs::Triple(Text), Expected) << Text;
}

TEST(CreativePrefabParts, TheFileOpensSectionsAndKeepsOnlyPlaceableRows)
{
    const std::string Wood = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
    const std::string Text =
        "\xEF\xBB\xBF" "/Before/Header.Row_C\t0,0,0\t0,0,0\t1,1,1\tBuildingWall\n"
        "#  /Game/Level/One   \r\n" +
        Wood + "\t0,256,0\t0,0,0\t1,1,1\tBuildingWall\n" +
        "/Game/Pillar.Pillar_C\t0,0,0\t0,0,0\t1,1,1\tBuildingPillar\r" +
        "/Game/Short.Short_C\t0,0,0\t0,0,0\t1,1,1\n" +
        "/Game/Light.Light_C\t0,0,0\t0,0,0\t1,1,1\tLightSource\n" +
        "/Game/NotATrap.NotATrap_C\t0,0,0\t0,0,0\t1,1,1\tBuildingTrapFloor\n" +
        "/Game/Props/b_explosivebarrel_gba_c\t0,0,0\t0,45,0\t1,1\tWhatever\n" +
        "/Game/Props/Mirror.Mirror_C\t0,0,0\t0,0,0\t-1,1,1\tBuildingProp\n" +
        "/Game/Props/Flip.Flip_C\t0,0,0\t0,0,0\t1,1,-1\tBuildingProp\n" +
        "/Orvane/Traps/Trap_Floor_Spikes/Trap_Floor_Spikes.Trap_Floor_Spikes_C\t0,0,0\t0,0,0\t1,1,1\tBuildingTrap\n" +
        "#NoHeader\n" +
        "# /game/level/two\n" + Wood + "\t0,256,0\t0,0,0\t1,1,1\tBuildingWall\n" +
        "# /Game/Level/Two\n" + Wood + "\t0,256,0\t0,0,0\t1,1,1\tBuildingWall\n" + Wood +
        "\t512,256,0\t0,0,0\t1,1,1\tBuildingWall\n";
    const ZorvCreativePrefabs::FPartListRead Read = ZorvCreativePrefabs::ReadPartList(Text);
    ASSERT_EQ(Read.Lists.size(), 2u);
    const auto& One = *Read.Lists.at("/Game/Level/One");
    ASSERT_EQ(One.size(), 5u);
    EXPECT_EQ(One[0].Type, 0);
    EXPECT_EQ(One[1].Type, 12) << "pillars are placed untyped";
    EXPECT_EQ(One[2].Type, 12) << "a barrel whatever its kind";
    EXPECT_EQ(One[2].Scale, (FVector{0, 0, 0}));
    EXPECT_FALSE(One[2].Trap);
    EXPECT_EQ(One[0].Local.Scale3D, (FVector{1, 1, 1}));
    EXPECT_FALSE(One[0].Options.has_value());
    EXPECT_EQ(Read.Lists.at("/GAME/LEVEL/TWO")->size(), 2u) << "the later section of the name wins";
    EXPECT_EQ(Read.PartsRead, 8) << "five, the first section of the second name, two";
    // The light, the unknown trap kind and the unknown trap class (this test
    // process knows the trap table, but not that class path).
    EXPECT_GE(Read.LeftOut, 2);
    EXPECT_EQ(Read.Scaled, 2) << "the two-number scale and the flipped Z; a mirror in X does not count";
    EXPECT_EQ(Read.Shifted, 0);
}

TEST(CreativePrefabParts, TheGeneratedFileHasAListForEveryLevel)
{
    UWorld World;
    const ZorvCreativePrefabs::FPartLists& Lists = ZorvCreativePrefabs::Parts(World);
    ASSERT_TRUE(ZorvCreativePrefabs::PartListPath().has_value()) << "CreativePrefabs.tsv beside the tests";
    EXPECT_EQ(&ZorvCreativePrefabs::Parts(World), &Lists) << "read once per process";
    size_t Traps = 0, Barrels = 0, Scaled = 0, Mirrored = 0;
    for (const FCreativePrefabRow& Row : GCreativePrefabRows)
    {
        const auto Found = Lists.find(Row.Level);
        ASSERT_NE(Found, Lists.end()) << Row.Level;
        EXPECT_FALSE(Found->second->empty()) << Row.Level;
    }
    for (const auto& [Level, Parts] : Lists)
        for (const FPart& Part : *Parts)
        {
            Traps += Part.Trap;
            Barrels += Part.ClassPath.ends_with("ExplosiveBarrel_GBA_C");
            Scaled += std::fabs(Part.Scale.Z - 1.0f) > 0.01f;
            Mirrored += Part.Scale.X < 0.0f;
        }
    EXPECT_GT(Traps, 0u);
    EXPECT_GT(Barrels, 0u);
    EXPECT_GT(Scaled, 0u);
    EXPECT_GT(Mirrored, 0u);
}

// Every device the trap table places without a tool stands, as a trap, in
// a device level whose grenade the creative inventory grants; the device
// levels hold nothing but devices, and a barrel's class is the one the
// device class table keys.
TEST(CreativePrefabParts, EveryTrapTableDeviceArrivesByAGrantedDeviceGrenade)
{
    UWorld World;
    const ZorvCreativePrefabs::FPartLists& Lists = ZorvCreativePrefabs::Parts(World);
    constexpr std::string_view Folder = "/Game/Orvane/Items/Consumables/PlaysetGrenade/PlaysetGrenadeInstances/";
    std::set<std::string> Granted;
    for (const FCreativeItemRow& Item : GCreativeItemRows)
        if (Item.Path.starts_with(Folder))
        {
            const std::string_view Rest = Item.Path.substr(Folder.size());
            for (const FCreativePrefabRow& Row : GCreativePrefabRows)
                if (FCaseFoldEqual{}(Row.Key, Rest.substr(0, Rest.find('.')))) Granted.insert(std::string(Row.Level));
        }
    std::set<std::string> Placed;
    size_t DeviceLevels = 0;
    for (const auto& [Level, Parts] : Lists)
    {
        const bool bDevices = Level.starts_with("/Game/Creative/Maps/Devices/");
        DeviceLevels += bDevices;
        for (const FPart& Part : *Parts)
        {
            if (bDevices)
            {
                const std::string Short = Part.ClassPath.substr(Part.ClassPath.rfind('.') + 1);
                EXPECT_TRUE(Part.Trap || ZorvCreativeDevices::ComponentNames().Find(Short) != nullptr)
                    << Level << ": " << Part.ClassPath;
                EXPECT_EQ(Part.Type, 12) << Level << ": " << Part.ClassPath;
            }
            if (Part.ClassPath.ends_with("ExplosiveBarrel_GBA_C"))
            {
                EXPECT_TRUE(Part.ClassPath.ends_with(".ExplosiveBarrel_GBA_C")) << Part.ClassPath;
            }
            if (Part.Trap && Granted.contains(Level)) Placed.insert(Part.ClassPath);
        }
        if (bDevices)
        {
            EXPECT_FALSE(Parts->empty()) << Level;
        }
    }
    EXPECT_EQ(DeviceLevels, 31u);
    for (const FTrapDef& Def : ZorvTraps::Defs())
    {
        if (!Def.ToolClass)
        {
            EXPECT_TRUE(Placed.contains(Def.ActorClass)) << Def.ActorClass;
        }
    }
}

// ---- The spawn queue ------------------------------------------------------------------------

class CreativePrefabQueue : public FCreativeWorldTest
{
protected:
    static ZorvCreativePrefabs::FPartList Props(size_t Count, bool bTrap = false)
    {
        std::vector<FPart> Parts(Count);
        for (size_t I = 0; I < Count; ++I)
        {
            Parts[I].ClassPath = "/Game/Creative/Props/Crate/B_Prop_Crate.B_Prop_Crate_C";
            Parts[I].Local.Translation = {float(I) * 10.0f, 0.0f, 0.0f};
            Parts[I].Trap = bTrap;
        }
        return std::make_shared<const std::vector<FPart>>(std::move(Parts));
    }
    static FCreativeTransform At(const FVector& Where)
    {
        FCreativeTransform Origin;
        Origin.Translation = Where;
        return Origin;
    }
};

TEST_F(CreativePrefabQueue, SixtyPartsATickSharedByAllJobs)
{
    Start();
    FPrefabLog Lines;
    ZorvCreativePrefabs::Enqueue(*World, "big", Props(130), At(OnPlot(0)), nullptr);
    ZorvCreativePrefabs::Enqueue(*World, "small", Props(20), At(OnPlot(0)), nullptr);
    ZorvCreativePrefabs::Enqueue(*World, "empty", Props(0), At(OnPlot(0)), nullptr);
    ZorvCreativePrefabs::Tick(*World);
    ZorvCreativePrefabs::Tick(*World);
    EXPECT_EQ(Lines.Count("is up"), 0u);
    EXPECT_EQ(ZorvCreativePrefabs::PendingOn(*World, 0), 3);
    ZorvCreativePrefabs::Tick(*World);
    EXPECT_EQ(Lines.Count("ZorvCreativePrefabs: big #1 is up - 130/130 part(s) spawned."), 1u);
    EXPECT_EQ(Lines.Count("ZorvCreativePrefabs: small #2 is up - 20/20 part(s) spawned."), 1u);
    EXPECT_EQ(Lines.Count("ZorvCreativePrefabs: empty #3 is up - 0/0 part(s) spawned."), 1u);
    EXPECT_FALSE(ZorvCreativePrefabs::AnyPending(*World));
}

TEST_F(CreativePrefabQueue, AJobWhoseTrapsHaveNoPlacerFinishesWithNoneSpawned)
{
    Start();
    FPrefabLog Lines;
    ZorvCreativePrefabs::Enqueue(*World, "traps", Props(5, true), At(OnPlot(1)), nullptr);
    ZorvCreativePrefabs::Tick(*World);
    EXPECT_EQ(Lines.Count("ZorvCreativePrefabs: traps #1 is up - 0/5 part(s) spawned."), 1u);
}

TEST_F(CreativePrefabQueue, CancellingAPlotStopsItsJobsAndKeepsWhatStands)
{
    Start();
    FPrefabLog Lines;
    ZorvCreativePrefabs::Enqueue(*World, "on plot 1", Props(100), At(OnPlot(0)), nullptr);
    ZorvCreativePrefabs::Enqueue(*World, "on plot 2", Props(10), At(OnPlot(1)), nullptr);
    ZorvCreativePrefabs::Tick(*World);
    const size_t Standing = World->NetDriver->GetNetworkObjects().Num();
    EXPECT_EQ(ZorvCreativePrefabs::CancelPendingOn(*World, 0), 1);
    EXPECT_EQ(ZorvCreativePrefabs::PendingOn(*World, 0), 0);
    ZorvCreativePrefabs::Tick(*World);
    EXPECT_EQ(Lines.Count("on plot 1 #1 is up"), 0u);
    EXPECT_EQ(Lines.Count("on plot 2 #2 is up - 10/10"), 1u);
    EXPECT_EQ(World->NetDriver->GetNetworkObjects().Num(), Standing + 10);
}

TEST_F(CreativePrefabQueue, APartBecomesATypedRegisteredPieceOrAProp)
{
    StartWithOwner();
    FQuietLog Quiet;
    std::vector<FPart> Parts{Wall(0, 256, 0, 90)};
    Parts[0].Scale = {-1.0f, 1.0f, 1.0f};
    FPart Prop;
    Prop.ClassPath = "/Game/Creative/Props/Lamp/B_Prop_Lamp.B_Prop_Lamp_C";
    Prop.Local.Translation = {300, 0, 0};
    Prop.Scale = {2, 2, 2};
    Parts.push_back(Prop);
    FCreativeTransform Origin = At(OnPlot(0, 0, 0, 0));
    Origin.Rotation = FCreativeTransform::ToQuat(FRotator{0.0f, 90.0f, 0.0f});
    BuildingStructuralSupportSystem& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    ASSERT_TRUE(ZorvCreativePrefabs::Spawn(*World, Support, Parts[0], Origin, Owner->PlayerState.Get()));
    ASSERT_TRUE(ZorvCreativePrefabs::Spawn(*World, Support, Parts[1], Origin, nullptr));
    std::vector<ABuildingActor*> Spawned;
    World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
        if (auto* Piece = dynamic_cast<ABuildingActor*>(&Actor); Piece != nullptr && Piece->bPlacedByTool)
            Spawned.push_back(Piece);
    });
    ASSERT_EQ(Spawned.size(), 2u);
    ABuildingActor* Piece = dynamic_cast<ABuildingWall*>(Spawned[0]) != nullptr ? Spawned[0] : Spawned[1];
    ABuildingActor* Lamp = Piece == Spawned[0] ? Spawned[1] : Spawned[0];
    EXPECT_NE(dynamic_cast<ABuildingWall*>(Piece), nullptr);
    EXPECT_EQ(Piece->BuildingType, EZorvBuildingType::Wall);
    EXPECT_TRUE(Piece->bMirrored);
    EXPECT_EQ(Piece->Team, std::optional<uint8_t>(Owner->PlayerState->TeamIndex));
    EXPECT_NE(Piece->SupportNode, nullptr) << "registered with structural support";
    EXPECT_NEAR(Piece->Location.X, OnPlot(0).X - 256.0f, 0.01f);
    EXPECT_NEAR(FCreativeTransform::Normalize(Piece->Rotation.Yaw), 180.0f, 0.01f);
    EXPECT_EQ(Lamp->BuildingType, EZorvBuildingType::None);
    EXPECT_EQ(Lamp->Team, std::nullopt);
    EXPECT_EQ(Lamp->Scale3D, (FVector{2, 2, 2}));
    EXPECT_EQ(Lamp->SupportNode, nullptr);
    EXPECT_TRUE(Lamp->bReplicates);
}

TEST_F(CreativePrefabQueue, APrefabLandsOnTheGridTurnedFromItsThrowersFacing)
{
    // Without saves: an island another test saved for the same account would land first.
    StartWithOwner({{"CREATIVE_SAVES", "0"}});
    FPrefabLog Lines;
    const std::string_view Box = "Orvane_PlaysetGrenade_Instance_BuildTheBox";
    APawn& Thrower = *Owner->Pawn.Get();
    // Halfway in X, Y and Z: each goes to the even multiple.
    const FVector C = Centre(0);
    const float X = std::nearbyint(C.X / 512.0f) * 512.0f;
    const float Y = std::nearbyint(C.Y / 512.0f) * 512.0f;
    const float Z = std::nearbyint(C.Z / 384.0f) * 384.0f;
    const bool bXOdd = std::fmod(std::fabs(X / 512.0f), 2.0f) == 1.0f;
    const bool bYOdd = std::fmod(std::fabs(Y / 512.0f), 2.0f) == 1.0f;
    const bool bZOdd = std::fmod(std::fabs(Z / 384.0f), 2.0f) == 1.0f;
    const FVector Rest{X + 256.0f, Y + 256.0f, Z + 192.0f};
    const FVector Expected{bXOdd ? X + 512.0f : X, bYOdd ? Y + 512.0f : Y, bZOdd ? Z + 384.0f : Z};

    ZorvCreativePrefabs::Place(*World, Rest, &Thrower, Box);
    EXPECT_EQ(Lines.Count("outside its thrower's own island - nothing placed."), 1u) << "not in island editing";
    Owner->bIsCreativeModeEnabled = true;
    ZorvCreativePrefabs::Place(*World, Rest, &Thrower, "Orvane_PlaysetGrenade_Instance_Nowhere");
    EXPECT_EQ(Lines.Count("its playset's level is not known (not found by name in the paks) - nothing placed."), 1u);
    ZorvCreativePrefabs::Place(*World, OnPlot(1), &Thrower, Box);
    EXPECT_EQ(Lines.Count("outside its thrower's own island"), 2u) << "another player's plot";

    Thrower.Rotation.Yaw = 90.0f;
    ZorvCreativePrefabs::Place(*World, Rest, &Thrower, Box);
    const auto& Jobs = World->GetSubsystem<ZorvCreativePrefabs::FState>().Jobs;
    ASSERT_EQ(Jobs.size(), 1u);
    EXPECT_EQ(Jobs[0].Origin.Translation, Expected);
    EXPECT_NEAR(FCreativeTransform::Rotator(Jobs[0].Origin).Yaw, 90.0f, 0.001f) << "facing +Y with -90";
    EXPECT_EQ(Jobs[0].Name, std::string(Box) + " #1");
    EXPECT_EQ(Jobs[0].Placer.Get(), Owner->PlayerState.Get());
    EXPECT_EQ(Lines.Count("placed Orvane_PlaysetGrenade_Instance_BuildTheBox - 5 part(s) of "
                          "/Game/Orvane/Maps/Playsets/Build_SK8_3x3_Terrain (3x3x0 tiles) at"),
              1u);
    Thrower.Rotation.Yaw = 180.0f;
    ZorvCreativePrefabs::Place(*World, Rest, &Thrower, Box);
    EXPECT_NEAR(FCreativeTransform::Rotator(Jobs[1].Origin).Yaw, 0.0f, 0.001f) << "facing -X";
}

} // namespace
} // namespace vorel::test
