#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace vorel
{

class AActor;
class UChannel;
class UNetDriver;
class UObject;
class UZorvAbilitySystemComponent;
struct FPredictionKey;

// What the layers above the network give a driver: the actor channel, and
// the replication pass that decides per connection which actors are
// relevant and compares and writes their channels. They need the world, its
// actors and the replication engine, which the network layer does not know;
// so the driver calls them through this, installed once by its start-up
// (NetDriverStartupChecks). A driver that was never started has none: it
// makes no actor channel and replicates nothing.
class IActorReplication
{
public:
    // A new, empty actor channel.
    virtual std::unique_ptr<UChannel> CreateActorChannel() = 0;

    // One replication pass over the driver's client connections; channels
    // opened plus channels that wrote or closed.
    virtual int32_t ServerReplicateActors(UNetDriver& Driver) = 0;
    // The actor is being destroyed and is still in the driver's set.
    virtual void NotifyActorDestroyed(UNetDriver& Driver, AActor& Actor) = 0;
    // The actor joined the driver's set, where ChangeFrames is its place's
    // word (FNetworkObjectList::ChangeFramesOf), or is about to leave it.
    virtual void NetworkActorAdded(UNetDriver& Driver, AActor& Actor, std::atomic<uint64_t>& ChangeFrames) = 0;
    virtual void NetworkActorRemoved(UNetDriver& Driver, AActor& Actor) = 0;
    // The driver is going while its actors and its players' controllers may
    // stay (a world frees its actors after its driver; an actor may join a
    // later driver): what they point to of this driver is let go.
    virtual void DriverGoing(UNetDriver& Driver) = 0;

    // The immediate flushes and the owner-only ability answers of gameplay
    // code (tick thread).
    virtual void FlushActorProperties(UNetDriver& Driver, AActor& Actor) = 0;
    virtual void FlushAbilitySystemComponent(UNetDriver& Driver, AActor& Actor) = 0;
    virtual void SendClientActivateAbilitySucceed(UNetDriver& Driver, AActor& Actor,
                                                  UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                                                  const FPredictionKey& Key) = 0;
    virtual void SendClientActivateAbilitySucceedWithEventData(UNetDriver& Driver, AActor& Actor,
                                                               UZorvAbilitySystemComponent& AbilitySystem,
                                                               int32_t SpecHandle, const FPredictionKey& Key,
                                                               UObject* EventInstigator, UObject* EventTarget,
                                                               std::optional<std::string_view> EventTag,
                                                               UObject* OptionalEventObject) = 0;
    virtual void SendClientEndAbility(UNetDriver& Driver, AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem,
                                      int32_t SpecHandle, const FPredictionKey& Key) = 0;

protected:
    ~IActorReplication() = default;
};

} // namespace vorel
