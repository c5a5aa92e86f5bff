// The creative commands: flight speed and sprint, the ghost wish and its
// grace, and what the forwarded requests hand on.

#include "RpcHandlerCall.h"
#include "TestKit/MatchTestKit.h"

#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Creative/Creative.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::CreativeHandlerTests
{
namespace
{

using namespace vorel::test;

class CreativeHandlers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPeerLog::Reset();
        World = MakeMatchTestWorld();
        Controller = AddMatchPlayer(*World, 1);
        ASSERT_NE(Controller, nullptr);
        Pawn = Controller->Pawn.Get();
        ASSERT_NE(Pawn, nullptr);
    }
    void TearDown() override
    {
        if (World) World->DisposeAsync().get();
    }

    std::unique_ptr<UWorld> World;
    APlayerController* Controller = nullptr;
    APawn* Pawn = nullptr;
};

TEST_F(CreativeHandlers, TheFlightSpeedIsClampedAndLoggedAsAsked)
{
    struct FCase
    {
        FRpcArg Index;
        int32_t Stored;
        const char* Logged;
    };
    const FCase Cases[] = {{-3, 0, "to -3"}, {40, 16, "to 40"}, {7, 7, "to 7"}, {uint8_t(9), 0, "to 0"}};
    for (const FCase& Case : Cases)
    {
        FLogCapture Log;
        CallControllerRpc("ServerCreativeSetFlightSpeedIndex", *Controller, {Case.Index});
        EXPECT_EQ(Controller->FlyingModifierIndex, Case.Stored) << Case.Logged;
        EXPECT_TRUE(Log.Contains(Controller->Name.ToString() + " set the flight speed index " + Case.Logged));
    }
}

TEST_F(CreativeHandlers, SprintTakesOnlyABool)
{
    CallControllerRpc("ServerCreativeSetFlightSprint", *Controller, {true});
    EXPECT_TRUE(Controller->bIsFlightSprinting);
    CallControllerRpc("ServerCreativeSetFlightSprint", *Controller, {uint8_t(0)});
    EXPECT_TRUE(Controller->bIsFlightSprinting) << "a byte is not a bool: nothing changes";
    CallControllerRpc("ServerCreativeSetFlightSprint", *Controller, {false});
    EXPECT_FALSE(Controller->bIsFlightSprinting);
}

TEST_F(CreativeHandlers, GhostModeStartsInTheGraceAndLastsWhileFlying)
{
    Controller->bIsCreativeModeEnabled = true;
    World->TimeSeconds = 10.0f;
    CallControllerRpc("ServerCreativeSetGhost", *Controller, {true});
    EXPECT_TRUE(Controller->bWantsCreativePhase);
    EXPECT_FLOAT_EQ(Controller->CreativePhaseGraceEnd, 12.0f);

    // The first flying move a second later: on, and the grace is spent.
    World->TimeSeconds = 11.0f;
    Pawn->LastClientMovementMode = APawn::MoveFlying;
    ZorvCreative::TickPhase(*World);
    EXPECT_TRUE(Pawn->bIsCreativeGhostModeActivated);
    EXPECT_EQ(Controller->CreativePhaseGraceEnd, 0.0f);
    World->TimeSeconds = 20.0f;
    ZorvCreative::TickPhase(*World);
    EXPECT_TRUE(Pawn->bIsCreativeGhostModeActivated);
    Pawn->LastClientMovementMode = APawn::MoveWalking;
    ZorvCreative::TickPhase(*World);
    EXPECT_FALSE(Pawn->bIsCreativeGhostModeActivated);

    // Without flying it lasts as long as the grace.
    World->TimeSeconds = 30.0f;
    CallControllerRpc("ServerCreativeSetGhost", *Controller, {true});
    World->TimeSeconds = 31.9f;
    ZorvCreative::TickPhase(*World);
    EXPECT_TRUE(Pawn->bIsCreativeGhostModeActivated);
    World->TimeSeconds = 32.1f;
    ZorvCreative::TickPhase(*World);
    EXPECT_FALSE(Pawn->bIsCreativeGhostModeActivated);

    // A false wish keeps the deadline; the stop ends the wish.
    CallControllerRpc("ServerCreativeSetGhost", *Controller, {false});
    EXPECT_FLOAT_EQ(Controller->CreativePhaseGraceEnd, 32.0f);
    CallControllerRpc("ServerCreativeSetGhost", *Controller, {true});
    CallControllerRpc("ServerCreativeStopGhost", *Controller);
    EXPECT_FALSE(Controller->bWantsCreativePhase);
}

TEST_F(CreativeHandlers, ForwardedRequestsPassWhatTheirTypesAllow)
{
    FLogCapture Log;
    Controller->bIsCreativeModeEnabled = true;
    CallControllerRpc("ServerGiveCreativeItem", *Controller, {std::string("not a record")});
    EXPECT_TRUE(Log.Contains("asked for an item the server could not name - ignored."));
    CallControllerRpc("ServerGiveCreativeItem", *Controller, {FCreativeItemEntryParam{3, std::string("/Game/Items/Wall.Wall")}});
    EXPECT_TRUE(Log.Contains("asked for /Game/Items/Wall.Wall, which CreativeItemDefList does not list - refused."));
    CallControllerRpc("ServerGiveCreativeItem", *Controller,
                      {FCreativeItemEntryParam{3, std::string("/Game/Items/ResourcePickups/WoodItemData.WoodItemData")}});
    EXPECT_TRUE(Log.Contains("(Consumables; the client asked for 3)"));
    // The locale (second) is never passed on; without creative plots the
    // request is dropped unanswered.
    CallControllerRpc("DuplicateCreativePlot", *Controller,
         {std::string("island-7"), std::string("fr-FR-locale"), std::string("My Copy")});
    EXPECT_FALSE(Log.Contains("fr-FR-locale"));
    CallControllerRpc("ServerCreativeToggleFly", *Controller);
    EXPECT_TRUE(Log.Contains("toggled creative flight (movement mode unknown; 5 = flying)"));
}

} // namespace
} // namespace vorel::CreativeHandlerTests
