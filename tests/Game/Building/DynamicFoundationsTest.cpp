#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Map/DynamicFoundations.h"
#include "Game/Building/ZorvDynamicFoundation.h"
#include "Net/IpNetDriver.h"
#include "World/MatchWorld.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vorel
{
namespace
{
using FFoundation = ZorvDynamicFoundations::FFoundation;

struct FListening
{
    explicit FListening(const std::vector<FSettingPair>& Settings)
    {
        World = std::make_unique<UWorld>();
        bListening = StartMatchWorld(*World, RErederIzuravi(RErederIzuravi::FMap(Settings.begin(), Settings.end())),
                                     test::LoopbackUrlForTest(), true);
    }
    ~FListening() { World->DisposeAsync().get(); }
    AZorvDynamicFoundation* Actor(std::string_view Name)
    {
        return dynamic_cast<AZorvDynamicFoundation*>(
            World->MapActorRegistry.Find(std::string(ZorvDynamicFoundations::LevelPrefix()) + std::string(Name)));
    }
    size_t Replicated()
    {
        size_t Count = 0;
        for (const FFoundation& Row : ZorvDynamicFoundations::Rows())
            if (AZorvDynamicFoundation* A = Actor(Row.Name); A && World->NetDriver->GetNetworkObjects().Contains(A))
                ++Count;
        return Count;
    }

    std::unique_ptr<UWorld> World;
    bool bListening = false;
};

TEST(DynamicFoundations, TheTableHoldsWhatTheMapNeeds)
{
    const auto Rows = ZorvDynamicFoundations::Rows();
    ASSERT_EQ(Rows.size(), 10u);
    int Enabled = 0, NoLevel = 0;
    const FFoundation* Slab1 = nullptr;
    const FFoundation* Slab4 = nullptr;
    for (const FFoundation& Row : Rows)
    {
        Enabled += Row.Enabled;
        NoLevel += !Row.Level;
        if (!Row.Level)
        {
            EXPECT_FALSE(Row.Enabled);
        }
        EXPECT_EQ(Row.Pitch, 0);
        EXPECT_EQ(Row.Roll, 0);
        EXPECT_TRUE(Row.Yaw == 0 || Row.Yaw == 90 || Row.Yaw == -90 || Row.Yaw == 180);
        if (Row.Name == "SLAB_1") Slab1 = &Row;
        if (Row.Name == "SLAB_4") Slab4 = &Row;
    }
    EXPECT_EQ(Enabled, 6);
    EXPECT_EQ(NoLevel, 2);
    ASSERT_TRUE(Slab1 && Slab4);
    EXPECT_TRUE(Slab1->Enabled);
    EXPECT_FALSE(Slab4->Enabled);
    EXPECT_EQ(Slab1->X, Slab4->X);
    EXPECT_EQ(Slab1->Y, Slab4->Y);
    EXPECT_EQ(Slab1->Z, Slab4->Z);
    EXPECT_EQ(Slab1->Yaw, Slab4->Yaw);
    // Every quarter turn the rotation's conversion has to get right is used.
    for (const float Yaw : {0.0f, 90.0f, -90.0f, 180.0f})
    {
        EXPECT_TRUE(std::ranges::any_of(Rows, [Yaw](const FFoundation& Row) { return Row.Yaw == Yaw; })) << Yaw;
    }
    EXPECT_TRUE(ZorvDynamicFoundations::LevelPrefix().ends_with(":PersistentLevel."));
    EXPECT_FALSE(ZorvDynamicFoundations::IsSlab("SLAB"));
    EXPECT_TRUE(ZorvDynamicFoundations::IsSlab("SLAB_"));
}

TEST(DynamicFoundations, QuarterTurnsAsQuaternions)
{
    const auto Q90 = ZorvDynamicFoundations::Quat(0, 90, 0);
    EXPECT_EQ(Q90[0], 0);
    EXPECT_EQ(Q90[1], 0);
    EXPECT_FLOAT_EQ(Q90[2], 0.70710677f);
    const auto QMinus90 = ZorvDynamicFoundations::Quat(0, -90, 0);
    EXPECT_EQ(QMinus90[0], 0);
    EXPECT_EQ(QMinus90[1], 0);
    EXPECT_FLOAT_EQ(QMinus90[2], -0.70710677f);
    EXPECT_GT(QMinus90[3], 0.0f);
    const auto Q180 = ZorvDynamicFoundations::Quat(0, 180, 0);
    EXPECT_LT(Q180[3], 0.0f) << "the single-precision cosine of 90 degrees is slightly negative";
}

struct FTickCase
{
    const char* Name;
    std::vector<FSettingPair> Settings;
    size_t Actors;
    int Slab1State;
    int Slab4State;
    bool bSlab1Streams;
    bool bSlab4Streams;
};
void PrintTo(const FTickCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DynamicFoundationsTick : public ::testing::TestWithParam<FTickCase>
{
};

TEST_P(DynamicFoundationsTick, ActorsReplicateOnceTheWorldListens)
{
    const FTickCase& Case = GetParam();
    FLogCapture Log;
    FListening L(Case.Settings);
    ASSERT_TRUE(L.bListening);
    ZorvDynamicFoundations::Tick(*L.World);
    ZorvDynamicFoundations::Tick(*L.World);
    EXPECT_EQ(L.Replicated(), Case.Actors);
    EXPECT_EQ(Log.CountOf("dynamic foundation(s) replicated (6 enabled, 4 disabled)."), Case.Actors ? 1u : 0u);
    if (Case.Actors == 0) return;
    EXPECT_TRUE(Log.Contains("ZorvDynamicFoundations: " + std::to_string(Case.Actors) + " dynamic foundation(s)"));
    AZorvDynamicFoundation* Slab1 = L.Actor("SLAB_1");
    AZorvDynamicFoundation* Slab4 = L.Actor("SLAB_4");
    if (Case.Slab1State == 0)
    {
        EXPECT_TRUE(Slab1 == nullptr && Slab4 == nullptr);
    }
    else
    {
        ASSERT_TRUE(Slab1 && Slab4);
        EXPECT_EQ(Slab1->EnabledState, Case.Slab1State);
        EXPECT_EQ(Slab4->EnabledState, Case.Slab4State);
        EXPECT_EQ(Slab1->bServerStreamedInLevel, Case.bSlab1Streams);
        EXPECT_EQ(Slab4->bServerStreamedInLevel, Case.bSlab4Streams);
        if (Case.bSlab4Streams)
        {
            EXPECT_EQ(Slab4->LevelToStream.ToString(), "/Game/Vorel/Maps/POI/Block_Slab_4");
        }
        EXPECT_TRUE(Slab1->bAlwaysRelevant);
        EXPECT_FALSE(Slab1->bPlayerPlaced);
    }
    for (const FFoundation& Row : ZorvDynamicFoundations::Rows())
    {
        AZorvDynamicFoundation* A = L.Actor(Row.Name);
        if (A == nullptr) continue;
        EXPECT_EQ(A->Translation, (FVector{Row.X, Row.Y, Row.Z}));
        if (Row.Yaw == 180)
        {
            EXPECT_EQ(A->Rotation, (FVector{0, 0, -1})) << Row.Name;
        }
        if (Row.Yaw == 90)
        {
            EXPECT_FLOAT_EQ(A->Rotation.Z, 0.70710677f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DynamicFoundationsTick,
    ::testing::Values(FTickCase{"Defaults", {}, 10, 1, 2, true, false},
                      FTickCase{"Off", {{"DYNAMIC_FOUNDATIONS", "0"}}, 0, 0, 0, false, false},
                      FTickCase{"NoBlock", {{"THE_BLOCK", "0"}}, 8, 0, 0, false, false},
                      FTickCase{"BlankBlock", {{"THE_BLOCK", "blank"}}, 10, 2, 1, false, true},
                      FTickCase{"StreamDisabled", {{"STREAM_DISABLED_FOUNDATIONS", "1"}}, 10, 1, 2, true, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DynamicFoundations, AWorldWithoutADriverWaits)
{
    auto World = test::MakeWorldForTest();
    ZorvDynamicFoundations::Tick(*World);
    EXPECT_FALSE(World->GetSubsystem<ZorvDynamicFoundations::FState>().bSetUp);
}

// The world's own tick makes the actors on the first tick after the world
// starts listening, and not before.
TEST(DynamicFoundations, AWorldThatListensLaterSetsUpOnItsNextTick)
{
    FLogCapture Log;
    auto World = std::make_unique<UWorld>();
    StartMatchWorld(*World, RErederIzuravi({{"AIRCRAFT_ENABLED", "0"}}), test::LoopbackUrlForTest(), false);
    for (int Tick = 0; Tick < 3; ++Tick) World->Tick(1.0f / 30.0f);
    EXPECT_FALSE(World->GetSubsystem<ZorvDynamicFoundations::FState>().bSetUp);
    EXPECT_EQ(Log.CountOf("dynamic foundation(s) replicated"), 0u);
    ASSERT_TRUE(World->Listen());
    const std::string Path = std::string(ZorvDynamicFoundations::LevelPrefix()) +
                             std::string(ZorvDynamicFoundations::Rows().front().Name);
    EXPECT_EQ(World->MapActorRegistry.Find(Path), nullptr);
    World->Tick(1.0f / 30.0f);
    World->Tick(1.0f / 30.0f);
    const auto* Actor = dynamic_cast<AZorvDynamicFoundation*>(World->MapActorRegistry.Find(Path));
    ASSERT_NE(Actor, nullptr);
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Actor));
    EXPECT_EQ(Log.CountOf("ZorvDynamicFoundations: 10 dynamic foundation(s) replicated (6 enabled, 4 disabled)."), 1u);
    World->DisposeAsync().get();
}

TEST(DynamicFoundations, SpawnPointsInsideTheDisabledFoundation)
{
    const FFoundation* Disabled = nullptr;
    for (const FFoundation& Row : ZorvDynamicFoundations::Rows())
        if (!Row.Enabled && Row.Level && !ZorvDynamicFoundations::IsSlab(Row.Name)) Disabled = &Row;
    ASSERT_NE(Disabled, nullptr);
    auto World = test::MakeWorldForTest();
    const float X = Disabled->X, Y = Disabled->Y, Z = Disabled->Z;
    EXPECT_TRUE(ZorvDynamicFoundations::InDisabledFoundation(*World, X + 7000, Y, Z + 4000));
    EXPECT_FALSE(ZorvDynamicFoundations::InDisabledFoundation(*World, X + 7001, Y, Z));
    EXPECT_FALSE(ZorvDynamicFoundations::InDisabledFoundation(*World, X, Y, Z - 4001));
    auto Streaming = test::MakeWorldForTest({{"STREAM_DISABLED_FOUNDATIONS", "1"}});
    EXPECT_FALSE(ZorvDynamicFoundations::InDisabledFoundation(*Streaming, X, Y, Z));
    for (const FFoundation& Row : ZorvDynamicFoundations::Rows())
        if (ZorvDynamicFoundations::IsSlab(Row.Name) || Row.Enabled)
        {
            EXPECT_FALSE(ZorvDynamicFoundations::InDisabledFoundation(*World, Row.X, Row.Y, Row.Z)) << Row.Name;
        }
}

} // namespace
} // namespace vorel
