#include "Game/Zones/PropPossession.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Zones/PropRpcs.h"
#include "Game/Zones/ZonePawns.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvPossessedProp.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace vorel
{

namespace
{

constexpr uint32_t PossessionSpawnFlags = 64;
constexpr float MeshCapsuleRadius = 0.2f;
const FVector MeshScale{60.0f, 60.0f, 60.0f};
const FVector AttachScale{1.0f, 1.0f, 1.0f};

std::string_view ShortClassName(std::string_view Path)
{
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

template <typename FVisit>
void ForEachLivePossession(ZorvPropPossession::FState& State, FVisit&& Visit)
{
    // The end calls change no list, but a snapshot of the live ones keeps
    // the walk independent of what an end does.
    std::vector<size_t> Live;
    for (size_t Index = 0; Index < State.Possessions.size(); ++Index)
        if (State.Possessions[Index].IsLive()) Live.push_back(Index);
    for (const size_t Index : Live) Visit(State.Possessions[Index]);
}

void DestroyPossessionActor(AActor* Actor)
{
    if (Actor != nullptr && !Actor->bActorIsBeingDestroyed) Actor->Destroy();
}

} // namespace

bool ZorvPropPossession::FPossession::IsLive() const { return std::isnan(EndedAt); }

void ZorvPropPossession::OnAbilityActivated(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec)
{
    if (Spec.Ability == nullptr || Spec.Ability->Name.ToString().find(AbilityFragment) == std::string::npos) return;
    const auto* Controller = dynamic_cast<const AController*>(PlayerState.Owner.Get());
    APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr || !World->Options[ZoneSettings::PropPossession]) return;
    FState& State = World->GetSubsystem<FState>();
    const bool bPossessed = std::any_of(State.Possessions.begin(), State.Possessions.end(), [&](const FPossession& P) {
        return P.IsLive() && P.Pawn.Get() == Pawn;
    });
    if (bPossessed) return;
    Possess(*World, State, PlayerState, *Pawn, Spec.Handle);
}

void ZorvPropPossession::Possess(UWorld& World, FState& State, APlayerState& PlayerState, APawn& Pawn,
                                 int32_t AbilityHandle)
{
    if (!World.NetDriver || !Pawn.bHasLocation) return;
    const float Yaw = Pawn.Rotation.Yaw;
    const float Now = World.TimeSeconds;
    ABuildingActor* Prop = nullptr;
    AZorvPossessedProp* Holder = nullptr;
    try
    {
        const std::string_view PropClass =
            PropClasses[static_cast<size_t>(State.Random.NextInt(static_cast<int32_t>(PropClasses.size())))];
        FActorSpawnParameters PropParams;
        PropParams.ObjectFlags = PossessionSpawnFlags;
        Prop = World.SpawnActor<ABuildingActor>(GUClassArray::StaticClassForPath<ABuildingActor>(PropClass),
                                                PropParams);
        FActorSpawnParameters HolderParams;
        HolderParams.ObjectFlags = PossessionSpawnFlags;
        HolderParams.Owner = &Pawn;
        Holder = World.SpawnActor<AZorvPossessedProp>(GUClassArray::StaticClassForPath<AZorvPossessedProp>(HolderClass),
                                                      HolderParams);
        if (Prop == nullptr || Holder == nullptr)
        {
            // Half a possession is none: the actor that did spawn would
            // replicate to everyone for the rest of the match, once per try.
            DestroyPossessionActor(Prop);
            DestroyPossessionActor(Holder);
            return;
        }

        Prop->SetActorLocation(Pawn.Location);
        Prop->Rotation = FRotator{0.0f, Yaw, 0.0f};
        Prop->Role = ENetRole::Authority;
        Prop->SetReplicates(true);

        Holder->ClassPath = std::string(HolderClass);
        Holder->SetActorLocation(Pawn.Location);
        Holder->Instigator = &Pawn;
        Holder->Owner = &Pawn;
        Holder->PawnAttachedTo = &Pawn;
        Holder->CopiedProp = Prop;
        Holder->bShouldBeHiding = true;
        Holder->AttachmentReplication.AttachSocket = FName("pelvis");
        Holder->AttachmentReplication.RelativeScale3D = AttachScale;
        Holder->SetAttachParent(&Pawn);
        Holder->Role = ENetRole::Authority;
        Holder->SetReplicates(true);

        Prop->Owner = Holder;
        World.NetDriver->AddNetworkActor(*Prop);
        World.NetDriver->AddNetworkActor(*Holder);

        Pawn.PossessedProp = Holder;
        Pawn.FlushNetDormancy();

        FPossession Possession;
        Possession.PlayerState = &PlayerState;
        Possession.Pawn = &Pawn;
        Possession.Holder = Holder;
        Possession.Prop = Prop;
        Possession.AbilityHandle = AbilityHandle;
        Possession.MeshAt = Now + MeshDelay;
        if (UZorvAbilitySystemComponent* Abilities = PlayerState.AbilitySystemComponent)
        {
            Possession.Effect = UZorvAbilitySystemComponent::AddDurationEffect(
                                    *Abilities, UAssetRegistry::GetOrCreate(EffectPath), -1.0f, Now)
                                    .ReplicationId;
            Possession.EffectComponent = Abilities;
        }
        State.Possessions.push_back(std::move(Possession));
        if (Log::WantsPeerLine())
            Log::Line("ZorvPropPossession: " + ZonePawns::NameOf(Pawn) + " possessed a " +
                  std::string(ShortClassName(PropClass)) + ".");
    }
    catch (const std::exception& Error)
    {
        Log::LineFromPeer(std::string("ZorvPropPossession: could not spawn the prop - ") + Error.what());
        // Nothing was recorded: neither actor may stay behind.
        DestroyPossessionActor(Prop);
        DestroyPossessionActor(Holder);
        if (Holder != nullptr && Pawn.PossessedProp.Get() == Holder) Pawn.PossessedProp = nullptr;
    }
}

void ZorvPropPossession::OnAbilityEnded(APlayerState& PlayerState, int32_t AbilityHandle)
{
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return;
    ForEachLivePossession(World->GetSubsystem<FState>(), [&](FPossession& Possession) {
        if (Possession.PlayerState.Get() == &PlayerState && Possession.AbilityHandle == AbilityHandle)
            End(*World, Possession, "the client ended the ability");
    });
}

void ZorvPropPossession::OnAbilitiesCleared(APawn& Pawn)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return;
    ForEachLivePossession(World->GetSubsystem<FState>(), [&](FPossession& Possession) {
        if (Possession.Pawn.Get() == &Pawn) End(*World, Possession, "left the zone");
    });
}

