#include "TestKit/MatchTestKit.h"

#include "World/JumpDiagnostics.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{
size_t JumpLines(const std::string& Text)
{
    size_t Count = 0;
    for (size_t At = Text.find("JumpDiagnostics: no client"); At != std::string::npos;
         At = Text.find("JumpDiagnostics: no client", At + 1))
        ++Count;
    return Count;
}
} // namespace

TEST(JumpDiagnostics, DescribesTheLowByteOfTheMoveFlags)
{
    EXPECT_EQ(JumpDiagnostics::DescribeFlags(0x03), "JumpPressed|WantsToCrouch");
    EXPECT_EQ(JumpDiagnostics::DescribeFlags(0xF4), "Reserved_1|Custom_0|Custom_1|Custom_2|Custom_3");
    EXPECT_EQ(JumpDiagnostics::DescribeFlags(0x00), "none have EVER arrived - the moves carry no input at all");
    EXPECT_EQ(JumpDiagnostics::DescribeFlags(0x100), JumpDiagnostics::DescribeFlags(0));
}

TEST(JumpDiagnostics, ReportsEveryIntervalUntilSomeonePressesJump)
{
    FLogCapture Capture;
    auto World = MakeMatchTestWorld({{"JUMP_DIAGNOSTICS_INTERVAL", "2"}});
    APlayerController* First = AddMatchPlayer(*World, 0);
    AddMatchPlayer(*World, 1);
    for (int Tick = 0; Tick < 10; ++Tick) World->Tick(0.5f);
    // Reports at 0.5, 2.5 and 4.5 s, one line per player each.
    EXPECT_EQ(JumpLines(Capture.Text()), 6u);
    const std::string Text = Capture.Text();
    EXPECT_NE(Text.find("JumpDiagnostics: no client has pressed JUMP yet (0s). jumpAbility=granted, bMarkedAlive=True, "
                        "bIsDying=False, bInAircraft=False"),
              std::string::npos)
        << Text.substr(0, 2000);
    EXPECT_NE(Text.find("moveFlags=0x00 (none have EVER arrived - the moves carry no input at all), "
                        "movementMode=(never reported), phase=Warmup"),
              std::string::npos);

    First->Pawn->LastMoveFlags = 0x01;
    for (int Tick = 0; Tick < 10; ++Tick) World->Tick(0.5f);
    EXPECT_EQ(JumpLines(Capture.Text()), 6u) << "silent for everyone from then on";
    EXPECT_TRUE(World->GetSubsystem<JumpDiagnostics::FJumpDiagnosticsState>().bDone);
    World->DisposeAsync().get();
}

TEST(JumpDiagnostics, AnIntervalOfZeroReportsEveryTickAndTheSwitchSilencesIt)
{
    for (const bool bOff : {false, true})
    {
        FLogCapture Capture;
        auto World = bOff ? MakeMatchTestWorld({{"JUMP_DIAGNOSTICS", "0"}}) : MakeMatchTestWorld({{"JUMP_DIAGNOSTICS_INTERVAL", "0"}});
        AddMatchPlayer(*World, 0);
        for (int Tick = 0; Tick < 5; ++Tick) World->Tick(0.1f);
        EXPECT_EQ(JumpLines(Capture.Text()), bOff ? 0u : 5u);
        World->DisposeAsync().get();
    }
}
