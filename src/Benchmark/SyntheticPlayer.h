#pragma once

#include "Benchmark/BenchRandom.h"
#include "Benchmark/SyntheticConnection.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vorel
{

class APlayerController;
class UWorld;

// A player without a client: logged in through the server's own login path on
// a SyntheticConnection and moved in a circle every tick, so that movement
// replication carries a steady load.
class SyntheticPlayer
{
public:
    // Half the side of the square the spread centres are drawn from.
    static constexpr float SpreadHalfExtent = 120000.0f;

    // Logs a new player in as global player Index. Null when the login made
    // no controller. Throws when the world does not listen. With bSpread the
    // player circles a random point of the whole map instead of the warmup
    // island.
    static std::unique_ptr<SyntheticPlayer> Join(UWorld& World, int32_t Index, FBenchRandom& Random,
                                                 bool bSpread = false);

    // One step of Seconds along the circle; nothing while there is no pawn.
    void Move(UWorld& World, float Seconds);

    // The client side of a delivered packet: everything sent counts as
    // acknowledged, and the connection as just heard from. Nothing once the
    // driver has released the connection.
    void AcknowledgeEverythingSent();
    // The server closed the connection, or already released it.
    bool IsDropped() const;

    // 10.(Index >> 16).(Index >> 8).(Index) in its low bytes, port Index mod 20000 + 40000.
    static FIpEndpoint RemoteAddressFor(int32_t Index);
    // The index as 8 lower-case hex digits followed by 24 zeros.
    static std::string PlayerIdText(int32_t Index);

    const FSyntheticTraffic& Traffic() const { return *Counters; }

    // Not owned: the world's driver owns the connection and may release it
    // (Counters then says so).
    SyntheticConnection* Connection = nullptr;
    TWeakObjectPtr<APlayerController> Controller;
    std::optional<FVector> Centre;
    struct FPoint2
    {
        float X = 0.0f;
        float Y = 0.0f;
    };
    std::optional<FPoint2> SpreadCentre;
    float Radius = 0.0f; // units, 300 to 1500
    float Speed = 0.0f;  // units per second, 450 to 600
    float Angle = 0.0f;  // radians

private:
    std::shared_ptr<FSyntheticTraffic> Counters = std::make_shared<FSyntheticTraffic>();
};

} // namespace vorel
