// Coconuts: the palm marker, the thresholds passed hit by hit, the drop
// chance, and where the coconut starts its fall.

#include "TestKit/MatchTestKit.h"
#include "fixtures/ChildBesideProgram.h"

#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Loot/Coconuts.h"
#include "Game/Loot/ForagedItems.h"
#include "Game/Loot/ZorvForagedItem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace
{

class Coconuts : public ::testing::Test
{
protected:
    void Start(std::vector<FSettingPair> Settings = {})
    {
        World = MakeMatchTestWorld(Settings);
        FActorSpawnParameters Params;
        Palm = World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>(), Params);
        Palm->MaxHealth = 100;
        Palm->Health = 100;
    }
    std::vector<AZorvForagedItemActor*> Coconuts_() const
    {
        std::vector<AZorvForagedItemActor*> Out;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Item = dynamic_cast<AZorvForagedItemActor*>(Actor);
                    Item != nullptr && Item->ClassPath == ZorvForagedItems::CoconutPath)
                    Out.push_back(Item);
        return Out;
    }
    // The palm's health after a hit, then the coconut code as the hit handler calls it.
    void HitTo(int32_t Health, const FVector& Impact = FVector{})
    {
        Palm->Health = Health;
        ZorvCoconuts::OnTreeDamaged(*World, *Palm, Path, Impact);
    }

    FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    ABuildingActor* Palm = nullptr;
    const std::string Path = "/Game/Maps/Beach.Beach:PersistentLevel.Prop_Coconut_Tree_C_7";
};

TEST_F(Coconuts, ThePalmMarkerCountsOnlyInTheLastSegment)
{
    const struct
    {
        std::string_view Path;
        bool bPalm;
    } Cases[] = {
        {"/Game/Maps/Beach.Beach:PersistentLevel.Prop_Coconut_Tree_C_7", true},
        {"/Game/Maps/Beach.Beach:PersistentLevel.prop_coconut_TREE_3_c_2", true},
        {"Prop_Coconut_Tree_4_C_1", true},
        {"/Game/Prop_Coconut_Tree/Beach.Rock_C_3", false},
        {"/Game/Maps/Beach.Beach:PersistentLevel.Prop_Coconut_Bush_C_1", false},
        {"", false},
    };
    for (const auto& Case : Cases) EXPECT_EQ(ZorvCoconuts::IsCoconutPalm(Case.Path), Case.bPalm) << Case.Path;
}

TEST_F(Coconuts, EachHitPassesAtMostOneThreshold)
{
    Start({{"COCONUT_DROP_CHANCE", "1"}});
    const struct
    {
        int32_t Health;
        size_t Coconuts;
    } Hits[] = {
        {80, 0}, // above 0.75: nothing
        {20, 1}, // past 0.75, 0.5 and 0.25 at once: only 0.75
        {20, 2}, // the next hit passes 0.5
        {20, 3}, // and the next 0.25
        {20, 3}, // 0 is not reached yet
        {-5, 4}, // health at (or below) 0 passes the last
        {-9, 4}, // nothing is left to pass
    };
    for (const auto& Hit : Hits)
    {
        HitTo(Hit.Health);
        EXPECT_EQ(Coconuts_().size(), Hit.Coconuts) << "at " << Hit.Health;
    }
    // Another palm actor keeps its own thresholds.
    Start({{"COCONUT_DROP_CHANCE", "1"}});
    HitTo(70);
    EXPECT_EQ(Coconuts_().size(), 1u);
}

TEST_F(Coconuts, TheChanceAndTheSwitchDecideWhetherOneFalls)
{
    Start({{"COCONUT_DROP_CHANCE", "0"}});
    FLogCapture Capture;
    HitTo(70);
    HitTo(40);
    EXPECT_TRUE(Coconuts_().empty());
    EXPECT_TRUE(Capture.Contains(fmt::format("ZorvCoconuts: {} passed 75% - no coconut this time.", Palm->Name.ToString())));
    EXPECT_TRUE(Capture.Contains(fmt::format("ZorvCoconuts: {} passed 50% - no coconut this time.", Palm->Name.ToString())));

    Start({{"COCONUTS", "0"}, {"COCONUT_DROP_CHANCE", "1"}});
    HitTo(0);
    EXPECT_TRUE(Coconuts_().empty());
    Start({{"COCONUT_DROP_CHANCE", "1"}});
    Palm->MaxHealth = 0;
    HitTo(0);
    EXPECT_TRUE(Coconuts_().empty()) << "a palm without maximum health";
    Palm->MaxHealth = 100;
    FLogCapture Quiet;
    ZorvCoconuts::OnTreeDamaged(*World, *Palm, "/Game/Maps/Beach.Beach:PersistentLevel.Rock_C_1", FVector{});
    EXPECT_TRUE(Coconuts_().empty());
    EXPECT_EQ(Quiet.Text(), "") << "not a palm: no effect, no line";
}

