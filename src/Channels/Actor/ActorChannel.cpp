#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ComponentBlock.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/SharedPropertySets.h"
#include "Core/ErederIzuravi.h"
#include "Core/HugePageBlockPool.h"
#include "Core/Log.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/RepLayout.h"
#include "Replication/ReplicatedClass.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <fmt/format.h>

#include <array>

namespace vorel
{

namespace
{
struct FActorChannelConditionRow
{
    std::string_view Key;
    ELifetimeCondition Condition;
};

using LC = ELifetimeCondition;

// Properties restricted to some connections. A key also governs every member
// name that begins with it and a point ("ReplicatedMovement.Location").
constexpr std::array<FActorChannelConditionRow, 37> ActorChannelConditionTable{{
    {"ReplicatedMovement", LC::SimulatedOnly},
    {"RemoteViewPitch", LC::SkipOwner},
    {"RemoteViewData32", LC::SkipOwner},
    {"BuildingState", LC::SkipOwner},
    {"bIsTargeting", LC::SkipOwner},
    {"CurrentMovementStyle", LC::SkipOwner},
    {"RepAnimMontageInfo", LC::SkipOwner},
    {"bWeaponHolstered", LC::SkipOwner},
    {"AttributeReplicationProxy.WalkSpeed", LC::SkipOwner},
    {"AttributeReplicationProxy.RunSpeed", LC::SkipOwner},
    {"AttributeReplicationProxy.SprintSpeed", LC::SkipOwner},
    {"AttributeReplicationProxy.FlySpeed", LC::SkipOwner},
    {"AttributeReplicationProxy.CrouchedRunSpeed", LC::SkipOwner},
    {"AttributeReplicationProxy.CrouchedSprintSpeed", LC::SkipOwner},
    {"AccelerationPack", LC::SkipOwner},
    {"JumpFlashCountPacked", LC::SkipOwner},
    {"LandingFlashCountPacked", LC::SkipOwner},
    {"RepRootMotion", LC::SimulatedOnly},
    {"ReplicatedBasedMovement", LC::SimulatedOnly},
    {"ReplicatedMovementMode", LC::SimulatedOnly},
    {"bIsCrouched", LC::SimulatedOnly},
    {"bProxyIsJumpForceApplied", LC::SimulatedOnly},
    {"AnimRootMotionTranslationScale", LC::SimulatedOnly},
    {"ReplicatedServerLastTransformUpdateTimeStamp", LC::SimulatedOnly},
    {"ReplayLastTransformUpdateTimeStamp", LC::Never},
    {"TargetViewRotation", LC::OwnerOnly},
    {"SpawnLocation", LC::OwnerOnly},
    {"Ping", LC::SkipOwner},
    {"PlayerID", LC::InitialOnly},
    {"bIsABot", LC::InitialOnly},
    {"bIsInactive", LC::InitialOnly},
    {"UniqueId", LC::InitialOnly},
    {"GameModeClass", LC::InitialOnly},
    {"ElapsedTime", LC::InitialOnly},
    {"bIsSkydiving", LC::SimulatedOnly},
    {"bIsParachuteOpen", LC::SimulatedOnly},
    {"ZiplineState", LC::SkipOwner},
}};

constexpr std::array<std::string_view, 18> ActorChannelAlwaysAtOpen{
    "bIsDying",
    "LastReplicatedEmoteExecuted",
    "AnimBPOverride",
    "FootstepBankOverride",
    "CapsuleHalfHeightOrvane",
    "MeshHeightAdjustOrvane",
    "GhostModeRepData.bInGhostMode",
    "GhostModeRepData.GhostModeItemDef",
    "bIsCreativeGhostModeActivated",
    "DeathInfo.FinisherOrDowner",
    "DeathInfo.bDBNO",
    "DeathInfo.DeathCause",
    "DeathInfo.Distance",
    "DeathInfo.bInitialized",
    "Place",
    "KillScore",
    "TeamKillScore",
    "OverrideAbilitySystemComponent",
};

std::optional<ELifetimeCondition> ActorChannelFindCondition(std::string_view Key)
{
    for (const FActorChannelConditionRow& Row : ActorChannelConditionTable)
        if (Row.Key == Key) return Row.Condition;
    return std::nullopt;
}

// A key that matches no declared property would restrict nothing, so the
// data it names would go to every connection. The start-up check reports
// such keys; until a key is fixed, the names under it are held back from
// everyone but the owner (see ConditionFor).
const std::vector<std::string_view>& ActorChannelUnmatchedKeys()
{
    static const std::vector<std::string_view> Unmatched = [] {
        const std::vector<std::string>& All = NativeRepLayouts::AllPropertyNames();
        std::unordered_set<std::string_view> Names(All.begin(), All.end());
        std::vector<std::string_view> Bad;
        for (const FActorChannelConditionRow& Row : ActorChannelConditionTable)
        {
            if (Names.contains(Row.Key)) continue;
            bool bPrefix = false;
            for (const std::string& Name : All)
            {
                if (Name.size() > Row.Key.size() && Name.compare(0, Row.Key.size(), Row.Key) == 0 &&
                    Name[Row.Key.size()] == '.')
                {
                    bPrefix = true;
                    break;
                }
            }
            if (!bPrefix) Bad.push_back(Row.Key);
        }
        return Bad;
    }();
    return Unmatched;
}

// What a channel's decisions on its names read of the channel and its actor,
// taken once for a whole set: none of it changes while a set is built.
struct FActorChannelDecisionInputs
{
    bool bOwner = false;
    bool bSimulated = true;
    const APawn* Pawn = nullptr;
};

FActorChannelDecisionInputs ActorChannelDecisionInputsOf(const UActorChannel& Channel)
{
    return {Channel.IsNetOwner(), Channel.IsSimulatedHere(), Channel.BoundPawn()};
}

// Whether a name of this condition goes to this connection, in the opening
// bunch or in updates.
bool ActorChannelConditionAllows(ELifetimeCondition Condition, const FActorChannelDecisionInputs& Inputs, bool bUpdate)
{
    switch (Condition)
    {
    case ELifetimeCondition::OwnerOnly: return Inputs.bOwner;
    case ELifetimeCondition::SkipOwner: return !Inputs.bOwner;
    case ELifetimeCondition::SimulatedOnly: return Inputs.bSimulated;
    case ELifetimeCondition::Never: return false;
    case ELifetimeCondition::InitialOnly: return !bUpdate;
    case ELifetimeCondition::None: return true;
    }
    return true;
}

bool ActorChannelAllowedInUpdate(const UActorChannel& Channel, std::string_view Name, ELifetimeCondition Condition,
                                 const FActorChannelDecisionInputs& Inputs)
{
    if (Channel.HoldsRefUntilAcked(Name)) return false;
    const APawn* Pawn = Inputs.Pawn;
    if (Pawn != nullptr && (Name == "bIsParachuteOpen" || Name == "bIsSkydiving") && Pawn->bParachuteForcedOpen)
        return true;
    if (Pawn != nullptr && Name == "bIsSkydiving" && Pawn->bRedeployPropertiesActive &&
        Pawn->WorldOptions()[ActorChannelSettings::GliderRedeployOwner])
        return true;
    return ActorChannelConditionAllows(Condition, Inputs, true);
}

// An always-sent name the pawn's gadget body already holds is left out.
bool ActorChannelGadgetBodySet(const APawn* Pawn, std::string_view Name)
{
    if (Pawn == nullptr) return false;
    if (Name == "AnimBPOverride") return Pawn->AnimBPOverride != nullptr;
    if (Name == "FootstepBankOverride") return Pawn->FootstepBankOverride != nullptr;
    if (Name == "CapsuleHalfHeightOrvane") return Pawn->CapsuleHalfHeightOrvane != 0.0f;
    if (Name == "MeshHeightAdjustOrvane") return Pawn->MeshHeightAdjustOrvane != 0.0f;
    return false;
}

// The names a channel's decisions accepted, in order, before the shared set
// of them is looked up; one per thread, so taking a set allocates nothing
// once it has grown.
std::vector<std::string_view>& ActorChannelAcceptedNames()
{
    thread_local std::vector<std::string_view> Names;
    return Names;
}

// The layout the channel's sets are compared with (0 without an actor).
uint64_t ActorChannelLayoutId(const AActor* Bound)
{
    return Bound != nullptr ? NativeRepLayouts::Get(Bound).Id() : 0;
}

// Never destroyed: a channel may be freed while the process exits.
FHugePageBlockPool& ActorChannelBlocks()
{
    static FHugePageBlockPool* const Pool = new FHugePageBlockPool(sizeof(UActorChannel));
    return *Pool;
}
} // namespace

void* UActorChannel::operator new(size_t Size)
{
    if (Size != sizeof(UActorChannel)) return ::operator new(Size);
    return ActorChannelBlocks().Allocate();
}

void UActorChannel::operator delete(void* Block, size_t Size) noexcept
{
    if (Size != sizeof(UActorChannel))
    {
        ::operator delete(Block);
        return;
    }
    ActorChannelBlocks().Free(Block);
}

UActorChannel::UActorChannel()
{
    ChType = ChTypeActor;
    ChName = FName(EName::Actor);
}

UActorChannel::~UActorChannel() { DestroyBlockState(); }

UObject* UActorChannel::ChannelActor() const { return Actor.Get(); }

void UActorChannel::SetChannelActor(AActor& InActor)
{
    Actor = &InActor;
    // The class facts and the component-block rows of the actor's class,
    // once: what every update then asks of the class is a load.
    DestroyBlockState();
    BoundClass = &ReplicatedClassOf(InActor);
    BoundBlocks = &ComponentBlocks::Of(*BoundClass, InActor);
    bHoldsRefUntilAcked = !BoundClass->RefHeldUntilAcked.empty();
    bHeldRefReleased = false;
    bQuietByEntry = BoundBlocks->Slots.empty() && BoundClass->CustomDelta == nullptr &&
                    BoundClass->PickLayout == nullptr && !BoundClass->Is(EReplicatedClassTrait::Pawn) &&
                    !BoundClass->Is(EReplicatedClassTrait::DistanceScaled) && !bHoldsRefUntilAcked;
    MakeBlockState();
    if (Connection == nullptr) return;
    if (Connection->PackageMap != nullptr && Connection->PackageMap->GetGuidCache() != nullptr)
        ActorNetGUID = Connection->PackageMap->GetGuidCache()->GetOrAssignNetGUID(&InActor);
    Connection->ActorChannels[TWeakObjectPtr<UObject>(&InActor)] = this;
}

void UActorChannel::CleanUp(bool bForDestroy, EChannelCloseReason Reason)
{
    UChannel::CleanUp(bForDestroy, Reason);
    if (Connection == nullptr || !Actor.ObjectHandle().IsSet()) return;
    // Only our own entry: a newer channel of the same actor keeps its entry.
    auto It = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Actor));
    if (It != Connection->ActorChannels.end() && It->second == this) Connection->ActorChannels.erase(It);
}

