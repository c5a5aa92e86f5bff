#include "ActorChannelTestKit.h"

#include "Game/Items/ZorvWeapon.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

class ActorChannelPossession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log::SetSilenced(true);
        Controller = Rig.Spawn<APlayerController>();
        Pawn = Rig.Spawn<APawn>();
        Controller->Possess(Pawn);
        Rig.Pair.Server.PlayerController = Controller;
        Channel = Rig.Open(*Controller);
        Rig.Take(*Channel);
    }
    void TearDown() override { Log::SetSilenced(false); }

    // How many restart retries a possession check at world time Now sends.
    size_t CheckAt(float Now, std::string_view Rpc = "ServerCheckClientPossession")
    {
        Rig.World->TimeSeconds = Now;
        Channel->HandlePossessionRpc(Rpc);
        return Rig.Take(*Channel).size();
    }

    FActorChannelRig Rig;
    APlayerController* Controller = nullptr;
    APawn* Pawn = nullptr;
    FCapturingActorChannel* Channel = nullptr;
};

TEST_F(ActorChannelPossession, RetriesAreRateLimitedUntilTheClientAcknowledges)
{
    EXPECT_FALSE(Channel->PossessionComplete());
    EXPECT_EQ(CheckAt(10.0f), 1u) << "the first retry is never held back";
    EXPECT_EQ(CheckAt(10.3f), 0u);
    EXPECT_EQ(CheckAt(10.6f, "ServerSetSpectatorLocation"), 1u);
    EXPECT_EQ(CheckAt(20.0f, "ServerSomethingElse"), 0u);

    Channel->HandlePossessionRpc("ServerAcknowledgePossession");
    EXPECT_EQ(Controller->AcknowledgedPawn.Get(), Pawn);
    EXPECT_TRUE(Channel->PossessionComplete());
    EXPECT_EQ(CheckAt(30.0f, "ServerCheckClientPossessionReliable"), 0u);

    // A new pawn needs a new acknowledgement.
    auto* Next = Rig.Spawn<APawn>();
    Controller->Possess(Next);
    EXPECT_FALSE(Channel->PossessionComplete());
    EXPECT_EQ(CheckAt(40.0f), 1u);
}

TEST_F(ActorChannelPossession, OnlyAControllersChannelActsOnPossessionRpcs)
{
    FCapturingActorChannel* PawnChannel = Rig.Open(*Pawn);
    Rig.Take(*PawnChannel);
    PawnChannel->HandlePossessionRpc("ServerAcknowledgePossession");
    EXPECT_FALSE(Controller->AcknowledgedPawn.IsValid());
    PawnChannel->HandlePossessionRpc("ServerCheckClientPossession");
    EXPECT_TRUE(Rig.Take(*PawnChannel).empty());

    Controller->UnPossess();
    EXPECT_EQ(CheckAt(50.0f), 0u) << "no pawn, nothing to retry";
}

// The client is told which weapon the pawn holds once it can resolve the
// weapon, that is once the weapon's own channel is open on the connection.
TEST_F(ActorChannelPossession, TheHeldWeaponIsAnnouncedOnceItsChannelExists)
{
    FCapturingActorChannel* PawnChannel = Rig.Open(*Pawn);
    Rig.Take(*PawnChannel);
    EXPECT_FALSE(PawnChannel->ReplicateEquippedWeapon());

    auto* Weapon = Rig.Spawn<AZorvWeapon>();
    Pawn->CurrentWeapon = Weapon;
    EXPECT_FALSE(PawnChannel->ReplicateEquippedWeapon());
    EXPECT_FALSE(PawnChannel->ReplicateEquippedWeapon());
    Rig.Open(*Weapon);
    EXPECT_TRUE(PawnChannel->ReplicateEquippedWeapon());
    EXPECT_EQ(Rig.Take(*PawnChannel).size(), 1u);
    EXPECT_FALSE(PawnChannel->ReplicateEquippedWeapon());

    // Putting it away announces nothing; holding it again announces it again.
    Pawn->CurrentWeapon = nullptr;
    EXPECT_FALSE(PawnChannel->ReplicateEquippedWeapon());
    Pawn->CurrentWeapon = Weapon;
    EXPECT_TRUE(PawnChannel->ReplicateEquippedWeapon());
    EXPECT_EQ(Rig.Take(*PawnChannel).size(), 1u);

    // A channel of an actor that is not a pawn never sends it.
    EXPECT_FALSE(Channel->ReplicateEquippedWeapon());
}