TEST_F(Coconuts, ACoconutFallsFromTheCanopyOfTheNearestPalm)
{
    const ZorvCoconuts::FPalm Palm0{"Prop_Coconut_Tree_C", 1000.0f, 2000.0f, 300.0f, 0.0f};
    const ZorvCoconuts::FCanopy& Canopy = *ZorvCoconuts::CanopyOf("Prop_Coconut_Tree_C");
    for (const float Angle : {0.0f, 1.0f, 2.5f, 4.0f})
    {
        const FVector Point = ZorvCoconuts::CanopyPoint(Palm0, Canopy, Angle);
        EXPECT_NEAR(std::hypot(Point.X - 1100.0f, Point.Y - 2004.0f), 30.0f, 1e-3f);
        EXPECT_EQ(Point.Z, 1104.0f);
    }
    // Turned a quarter, the canopy offset turns with it.
    const ZorvCoconuts::FPalm Turned{"Prop_Coconut_Tree_C", 0.0f, 0.0f, 0.0f, 90.0f};
    const FVector Quarter = ZorvCoconuts::CanopyPoint(Turned, Canopy, 0.0f);
    EXPECT_NEAR(Quarter.X, -4.0f + 30.0f, 1e-3f);
    EXPECT_NEAR(Quarter.Y, 100.0f, 1e-3f);

    const ZorvCoconuts::FPalm Row[] = {{"Prop_Coconut_Tree_2_C", 500.0f, 0.0f, 0.0f, 0.0f},
                                       {"Prop_Coconut_Tree_3_C", -500.0f, 0.0f, 0.0f, 0.0f},
                                       {"Prop_Coconut_Tree_4_C", 0.0f, 799.0f, 0.0f, 0.0f}};
    EXPECT_EQ(ZorvCoconuts::NearestPalm(Row, FVector{0.0f, 0.0f, 0.0f}), &Row[0]) << "on a tie the earlier row";
    EXPECT_EQ(ZorvCoconuts::NearestPalm(Row, FVector{0.0f, 10.0f, 0.0f}), &Row[0]);
    EXPECT_EQ(ZorvCoconuts::NearestPalm(Row, FVector{0.0f, 1598.0f, 0.0f}), &Row[2]);
    EXPECT_EQ(ZorvCoconuts::NearestPalm(Row, FVector{0.0f, 1599.0f, 0.0f}), nullptr) << "800 away is too far";

    // In a world, at a baked palm and far from every palm.
    ASSERT_EQ(ZorvCoconuts::Palms().size(), 136u);
    const ZorvCoconuts::FPalm& Baked = ZorvCoconuts::Palms()[0];
    Start({{"COCONUT_DROP_CHANCE", "1"}});
    FLogCapture Capture;
    HitTo(70, FVector{Baked.X, Baked.Y, Baked.Z + 50.0f});
    ASSERT_EQ(Coconuts_().size(), 1u);
    const AZorvForagedItemActor& Coconut = *Coconuts_()[0];
    const ZorvCoconuts::FCanopy& Its = *ZorvCoconuts::CanopyOf(Baked.Class);
    ZorvCoconuts::FCanopy Middle = Its;
    Middle.Radius = 0.0f;
    const FVector Centre = ZorvCoconuts::CanopyPoint(Baked, Middle, 0.0f);
    EXPECT_NEAR(std::hypot(Coconut.Location.X - Centre.X, Coconut.Location.Y - Centre.Y), Its.Radius, 0.05f);
    EXPECT_EQ(Coconut.Location.Z, Baked.Z + Its.Height);
    EXPECT_TRUE(Coconut.bSimulatesPhysics);
    EXPECT_TRUE(Capture.Contains(
        fmt::format("ZorvCoconuts: a coconut falls from {} ({}).", Coconut.Location.ToString(), Baked.Class)))
        << Capture.Text();
    const FVector Nowhere{9.0e6f, 9.0e6f, 40.0f};
    HitTo(45, Nowhere);
    ASSERT_EQ(Coconuts_().size(), 2u);
    EXPECT_EQ(Coconuts_()[1]->Location, (FVector{Nowhere.X, Nowhere.Y, 740.0f}));
    EXPECT_TRUE(Capture.Contains("(no baked palm near the hit)."));
}

