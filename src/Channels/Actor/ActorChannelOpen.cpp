#include "Channels/Actor/ActorChannel.h"

#include "Abilities/PredictionKey.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/BoolText.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/String.h"
#include "Net/NetConnection.h"
#include "Net/PackageMapClient.h"
#include "Replication/HandleProbe.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/RepLayout.h"
#include "Replication/ReplicatedClass.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>

namespace vorel
{

namespace
{
using namespace ActorChannelWriters;

std::string_view ActorOpenRoleName(ENetRole Role)
{
    switch (Role)
    {
    case ENetRole::None: return "ROLE_None";
    case ENetRole::SimulatedProxy: return "ROLE_SimulatedProxy";
    case ENetRole::AutonomousProxy: return "ROLE_AutonomousProxy";
    case ENetRole::Authority: return "ROLE_Authority";
    }
    return "ROLE_None";
}

// A whole number with optional sign and surrounding white space, not 0.
std::optional<int32_t> ActorOpenProbeHandle(const std::string* Text)
{
    if (Text == nullptr) return std::nullopt;
    std::string_view View = *Text;
    while (!View.empty() && std::isspace(static_cast<unsigned char>(View.front()))) View.remove_prefix(1);
    while (!View.empty() && std::isspace(static_cast<unsigned char>(View.back()))) View.remove_suffix(1);
    if (!View.empty() && View.front() == '+') View.remove_prefix(1);
    int32_t Value = 0;
    const auto [End, Error] = std::from_chars(View.data(), View.data() + View.size(), Value);
    if (Error != std::errc() || End != View.data() + View.size() || Value == 0) return std::nullopt;
    return Value;
}

bool ActorOpenContainsIgnoringCase(std::string_view Text, std::string_view Part)
{
    if (Part.size() > Text.size()) return false;
    for (size_t Start = 0; Start + Part.size() <= Text.size(); ++Start)
    {
        bool bMatch = true;
        for (size_t I = 0; I < Part.size() && bMatch; ++I)
            bMatch = std::tolower(static_cast<unsigned char>(Text[Start + I])) ==
                     std::tolower(static_cast<unsigned char>(Part[I]));
        if (bMatch) return true;
    }
    return false;
}

} // namespace

bool UActorChannel::ReplicateActor()
{
    FPredictionKey::FReplicatingForNonOwnerScope NonOwner(!IsNetOwner());
    return ReplicateActorCore();
}

bool UActorChannel::ReplicateActorCore()
{
    AActor* Bound = Actor.Get();
    if (Bound == nullptr || Connection == nullptr || Closing) return false;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);

    FOutBunch Bunch(*this, false);
    Bunch.bReliable = true;

    if (PackageMap != nullptr && !PackageMap->GetMustBeMappedGuids().empty())
        Log::Format("ReplicateActor: MustBeMappedGuidsInLastBunch is not empty at the start of replication ({} "
                    "leftover) - some earlier bunch serialized objects without flushing them.",
                    PackageMap->GetMustBeMappedGuids().size());

    const FNewActorTransform Transform{Bound->Location, Bound->Rotation, Bound->Scale3D, Bound->Velocity};
    if (PackageMap != nullptr)
    {
        const FNetworkGUID Guid = PackageMap->SerializeNewActor(Bunch, Bound, Transform);
        if (Guid.IsValid()) ActorNetGUID = Guid;
    }
    Bound->OnSerializeNewActor(Bunch);

    FPayload Payload(PackageMap, 64);
    const RErederIzuravi& Settings = Bound->WorldOptions();
    // Settings are looked at, not copied: every channel that opens reads them.
    const std::optional<int32_t> ProbeHandle =
        ActorOpenProbeHandle(Settings.TextOf(ActorChannelSettings::ReplayoutProbeHandle));

    // A client that does not own an autonomous actor simulates it.
    std::optional<AActor::FScopedRemoteRole> RoleOverride;
    if (Bound->GetRemoteRole() == ENetRole::AutonomousProxy && !IsNetOwner())
        RoleOverride.emplace(*Bound, ENetRole::SimulatedProxy);

    const std::string_view ClassName = ServerClassName(Bound);
    const std::string_view ProbeActor = Settings[ActorChannelSettings::ReplayoutProbeActor];
    const FRepLayout& Layout = NativeRepLayouts::Get(Bound);
    const FRepNameSet& Initial = InitiallySentProperties();
    if (ProbeHandle && ActorOpenContainsIgnoringCase(ClassName, ProbeActor))
    {
        Log::Format("ReplicateActor: REPLAYOUT_PROBE_HANDLE={} on {} - sending TRUNCATED name probe (RemoteRole "
                    "anchor + bare handle, no value bits, no terminator) instead of the normal layout",
                    *ProbeHandle, ClassName);
        HandleProbe::WriteTruncatedNameProbe(Payload.Bits, uint8_t(Bound->GetRemoteRole()), uint32_t(*ProbeHandle));
    }
    else
    {
        Layout.WriteChangedProperties(Payload.Writer, *Bound, Initial);
        WriteCustomDeltaProperties(Payload.Writer);
    }

    Bunch.WriteBit(true);
    Bunch.WriteBit(true);
    Bunch.WriteIntPacked(Payload.NumBits());

    if (RepLogOn())
    {
        const bool bQuietList = BoundClass != nullptr && BoundClass->Is(EReplicatedClassTrait::QuietOpenLog);
        std::string Sent;
        if (!bQuietList)
        {
            Sent = "sent=[";
            bool bFirst = true;
            Initial.ForEach([&](const std::string& Name) {
                if (!bFirst) Sent += ", ";
                Sent += Name;
                bFirst = false;
            });
            Sent += "] ";
        }
        Log::Format("ReplicateActor: {} ChIndex={} RemoteRole={} Role={} owner={} numPayloadBits={} {}payloadHex={}",
                    Bound->Name.ToString(), ChIndex, ActorOpenRoleName(Bound->GetRemoteRole()),
                    ActorOpenRoleName(Bound->Role), BoolText(IsNetOwner()), Payload.NumBits(), Sent, Payload.Hex());
    }

    AppendBits(Bunch, Payload.Bits);
    WriteComponentBlocksOnOpen(Bunch);

    FPacketIdRange PacketIds;
    if (CanSendServerBunch(Bunch)) PacketIds = SendBunch(Bunch, false);
    CommitFastArrayBaseStates(PacketIds.First);

    // The first update then sends only what changed after the open.
    Layout.SeedShadowState(*Bound, ReplicatedProperties(), ActorShadow);

    const bool bAbilitySystemOnOpen = Settings[ActorChannelSettings::AscOnOpen];
    if (bAbilitySystemOnOpen && PossessionComplete())
        ReplicateAbilitySystemComponent(true);
    else
        bPendingOpeningAbilitySystemSend = bAbilitySystemOnOpen;
    return PacketIds.First != -1;
}

} // namespace vorel
