#include "Channels/Actor/ActorChannel.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/PredictionKeyItem.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/ComponentNameSets.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Replication/FastArrayItemWriters.h"
#include "Replication/FastArraySerializerWriter.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/RepLayout.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <typeinfo>

namespace vorel
{

namespace
{
using namespace ActorChannelWriters;

// The actor's ability system component, by the channel's class kinds of it.
UZorvAbilitySystemComponent* AbilityBlockComponentOf(AActor* Actor, uint16_t Kinds)
{
    namespace K = ComponentBlockKind;
    if (Actor == nullptr) return nullptr;
    if (Kinds & K::PlayerState) return static_cast<APlayerState*>(Actor)->AbilitySystemComponent;
    if (Kinds & K::Mech) return static_cast<AZorvMechVehicle*>(Actor)->OverrideAbilitySystemComponent;
    if (Kinds & K::Building) return static_cast<ABuildingActor*>(Actor)->AbilitySystem;
    return nullptr;
}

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

// The first test of the delta writer, made before a field payload is rented
// for it: most passes find every array as this client already holds it.
// (TBase: the channel's remembered copy of the base, UActorChannel::FAbilityLook::FBase.)
template <typename TItem, typename TBase>
bool AbilityArrayHasNews(const FFastArraySerializer<TItem>& Array, const TBase& Base)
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

// Restores the thread's prediction-key flag on every path out.
class FAbilityBlockOmitKeysScope
{
public:
    explicit FAbilityBlockOmitKeysScope(bool bOmit) : bSaved(FPredictionKey::OmitOnThisThread())
    {
        FPredictionKey::SetOmitOnThisThread(bOmit);
    }
    ~FAbilityBlockOmitKeysScope() { FPredictionKey::SetOmitOnThisThread(bSaved); }
    FAbilityBlockOmitKeysScope(const FAbilityBlockOmitKeysScope&) = delete;
    FAbilityBlockOmitKeysScope& operator=(const FAbilityBlockOmitKeysScope&) = delete;

private:
    bool bSaved;
};

} // namespace

// Who this connection is to the component, asked once per block: the owner
// test walks the actor's owners and the settings are looked up by name.
// Only the owner of a player state sees its effects or abilities unless the
// setting opens them to everyone; other actors' components go to all.
struct UActorChannel::FAbilityAudience
{
    bool bOwner = false;
    bool bAbilities = false;
    bool bEffects = false;
};

UActorChannel::FAbilityAudience UActorChannel::AbilityAudience() const { return AbilityAudience(IsNetOwner()); }

UActorChannel::FAbilityAudience UActorChannel::AbilityAudience(bool bOwner) const
{
    FAbilityAudience Audience;
    Audience.bOwner = bOwner;
    const AActor* Bound = Actor.Get();
    if (Audience.bOwner || Bound == nullptr || typeid(*Bound) != typeid(APlayerState))
    {
        Audience.bAbilities = true;
        Audience.bEffects = true;
        return Audience;
    }
    // Another player's state: both settings, from one look at the world's.
    const RErederIzuravi& Options = Bound->WorldOptions();
    Audience.bAbilities = Options[ActorChannelSettings::AbilitiesToAll];
    Audience.bEffects = Options[ActorChannelSettings::EffectsToAll];
    return Audience;
}

bool UActorChannel::EffectsForThisConnection() const { return AbilityAudience().bEffects; }

bool UActorChannel::AbilitiesForThisConnection() const { return AbilityAudience().bAbilities; }

bool UActorChannel::ReplicateAbilitySystemComponent(bool bOpening)
{
    const bool bOwner = IsNetOwner();
    FAbilityBlockOmitKeysScope OmitKeys(!bOwner);
    return ReplicateAbilitySystemComponentCore(bOpening, bOwner);
}

bool UActorChannel::ReplicateAbilitySystemComponentCore(bool bOpening)
{
    return ReplicateAbilitySystemComponentCore(bOpening, IsNetOwner());
}

bool UActorChannel::ReplicateAbilitySystemComponentCore(bool bOpening, bool bOwner)
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || Closing || Bound == nullptr) return false;
    const uint16_t Kinds = ComponentBlockKindsOfBound(*Bound);
    UZorvAbilitySystemComponent* AbilitySystem = AbilityBlockComponentOf(Bound, Kinds);
    const FRepLayout* Layout = ComponentBlockNames::Layouts().AbilitySystemComponent;
    if (AbilitySystem == nullptr || Layout == nullptr) return false;
    // Asked only once the component is known to exist: the settings are
    // looked up by name.
    const FAbilityAudience Audience = AbilityAudience(bOwner);

    if (!bOpening)
    {
        // Both announce sub-objects the component's block may refer to, so
        // they go out first.
        ReplicateAttributeSets(*AbilitySystem);
        if (Audience.bAbilities) ReplicateAbilityInstances(*AbilitySystem);
    }

    BlockChanges.Reset(Layout);
    if (!bOpening)
    {
        const ComponentBlockNames::FSets& Sets = ComponentBlockNames::Sets();
        Layout->CompareProperties(*AbilitySystem,
                                  AbilitySystem->bMinimalReplicationTags ? Sets.AbilitySystemWithTags
                                                                         : Sets.AbilitySystem,
                                  Blocks.AbilitySystem, BlockChanges);
    }
    const bool bHasProperties = !BlockChanges.IsEmpty();
    // The usual look: nothing changed and every array is as this client
    // holds it. Decided before a payload is rented.
    if (!bHasProperties && AbilityArraysWithNews(*AbilitySystem, Audience) == 0) return false;

    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FPayload Payload(PackageMap, 256);
    if (bHasProperties) Layout->WriteChangedProperties(Payload.Writer, *AbilitySystem, BlockChanges);
    const bool bWroteField = WriteAbilitySystemArrays(Payload.Writer, *AbilitySystem, Audience);
    if (!bWroteField && !bHasProperties) return false;
    FOutBunch Bunch(*this, false);
    Bunch.bReliable = true;
    FRepWriter BunchWriter(Bunch, PackageMap);
    WriteContentBlockHeader(AbilitySystem, BunchWriter, bHasProperties);
    Bunch.WriteIntPacked(Payload.NumBits());
    AppendBits(Bunch, Payload.Bits);
    if (RepLogOn())
        Log::Format("ReplicateAbilitySystemComponent: ChIndex={} to={} Actor={} ascNetGuid={} stablyNamed={} "
                    "changed=[{}] abilities={} numPayloadBits={} payloadHex={}",
                    ChIndex, ConnectionName(), ActorName(), AbilityBlockGuidOf(Connection, AbilitySystem),
                    AbilitySystem->IsNameStableForNetworking() ? "True" : "False",
                    fmt::join(BlockChanges.Names(), ", "), AbilitySystem->ActivatableAbilities.Items.size(),
                    Payload.NumBits(), Payload.Hex());

    if (PackageMap != nullptr && !PackageMap->GetMustBeMappedGuids().empty())
    {
        if (!Bound->WorldOptions()[ActorChannelSettings::AscMustBeMapped])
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
    if (CanSendServerBunch(Bunch)) PacketIds = SendBunch(Bunch, false);
    CommitFastArrayBaseStates(PacketIds.First);
    if (PacketIds.First != -1) FRepLayout::CommitShadowState(BlockChanges, Blocks.AbilitySystem);

    // Until the avatar has a channel here the client cannot resolve either
    // reference: offer both again in every due update.
    AActor* Avatar = AbilitySystem->AvatarActor.Get();
    if (Avatar != nullptr && !Connection->ActorChannels.contains(TWeakObjectPtr<UObject>(Avatar)))
    {
        Blocks.AbilitySystem.Remove("AvatarActor");
        Blocks.AbilitySystem.Remove("OwnerActor");
    }
    // The client knows the component now, so the actor's own reference to it
    // can resolve: its next update sends that reference again.
    if (!Blocks.bBuildingAbilitySystemRefRefreshed && (Kinds & ComponentBlockKind::Building))
    {
        Blocks.bBuildingAbilitySystemRefRefreshed = true;
        ActorShadow.Remove("ReplicatedAbilitySystemComponent");
    }
    if (!bMechAbilitySystemRefRefreshed && (Kinds & ComponentBlockKind::Mech))
    {
        bMechAbilitySystemRefRefreshed = true;
        ActorShadow.Remove("OverrideAbilitySystemComponent");
    }
    return true;
}

