#include "Channels/Actor/ActorChannel.h"

#include "World/Actor.h"

#include <cmath>

namespace vorel
{

bool UActorChannel::ReplicateActorUpdate(bool)
{
    if (GetActor() == nullptr || Connection == nullptr || Closing) return false;
    return false;
}

float UActorChannel::EffectiveNetUpdateFrequency(const AActor& InActor)
{
    return InActor.NetUpdateFrequency > 0.0f ? std::max(InActor.NetUpdateFrequency, 1.0f) : 1.0f;
}

float UActorChannel::DistanceScaledFrequency() { return std::numeric_limits<float>::max(); }

UActorChannel::FDistanceTiers UActorChannel::DistanceTiersFor(const RErederIzuravi&) { return {}; }

float UActorChannel::PhaseForChannelIndex(int32_t Index)
{
    const float Scaled = float(Index) * 0.6180339f;
    return (Scaled - std::floor(Scaled)) * 0.75f + 0.25f;
}

} // namespace vorel
