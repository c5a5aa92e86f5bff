#include "Abilities/AbilitySystemBlock.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/PredictionKeyItem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Replication/FastArrayItemWriters.h"
#include "Replication/FastArraySerializerWriter.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/RepLayout.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <algorithm>
#include <typeinfo>

namespace vorel
{

namespace
{
using namespace ActorChannelWriters;
using FState = AbilitySystemBlock::FState;

uint32_t AbilityBlockGuidOf(const UNetConnection* Connection, const UObject* Object)
{
    const UPackageMapClient* PackageMap = PackageMapOf(Connection);
    const FNetGUIDCache* Cache = PackageMap != nullptr ? PackageMap->GetGuidCache() : nullptr;
    return Cache != nullptr ? Cache->GetNetGUID(Object).Value : 0;
}

std::string AbilityBlockClassName(const UObject* Object)
{
    const std::string_view Server = ServerClassName(Object);
    if (!Server.empty() || Object == nullptr || Object->Class == nullptr) return std::string(Server);
    return Object->Class->Name.ToString();
}

const FRepLayout* AbilityBlockLayout()
{
    static const FRepLayout* const Layout = NativeRepLayouts::Find("AbilitySystemComponent");
    return Layout;
}

const FRepLayout* AbilityInstanceLayout()
{
    static const FRepLayout* const Layout = NativeRepLayouts::Find("JetpackAbility");
    return Layout;
}

// Who this connection is to the component, asked once per block: the owner
// test walks the actor's owners and the settings are looked up by name.
struct FAbilityAudience
{
    bool bOwner = false;
    bool bAbilities = false;
    bool bEffects = false;
};

FAbilityAudience AbilityAudienceOf(const FAbilitySystemBlockDecl& Decl, const AActor& Actor, bool bOwner)
{
    FAbilityAudience Audience;
    Audience.bOwner = bOwner;
    if (bOwner || !Decl.bOwnerAudience)
    {
        Audience.bAbilities = true;
        Audience.bEffects = true;
        return Audience;
    }
    // Another player's state: both settings, from one look at the world's.
    const RErederIzuravi& Options = Actor.WorldOptions();
    Audience.bAbilities = Options[ActorChannelSettings::AbilitiesToAll];
    Audience.bEffects = Options[ActorChannelSettings::EffectsToAll];
    return Audience;
}

// The first test of the delta writer, made before a field payload is rented
// for it: most passes find every array as this client already holds it.
template <typename TItem>
bool AbilityArrayHasNews(const FFastArraySerializer<TItem>& Array, const FState::FLook::FBase& Base)
{
    return !Base.bWasSent || Base.ArrayReplicationKey != Array.ArrayReplicationKey;
}

// The four arrays, by their place in the remembered bases and in the news mask.
enum EAbilityBlockArray : uint8_t
{
    AbilityBlockAbilities,
    AbilityBlockEffects,
    AbilityBlockCues,
    AbilityBlockPredictionKeys,
};
constexpr uint8_t AbilityBlockBit(EAbilityBlockArray Array) { return uint8_t(1u << Array); }

// One look of the block for one channel.
class FAbilityBlockLook
{
public:
    FAbilityBlockLook(UActorChannel& InChannel, FState& InState, UZorvAbilitySystemComponent& InComponent,
                      const FAbilityAudience& InAudience)
        : Channel(InChannel), State(InState), AbilitySystem(InComponent), Audience(InAudience)
    {
    }

    // Which of the four arrays have something for this client, under the
    // conditions of the block's payload. The bases are looked at (and made)
    // in the order and under the conditions the writer below uses them.
    uint8_t ArraysWithNews()
    {
        uint8_t News = 0;
        // Granted abilities: tried on every block for a connection that gets
        // them, so a new client also learns that there are none.
        if (Audience.bAbilities &&
            AbilityArrayHasNews(AbilitySystem.ActivatableAbilities,
                                BaseLook(AbilityBlockAbilities, "ActivatableAbilities")))
            News |= AbilityBlockBit(AbilityBlockAbilities);
        // Effects and cues while there are items, or while this client still
        // holds some that must be deleted.
        if (Audience.bEffects)
        {
            const FState::FLook::FBase& Base = BaseLook(AbilityBlockEffects, "ActiveGameplayEffects");
            if ((!AbilitySystem.ActiveGameplayEffects.Items.empty() || Base.bKnowsItems) &&
                AbilityArrayHasNews(AbilitySystem.ActiveGameplayEffects, Base))
                News |= AbilityBlockBit(AbilityBlockEffects);
        }
        {
            const FState::FLook::FBase& Base = BaseLook(AbilityBlockCues, "ActiveGameplayCues");
            if ((!AbilitySystem.ActiveGameplayCues.Items.empty() || Base.bKnowsItems) &&
                AbilityArrayHasNews(AbilitySystem.ActiveGameplayCues, Base))
                News |= AbilityBlockBit(AbilityBlockCues);
        }
        // Confirmed prediction keys mean something only to the client that made them.
        if (!AbilitySystem.ReplicatedPredictionKeyMap.Items.empty() && Audience.bOwner &&
            AbilityArrayHasNews(AbilitySystem.ReplicatedPredictionKeyMap,
                                BaseLook(AbilityBlockPredictionKeys, "ReplicatedPredictionKeyMap")))
            News |= AbilityBlockBit(AbilityBlockPredictionKeys);
        return News;
    }

    // The component's four fast arrays as custom-delta fields, as far as
    // this connection gets them; true when one was written.
    bool WriteArrays(FRepWriter& Writer)
    {
        const uint8_t News = ArraysWithNews();
        if (News == 0) return false;
        const FClassNetCache& Cache = NativeClassNetCache::ZorvAbilitySystemLevel();
        // Each array is written against the base state itself; the
        // remembered copies only said which ones to try.
        const auto BaseOf = [&](EAbilityBlockArray Array) -> FNetFastTArrayBaseState& {
            return *State.Look.Bases[Array].State;
        };
        bool bWritten = false;
        if (News & AbilityBlockBit(AbilityBlockAbilities))
            bWritten |= Channel.WriteCustomDeltaField(Writer, Cache, "ActivatableAbilities", [&](FRepWriter& Field) {
                return FFastArraySerializerWriter::WriteDelta(Field, AbilitySystem.ActivatableAbilities,
                                                              BaseOf(AbilityBlockAbilities),
                                                              &FFastArrayItemWriters::WriteAbilitySpec,
                                                              &FFastArrayItemWriters::WriteAbilitySpecDeltaStruct);
            });
        if (News & AbilityBlockBit(AbilityBlockEffects))
            bWritten |= Channel.WriteCustomDeltaField(Writer, Cache, "ActiveGameplayEffects", [&](FRepWriter& Field) {
                return FFastArraySerializerWriter::WriteDelta(
                    Field, AbilitySystem.ActiveGameplayEffects, BaseOf(AbilityBlockEffects),
                    &FFastArrayItemWriters::WriteActiveGameplayEffect,
                    &FFastArrayItemWriters::WriteActiveGameplayEffectDeltaStruct);
            });
        if (News & AbilityBlockBit(AbilityBlockCues))
        {
            // A client that is sent the effects learns their cues from them:
            // a mirrored cue is only for the others.
            const bool bEffects = Audience.bEffects;
            const auto Cues = [bEffects](const FActiveGameplayCue& Cue) { return !bEffects || !Cue.IsMirrored(); };
            bWritten |= Channel.WriteCustomDeltaField(Writer, Cache, "ActiveGameplayCues", [&](FRepWriter& Field) {
                return FFastArraySerializerWriter::WriteDelta(
                    Field, AbilitySystem.ActiveGameplayCues, BaseOf(AbilityBlockCues),
                    &FFastArrayItemWriters::WriteActiveGameplayCue,
                    &FFastArrayItemWriters::WriteActiveGameplayCueDeltaStruct, Cues);
            });
        }
        if (News & AbilityBlockBit(AbilityBlockPredictionKeys))
            bWritten |=
                Channel.WriteCustomDeltaField(Writer, Cache, "ReplicatedPredictionKeyMap", [&](FRepWriter& Field) {
                    return FFastArraySerializerWriter::WriteDelta(
                        Field, AbilitySystem.ReplicatedPredictionKeyMap, BaseOf(AbilityBlockPredictionKeys),
                        &FFastArrayItemWriters::WritePredictionKeyItem,
                        &FFastArrayItemWriters::WritePredictionKeyItemDeltaStruct);
                });
        return bWritten;
    }

    // Header-only blocks for the sets the client cannot find by name: it
    // creates them so that the component's reference to each resolves; their
    // values follow in their own blocks.
    void AnnounceAttributeSets()
    {
        if (Channel.Connection == nullptr || Channel.Closing) return;
        auto& SettledAt = State.Look.SettledAttributeSetAt;
        UPackageMapClient* PackageMap = PackageMapOf(Channel.Connection);
        bool bPruned = false;
        for (size_t Index = 0; Index < AbilitySystem.SpawnedAttributes.size(); ++Index)
        {
            UObject* Set = AbilitySystem.SpawnedAttributes[Index];
            if (Set == nullptr) continue;
            const FObjectKey Key(Set);
            const bool bRemembered = Index < SettledAt.size();
            // Found at this place before with nothing to announce: there is
            // nothing to do for it again.
            if (bRemembered && SettledAt[Index] == Key) continue;
            // The client finds a stably named set by its name.
            if (Set->IsNameStableForNetworking())
            {
                if (bRemembered) SettledAt[Index] = Key;
                continue;
            }
            const bool bNew = std::find(State.AnnouncedSets.begin(), State.AnnouncedSets.end(), Key) ==
                              State.AnnouncedSets.end();
            if (bNew)
            {
                // Sets that are gone leave the list before it grows.
                if (!bPruned)
                {
                    std::erase_if(State.AnnouncedSets, [](const FObjectKey& Announced) { return Announced.IsStale(); });
                    bPruned = true;
                }
                State.AnnouncedSets.push_back(Key);
            }
            if (bRemembered) SettledAt[Index] = Key;
            if (!bNew) continue;
            FOutBunch Bunch(Channel, false);
            Bunch.bReliable = true;
            FRepWriter BunchWriter(Bunch, PackageMap);
            Channel.WriteContentBlockHeader(Set, BunchWriter, false);
            Bunch.WriteIntPacked(0);
            if (RepLogOn())
                Log::Format("ReplicateAttributeSets: ChIndex={} Actor={} sent attribute set {} of {} as guid {} (header "
                            "only, no payload)",
                            Channel.ChIndex, Channel.ActorName(), Set->Name.ToString(), AbilityBlockClassName(Set),
                            AbilityBlockGuidOf(Channel.Connection, Set));
            if (Channel.CanSendServerBunch(Bunch)) Channel.SendBunch(Bunch, false);
        }
    }

    // A block per ability instance the client has not been sent, and again
    // when an instance's replicated state changed.
    void AnnounceAbilityInstances()
    {
        if (Channel.Connection == nullptr || Channel.Closing) return;
        UPackageMapClient* PackageMap = PackageMapOf(Channel.Connection);
        const FRepLayout* InstanceLayout = AbilityInstanceLayout();
        static const FRepNameSet InstanceStateNames{"ServerCurrentState"};
        bool bPruned = false;
        for (UObject* Instance : AbilitySystem.AbilityInstances)
        {
            if (Instance == nullptr) continue;
            const bool bIsInstance = typeid(*Instance) == typeid(UGameplayAbilityInstance);
            const auto* AsInstance = bIsInstance ? static_cast<const UGameplayAbilityInstance*>(Instance) : nullptr;
            const bool bHasState = AsInstance != nullptr && AsInstance->bHasServerState;
            const uint8_t InstanceState = bHasState ? AsInstance->ServerCurrentState : 0;
            const FObjectKey Key(Instance);
            auto Sent = std::find_if(State.SentInstances.begin(), State.SentInstances.end(),
                                     [&](const FState::FSentInstance& Entry) { return Entry.Instance == Key; });
            if (Sent != State.SentInstances.end())
            {
                if (!bHasState) continue;
                if (Sent->bStateSent && Sent->State == InstanceState) continue;
            }
            else
            {
                if (!bPruned)
                {
                    std::erase_if(State.SentInstances,
                                  [](const FState::FSentInstance& Entry) { return Entry.Instance.IsStale(); });
                    bPruned = true;
                }
                State.SentInstances.push_back({Key});
                Sent = State.SentInstances.end() - 1;
            }
            if (bHasState)
            {
                Sent->State = InstanceState;
                Sent->bStateSent = true;
            }

            FOutBunch Bunch(Channel, false);
            Bunch.bReliable = true;
            FRepWriter BunchWriter(Bunch, PackageMap);
            const bool bWithPayload = bHasState && InstanceLayout != nullptr;
            if (bWithPayload)
            {
                FPayload Payload(PackageMap, 64);
                InstanceLayout->WriteChangedProperties(Payload.Writer, *Instance, InstanceStateNames);
                Channel.WriteContentBlockHeader(Instance, BunchWriter, true);
                Bunch.WriteIntPacked(Payload.NumBits());
                AppendBits(Bunch, Payload.Bits);
            }
            else
            {
                Channel.WriteContentBlockHeader(Instance, BunchWriter, false);
                Bunch.WriteIntPacked(0);
            }
            if (!Log::IsSilenced())
                Log::Format("ReplicateAbilityInstances: ChIndex={} Actor={} sent ability instance {} of {} as guid {}{}",
                            Channel.ChIndex, Channel.ActorName(), Instance->Name.ToString(),
                            AbilityBlockClassName(Instance), AbilityBlockGuidOf(Channel.Connection, Instance),
                            bWithPayload ? "" : " (header only, no payload)");
            if (Channel.CanSendServerBunch(Bunch)) Channel.SendBunch(Bunch, false);
        }
    }

private:
    const FState::FLook::FBase& BaseLook(size_t Array, std::string_view FieldName)
    {
        FState::FLook::FBase& Look = State.Look.Bases[Array];
        if (Look.bFresh) return Look;
        if (Look.State == nullptr) Look.State = &Channel.BaseStateFor(FieldName);
        Look.ArrayReplicationKey = Look.State->ArrayReplicationKey;
        Look.bWasSent = Look.State->WasSent();
        Look.bKnowsItems = !Look.State->IdToKey.empty();
        Look.bFresh = true;
        return Look;
    }

    UActorChannel& Channel;
    FState& State;
    UZorvAbilitySystemComponent& AbilitySystem;
    const FAbilityAudience& Audience;
};

bool AbilityBlockReplicate(const FAbilitySystemBlockDecl& Decl, UActorChannel& Channel, AActor& Bound,
                           std::unique_ptr<FState>& StateSlot, bool bOpening, bool bOwner)
{
    if (Channel.Connection == nullptr || Channel.Closing) return false;
    UZorvAbilitySystemComponent* AbilitySystem = Decl.Component(Bound);
    const FRepLayout* Layout = AbilityBlockLayout();
    if (AbilitySystem == nullptr || Layout == nullptr) return false;
    if (!StateSlot) StateSlot = std::make_unique<FState>();
    FState& State = *StateSlot;
    // Asked only once the component is known to exist: the settings are
    // looked up by name.
    const FAbilityAudience Audience = AbilityAudienceOf(Decl, Bound, bOwner);
    FAbilityBlockLook Look(Channel, State, *AbilitySystem, Audience);

    if (!bOpening)
    {
        // Both announce sub-objects the component's block may refer to, so
        // they go out first.
        Look.AnnounceAttributeSets();
        if (Audience.bAbilities) Look.AnnounceAbilityInstances();
    }

    const FChangeListLease Leased;
    FRepChangeList& Changes = *Leased;
    Changes.Reset(Layout);
    if (!bOpening)
        Layout->CompareProperties(*AbilitySystem, AbilitySystemBlock::Names(AbilitySystem->bUseMinimalReplicationTags),
                                  State.Shadow, Changes);
    const bool bHasProperties = !Changes.IsEmpty();
    // The usual look: nothing changed and every array is as this client
    // holds it. Decided before a payload is rented.
    if (!bHasProperties && Look.ArraysWithNews() == 0) return false;

    UNetConnection* Connection = Channel.Connection;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FPayload Payload(PackageMap, 256);
    if (bHasProperties) Layout->WriteChangedProperties(Payload.Writer, *AbilitySystem, Changes);
    const bool bWroteField = Look.WriteArrays(Payload.Writer);
    if (!bWroteField && !bHasProperties) return false;
    FOutBunch Bunch(Channel, false);
    Bunch.bReliable = true;
    FRepWriter BunchWriter(Bunch, PackageMap);
    Channel.WriteContentBlockHeader(AbilitySystem, BunchWriter, bHasProperties);
    Bunch.WriteIntPacked(Payload.NumBits());
    AppendBits(Bunch, Payload.Bits);
    if (RepLogOn())
        Log::Format("ReplicateAbilitySystemComponent: ChIndex={} to={} Actor={} ascNetGuid={} stablyNamed={} "
                    "changed=[{}] abilities={} numPayloadBits={} payloadHex={}",
                    Channel.ChIndex, Channel.ConnectionName(), Channel.ActorName(),
                    AbilityBlockGuidOf(Connection, AbilitySystem),
                    AbilitySystem->IsNameStableForNetworking() ? "True" : "False", fmt::join(Changes.Names(), ", "),
                    AbilitySystem->ActivatableAbilities.Items.size(), Payload.NumBits(), Payload.Hex());

    if (PackageMap != nullptr && !PackageMap->GetMustBeMappedGuids().empty())
    {
        if (!Bound.WorldOptions()[ActorChannelSettings::AscMustBeMapped])
        {
            std::string Guids;
            for (const FNetworkGUID& Guid : PackageMap->GetMustBeMappedGuids())
                Guids += (Guids.empty() ? "" : ", ") + std::to_string(Guid.Value);
            Log::Format("ReplicateAbilitySystemComponent: ASC_MUST_BE_MAPPED=0 - dropping [{}] from this bunch so it "
                        "cannot queue behind an unresolved reference.",
                        Guids);
            PackageMap->ClearMustBeMappedGuids();
        }
        else if (bOpening)
        {
            PackageMap->ClearMustBeMappedGuids();
        }
    }

    FPacketIdRange PacketIds;
    if (Channel.CanSendServerBunch(Bunch)) PacketIds = Channel.SendBunch(Bunch, false);
    Channel.CommitFastArrayBaseStates(PacketIds.First);
    if (PacketIds.First != -1) FRepLayout::CommitShadowState(Changes, State.Shadow);

    // Until the avatar has a channel here the client cannot resolve either
    // reference: offer both again in every due update.
    AActor* Avatar = AbilitySystem->AvatarActor.Get();
    if (Avatar != nullptr && !Connection->ActorChannels.contains(TWeakObjectPtr<UObject>(Avatar)))
    {
        State.Shadow.Remove("AvatarActor");
        State.Shadow.Remove("OwnerActor");
    }
    // The client knows the component now, so the actor's own reference to it
    // can resolve: its next update sends that reference again.
    if (!Decl.RefreshedRef.empty())
    {
        bool& bRefreshed = Decl.bRefIsHeld ? Channel.bHeldRefReleased : State.bRefRefreshed;
        if (!bRefreshed)
        {
            bRefreshed = true;
            Channel.ActorShadow.Remove(Decl.RefreshedRef);
        }
    }
    return true;
}

} // namespace

const FRepNameSet& AbilitySystemBlock::Names(bool bWithTags)
{
    static const FRepNameSet Plain{"SpawnedAttributes", "OwnerActor", "AvatarActor"};
    static const FRepNameSet WithTags{"SpawnedAttributes", "OwnerActor", "AvatarActor", "MinimalReplicationTags"};
    return bWithTags ? WithTags : Plain;
}

bool AbilitySystemBlock::Replicate(const FAbilitySystemBlockDecl& Decl, UActorChannel& Channel, AActor& Actor,
                                   std::unique_ptr<FState>& State, bool bOpening)
{
    const bool bOwner = Channel.IsNetOwner();
    const FPredictionKey::FReplicatingForNonOwnerScope NonOwner(!bOwner);
    return AbilityBlockReplicate(Decl, Channel, Actor, State, bOpening, bOwner);
}

void AbilitySystemBlock::BaseStatesCommitted(std::unique_ptr<FState>& State)
{
    if (State)
        for (FState::FLook::FBase& Base : State->Look.Bases) Base.bFresh = false;
}

// ---- The player state's component -----------------------------------------------------------

namespace
{
constexpr FAbilitySystemBlockDecl PlayerStateAbilitySystem{
    .Name = "PlayerStateAbilitySystem",
    .Applies = &IsExactly<APlayerState>,
    .Component = [](AActor& Actor) { return static_cast<APlayerState&>(Actor).AbilitySystemComponent; },
    .bOwnerAudience = true,
};
const FComponentBlockRegistrar PlayerStateAbilitySystemRow(AbilitySystemBlockRow<PlayerStateAbilitySystem>);
} // namespace

} // namespace vorel
