// A scripted client joined over loopback UDP walks into the zones with its
// own moves: into Moss (the enter cue on its pawn's channel, the inside
// effect on its component), into the Swamp (its four abilities), becomes a
// prop with the possess ability (the holder and the prop open, one mesh
// message after 0.3 s), walks out (the holder's "Terminate", both channels
// closed 0.5 s later), and crosses a speed sign whose level it reported at
// 100 km/h, reading 62.1 on the sign's own actor.

#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/ChannelLookup.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Game/Zones/PropPossession.h"
#include "Game/Zones/RiftZones.h"
#include "Game/Zones/SpeedSigns.h"
#include "Game/Zones/ZorvPossessedProp.h"
#include "Game/Zones/ZorvSpeedSign.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using Z = ZorvRiftZones;
constexpr float TickSeconds = 1.0f / 60.0f;

const Z::FZone& RiftZone(std::string_view Name)
{
    for (const Z::FZone& Zone : Z::Zones())
        if (Zone.Name == Name) return Zone;
    throw std::invalid_argument(std::string(Name));
}

const FClassNetCache& ChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

class ZonesOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
        const Z::FZone& Moss = RiftZone("Moss");
        JoinPlayer(Player, "Walker", FVector{Moss.X + Moss.Radius + 40.0f, Moss.Y, Moss.Z});
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(PumpUntil(*Player.Client, [&] {
            return ChannelOf(*Player.Connection, Player.Controller) && ChannelOf(*Player.Connection, Player.Pawn) &&
                   ChannelOf(*Player.Connection, Player.State) &&
                   World->NetDriver->GuidCache.GetNetGUID(Player.State->AbilitySystemComponent).IsValid();
        }));
        Player.Pawn->LastUnbasedLocationTime = World->TimeSeconds;
    }

    // One 60 Hz tick once the server's receive thread has taken every
    // datagram the client sent, so that a move sent before it is taken in it
    // (and not a tick late, which the sign would read as a slower flight).
    void Step()
    {
        if (!AwaitDatagramsTaken()) return;
        World->Tick(TickSeconds);
        Player.Client->Poll();
        Player.Client->SendKeepAlive();
        if (bHolderWatched) HolderWatch.Collect(*Player.Connection, *Player.Client, World->TimeSeconds);
        SignWatch.Collect(*Player.Connection, *Player.Client, World->TimeSeconds);
    }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            if (Done()) return true;
            Step();
        }
        return Done();
    }

    void SendOn(uint32_t ChIndex, const FClassNetCache& Chain, const FClientField& Field, const FClientBits* SubObject,
                bool bReliable)
    {
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), SubObject);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(ChIndex, Bytes.data(), Bits.Num(), bReliable);
    }

    // One move to Loc, taken in the tick that follows it. Its time stamp
    // stays within the connection's clock, which is the wall clock's: the
    // test's ticks come far faster than a 60th of a second apart.
    void MoveTo(const FVector& Loc, uint8_t Mode = APawn::MoveWalking)
    {
        const FClassNetCache& Chain = ChainOf(*Player.Pawn);
        Stamp += 0.0005f;
        FClientField Field{uint32_t(Chain.GetFromName("ServerMoveNoBase")->FieldNetIndex), {}, {}};
        Field.Params.Bit(true).F32(Stamp);
        Field.Params.Bit(true).Quantized(3, 24, 0, 0, 0);
        Field.Params.Bit(true).Quantized(26, 30, int32_t(std::lround(Loc.X * 100.0f)),
                                         int32_t(std::lround(Loc.Y * 100.0f)), int32_t(std::lround(Loc.Z * 100.0f)));
        Field.Params.Bit(true).U8(0);
        Field.Params.Bit(true).U8(0);
        Field.Params.Bit(true).U32(0);
        Field.Params.Bit(true).U8(Mode);
        SendOn(*ChannelOf(*Player.Connection, Player.Pawn), Chain, Field, nullptr, false);
        ASSERT_TRUE(StepUntil(300, [&] { return Player.Pawn->LastGoodMoveTime2 >= Stamp; }))
            << "the move never reached the pawn";
        ASSERT_NEAR(Player.Pawn->Location.X, Loc.X, 0.01f);
        ASSERT_NEAR(Player.Pawn->Location.Y, Loc.Y, 0.01f);
    }
    // Walks in steps of at most Stride units from where the pawn is to To.
    void WalkTo(const FVector& To, float Stride = 8.0f)
    {
        const FVector From = Player.Pawn->Location;
        const float Length = std::hypot(To.X - From.X, To.Y - From.Y, To.Z - From.Z);
        const int Steps = std::max(1, int(std::ceil(Length / Stride)));
        for (int Index = 1; Index <= Steps && !HasFatalFailure(); ++Index)
        {
            const float T = float(Index) / float(Steps);
            MoveTo(FVector{std::round(From.X + (To.X - From.X) * T), std::round(From.Y + (To.Y - From.Y) * T),
                           std::round(From.Z + (To.Z - From.Z) * T)});
        }
    }
    // The server puts the pawn there (a respawn, a teleport of its own).
    void PlaceAt(const FVector& Where)
    {
        Player.Pawn->SetActorLocation(Where);
        Step();
    }

    size_t CuesOnPawn()
    {
        const FClassNetCache& Chain = ChainOf(*Player.Pawn);
        const uint32_t Index =
            uint32_t(Chain.GetFromName("NetMulticast_InvokeGameplayCueExecuted_WithParams")->FieldNetIndex);
        size_t Count = 0;
        for (const FSentRpcField& Field : SentRpcFieldsOn(*Player.Client, *ChannelOf(*Player.Connection, Player.Pawn), Chain))
            Count += Field.SubObjectGuid == 0 && Field.Index == Index;
        return Count;
    }
    // Whether the client got the close of the channel it had at ChIndex.
    bool ClosedOnClient(uint32_t ChIndex)
    {
        for (const FScriptedClient::FChannelBunch& Bunch : Player.Client->ChannelBunches)
            if (Bunch.ChIndex == ChIndex && Bunch.bClose) return true;
        return false;
    }
    bool OpenedOnClient(uint32_t ChIndex)
    {
        for (const FScriptedClient::FChannelBunch& Bunch : Player.Client->ChannelBunches)
            if (Bunch.ChIndex == ChIndex && Bunch.bOpen) return true;
        return false;
    }

    FUdpPlayer Player;
    // Each watcher reads from the first bunch that came after its actor's
    // making was asked for, so that what a channel index carried for an
    // earlier actor is not read as its.
    FWatchedActors HolderWatch;
    FWatchedActors SignWatch;
    // The watchers read their actors: the holder's stops before it is freed.
    bool bHolderWatched = false;
    float Stamp = 0.0f;
};