// ---- Property sets -------------------------------------------------------------------

void UActorChannel::RefreshDeclaredProperties()
{
    const AActor* Bound = Actor.Get();
    if (Bound == nullptr) return;
    if (DeclaredProperties != nullptr && SeenPropertySetVersion == Bound->ReplicatedPropertySetVersion) return;
    SeenPropertySetVersion = Bound->ReplicatedPropertySetVersion;
    DeclaredProperties = &SharedPropertySets::Declared(GetInitialReplicatedProperties(*Bound));
    CachedReplicatedProperties = nullptr;
    CachedInitiallySentProperties = nullptr;
}

const FRepNameSet& UActorChannel::ReplicatedProperties()
{
    RefreshDeclaredProperties();
    if (CachedReplicatedProperties == nullptr)
    {
        std::vector<std::string_view>& Accepted = ActorChannelAcceptedNames();
        Accepted.clear();
        if (DeclaredProperties != nullptr)
        {
            const FActorChannelDecisionInputs Inputs = ActorChannelDecisionInputsOf(*this);
            const std::vector<std::string>& Names = DeclaredProperties->Names.InOrder();
            for (size_t Index = 0; Index < Names.size(); ++Index)
                if (ActorChannelAllowedInUpdate(*this, Names[Index], DeclaredProperties->Conditions[Index], Inputs))
                    Accepted.push_back(Names[Index]);
        }
        CachedReplicatedProperties = &SharedPropertySets::NameSet(ActorChannelLayoutId(Actor.Get()), Accepted);
    }
    return *CachedReplicatedProperties;
}