const UActorChannel::FAbilityLook::FBase& UActorChannel::AbilityBaseLook(size_t Array, std::string_view FieldName)
{
    if (!AbilityLook) AbilityLook = std::make_unique<FAbilityLook>();
    FAbilityLook::FBase& Look = AbilityLook->Bases[Array];
    if (Look.bFresh) return Look;
    if (Look.State == nullptr) Look.State = &BaseStateFor(FieldName);
    Look.ArrayReplicationKey = Look.State->ArrayReplicationKey;
    Look.bWasSent = Look.State->WasSent();
    Look.bKnowsItems = !Look.State->IdToKey.empty();
    Look.bFresh = true;
    return Look;
}

// Which of the four arrays have something for this client, under the
// conditions of the block's payload. The bases are looked at (and made) in
// the order and under the conditions the writer below uses them.
uint8_t UActorChannel::AbilityArraysWithNews(const UZorvAbilitySystemComponent& AbilitySystem,
                                              const FAbilityAudience& Audience)
{
    uint8_t News = 0;
    // Granted abilities: tried on every block for a connection that gets
    // them, so a new client also learns that there are none.
    if (Audience.bAbilities &&
        AbilityArrayHasNews(AbilitySystem.ActivatableAbilities,
                            AbilityBaseLook(AbilityBlockAbilities, "ActivatableAbilities")))
        News |= AbilityBlockBit(AbilityBlockAbilities);
    // Effects and cues while there are items, or while this client still
    // holds some that must be deleted.
    if (Audience.bEffects)
    {
        const FAbilityLook::FBase& Base = AbilityBaseLook(AbilityBlockEffects, "ActiveGameplayEffects");
        if ((!AbilitySystem.ActiveGameplayEffects.Items.empty() || Base.bKnowsItems) &&
            AbilityArrayHasNews(AbilitySystem.ActiveGameplayEffects, Base))
            News |= AbilityBlockBit(AbilityBlockEffects);
    }
    {
        const FAbilityLook::FBase& Base = AbilityBaseLook(AbilityBlockCues, "ActiveGameplayCues");
        if ((!AbilitySystem.ActiveGameplayCues.Items.empty() || Base.bKnowsItems) &&
            AbilityArrayHasNews(AbilitySystem.ActiveGameplayCues, Base))
            News |= AbilityBlockBit(AbilityBlockCues);
    }
    // Confirmed prediction keys mean something only to the client that made them.
    if (!AbilitySystem.ReplicatedPredictionKeyMap.Items.empty() && Audience.bOwner &&
        AbilityArrayHasNews(AbilitySystem.ReplicatedPredictionKeyMap,
                            AbilityBaseLook(AbilityBlockPredictionKeys, "ReplicatedPredictionKeyMap")))
        News |= AbilityBlockBit(AbilityBlockPredictionKeys);
    return News;
}