APawn* ZorvPropPossession::PawnInside(const AActor& Actor)
{
    UWorld* World = Actor.GetWorld();
    if (World == nullptr) return nullptr;
    for (const FPossession& Possession : World->GetSubsystem<FState>().Possessions)
        if (Possession.IsLive() && (Possession.Prop.Get() == &Actor || Possession.Holder.Get() == &Actor))
            return Possession.Pawn.Get();
    return nullptr;
}

void ZorvPropPossession::End(UWorld& World, FPossession& Possession, std::string_view Reason)
{
    if (AZorvPossessedProp* Holder = Possession.Holder.Get())
        ZonePawns::SendOnEveryChannel(World, *Holder, "Terminate", Holder, 0,
                                      [](UActorChannel& Channel) { Channel.SendActorEvent("Terminate"); });
    APawn* Pawn = Possession.Pawn.Get();
    if (Pawn != nullptr && Possession.Holder.IsValid() && Pawn->PossessedProp.Get() == Possession.Holder.Get())
    {
        Pawn->PossessedProp = nullptr;
        Pawn->FlushNetDormancy();
    }
    if (UZorvAbilitySystemComponent* Abilities = Possession.EffectComponent.Get(); Abilities != nullptr && Possession.Effect)
        UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Abilities, *Possession.Effect);
    Possession.EndedAt = World.TimeSeconds + DestroyDelay;
    if (Log::WantsPeerLine())
        Log::Line("ZorvPropPossession: " + (Pawn != nullptr ? ZonePawns::NameOf(*Pawn) : std::string("a gone pawn")) +
              " stopped being a prop - " + std::string(Reason) + ".");
}

void ZorvPropPossession::Tick(UWorld& World)
{
    if (!World.NetDriver) return;
    FState& State = World.GetSubsystem<FState>();
    if (State.Possessions.empty()) return;
    const float Now = World.TimeSeconds;
    const std::vector<UNetConnection*>& Connections = World.NetDriver->GetClientConnections();
    for (size_t Index = State.Possessions.size(); Index-- > 0;)
    {
        FPossession& Possession = State.Possessions[Index];
        if (!Possession.IsLive())
        {
            if (Now < Possession.EndedAt) continue;
            DestroyPossessionActor(Possession.Prop.Get());
            DestroyPossessionActor(Possession.Holder.Get());
            State.Possessions.erase(State.Possessions.begin() + static_cast<std::ptrdiff_t>(Index));
            continue;
        }
        const APawn* Pawn = Possession.Pawn.Get();
        const APlayerState* PlayerState = Possession.PlayerState.Get();
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed || PlayerState == nullptr || PlayerState->bEliminated)
        {
            End(World, Possession, "the pawn is gone");
            continue;
        }
        if (Now < Possession.MeshAt) continue;
        std::erase_if(Possession.MeshSentTo, [&](const UNetConnection* Sent) {
            return std::find(Connections.begin(), Connections.end(), Sent) == Connections.end();
        });
        AZorvPossessedProp* Holder = Possession.Holder.Get();
        ABuildingActor* Prop = Possession.Prop.Get();
        if (Holder == nullptr || Prop == nullptr) continue;
        for (UNetConnection* Connection : Connections)
        {
            if (Connection == nullptr ||
                std::find(Possession.MeshSentTo.begin(), Possession.MeshSentTo.end(), Connection) !=
                    Possession.MeshSentTo.end())
                continue;
            UChannel* HolderChannel = ZonePawns::ChannelOf(*Connection, *Holder);
            if (HolderChannel == nullptr || ZonePawns::ChannelOf(*Connection, *Prop) == nullptr) continue;
            APawn* Inside = Possession.Pawn.Get();
            ZonePawns::SendOn(*HolderChannel, "MulticastSetStaticMesh", Inside, 0, [&](UActorChannel& Channel) {
                SendMulticastSetStaticMesh(Channel, Inside, MeshCapsuleRadius, MeshScale);
            });
            Possession.MeshSentTo.push_back(Connection);
        }
    }
}

} // namespace vorel