const FRepNameSet& UActorChannel::InitiallySentProperties()
{
    if (CachedInitiallySentProperties != nullptr) return *CachedInitiallySentProperties;
    ReplicatedProperties();
    std::vector<std::string_view>& Accepted = ActorChannelAcceptedNames();
    Accepted.clear();
    const FActorChannelDecisionInputs Inputs = ActorChannelDecisionInputsOf(*this);
    if (DeclaredProperties != nullptr)
    {
        const std::vector<std::string>& Names = DeclaredProperties->Names.InOrder();
        for (size_t Index = 0; Index < Names.size(); ++Index)
            if (ActorChannelConditionAllows(DeclaredProperties->Conditions[Index], Inputs, false) &&
                !HoldsRefUntilAcked(Names[Index]))
                Accepted.push_back(Names[Index]);
    }
    for (std::string_view Name : ActorChannelAlwaysAtOpen)
        if (!ActorChannelGadgetBodySet(Inputs.Pawn, Name)) Accepted.push_back(Name);
    CachedInitiallySentProperties = &SharedPropertySets::NameSet(ActorChannelLayoutId(Actor.Get()), Accepted);
    return *CachedInitiallySentProperties;
}

ELifetimeCondition UActorChannel::ConditionFor(std::string_view Name)
{
    return ConditionFor(Name, ActorChannelUnmatchedKeys());
}

