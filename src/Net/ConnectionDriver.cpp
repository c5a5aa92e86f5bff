#include "Net/ConnectionDriver.h"

#include "Core/ErederIzuravi.h"
#include "Net/Channels/Control/ControlChannel.h"
#include "Net/GravikNetException.h"
#include "Net/NetConnection.h"

#include <chrono>

namespace vorel
{

FConnectionDriver::FConnectionDriver()
{
    // Control is opened by the client at index 0; Voice exists on every connection at
    // index 1 and both sides may open it; Actor channels are opened by the server only.
    ChannelDefinitions = {
        {FName(EName::Control), "UChannel", 0, true, false, true, false, true},
        {FName(EName::Voice), "UChannel", 1, true, true, true, true, true},
        {FName(EName::Actor), "UChannel", -1, false, true, false, false, false},
    };
    for (const FChannelDefinition& Definition : ChannelDefinitions) ChannelDefinitionMap[Definition.Name] = Definition;
}

const FChannelDefinition* FConnectionDriver::FindChannelDefinition(FName Name) const
{
    auto It = ChannelDefinitionMap.find(Name);
    return It == ChannelDefinitionMap.end() ? nullptr : &It->second;
}

const RErederIzuravi& FConnectionDriver::WorldOptions() const { return ZIvorevIzozuzo::Options(); }

FPartialBunchLimits FConnectionDriver::PartialBunchLimits() const
{
    return FPartialBunchLimits::FromSettings(WorldOptions());
}

double FConnectionDriver::MonotonicSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<UChannel> FConnectionDriver::GetOrCreateChannelByName(FName Name)
{
    const std::optional<EName> Hardcoded = Name.ToEName();
    if (!Hardcoded) throw GravikNetException("Unsupported channel name specified " + Name.ToString());
    switch (*Hardcoded)
    {
    case EName::Control: return std::make_unique<UControlChannel>();
    case EName::Voice: return std::make_unique<UVoiceChannel>();
    default: throw GravikNetException("Attempted to create unknown channel " + Name.ToString());
    }
}

bool FConnectionDriver::ContainsClientConnection(const UNetConnection&) const { return false; }

void FConnectionDriver::RemoveClientConnection(UNetConnection&) {}

bool FConnectionDriver::NotifyAcceptingChannel(UChannel& Channel)
{
    const FChannelDefinition* Definition = FindChannelDefinition(Channel.ChName);
    return Definition && Definition->ClientOpen;
}

void FConnectionDriver::NotifyControlMessage(UNetConnection&, uint8_t, FInBunch&) {}

void FConnectionDriver::Logout(UObject&, UNetConnection&) {}

FConnectionHandlerChain FConnectionDriver::CreateConnectionHandlerChain(UNetConnection& Connection)
{
    return InitConnectionHandler(Connection.WorldOptions(), nullptr, nullptr);
}

bool FConnectionDriver::IsDisposing() const { return false; }

} // namespace vorel
