// What the server keeps of a client's loaded levels and camera reports.

#include "RpcHandlerCall.h"
#include "TestKit/MatchTestKit.h"

#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/PeerLog.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vorel::LevelVisibilityTests
{
namespace
{

using namespace vorel::test;

FUpdateLevelVisibilityLevelInfo Level(std::string Package, std::string File, bool bVisible)
{
    return FUpdateLevelVisibilityLevelInfo{std::move(Package), std::move(File), bVisible};
}

class LevelVisibility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPeerLog::Reset();
        World = MakeMatchTestWorld();
        Controller = AddMatchPlayer(*World, 1);
        ASSERT_NE(Controller, nullptr);
        Connection = World->NetDriver->GetClientConnections().back();
        ASSERT_EQ(Connection->PlayerController.Get(), Controller);
    }
    void TearDown() override
    {
        NetDebugLog::SetVerboseEnabled(false);
        if (World) World->DisposeAsync().get();
    }
    void Report(const FUpdateLevelVisibilityLevelInfo& Entry) { CallControllerRpc("ServerUpdateLevelVisibility", *Controller, {Entry}); }

    std::unique_ptr<UWorld> World;
    APlayerController* Controller = nullptr;
    UNetConnection* Connection = nullptr;
};

TEST_F(LevelVisibility, ALevelComesAndGoesIgnoringCaseAndSaysSoOnce)
{
    NetDebugLog::SetVerboseEnabled(true);
    FLogCapture Log;
    Report(Level("/Game/Maps/Sub_A", "", true));
    Report(Level("/Game/Maps/Sub_A", "", true));
    EXPECT_EQ(Connection->VisibleLevelNames.size(), 1u);
    Report(Level("/game/maps/SUB_A", "", false));
    EXPECT_TRUE(Connection->VisibleLevelNames.empty());
    EXPECT_EQ(Log.CountOf("ServerUpdateLevelVisibility - loaded '/Game/Maps/Sub_A', client now has 1 level(s)"), 1u);
    EXPECT_EQ(Log.CountOf("ServerUpdateLevelVisibility - dropped '/game/maps/SUB_A', client now has 0 level(s)"), 1u);
    EXPECT_TRUE(Log.Contains("first decode - PackageName='/Game/Maps/Sub_A' Filename='' bIsVisible=True: looks like a "
                             "real package path"));
}

TEST_F(LevelVisibility, InstancesOfOneFileKeepTheLatestAsTheDefault)
{
    const std::string File = "/Game/Maps/Kit";
    CallControllerRpc("ServerUpdateMultipleLevelsVisibility", *Controller,
         {std::vector<FUpdateLevelVisibilityLevelInfo>{Level("/Game/Maps/Kit_1", File, true),
                                                       Level("/Game/Maps/Kit_2", File, true)}});
    ASSERT_TRUE(Connection->LevelInstancesByFile.contains(File));
    EXPECT_EQ(Connection->LevelInstancesByFile.at(File).size(), 2u);
    EXPECT_EQ(Connection->LatestLevelInstanceByFile.at(File), "/Game/Maps/Kit_2");

    Report(Level("/Game/Maps/Kit_2", File, false));
    EXPECT_EQ(Connection->LatestLevelInstanceByFile.at("/game/maps/kit"), "/Game/Maps/Kit_1");
    Report(Level("/Game/Maps/Kit_1", File, false));
    EXPECT_FALSE(Connection->LatestLevelInstanceByFile.contains(File));
    EXPECT_TRUE(Connection->LevelInstancesByFile.at(File).empty());
    EXPECT_TRUE(Connection->VisibleLevelNames.empty());
}

TEST_F(LevelVisibility, NamesReadWithTheWrongFramingChangeNothing)
{
    FLogCapture Log;
    Report(Level("Game/NoSlash", "", true));
    EXPECT_TRUE(Connection->VisibleLevelNames.empty());
    EXPECT_TRUE(Log.Contains("NOT a package path - the struct framing is WRONG"));
    // The layout line shares the once-only flag with the first decode.
    CallControllerRpc("ServerUpdateLevelVisibility", *Controller, {FRpcArg{}});
    EXPECT_FALSE(Log.Contains("does not fit the wire"));
}

TEST_F(LevelVisibility, AConnectionKeepsABoundedNumberOfLevelNames)
{
    FLogCapture Log;
    for (int32_t Index = 0; Index < 1100; ++Index) Report(Level("/Game/Streamed/L" + std::to_string(Index), "", true));
    EXPECT_EQ(Connection->VisibleLevelNames.size(), 1024u);
    EXPECT_EQ(Log.CountOf("further new levels are ignored"), 1u);
    // A known name still goes and comes.
    Report(Level("/Game/Streamed/L5", "", false));
    Report(Level("/Game/Streamed/L5", "", true));
    EXPECT_TRUE(Connection->VisibleLevelNames.contains("/Game/Streamed/L5"));
}

TEST_F(LevelVisibility, InstanceNamesAreBoundedOverAllFilesTogether)
{
    FLogCapture Log;
    // Two instances a file over 600 files: each file's set stays small, the
    // total does not.
    for (int32_t File = 0; File < 600; ++File)
        for (int32_t Copy = 0; Copy < 2; ++Copy)
            Report(Level("/Temp/Game/Kit" + std::to_string(File) + "_" + std::to_string(Copy),
                         "/Game/Kit" + std::to_string(File), true));
    size_t Held = 0;
    for (const auto& [File, Names] : Connection->LevelInstancesByFile) Held += Names.size();
    EXPECT_EQ(Held, 1024u);
    EXPECT_EQ(Connection->LevelInstanceNameCount, Held);
    EXPECT_EQ(Log.CountOf("further new levels are ignored"), 1u);

    // Dropping one makes room for one more, and the count follows.
    Report(Level("/Temp/Game/Kit0_0", "/Game/Kit0", false));
    Report(Level("/Temp/Game/Kit599_1", "/Game/Kit599", true));
    EXPECT_TRUE(Connection->LevelInstancesByFile.at("/Game/Kit599").contains("/Temp/Game/Kit599_1"));
    EXPECT_EQ(Connection->LevelInstanceNameCount, 1024u);
    // Unloading what was never loaded keeps no file.
    Report(Level("/Temp/Game/Never_1", "/Game/Never", false));
    EXPECT_FALSE(Connection->LevelInstancesByFile.contains("/Game/Never"));
}

TEST_F(LevelVisibility, OnlyAReportThatChangesSomethingMovesTheVersion)
{
    const std::string File = "/Game/Maps/Kit";
    struct FStep
    {
        FUpdateLevelVisibilityLevelInfo Entry;
        bool bMoves;
    };
    const FStep Steps[] = {
        {Level("/Game/Maps/Sub_A", "", true), true},
        {Level("/Game/Maps/Sub_A", "", true), false},
        {Level("/game/maps/sub_a", "", true), false},
        {Level("/Game/Maps/Kit_1", File, true), true},
        {Level("/Game/Maps/Kit_1", File, true), false},
        {Level("/Game/Maps/Kit_2", File, true), true},
        // Known again, but now the latest: what a prop's default path names.
        {Level("/Game/Maps/Kit_1", File, true), true},
        {Level("/Game/Maps/Kit_3", File, false), false},
        {Level("/Game/Maps/Sub_B", "", false), false},
        {Level("/Game/Maps/Kit_1", File, false), true},
        {Level("/Game/Maps/Sub_A", "", false), true},
    };
    for (size_t Index = 0; Index < std::size(Steps); ++Index)
    {
        const uint64_t Before = Connection->LevelVisibilityVersion;
        Report(Steps[Index].Entry);
        EXPECT_EQ(Connection->LevelVisibilityVersion != Before, Steps[Index].bMoves) << "step " << Index;
    }
}

// ---- The camera -----------------------------------------------------------------------------