ELifetimeCondition UActorChannel::ConditionFor(std::string_view Name, std::span<const std::string_view> Unmatched)
{
    std::string_view Key = Name;
    std::optional<ELifetimeCondition> Found = ActorChannelFindCondition(Name);
    if (!Found)
    {
        const size_t Dot = Name.find('.');
        if (Dot != std::string_view::npos && Dot > 0)
        {
            Key = Name.substr(0, Dot);
            Found = ActorChannelFindCondition(Key);
        }
    }
    if (!Found) return ELifetimeCondition::None;
    // A key the declarations do not know restricts nothing it was meant to;
    // fail closed so that what it names never reaches other players.
    if (!Unmatched.empty() && std::find(Unmatched.begin(), Unmatched.end(), Key) != Unmatched.end())
        return ELifetimeCondition::OwnerOnly;
    return *Found;
}

bool UActorChannel::AllowedAtOpen(std::string_view Name) const
{
    return ActorChannelConditionAllows(ConditionFor(Name), ActorChannelDecisionInputsOf(*this), false);
}

bool UActorChannel::AllowedInUpdate(std::string_view Name) const
{
    return ActorChannelAllowedInUpdate(*this, Name, ConditionFor(Name), ActorChannelDecisionInputsOf(*this));
}

bool UActorChannel::HoldsRefUntilAcked(std::string_view Name) const
{
    if (!bHoldsRefUntilAcked || bHeldRefReleased || Name != BoundClass->RefHeldUntilAcked) return false;
    const AActor* Bound = Actor.Get();
    if (Bound == nullptr) return false;
    return BoundClass->RefHoldOn == nullptr || BoundClass->RefHoldOn(*Bound);
}

bool UActorChannel::GadgetBodyAlreadySet(std::string_view Name) const
{
    return ActorChannelGadgetBodySet(BoundPawn(), Name);
}

bool UActorChannel::IsNetOwner() const
{
    if (Connection == nullptr) return false;
    const APlayerController* Controller = Connection->PlayerController.Get();
    const AActor* Bound = Actor.Get();
    if (Controller == nullptr || Bound == nullptr) return false;
    if (Bound == Controller || Bound->IsOwnedBy(Controller)) return true;
    if (const APawn* Pawn = BoundPawn())
        return Pawn->Controller.Get() == static_cast<const AController*>(Controller);
    return false;
}

const APawn* UActorChannel::BoundPawn() const
{
    const AActor* Bound = Actor.Get();
    if (Bound == nullptr || BoundClass == nullptr || !BoundClass->Is(EReplicatedClassTrait::Pawn)) return nullptr;
    return static_cast<const APawn*>(Bound);
}

bool UActorChannel::IsSimulatedHere() const
{
    if (!IsNetOwner()) return true;
    const AActor* Bound = Actor.Get();
    if (Bound == nullptr) return true;
    if (Bound->GetRemoteRole() == ENetRole::AutonomousProxy) return false;
    return BoundClass == nullptr || !BoundClass->Is(EReplicatedClassTrait::MovedByOwner);
}

bool UActorChannel::PossessionComplete() const
{
    if (Connection == nullptr) return true;
    const APlayerController* Controller = Connection->PlayerController.Get();
    if (Controller == nullptr) return true;
    const APawn* Pawn = Controller->Pawn.Get();
    if (Pawn == nullptr || Controller->bClientPawnLoaded) return true;
    return Controller->AcknowledgedPawn.Get() == Pawn;
}

std::string UActorChannel::ActorName() const
{
    const AActor* Bound = Actor.Get();
    if (Bound == nullptr) return "no actor";
    const FNetGUIDCache* Cache = (Connection != nullptr && Connection->PackageMap != nullptr)
                                     ? Connection->PackageMap->GetGuidCache()
                                     : nullptr;
    if (Cache == nullptr) return Bound->Name.ToString() + "<?>";
    return fmt::format("{}<{}>", Bound->Name.ToString(), Cache->GetNetGUID(Bound).Value);
}

std::string UActorChannel::ConnectionName() const
{
    if (Connection == nullptr) return "no connection";
    if (const APlayerController* Controller = Connection->PlayerController.Get())
        return Controller->Name.ToString() + (IsNetOwner() ? " (OWNER)" : "");
    std::string Address = Connection->RemoteAddressText();
    return Address.empty() ? std::string("no connection") : Address;
}

// ---- Start-up check -------------------------------------------------------------------

std::string UActorChannel::LifetimeConditionsReport() { return LifetimeConditionsReport(ActorChannelUnmatchedKeys()); }

std::string UActorChannel::LifetimeConditionsReport(std::span<const std::string_view> Bad)
{
    if (Bad.empty())
        return fmt::format("UActorChannel: all {} replication conditions match a real property.",
                           ActorChannelConditionTable.size());
    return fmt::format("UActorChannel: REPLICATION CONDITION KEYS MATCH NOTHING and are therefore doing nothing - the "
                       "properties they name will go to connections that should not get them: {} (held back from "
                       "every connection but the owner until the key is fixed)",
                       fmt::join(Bad, ", "));
}

void UActorChannel::VerifyLifetimeConditions() { Log::Line(LifetimeConditionsReport()); }

std::vector<std::string_view> UActorChannel::LifetimeConditionKeys()
{
    std::vector<std::string_view> Keys;
    for (const FActorChannelConditionRow& Row : ActorChannelConditionTable) Keys.push_back(Row.Key);
    return Keys;
}

std::span<const std::string_view> UActorChannel::AlwaysSentAtOpenNames() { return ActorChannelAlwaysAtOpen; }

} // namespace vorel
