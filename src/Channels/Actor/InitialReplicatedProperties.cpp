#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/RepDisableLog.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Replication/ReplicatedClass.h"
#include "World/Actor.h"

#include <fmt/format.h>

#include <cctype>

namespace vorel
{

// Each class states its names beside its declaration rows (its record's
// InitialSet, the actor's own at the root); a class without a record has
// those of the record it shares.
FReplicatedPropertySet UActorChannel::GetInitialReplicatedPropertiesCore(const AActor& InActor)
{
    FReplicatedPropertySet Set;
    ReplicatedClassOf(InActor).InitialSet(Set, InActor);
    return Set;
}

FReplicatedPropertySet UActorChannel::DisabledPropertiesFor(const RErederIzuravi& Settings)
{
    FReplicatedPropertySet Disabled;
    const std::string Value = Settings[ActorChannelSettings::RepDisable].value_or("");
    size_t Start = 0;
    while (Start <= Value.size())
    {
        size_t Comma = Value.find(',', Start);
        if (Comma == std::string::npos) Comma = Value.size();
        std::string_view Piece = std::string_view(Value).substr(Start, Comma - Start);
        while (!Piece.empty() && std::isspace(static_cast<unsigned char>(Piece.front()))) Piece.remove_prefix(1);
        while (!Piece.empty() && std::isspace(static_cast<unsigned char>(Piece.back()))) Piece.remove_suffix(1);
        if (!Piece.empty()) Disabled.Add(Piece);
        Start = Comma + 1;
    }
    return Disabled;
}

FReplicatedPropertySet UActorChannel::GetInitialReplicatedProperties(const AActor& InActor)
{
    FReplicatedPropertySet Set = GetInitialReplicatedPropertiesCore(InActor);
    const RErederIzuravi& Settings = InActor.WorldOptions();
    if (!Settings[ActorChannelSettings::RepDisable]) return Set;
    const FReplicatedPropertySet Disabled = DisabledPropertiesFor(Settings);
    if (Disabled.IsEmpty()) return Set;
    const std::string_view ClassName = ActorChannelWriters::ServerClassName(&InActor);
    std::vector<std::string> Dropped;
    for (const std::string& Name : Set)
        if (Disabled.Contains(Name) || Disabled.Contains(fmt::format("{}:{}", ClassName, Name))) Dropped.push_back(Name);
    if (Dropped.empty()) return Set;
    for (const std::string& Name : Dropped) Set.Remove(Name);
    const std::string Joined = fmt::format("{}", fmt::join(Dropped, ", "));
    Log::Format("GetInitialReplicatedProperties: REP_DISABLE dropped [{}] from {}", Joined, ClassName);
    FRepDisableLog::Append(ClassName, Joined);
    return Set;
}

} // namespace vorel