bool UActorChannel::WriteAbilitySystemArrays(FRepWriter& Writer, UZorvAbilitySystemComponent& AbilitySystem)
{
    return WriteAbilitySystemArrays(Writer, AbilitySystem, AbilityAudience());
}

bool UActorChannel::WriteAbilitySystemArrays(FRepWriter& Writer, UZorvAbilitySystemComponent& AbilitySystem,
                                             const FAbilityAudience& Audience)
{
    const uint8_t News = AbilityArraysWithNews(AbilitySystem, Audience);
    if (News == 0) return false;
    const FClassNetCache& Cache = NativeClassNetCache::ZorvAbilitySystemLevel();
    // Each array is written against the base state itself; the remembered
    // copies only said which ones to try.
    const auto BaseOf = [&](EAbilityBlockArray Array) -> FNetFastTArrayBaseState& {
        return *AbilityLook->Bases[Array].State;
    };
    bool bWritten = false;
    if (News & AbilityBlockBit(AbilityBlockAbilities))
        bWritten |= WriteCustomDeltaField(Writer, Cache, "ActivatableAbilities", [&](FRepWriter& Field) {
            return FFastArraySerializerWriter::WriteDelta(Field, AbilitySystem.ActivatableAbilities,
                                                          BaseOf(AbilityBlockAbilities),
                                                          &FFastArrayItemWriters::WriteAbilitySpec,
                                                          &FFastArrayItemWriters::WriteAbilitySpecDeltaStruct);
        });
    if (News & AbilityBlockBit(AbilityBlockEffects))
        bWritten |= WriteCustomDeltaField(Writer, Cache, "ActiveGameplayEffects", [&](FRepWriter& Field) {
            return FFastArraySerializerWriter::WriteDelta(Field, AbilitySystem.ActiveGameplayEffects,
                                                          BaseOf(AbilityBlockEffects),
                                                          &FFastArrayItemWriters::WriteActiveGameplayEffect,
                                                          &FFastArrayItemWriters::WriteActiveGameplayEffectDeltaStruct);
        });
    if (News & AbilityBlockBit(AbilityBlockCues))
    {
        // A client that is sent the effects learns their cues from them:
        // a mirrored cue is only for the others.
        const bool bEffects = Audience.bEffects;
        const auto Cues = [bEffects](const FActiveGameplayCue& Cue) { return !bEffects || !Cue.IsMirrored(); };
        bWritten |= WriteCustomDeltaField(Writer, Cache, "ActiveGameplayCues", [&](FRepWriter& Field) {
            return FFastArraySerializerWriter::WriteDelta(Field, AbilitySystem.ActiveGameplayCues,
                                                          BaseOf(AbilityBlockCues),
                                                          &FFastArrayItemWriters::WriteActiveGameplayCue,
                                                          &FFastArrayItemWriters::WriteActiveGameplayCueDeltaStruct,
                                                          Cues);
        });
    }
    if (News & AbilityBlockBit(AbilityBlockPredictionKeys))
        bWritten |= WriteCustomDeltaField(Writer, Cache, "ReplicatedPredictionKeyMap", [&](FRepWriter& Field) {
            return FFastArraySerializerWriter::WriteDelta(Field, AbilitySystem.ReplicatedPredictionKeyMap,
                                                          BaseOf(AbilityBlockPredictionKeys),
                                                          &FFastArrayItemWriters::WritePredictionKeyItem,
                                                          &FFastArrayItemWriters::WritePredictionKeyItemDeltaStruct);
        });
    return bWritten;
}