TEST_F(Coconuts, BakedPalmTablesOfAnotherShapeAreRefused)
{
    const std::vector<ZorvCoconuts::FPalm> Rows =
        ZorvCoconuts::ParsePalms("Prop_Coconut_Tree_C\t1\t-2\t3\t90\n\nProp_Coconut_Tree_4_C\t4\t5\t6\t7\r\n", 2);
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[1], (ZorvCoconuts::FPalm{"Prop_Coconut_Tree_4_C", 4.0f, 5.0f, 6.0f, 7.0f}));
    EXPECT_THROW(ZorvCoconuts::ParsePalms("Prop_Coconut_Tree_C\t1\t2\t3\t4\n"), std::runtime_error) << "one row, not 136";
    EXPECT_THROW(ZorvCoconuts::ParsePalms("Prop_Coconut_Tree_C\t1\t2\t3\n", 1), std::runtime_error);
    EXPECT_THROW(ZorvCoconuts::ParsePalms("Prop_Coconut_Tree_C\t1\t2\t3\tfour\n", 1), std::runtime_error);
}

// In a child run from a copy of the program beside its own palm table: a
// palm hit at the first baked palm's foot; whether the coconut starts 700
// above the hit, and what was said.
[[noreturn]] void DropBesideTheTableBesideTheProgram(const ZorvCoconuts::FPalm Baked)
{
    FChildBesideProgram::EnterProgramFolder();
    FQuietLog Quiet;
    std::unique_ptr<UWorld> World = MakeMatchTestWorld({{"COCONUT_DROP_CHANCE", "1"}});
    FActorSpawnParameters Params;
    auto* Palm = World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>(), Params);
    Palm->MaxHealth = 100;
    Palm->Health = 70;
    const FVector Impact{Baked.X, Baked.Y, Baked.Z + 50.0f};
    FLogCapture Capture;
    ZorvCoconuts::OnTreeDamaged(*World, *Palm, "/Game/Maps/Beach.Beach:PersistentLevel.Prop_Coconut_Tree_C_7", Impact);
    int Dropped = 0;
    int Above = 0;
    for (const ULevel* Level : World->Levels)
        for (AActor* Actor : Level->Actors)
            if (const auto* Item = dynamic_cast<AZorvForagedItemActor*>(Actor); Item != nullptr)
            {
                ++Dropped;
                Above += Item->Location == FVector{Impact.X, Impact.Y, Impact.Z + 700.0f} ? 1 : 0;
            }
    const std::string Text = Capture.Text();
    const size_t From = Text.find("coconuts fall from");
    const size_t Start = From == std::string::npos ? 0 : Text.rfind('\n', From) + 1;
    std::fprintf(stderr, "DROPPED %d, %d FROM 700 ABOVE, OF %zu PALMS, SAID %zu [%s]\n", Dropped, Above,
                 ZorvCoconuts::Palms().size(), Capture.CountOf("coconuts fall from 700 above the hit"),
                 From == std::string::npos ? "" : Text.substr(Start, Text.find('\n', From) - Start).c_str());
    std::_Exit(0);
}

TEST(CoconutsBesideProgram, AMissingOrDamagedPalmTableDropsFrom700AboveTheHitAndSaysSoOnce)
{
    const std::string File(ZorvCoconuts::PalmsFile);
    const std::string Baked = FChildBesideProgram::Original(File);
    const std::vector<ZorvCoconuts::FPalm> Rows = ZorvCoconuts::ParsePalms(Baked);
    // The first row's x spoilt.
    std::string Spoilt = Baked;
    Spoilt.replace(Spoilt.find('\t') + 1, 1, "x");
    const struct
    {
        const char* Name;
        bool bMissing;
        std::string Says;
    } Cases[] = {
        {"missing", true, "no CoconutPalms\\.txt beside the program"},
        {"spoilt", false, "CoconutPalms\\.txt line 1: expected 'class<TAB>x<TAB>y<TAB>z<TAB>yaw'"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FChildBesideProgram Child(Case.bMissing ? std::set<std::string>{File} : std::set<std::string>{},
                                        Case.bMissing ? std::map<std::string, std::string>{}
                                                      : std::map<std::string, std::string>{{File, Spoilt}});
        EXPECT_EXIT(DropBesideTheTableBesideTheProgram(Rows.at(0)), ::testing::ExitedWithCode(0),
                    "DROPPED 1, 1 FROM 700 ABOVE, OF 0 PALMS, SAID 1 \\[ZorvCoconuts: " + Case.Says +
                        " - coconuts fall from 700 above the hit\\]");
    }
}

} // namespace
