// A client command added as a feature adds one: in one file, a row beside its
// typed handler, and a scripted client joined over loopback UDP reaches it
// as a game client calls a server function. The row joins the player
// controller's table, so it is registered in a process of its own, before
// that process builds its tables: no other test meets it.

#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Net/ClassNetCache.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/ServerRpcRow.h"
#include "World/PlayerController.h"
#include "World/WorldRpcTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

// ---- The test area's feature: a mark a player sets on the map ----------------------------

struct FMark
{
    APlayerController* Controller = nullptr;
    FVector Location;
    std::optional<uint8_t> Kind;
    std::optional<std::string> Label;
    std::string Target;
};
std::vector<FMark> GMarks;

void ServerSpawnMark(APlayerController& Controller, const FVector& Location, std::optional<uint8_t> MarkKind,
                     const std::string* Label, FRpcObjectOrPathRef Target)
{
    GMarks.push_back({&Controller, Location, MarkKind,
                      Label != nullptr ? std::optional<std::string>(*Label) : std::nullopt, Target.ToString()});
}

constexpr FRpcParamDef ServerSpawnMarkParams[] = {
    RpcParam("Location", ERpcParamKind::Vector), RpcEnumParam("MarkKind", 3), RpcParam("Label", ERpcParamKind::String),
    RpcParam("Target", ERpcParamKind::ObjectOrPath)};

constexpr FServerRpcRow TestAreaCommandRows[] = {
    ServerRpcRow<ServerSpawnMarkParams, &ServerSpawnMark>(RpcTables::PlayerControllerRpcs, "ServerSpawnMark"),
};

// ---- The client ---------------------------------------------------------------------------

constexpr std::string_view MarkTarget = "/Game/Vorel/Maps/Towns/Town_3.Town_3:PersistentLevel.Flagpole_7";

class TestAreaCommandOverUdp : public FUdpJoinTest
{
protected:
    // In the process of its own: the row, the match, the client's two calls
    // (the second without its required location). Prints what the handler
    // was given and exits 0 only when everything went as a client expects.
    [[noreturn]] void RegisterJoinAndCall()
    {
        const FServerRpcRegistrar Registered{TestAreaCommandRows};
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
        FUdpPlayer Player;
        JoinPlayer(Player, "Marker", FVector{1000.0f, 2000.0f, 300.0f});
        if (HasFailure() || !NativeRpcHandlers::PlayerControllerRpcs().contains("ServerSpawnMark")) std::_Exit(2);
        for (int Round = 0; Round < 300 && ChannelOf(*Player.Connection, *Player.Controller) == nullptr; ++Round)
            TickTalking(*Player.Client, 1);
        const UChannel* Channel = ChannelOf(*Player.Connection, *Player.Controller);
        if (Channel == nullptr) std::_Exit(3);

        const FClassNetCache& Chain =
            NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Player.Controller));
        const uint32_t Index = uint32_t(Chain.GetFromName("ServerSpawnMark")->FieldNetIndex);
        FClientField Full{Index, {}, {}};
        Full.Params.Bit(true).Vector(1200.0f, -300.0f, 80.5f);
        Full.Params.Bit(true).Bits(5, 3);
        Full.Params.Bit(true).String("north gate");
        Full.Params.Bit(true).ObjectPath(MarkTarget);
        FClientField NoLocation{Index, {}, {}};
        NoLocation.Params.Bit(false).Bit(true).Bits(1, 3).Bit(false).Bit(false);
        FClientBits Bits;
        AppendBlock(Bits, {&Full, &NoLocation}, uint32_t(Chain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        const int64_t DispatchedBefore = Player.Connection->RpcStats.Dispatched;
        Player.Client->SendActorBunch(uint32_t(Channel->ChIndex), Bytes.data(), Bits.Num(), true);
        for (int Round = 0; Round < 300 && Player.Connection->RpcStats.Dispatched < DispatchedBefore + 2; ++Round)
            TickTalking(*Player.Client, 1);

        const int64_t Dispatched = Player.Connection->RpcStats.Dispatched - DispatchedBefore;
        std::fprintf(stderr, "DISPATCHED %lld MARKS %zu\n", static_cast<long long>(Dispatched), GMarks.size());
        for (const FMark& Mark : GMarks)
            std::fprintf(stderr, "MARK by %s at %s kind %d label '%s' target '%s'\n",
                         Mark.Controller == Player.Controller ? "the caller" : "someone else",
                         Mark.Location.ToString().c_str(), Mark.Kind ? int(*Mark.Kind) : -1,
                         Mark.Label.value_or("(none)").c_str(), Mark.Target.c_str());
        std::fflush(stderr);
        std::_Exit(HasFailure() ? 1 : 0);
    }

    static const UChannel* ChannelOf(const UNetConnection& Connection, const AActor& Actor)
    {
        const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(const_cast<AActor*>(&Actor)));
        return Found != Connection.ActorChannels.end() ? Found->second : nullptr;
    }
};

TEST_F(TestAreaCommandOverUdp, AClientReachesARowOfATestAreaWithItsTypedArgumentsAndNoneWithoutARequiredOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both fields are dispatched; the handler runs for the first only, the
    // second lacking the location it requires.
    EXPECT_EXIT(RegisterJoinAndCall(), ::testing::ExitedWithCode(0),
                "DISPATCHED 2 MARKS 1\nMARK by the caller at \\(1200\\.00, -300\\.00, 80\\.50\\) kind 5 label 'north "
                "gate' target '/Game/Vorel/Maps/Towns/Town_3\\.Town_3:PersistentLevel\\.Flagpole_7'");
}

} // namespace
