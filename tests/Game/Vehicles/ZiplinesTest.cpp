// The map's ziplines: their table and registration, riders' reports (by
// object and by path, real and invented), the harness and its height, what
// leaving a line gives, the smashing along a ride with its cue, and the
// motor's turn.

#include "VehicleTestWorld.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Data/ZiplineRows.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Vehicles/ZiplineMotorComponent.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "Game/Vehicles/ZorvOrvaneZipline.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/RpcParamRecords.h"
#include "TestKit/BuildingSupportTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vorel::test
{
namespace
{

using ZS = ZorvZiplineSystem;

std::string FullPath(std::string_view Name) { return std::string(ZS::LevelPrefix) + std::string(Name); }

const FZiplineRow& RowNamed(std::string_view Name)
{
    for (const FZiplineRow& Row : ZiplineRows())
        if (Row.Name == Name) return Row;
    throw std::logic_error("no zipline row " + std::string(Name));
}

FZiplinePawnStateParam Report(bool bZiplining, std::string Path = FullPath("BP_Orvane_Environmental_ZipLine10_5"),
                              bool bJumped = false, FVector Offset = {})
{
    FZiplinePawnStateParam State;
    State.Zipline = std::move(Path);
    State.bIsZiplining = bZiplining;
    State.bJumped = bJumped;
    State.AuthoritativeValue = 3;
    State.SocketOffset = Offset;
    return State;
}

class Ziplines : public FVehicleWorld
{
protected:
    APawn* Rider = nullptr;

    // A world with its ziplines registered and a rider at the start of the
    // given line.
    void Begin(const std::vector<FSettingPair>& Settings = {}, std::string_view Line = "BP_Orvane_Environmental_ZipLine10_5")
    {
        Start(Settings);
        const FZiplineRow& Row = RowNamed(Line);
        Rider = AddPlayer(1, Row.Start)->Pawn.Get();
        ZS::Tick(*World);
    }

    size_t Harnesses() const { return World->GetSubsystem<ZS::FState>().Harnesses.size(); }
    AZiplineHarness* HarnessOf(APawn& Pawn) const
    {
        const auto& All = World->GetSubsystem<ZS::FState>().Harnesses;
        const auto Found = All.find(&Pawn);
        return Found != All.end() ? Found->second.Get() : nullptr;
    }
};

TEST(ZiplineRows, SixtyEightLinesInOrdinalOrderWithTheTwoFixedRows)
{
    const auto Rows = ZiplineRows();
    ASSERT_EQ(Rows.size(), 68u);
    for (size_t Index = 1; Index < Rows.size(); ++Index) EXPECT_LT(Rows[Index - 1].Name, Rows[Index].Name);
    for (const FZiplineRow& Row : Rows) EXPECT_TRUE(Row.Name.starts_with("BP_Orvane_Environmental_ZipLine")) << Row.Name;
    const FZiplineRow& A = RowNamed("BP_Orvane_Environmental_ZipLine10_5");
    EXPECT_EQ(A.Start, (FVector{-7249.303f, -76125.148f, 4288.365f}));
    EXPECT_EQ(A.End, (FVector{-22867.572f, -76718.969f, 5032.635f}));
    const FZiplineRow& B = RowNamed("BP_Orvane_Environmental_ZipLine11_2");
    EXPECT_EQ(B.Start, (FVector{-52463.070f, -71028.273f, 4882.886f}));
    EXPECT_EQ(B.End, (FVector{-30895.834f, -80359.961f, 8822.300f}));
    EXPECT_TRUE(std::any_of(Rows.begin(), Rows.end(),
                            [](const FZiplineRow& Row) { return Row.Name.starts_with("BP_Orvane_Environmental_ZipLine_"); }));
}

TEST_F(Ziplines, TheLinesAreRegisteredOnceAMatch)
{
    Start();
    {
        FLogCapture Log;
        ZS::Tick(*World);
        EXPECT_TRUE(Log.Contains("ZorvZiplineSystem: registered 68 map ziplines for replication "
                                 "(StartPosition/EndPosition/bInitialized)"));
    }
    for (const FZiplineRow& Row : ZiplineRows())
    {
        auto* Line = dynamic_cast<AZorvOrvaneZipline*>(World->MapActorRegistry.Find(FullPath(Row.Name)));
        ASSERT_NE(Line, nullptr) << Row.Name;
        EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Line));
        EXPECT_TRUE(Line->bInitialized);
        EXPECT_FALSE(Line->bPlayerPlaced);
        EXPECT_EQ(Line->StartPosition, Row.Start);
        EXPECT_EQ(Line->EndPosition, Row.End);
        EXPECT_EQ(Line->RemoteRole, ENetRole::SimulatedProxy);
    }
    FLogCapture Later;
    ZS::Tick(*World);
    ZS::Tick(*World);
    EXPECT_FALSE(Later.Contains("registered"));

    Start({{VehicleSettings::ZiplineReplicateActors.Key(), "0"}});
    ZS::Tick(*World);
    EXPECT_EQ(World->MapActorRegistry.Find(FullPath(ZiplineRows()[0].Name)), nullptr);
}

