#include "Channels/Actor/ActorChannel.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/PredictionKeyItem.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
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

UZorvAbilitySystemComponent* AbilityBlockComponentOf(AActor* Actor)
{
    if (Actor == nullptr) return nullptr;
    if (typeid(*Actor) == typeid(APlayerState)) return static_cast<APlayerState*>(Actor)->AbilitySystemComponent;
    if (typeid(*Actor) == typeid(AZorvMechVehicle))
        return static_cast<AZorvMechVehicle*>(Actor)->OverrideAbilitySystemComponent;
    if (const auto* Building = dynamic_cast<const ABuildingActor*>(Actor))
        return Building->ReplicatedAbilitySystemComponent;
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

bool AbilityBlockSettingIsZero(const RErederIzuravi& Settings, std::string_view Key)
{
    const std::string* Value = Settings.Find(Key);
    return Value != nullptr && *Value == "0";
}

// The first test of the delta writer, made before a field payload is rented
// for it: most passes find every array as this client already holds it.
template <typename TItem>
bool AbilityArrayHasNews(const FFastArraySerializer<TItem>& Array, const FNetFastTArrayBaseState& Base)
{
    return !Base.WasSent() || Base.ArrayReplicationKey != Array.ArrayReplicationKey;
}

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

// Only the owner of a player state sees its effects or abilities unless the
// setting opens them to everyone; other actors' components go to all.
bool AbilityBlockForThisConnection(const UActorChannel& Channel, std::string_view Setting)
{
    if (Channel.IsNetOwner()) return true;
    const AActor* Bound = Channel.GetActor();
    if (Bound == nullptr || typeid(*Bound) != typeid(APlayerState)) return true;
    return Bound->WorldOptions().IsOnOnlyIfOne(Setting);
}
} // namespace

bool UActorChannel::EffectsForThisConnection() const { return AbilityBlockForThisConnection(*this, "EFFECTS_TO_ALL"); }

bool UActorChannel::AbilitiesForThisConnection() const
{
    return AbilityBlockForThisConnection(*this, "ABILITIES_TO_ALL");
}

bool UActorChannel::ReplicateAbilitySystemComponent(bool bOpening)
{
    FAbilityBlockOmitKeysScope OmitKeys(!IsNetOwner());
    return ReplicateAbilitySystemComponentCore(bOpening);
}

bool UActorChannel::ReplicateAbilitySystemComponentCore(bool bOpening)
{
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || Closing) return false;
    UZorvAbilitySystemComponent* AbilitySystem = AbilityBlockComponentOf(Bound);
    const FRepLayout* Layout = ComponentBlockNames::Layouts().AbilitySystemComponent;
    if (AbilitySystem == nullptr || Layout == nullptr) return false;

    if (!bOpening)
    {
        // Both announce sub-objects the component's block may refer to, so
        // they go out first.
        ReplicateAttributeSets(*AbilitySystem);
        if (AbilitiesForThisConnection()) ReplicateAbilityInstances(*AbilitySystem);
    }

    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FPayload Payload(PackageMap, 256);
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
    if (bHasProperties) Layout->WriteChangedProperties(Payload.Writer, *AbilitySystem, BlockChanges);
    const bool bWroteField = WriteAbilitySystemArrays(Payload.Writer, *AbilitySystem);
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
        if (Bound != nullptr && AbilityBlockSettingIsZero(Bound->WorldOptions(), "ASC_MUST_BE_MAPPED"))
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
    if (!Bunch.IsError) PacketIds = SendBunch(Bunch, false);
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
    if (Bound != nullptr && !Blocks.bBuildingAbilitySystemRefRefreshed &&
        dynamic_cast<const ABuildingActor*>(Bound) != nullptr)
    {
        Blocks.bBuildingAbilitySystemRefRefreshed = true;
        ActorShadow.Remove("ReplicatedAbilitySystemComponent");
    }
    if (Bound != nullptr && !bMechAbilitySystemRefRefreshed && typeid(*Bound) == typeid(AZorvMechVehicle))
    {
        bMechAbilitySystemRefRefreshed = true;
        ActorShadow.Remove("OverrideAbilitySystemComponent");
    }
    return true;
}