void UActorChannel::ReplicateAttributeSets(UZorvAbilitySystemComponent& AbilitySystem)
{
    if (Connection == nullptr || Closing) return;
    if (!AbilityLook) AbilityLook = std::make_unique<FAbilityLook>();
    auto& SettledAt = AbilityLook->SettledAttributeSetAt;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    for (size_t Index = 0; Index < AbilitySystem.SpawnedAttributes.size(); ++Index)
    {
        UObject* Set = AbilitySystem.SpawnedAttributes[Index];
        const bool bRemembered = Index < SettledAt.size();
        // Found at this place before with nothing to announce: there is
        // nothing to do for it again.
        if (Set != nullptr && bRemembered && SettledAt[Index] == Set) continue;
        if (Set == nullptr) continue;
        // The client finds a stably named set by its name.
        if (Set->IsNameStableForNetworking())
        {
            if (bRemembered) SettledAt[Index] = Set;
            continue;
        }
        const bool bNew = Blocks.AnnouncedAttributeSets.insert(Set).second;
        if (bRemembered) SettledAt[Index] = Set;
        if (!bNew) continue;
        // Header only: the client creates the set so that the component's
        // reference to it resolves; its values follow in its own block.
        FOutBunch Bunch(*this, false);
        Bunch.bReliable = true;
        FRepWriter BunchWriter(Bunch, PackageMap);
        WriteContentBlockHeader(Set, BunchWriter, false);
        Bunch.WriteIntPacked(0);
        if (RepLogOn())
            Log::Format("ReplicateAttributeSets: ChIndex={} Actor={} sent attribute set {} of {} as guid {} (header "
                        "only, no payload)",
                        ChIndex, ActorName(), Set->Name.ToString(), AbilityBlockClassName(Set),
                        AbilityBlockGuidOf(Connection, Set));
        if (CanSendServerBunch(Bunch)) SendBunch(Bunch, false);
    }
}

void UActorChannel::ReplicateAbilityInstances(UZorvAbilitySystemComponent& AbilitySystem)
{
    if (Connection == nullptr || Closing) return;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    const FRepLayout* JetpackLayout = ComponentBlockNames::Layouts().JetpackAbility;
    static const FRepNameSet InstanceStateNames{"ServerCurrentState"};
    for (UObject* Instance : AbilitySystem.ReplicatedAbilityInstances)
    {
        if (Instance == nullptr) continue;
        const bool bIsInstance = typeid(*Instance) == typeid(UGameplayAbilityInstance);
        const auto* AsInstance = bIsInstance ? static_cast<const UGameplayAbilityInstance*>(Instance) : nullptr;
        const bool bHasState = AsInstance != nullptr && AsInstance->bReplicatedState;
        const uint8_t State = bHasState ? AsInstance->ServerCurrentState : 0;
        if (!Blocks.SentAbilityInstances.insert(Instance).second)
        {
            if (!bHasState) continue;
            const auto Last = Blocks.LastSentInstanceStates.find(Instance);
            if (Last != Blocks.LastSentInstanceStates.end() && Last->second == State) continue;
        }
        if (bHasState) Blocks.LastSentInstanceStates[Instance] = State;

        FOutBunch Bunch(*this, false);
        Bunch.bReliable = true;
        FRepWriter BunchWriter(Bunch, PackageMap);
        const bool bWithPayload = bHasState && JetpackLayout != nullptr;
        if (bWithPayload)
        {
            FPayload Payload(PackageMap, 64);
            JetpackLayout->WriteChangedProperties(Payload.Writer, *Instance, InstanceStateNames);
            WriteContentBlockHeader(Instance, BunchWriter, true);
            Bunch.WriteIntPacked(Payload.NumBits());
            AppendBits(Bunch, Payload.Bits);
        }
        else
        {
            WriteContentBlockHeader(Instance, BunchWriter, false);
            Bunch.WriteIntPacked(0);
        }
        if (!Log::IsSilenced())
            Log::Format("ReplicateAbilityInstances: ChIndex={} Actor={} sent ability instance {} of {} as guid {}{}",
                        ChIndex, ActorName(), Instance->Name.ToString(), AbilityBlockClassName(Instance),
                        AbilityBlockGuidOf(Connection, Instance), bWithPayload ? "" : " (header only, no payload)");
        if (CanSendServerBunch(Bunch)) SendBunch(Bunch, false);
    }
}

} // namespace vorel