TEST_F(ZonesOverUdp, AClientWalksThroughMossAndTheSwampBecomesAPropAndReadsASpeedSign)
{
    UZorvAbilitySystemComponent& Abilities = *Player.State->AbilitySystemComponent;
    const Z::FZone& Moss = RiftZone("Moss");
    const Z::FZone& Swamp = RiftZone("Swamp");
    const UObject* MossInside = UAssetRegistry::GetOrCreate(Moss.InsidePath());
    const auto HasEffect = [&](const UObject* Definition) {
        return std::any_of(Abilities.ActiveGameplayEffects.Items.begin(), Abilities.ActiveGameplayEffects.Items.end(),
                           [&](const auto& Effect) { return Effect.Spec.Def == Definition; });
    };

    // Into Moss: the cue on the pawn's channel, the inside effect.
    const size_t CuesBefore = CuesOnPawn();
    WalkTo(FVector{Moss.X + Moss.Radius - 40.0f, Moss.Y, Moss.Z});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(StepUntil(300, [&] { return CuesOnPawn() == CuesBefore + 1; }))
        << "the client never got the enter cue";
    EXPECT_TRUE(HasEffect(MossInside));

    // Out of Moss, then into the Swamp: four abilities.
    WalkTo(FVector{Moss.X + Moss.Radius + 40.0f, Moss.Y, Moss.Z});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(HasEffect(MossInside));
    PlaceAt(FVector{Swamp.X + Swamp.Radius + 40.0f, Swamp.Y, Swamp.Z});
    const size_t Granted = Abilities.ActivatableAbilities.Items.size();
    WalkTo(FVector{Swamp.X + Swamp.Radius - 40.0f, Swamp.Y, Swamp.Z});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Abilities.ActivatableAbilities.Items.size(), Granted + 4);
    const FGameplayAbilitySpec* Possess = nullptr;
    for (const FGameplayAbilitySpec& Spec : Abilities.ActivatableAbilities.Items)
        if (Spec.Ability != nullptr && Spec.Ability->Name.ToString().find(ZorvPropPossession::AbilityFragment) != std::string::npos)
            Possess = &Spec;
    ASSERT_NE(Possess, nullptr);
    ASSERT_TRUE(StepUntil(300, [&] { return Player.Client->Unreadable == 0; }));

    // The client activates the possess ability on its component.
    const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
    FClientBits AscRef;
    AscRef.ObjectId(World->NetDriver->GuidCache.GetNetGUID(&Abilities).Value);
    FClientField Activate{uint32_t(Asc.GetFromName("ServerTryActivateAbility")->FieldNetIndex), {}, {}};
    Activate.Params.Bit(true).I32(Possess->Handle).Bit(true);
    Activate.Params.Bit(true).Bit(true).Bit(false).Bit(false).U16(9);
    const size_t HolderFrom = Player.Client->ChannelBunches.size();
    SendOn(*ChannelOf(*Player.Connection, Player.State), Asc, Activate, &AscRef, true);
    auto& Possessions = World->GetSubsystem<ZorvPropPossession::FState>().Possessions;
    ASSERT_TRUE(StepUntil(300, [&] { return !Possessions.empty(); })) << "the activation never possessed";
    const float PossessedAt = World->TimeSeconds;
    AZorvPossessedProp* Holder = Possessions[0].Holder.Get();
    ABuildingActor* Prop = Possessions[0].Prop.Get();
    ASSERT_TRUE(Holder && Prop);
    HolderWatch.Watch(*Holder);
    HolderWatch.Consumed = HolderFrom;
    bHolderWatched = true;
    ASSERT_TRUE(StepUntil(300, [&] {
        const auto HolderChannel = ChannelOf(*Player.Connection, Holder);
        const auto PropChannel = ChannelOf(*Player.Connection, Prop);
        return HolderChannel && PropChannel && OpenedOnClient(*HolderChannel) && OpenedOnClient(*PropChannel);
    })) << "the holder and the prop never opened on the client";
    const uint32_t HolderChannel = *ChannelOf(*Player.Connection, Holder);
    const uint32_t PropChannel = *ChannelOf(*Player.Connection, Prop);
    const FClassNetCache& HolderChain = ChainOf(*Holder);
    const int32_t MeshIndex = HolderChain.GetFromName("MulticastSetStaticMesh")->FieldNetIndex;
    const int32_t TerminateIndex = HolderChain.GetFromName("Terminate")->FieldNetIndex;
    ASSERT_TRUE(StepUntil(300, [&] { return CountRpcs(HolderWatch.Rpcs(Holder), MeshIndex) == 1; }))
        << "no mesh message";
    EXPECT_GE(World->TimeSeconds, PossessedAt + 0.3f - TickSeconds);
    for (int Tick = 0; Tick < 30; ++Tick) Step();
    EXPECT_EQ(CountRpcs(HolderWatch.Rpcs(Holder), MeshIndex), 1u) << "one mesh message, not one per tick";

    // Walking out of the Swamp ends it: "Terminate", both channels closed 0.5 s on.
    WalkTo(FVector{Swamp.X + Swamp.Radius + 40.0f, Swamp.Y, Swamp.Z});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(Possessions.empty());
    const float EndedAt = Possessions[0].EndedAt - 0.5f;
    ASSERT_TRUE(StepUntil(300, [&] { return CountRpcs(HolderWatch.Rpcs(Holder), TerminateIndex) == 1; }))
        << "no Terminate";
    bHolderWatched = false;
    ASSERT_TRUE(StepUntil(300, [&] { return ClosedOnClient(HolderChannel) && ClosedOnClient(PropChannel); }))
        << "the holder and the prop stayed open";
    EXPECT_GE(World->TimeSeconds, EndedAt + 0.5f);
    EXPECT_EQ(Granted, Abilities.ActivatableAbilities.Items.size()) << "the Swamp's abilities came off";

    // Sign 1's level reported visible, then across its box at 100 km/h.
    const ZorvSpeedSigns::FSign& Sign = ZorvSpeedSigns::Signs()[0];
    FClientField Level{uint32_t(ChainOf(*Player.Controller).GetFromName("ServerUpdateLevelVisibility")->FieldNetIndex),
                       {},
                       {}};
    Level.Params.Bit(true).Bit(true).Bit(true).NameText(Sign.Package);
    SendOn(*ChannelOf(*Player.Connection, Player.Controller), ChainOf(*Player.Controller), Level, nullptr, true);
    ASSERT_TRUE(StepUntil(300, [&] { return Player.Connection->VisibleLevelNames.contains(Sign.Package); }));
    const float Yaw = Sign.Yaw * (std::numbers::pi_v<float> / 180.0f);
    const auto OnAxis = [&](float Local) {
        return FVector{Sign.Center.X - std::sin(Yaw) * Local, Sign.Center.Y + std::cos(Yaw) * Local, Sign.Center.Z};
    };
    PlaceAt(OnAxis(-1100.0f));
    const size_t SignFrom = Player.Client->ChannelBunches.size();
    // 2777.8 units a second, 46.3 a 60th of a second: flying, whose speed
    // the server lets a move cover.
    const float PerTick = 2777.8f * TickSeconds;
    for (float Local = -1100.0f + PerTick; Local < 1100.0f && !HasFatalFailure(); Local += PerTick)
        MoveTo(OnAxis(Local), APawn::MoveFlying);
    auto& SignState = World->GetSubsystem<ZorvSpeedSigns::FState>().Signs[0];
    AZorvSpeedSign* SignActor = SignState.SignActor.Get();
    ASSERT_NE(SignActor, nullptr) << "a client has the sign's level: its actor is made";
    SignWatch.Watch(*SignActor);
    SignWatch.Consumed = SignFrom;
    ASSERT_TRUE(StepUntil(300, [&] { return !SignWatch.Seen(SignActor, "VehicleSpeed").empty(); }))
        << "the client never got the sign";
    bool bRead = false;
    std::string Readings;
    for (const FWatchedActors::FSeen& Seen : SignWatch.Seen(SignActor, "VehicleSpeed"))
    {
        bRead = bRead || std::fabs(Seen.Value.Float - 62.1f) < 1e-4f;
        Readings += " " + std::to_string(Seen.Value.Float);
    }
    EXPECT_TRUE(bRead) << "the client's sign never read 62.1, but" << Readings;
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace
