#include "Benchmark/Probes/RelayRouteTable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vorel
{
namespace
{

FIpEndpoint RelayRouteTestAt(uint16_t Port) { return FIpEndpoint::V4(127, 0, 0, 1, Port); }

TEST(RelayRouteTable, ARegistrationIsFoundByThePeerOfItsPair)
{
    FRelayRouteTable Routes(8);
    // Pair 0: the client (id 0) registers; the host's data (id 1) goes to it.
    EXPECT_TRUE(Routes.Register(0, RelayRouteTestAt(5000)));
    EXPECT_TRUE(Routes.IsRegistered(0));
    EXPECT_FALSE(Routes.IsRegistered(1));
    EXPECT_EQ(Routes.PeerOf(1), RelayRouteTestAt(5000));
    EXPECT_EQ(Routes.PeerOf(0), std::nullopt) << "the host of pair 0 never registered";

    // Pair 7: host id 15, client id 14.
    EXPECT_TRUE(Routes.Register(15, RelayRouteTestAt(6015)));
    EXPECT_TRUE(Routes.Register(14, RelayRouteTestAt(6014)));
    EXPECT_EQ(Routes.PeerOf(15), RelayRouteTestAt(6014));
    EXPECT_EQ(Routes.PeerOf(14), RelayRouteTestAt(6015));

    // A second registration of the same side replaces the first.
    EXPECT_TRUE(Routes.Register(14, FIpEndpoint::V4(127, 0, 0, 2, 7014)));
    EXPECT_EQ(Routes.PeerOf(15), FIpEndpoint::V4(127, 0, 0, 2, 7014));
}

TEST(RelayRouteTable, IdsOutsideTheStepAndNonIPv4AddressesAreRefused)
{
    FRelayRouteTable Routes(2); // ids 0..3
    EXPECT_FALSE(Routes.Register(4, RelayRouteTestAt(1)));
    EXPECT_FALSE(Routes.Register(0xFFFFFFFFu, RelayRouteTestAt(1)));
    EXPECT_FALSE(Routes.IsRegistered(4));
    EXPECT_EQ(Routes.PeerOf(5), std::nullopt);
    EXPECT_FALSE(Routes.Register(3, FIpEndpoint::V6({}, 9)));
    EXPECT_FALSE(Routes.IsRegistered(3));
    EXPECT_EQ(FRelayRouteTable(0).PeerOf(0), std::nullopt);
    EXPECT_EQ(FRelayRouteTable(-3).Pairs(), 0);
}

TEST(RelayRouteTable, LookupsDuringRegistrationsSeeEitherNothingOrAWholeEndpoint)
{
    constexpr int32_t Pairs = 2000;
    FRelayRouteTable Routes(Pairs);
    std::jthread Writer(
        [&Routes]
        {
            for (uint32_t Id = 0; Id < Pairs * 2; ++Id)
                Routes.Register(Id, FIpEndpoint::V4(10, static_cast<uint8_t>(Id >> 8), static_cast<uint8_t>(Id), 1,
                                                    static_cast<uint16_t>(Id + 1)));
        });
    int64_t Torn = 0;
    for (int Pass = 0; Pass < 20; ++Pass)
        for (uint32_t Id = 0; Id < Pairs * 2; ++Id)
            if (const std::optional<FIpEndpoint> Peer = Routes.PeerOf(Id ^ 1u))
                Torn += Peer->Port != static_cast<uint16_t>(Id + 1) || Peer->Address[2] != static_cast<uint8_t>(Id);
    Writer.join();
    EXPECT_EQ(Torn, 0);
}

} // namespace
} // namespace vorel