bool UActorChannel::WriteAbilitySystemArrays(FRepWriter& Writer, UZorvAbilitySystemComponent& AbilitySystem)
{
    const FClassNetCache& Cache = NativeClassNetCache::ZorvAbilitySystemLevel();
    const bool bEffects = EffectsForThisConnection();
    bool bWritten = false;

    // Granted abilities: tried on every block for a connection that gets
    // them, so a new client also learns that there are none.
    if (AbilitiesForThisConnection())
    {
        FNetFastTArrayBaseState& Base = BaseStateFor("ActivatableAbilities");
        if (AbilityArrayHasNews(AbilitySystem.ActivatableAbilities, Base))
            bWritten |= WriteCustomDeltaField(Writer, Cache, "ActivatableAbilities", [&](FRepWriter& Field) {
                return FFastArraySerializerWriter::WriteDelta(Field, AbilitySystem.ActivatableAbilities, Base,
                                                              &FFastArrayItemWriters::WriteAbilitySpec,
                                                              &FFastArrayItemWriters::WriteAbilitySpecDeltaStruct);
            });
    }
    // Effects and cues while there are items, or while this client still
    // holds some that must be deleted.
    if (bEffects)
    {
        FNetFastTArrayBaseState& Base = BaseStateFor("ActiveGameplayEffects");
        if ((!AbilitySystem.ActiveGameplayEffects.Items.empty() || !Base.IdToKey.empty()) &&
            AbilityArrayHasNews(AbilitySystem.ActiveGameplayEffects, Base))
            bWritten |= WriteCustomDeltaField(Writer, Cache, "ActiveGameplayEffects", [&](FRepWriter& Field) {
                return FFastArraySerializerWriter::WriteDelta(
                    Field, AbilitySystem.ActiveGameplayEffects, Base, &FFastArrayItemWriters::WriteActiveGameplayEffect,
                    &FFastArrayItemWriters::WriteActiveGameplayEffectDeltaStruct);
            });
    }
    {
        FNetFastTArrayBaseState& Base = BaseStateFor("ActiveGameplayCues");
        if ((!AbilitySystem.ActiveGameplayCues.Items.empty() || !Base.IdToKey.empty()) &&
            AbilityArrayHasNews(AbilitySystem.ActiveGameplayCues, Base))
        {
            // A client that is sent the effects learns their cues from them:
            // a mirrored cue is only for the others.
            const auto Cues = [bEffects](const FActiveGameplayCue& Cue) { return !bEffects || !Cue.IsMirrored(); };
            bWritten |= WriteCustomDeltaField(Writer, Cache, "ActiveGameplayCues", [&](FRepWriter& Field) {
                return FFastArraySerializerWriter::WriteDelta(Field, AbilitySystem.ActiveGameplayCues, Base,
                                                              &FFastArrayItemWriters::WriteActiveGameplayCue,
                                                              &FFastArrayItemWriters::WriteActiveGameplayCueDeltaStruct,
                                                              Cues);
            });
        }
    }
    // Confirmed prediction keys mean something only to the client that made them.
    if (!AbilitySystem.ReplicatedPredictionKeyMap.Items.empty() && IsNetOwner())
    {
        FNetFastTArrayBaseState& Base = BaseStateFor("ReplicatedPredictionKeyMap");
        if (AbilityArrayHasNews(AbilitySystem.ReplicatedPredictionKeyMap, Base))
            bWritten |= WriteCustomDeltaField(Writer, Cache, "ReplicatedPredictionKeyMap", [&](FRepWriter& Field) {
                return FFastArraySerializerWriter::WriteDelta(
                    Field, AbilitySystem.ReplicatedPredictionKeyMap, Base,
                    &FFastArrayItemWriters::WritePredictionKeyItem,
                    &FFastArrayItemWriters::WritePredictionKeyItemDeltaStruct);
            });
    }
    return bWritten;
}

void UActorChannel::ReplicateAttributeSets(UZorvAbilitySystemComponent& AbilitySystem)
{
    if (Connection == nullptr || Closing) return;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    for (UObject* Set : AbilitySystem.SpawnedAttributes)
    {
        // The client finds a stably named set by its name.
        if (Set == nullptr || Set->IsNameStableForNetworking()) continue;
        if (!Blocks.AnnouncedAttributeSets.insert(Set).second) continue;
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
        if (!Bunch.IsError) SendBunch(Bunch, false);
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
        if (!Bunch.IsError) SendBunch(Bunch, false);
    }
}

} // namespace vorel