TEST_F(Ziplines, ARiderKeepsOneHarnessUntilItLeavesAndIsThenImmune)
{
    Begin();
    FLogCapture Log;
    SetTime(40.0f);
    const FZiplinePawnStateParam Riding = Report(true);
    ZS::OnStateReported(*Rider, &Riding);
    ZS::OnStateReported(*Rider, &Riding);
    EXPECT_EQ(Harnesses(), 1u);
    AZiplineHarness* Harness = HarnessOf(*Rider);
    ASSERT_NE(Harness, nullptr);
    EXPECT_EQ(Harness->AttachedPlayer.Get(), Rider);
    EXPECT_EQ(Harness->AttachmentReplication.AttachParent.Get(), Rider);
    EXPECT_EQ(Harness->AttachmentReplication.AttachSocket, FName("root"));
    EXPECT_EQ(Harness->AttachmentReplication.RelativeScale3D, (FVector{1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(Harness->bReplicates);
    ASSERT_NE(Harness->Motor, nullptr);
    EXPECT_EQ(Harness->Motor->Name, FName("SM_Zipline_Motor"));
    EXPECT_EQ(Rider->ZiplineState.Zipline.Get(),
              World->MapActorRegistry.Find(FullPath("BP_Orvane_Environmental_ZipLine10_5")));
    EXPECT_TRUE(Log.Contains("reports ZiplineState Zipline=BP_Orvane_Environmental_ZipLine10_5 bIsZiplining=True "
                             "bJumped=False AuthoritativeValue=3 SocketOffset=(0.00, 0.00, 0.00)"));
    EXPECT_TRUE(Log.Contains(" got a harness ("));

    const FZiplinePawnStateParam Leaving = Report(false);
    ZS::OnStateReported(*Rider, &Leaving);
    EXPECT_EQ(Harnesses(), 0u);
    EXPECT_TRUE(Harness->bActorIsBeingDestroyed);
    EXPECT_TRUE(Log.Contains("'s harness removed - left the zipline"));
    EXPECT_TRUE(Log.Contains(" left the zipline - fall damage immunity until landing"));
    EXPECT_FLOAT_EQ(Rider->FallDamageImmuneUntil, 48.0f);
    EXPECT_FALSE(Rider->bMovementModeCorrectionPending) << "no launch without ZIPLINE_JUMP_LAUNCH";
}

TEST_F(Ziplines, ClaimsOfLinesFarAwayOrInventedGiveNothing)
{
    Begin();
    SetTime(10.0f);
    struct FCase
    {
        const char* What;
        std::string Path;
        FVector PawnAt;
    };
    const FZiplineRow& Far = RowNamed("BP_Orvane_Environmental_ZipLine11_2");
    const FCase Cases[] = {
        {"a real line out of reach", FullPath("BP_Orvane_Environmental_ZipLine10_5"), Far.Start},
        {"an invented line", FullPath("BP_Orvane_Environmental_ZipLine999_9"), RowNamed("BP_Orvane_Environmental_ZipLine10_5").Start},
        {"another level", "/Game/Elsewhere/Maps/Made_Up.Made_Up:PersistentLevel.Line_1", Far.Start},
    };
    for (const FCase& Case : Cases)
    {
        Rider->SetActorLocation(Case.PawnAt);
        Rider->FallDamageImmuneUntil = APawn::NeverTime;
        const size_t Known = World->MapActorRegistry.Num();
        const FZiplinePawnStateParam Riding = Report(true, Case.Path);
        ZS::OnStateReported(*Rider, &Riding);
        EXPECT_EQ(Harnesses(), 0u) << Case.What;
        EXPECT_TRUE(Rider->ZiplineState.bIsZiplining) << Case.What << ": the state is kept as sent";
        const FZiplinePawnStateParam Leaving = Report(false, Case.Path, true);
        ZS::OnStateReported(*Rider, &Leaving);
        EXPECT_EQ(Rider->FallDamageImmuneUntil, APawn::NeverTime) << Case.What;
        EXPECT_EQ(World->MapActorRegistry.Num(), Known) << Case.What << ": nothing made for the path";
    }
}

TEST_F(Ziplines, JumpingOffLaunchesOnlyWhenAsked)
{
    struct FCase
    {
        std::vector<FSettingPair> Settings;
        bool bJumped;
        bool bLaunch;
        float Z;
    };
    const FCase Cases[] = {
        {{}, true, false, 0.0f},
        {{{VehicleSettings::ZiplineJumpLaunch.Key(), "1"}}, true, true, 1200.0f},
        {{{VehicleSettings::ZiplineJumpLaunch.Key(), "1"}, {VehicleSettings::ZiplineJumpZ.Key(), "1,500"}}, true, true,
         1500.0f},
        {{{VehicleSettings::ZiplineJumpLaunch.Key(), "1"}}, false, false, 0.0f},
        {{{VehicleSettings::ZiplineJumpLaunch.Key(), "true"}}, true, false, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        Begin(Case.Settings);
        Rider->EstimatedVelocity = FVector{300.0f, -200.0f, -50.0f};
        const FZiplinePawnStateParam Riding = Report(true);
        ZS::OnStateReported(*Rider, &Riding);
        Rider->bMovementModeCorrectionPending = false;
        const FZiplinePawnStateParam Leaving = Report(false, FullPath("BP_Orvane_Environmental_ZipLine10_5"), Case.bJumped);
        ZS::OnStateReported(*Rider, &Leaving);
        EXPECT_EQ(Rider->bMovementModeCorrectionPending, Case.bLaunch) << Case.Z;
        if (!Case.bLaunch) continue;
        EXPECT_EQ(Rider->CorrectionMovementMode, APawn::MoveFalling);
        EXPECT_EQ(Rider->CorrectionVelocity, (FVector{300.0f, -200.0f, Case.Z}));
    }
}

TEST_F(Ziplines, TheHarnessHangsAsHighAsSetOrReported)
{
    struct FCase
    {
        std::vector<FSettingPair> Settings;
        float OffsetZ;
        float Height;
    };
    const FCase Cases[] = {
        {{}, 0.0f, 145.0f},
        {{}, 60.0f, 60.0f},
        {{{VehicleSettings::ZiplineHarnessZ.Key(), "-20"}}, 60.0f, -20.0f},
        {{{VehicleSettings::ZiplineHarnessZ.Key(), "1,200"}}, 0.0f, 1200.0f},
        {{{VehicleSettings::ZiplineHarnessZ.Key(), "high"}}, 0.0f, 145.0f},
    };
    for (const FCase& Case : Cases)
    {
        Begin(Case.Settings);
        const FZiplinePawnStateParam Riding =
            Report(true, FullPath("BP_Orvane_Environmental_ZipLine10_5"), false, FVector{0.0f, 0.0f, Case.OffsetZ});
        ZS::OnStateReported(*Rider, &Riding);
        AZiplineHarness* Harness = HarnessOf(*Rider);
        ASSERT_NE(Harness, nullptr);
        EXPECT_EQ(Harness->AttachmentReplication.LocationOffset, (FVector{0.0f, 0.0f, Case.Height})) << Case.Height;
    }
}

TEST_F(Ziplines, ARideSmashesEachBuildOnceAndNeverContainersOrDrops)
{
    Begin();
    auto& Record = World->GetSubsystem<ZorvClientCalls::FRecord>();
    APawn* Watcher = AddPlayer(2, RowNamed("BP_Orvane_Environmental_ZipLine10_5").Start)->Pawn.Get();
    ASSERT_NE(Watcher, nullptr);
    FMatchChannels Channels;
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections()) Channels.Open(*Connection, Rider);
    Record.bRecording = true;

    const FVector From = Rider->Location;
    const FVector Across{From.X - 1000.0f, From.Y, From.Z};
    ABuildingActor* Wall = PlacePiece(*World, PiecePath("M", 3, "Solid"), FVector{From.X - 500.0f, From.Y, From.Z - 75.0f});
    Wall->SetActorLocation(Wall->Location);
    World->NetDriver->AddNetworkActor(*Wall);
    // Strong enough to take two smashes.
    Wall->Health = 5000;
    const int32_t WallHealth = Wall->Health;
    auto* Crate = World->SpawnActor<ABuildingContainer>(GUClassArray::StaticClass<ABuildingContainer>());
    Crate->SetActorLocation(FVector{From.X - 300.0f, From.Y, From.Z});
    World->NetDriver->AddNetworkActor(*Crate);
    auto* Drop = World->SpawnActor<AZorvOrvaneSupplyDrop>(GUClassArray::StaticClass<AZorvOrvaneSupplyDrop>());
    Drop->SetActorLocation(FVector{From.X - 700.0f, From.Y, From.Z});
    World->NetDriver->AddNetworkActor(*Drop);
    const int32_t CrateHealth = Crate->Health, DropHealth = Drop->Health;

    const FZiplinePawnStateParam Riding = Report(true);
    ZS::OnStateReported(*Rider, &Riding);
    FLogCapture Log;
    // Across the wall and back again, in one ride.
    for (const FVector& At : {Across, From, Across})
    {
        Rider->SetActorLocation(At);
        ZS::Tick(*World);
    }
    EXPECT_EQ(Wall->Health, WallHealth - 800);
    EXPECT_EQ(Crate->Health, CrateHealth);
    EXPECT_EQ(Drop->Health, DropHealth);
    EXPECT_TRUE(Log.Contains(" smashed " + Wall->Name.ToString() + " (" + Wall->ClassShortName +
                             ") on the zipline for 800"));
    AZiplineHarness* Harness = HarnessOf(*Rider);
    ASSERT_NE(Harness, nullptr);
    EXPECT_TRUE(Harness->HasHitAnotherPlayer);
    EXPECT_EQ(Harness->Location, Rider->Location);

    // The cue went once, to the watcher alone.
    std::vector<const UNetConnection*> Cued;
    for (const auto& Call : Record.Calls)
        if (Call.Rpc == "NetMulticast_InvokeGameplayCueExecuted_WithParams" && Call.Argument.Get() == Rider)
            Cued.push_back(Call.Connection);
    const UNetConnection* WatcherConnection =
        ZorvClientCalls::ConnectionOf(*World, dynamic_cast<APlayerController*>(Watcher->Controller.Get()));
    EXPECT_EQ(Cued, (std::vector<const UNetConnection*>{WatcherConnection}));

    // A new ride is a new set: the wall is smashed again.
    const FZiplinePawnStateParam Leaving = Report(false);
    ZS::OnStateReported(*Rider, &Leaving);
    Rider->SetActorLocation(From);
    ZS::OnStateReported(*Rider, &Riding);
    Rider->SetActorLocation(Across);
    ZS::Tick(*World);
    EXPECT_EQ(Wall->Health, WallHealth - 1600);
    Record.bRecording = false;
    Channels.Clear(*World);
}

TEST_F(Ziplines, TheMotorTurnsHalfAroundWhenTheRiderFacesDownTheLine)
{
    Begin();
    auto* Line = dynamic_cast<AZorvOrvaneZipline*>(World->MapActorRegistry.Find(FullPath("BP_Orvane_Environmental_ZipLine10_5")));
    ASSERT_NE(Line, nullptr);
    const FVector D{Line->EndPosition.X - Line->StartPosition.X, Line->EndPosition.Y - Line->StartPosition.Y,
                    Line->EndPosition.Z - Line->StartPosition.Z};
    const float Yaw = std::atan2(D.Y, D.X) * 57.295776f;
    const float Pitch = std::atan2(D.Z, std::sqrt(D.X * D.X + D.Y * D.Y)) * 57.295776f;
    const FRotator R = ZS::ToRotator(ZS::ToQuat(FRotator{0.0f, Yaw + 90.0f, Pitch + 90.0f}));
    const ZS::FQuat Q2 = ZS::ToQuat(FRotator{R.Pitch, R.Yaw, R.Roll - 90.0f});
    // Facing from the start towards the end (the line runs towards -X).
    Rider->Rotation.Yaw = 175.0f;
    EXPECT_EQ(ZS::MotorWorldRotation(*Rider, *Line),
              ZS::ToRotator(ZS::Multiply(Q2, ZS::ToQuat(FRotator{0.0f, 180.0f, 0.0f}))));
    // Facing back up the line: no extra half turn.
    Rider->Rotation.Yaw = 5.0f;
    EXPECT_EQ(ZS::MotorWorldRotation(*Rider, *Line), ZS::ToRotator(Q2));

    // The harness's motor takes the rotation of the way its rider faces.
    const FZiplinePawnStateParam Riding = Report(true);
    ZS::OnStateReported(*Rider, &Riding);
    AZiplineHarness* Harness = HarnessOf(*Rider);
    ASSERT_NE(Harness, nullptr);
    ASSERT_NE(Harness->Motor, nullptr);
    EXPECT_EQ(Harness->Motor->RelativeRotation, ZS::ToRotator(Q2));

    // No motor with ZIPLINE_HARNESS_ROTATE "0", and no harness at all with
    // ZIPLINE_HARNESS "0".
    Begin({{VehicleSettings::ZiplineHarnessRotate.Key(), "0"}});
    ZS::OnStateReported(*Rider, &Riding);
    ASSERT_NE(HarnessOf(*Rider), nullptr);
    EXPECT_EQ(HarnessOf(*Rider)->Motor, nullptr);
    Begin({{VehicleSettings::ZiplineHarness.Key(), "0"}});
    ZS::OnStateReported(*Rider, &Riding);
    EXPECT_EQ(Harnesses(), 0u);
}

TEST(ZiplineReports, DescribeNamesWhatWasReported)
{
    FZiplinePawnStateParam State;
    EXPECT_EQ(ZS::DescribeZipline(nullptr), "null");
    EXPECT_EQ(ZS::DescribeZipline(&State), "null");
    State.Zipline = std::string("/Game/A/B.B:PersistentLevel.Line_7");
    EXPECT_EQ(ZS::DescribeZipline(&State), "Line_7");
    State.Zipline = std::string("NoSeparators");
    EXPECT_EQ(ZS::DescribeZipline(&State), "NoSeparators");
}

} // namespace
} // namespace vorel::test