class CameraReports : public LevelVisibility
{
protected:
    void SetUp() override
    {
        LevelVisibility::SetUp();
        Pawn = Controller->Pawn.Get();
        ASSERT_NE(Pawn, nullptr);
        Pawn->Location = FVector{1000, 2000, 300};
    }
    void Camera(APlayerController& Who, const FVector& At, uint32_t PitchAndYaw = 0)
    {
        CallControllerRpc("ServerUpdateCamera", Who, {At, int32_t(PitchAndYaw)});
    }
    APawn* Pawn = nullptr;
};

TEST_F(CameraReports, AReportFarFromThePawnIsKeptOnlyNearAKeptOne)
{
    Camera(*Controller, FVector{7000, 2000, 300});
    EXPECT_FALSE(Controller->CameraLocation) << "6000 from the pawn, nothing kept yet";
    Camera(*Controller, FVector{5000, 2000, 300});
    ASSERT_TRUE(Controller->CameraLocation);
    Camera(*Controller, FVector{7000, 2000, 300});
    EXPECT_EQ(Controller->CameraLocation, (FVector{7000, 2000, 300})) << "6000 from the pawn, 2000 from the kept one";
    EXPECT_EQ(Controller->CameraUpdateTime, World->TimeSeconds);
    Camera(*Controller, FVector{20000, 2000, 300});
    EXPECT_EQ(Controller->CameraLocation, (FVector{7000, 2000, 300}));
}

TEST_F(CameraReports, PitchIsTheLowHalfAndYawTheHighHalfNeverNegative)
{
    struct FCase
    {
        uint32_t Packed;
        float Pitch;
        float Yaw;
    };
    for (const FCase Case : {FCase{16384u << 16, 0.0f, 90.0f}, FCase{16384u, 90.0f, 0.0f},
                             FCase{65535u << 16, 0.0f, 65535.0f * 360.0f / 65536.0f}})
    {
        Camera(*Controller, FVector{1000, 2000, 400}, Case.Packed);
        ASSERT_TRUE(Controller->CameraRotation);
        EXPECT_FLOAT_EQ(Controller->CameraRotation->Pitch, Case.Pitch);
        EXPECT_FLOAT_EQ(Controller->CameraRotation->Yaw, Case.Yaw);
        EXPECT_GE(Controller->CameraRotation->Yaw, 0.0f);
        EXPECT_LT(Controller->CameraRotation->Yaw, 360.0f);
    }
}

TEST_F(CameraReports, TheLongestGapIsPerPlayerAndAFirstReportIsNoGap)
{
    APlayerController* Second = AddMatchPlayer(*World, 2);
    ASSERT_NE(Second, nullptr);
    ASSERT_NE(Second->Pawn.Get(), nullptr);
    Second->Pawn->Location = FVector{0, 0, 0};
    auto& State = World->GetSubsystem<NativeRpcHandlers::FRpcHandlerState>();
    World->TimeSeconds = 10.0f;
    Camera(*Controller, FVector{1000, 2000, 400});
    World->TimeSeconds = 10.05f;
    Camera(*Controller, FVector{1000, 2000, 400});
    World->TimeSeconds = 11.0f;
    Camera(*Second, FVector{0, 0, 100});
    EXPECT_NEAR(State.LongestCameraGap, 0.05, 1e-4) << "the second player's first report is no gap";
    World->TimeSeconds = 11.2f;
    Camera(*Second, FVector{0, 0, 100});
    EXPECT_GE(State.LongestCameraGap, 0.2 - 1e-4);
    EXPECT_EQ(State.CameraSampleCount, 4);
}

TEST_F(CameraReports, TheBoomIsMeasuredWhileThePawnsLocationIsFresh)
{
    World->TimeSeconds = 4.0f;
    Pawn->LastUnbasedLocationTime = 3.9f;
    Camera(*Controller, FVector{1000, 2300, 300});
    EXPECT_TRUE(Pawn->bCameraBoomSeen);
    EXPECT_FLOAT_EQ(Pawn->CameraBoomLength, 300.0f);
    Pawn->LastUnbasedLocationTime = 3.0f;
    Camera(*Controller, FVector{1000, 2100, 300});
    EXPECT_FLOAT_EQ(Pawn->CameraBoomLength, 300.0f) << "a stale pawn location measures nothing";
}

} // namespace
} // namespace vorel::LevelVisibilityTests
