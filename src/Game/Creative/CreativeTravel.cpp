// Moving between the hub and the islands: teleports with their shock-wave
// immunity and arrival skydive, entering and leaving island editing, the hub
// spawn, an island laid out on its plot, and respawning on a plot.

#include "Game/Creative/Creative.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativePhone.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/CreativePlotRows.h"
#include "Game/Creative/PlaysetLevelStreamComponent.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Gadgets/RiftSystem.h"
#include "Game/Items/ItemRpcs.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeSettings.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace vorel
{

namespace
{
// An arrival skydive ends once the pawn walks after this long, or at the latest after the second.
constexpr float SkydiveLandingAfter = 0.5f;
constexpr float SkydiveLongest = 60.0f;
constexpr std::string_view SkydiveAbility = "GA_Rift_Orvane_Skydive";

APlayerController* ExactPlayerController(AActor* Actor)
{
    return Actor != nullptr && typeid(*Actor) == typeid(APlayerController) ? static_cast<APlayerController*>(Actor)
                                                                           : nullptr;
}


std::optional<FVector> LocationOf(const AActor& Actor)
{
    if (!Actor.bHasLocation) return std::nullopt;
    return Actor.Location;
}


void SendToHub(UWorld& World, ZorvCreative::FState& State, APawn& Pawn)
{
    State.TeleportedAt[TWeakObjectPtr<APawn>(&Pawn)] = World.TimeSeconds;
    ZorvCreative::Teleport(World, Pawn, ZorvCreative::HubSpawn(World), false);
    ZorvCreative::LeaveIsland(Pawn);
}
} // namespace

FVector ZorvCreative::HubSpawn(const UWorld& World)
{
    const FVector BuiltIn{CreativeHubSpawn[0], CreativeHubSpawn[1], CreativeHubSpawn[2]};
    const std::optional<std::string>& Text = World.Options[GameModeSettings::SpawnLocation];
    if (!Text) return BuiltIn;
    float Axes[3] = {};
    std::string_view Rest = *Text;
    for (int32_t Axis = 0; Axis < 3; ++Axis)
    {
        const size_t Comma = Rest.find(',');
        if ((Axis < 2) == (Comma == std::string_view::npos)) return BuiltIn;
        const std::optional<float> Value = FInvariantNumber::ParseFloat(Rest.substr(0, Comma));
        if (!Value) return BuiltIn;
        Axes[Axis] = *Value;
        if (Comma != std::string_view::npos) Rest.remove_prefix(Comma + 1);
    }
    return {Axes[0], Axes[1], Axes[2]};
}

void ZorvCreative::Teleport(UWorld& World, APawn& Pawn, const FVector& Location, bool bSkydive)
{
    Pawn.SetActorLocation(Location);
    Pawn.RequestMovementModeCorrection(APawn::MoveFalling, Location);
    Pawn.ShockwaveImmuneUntil = World.TimeSeconds + World.Options[GameModeSettings::ShockwaveImmunitySeconds];
    if (!bSkydive) return;
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState != nullptr && PlayerState->AdvancedMovementSet != nullptr)
        PlayerState->AdvancedMovementSet->bInUse = true;
    if (ZorvRiftSystem::StartSkydive(World, Pawn))
        World.GetSubsystem<FState>().Skydives[TWeakObjectPtr<APawn>(&Pawn)] = World.TimeSeconds;
    if (PlayerState != nullptr && World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(*PlayerState);
}

void ZorvCreative::TickSkydives(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (State.Skydives.empty()) return;
    const float Now = World.TimeSeconds;
    const std::vector<std::pair<TWeakObjectPtr<APawn>, float>> Snapshot(State.Skydives.begin(), State.Skydives.end());
    for (const auto& [Weak, Start] : Snapshot)
    {
        APawn* Pawn = Weak.Get();
        APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
        UZorvAbilitySystemComponent* Abilities = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed || Abilities == nullptr)
        {
            State.Skydives.erase(Weak);
            continue;
        }
        const float Elapsed = Now - Start;
        const bool bLanded = Elapsed > SkydiveLandingAfter &&
                             Pawn->LastClientMovementMode == std::optional<uint8_t>(APawn::MoveWalking);
        if (!bLanded && Elapsed < SkydiveLongest) continue;
        State.Skydives.erase(Weak);
        const auto& Specs = Abilities->ActivatableAbilities.Items;
        const auto Spec = std::find_if(Specs.begin(), Specs.end(), [](const FGameplayAbilitySpec& Candidate) {
            return Candidate.Ability != nullptr && ContainsCaseFold(Candidate.Ability->Name.ToString(), SkydiveAbility);
        });
        if (Spec == Specs.end() || !Spec->ActivationPredictionKey) continue;
        if (World.NetDriver)
            World.NetDriver->SendClientEndAbility(*PlayerState, *Abilities, Spec->Handle, *Spec->ActivationPredictionKey);
        Log::Format("ZorvCreative: {} has landed on the island - the arrival's skydive ability is ended ({:.1f} s).",
                    Pawn->Name.ToString(), Elapsed);
    }
}

bool ZorvCreative::IsPhone(const FZorvItemEntry& Entry)
{
    return Entry.ItemDefinition != nullptr && FCaseFoldEqual{}(Entry.ItemDefinition->Name.ToString(), "WID_CreativeTool");
}

void ZorvCreative::EnterIsland(UWorld& World, APawn& Pawn, FPlotState& Plot)
{
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState != nullptr && !PlayerState->bEliminated) ApplyVitals(World, *PlayerState, LocationOf(Pawn), false);
    APlayerController* Controller = ExactPlayerController(Pawn.Controller.Get());
    const std::optional<std::string> Id = Controller != nullptr ? IdTextOf(Controller->PlayerState.Get()) : std::nullopt;
    if (!Id) return;
    if (!MayEdit(Plot, *Id))
    {
        LeaveIsland(Pawn);
        return;
    }
    Controller->bIsCreativeModeEnabled = true;
    AZorvInventory* Inventory = Controller->WorldInventory.Get();
    if (Inventory == nullptr) return;
    auto& Items = Inventory->Inventory.Items;
    if (std::any_of(Items.begin(), Items.end(), [](const FZorvItemEntry& Entry) { return IsPhone(Entry); })) return;

    FZorvItemEntry Phone(World.Random);
    Phone.ItemDefinition = UAssetRegistry::GetOrCreate(PhonePath);
    Phone.Count = 1;
    if (ZorvItemStacks::Give(*Inventory, Phone, 1, false) > 0)
    {
        Log::Format("ZorvCreative: {} has no room for the phone - no key hints until the inventory changes.",
                    Pawn.Name.ToString());
        return;
    }
    Inventory->FlushNetDormancy();
    const auto Given = std::find_if(Items.begin(), Items.end(), [](const FZorvItemEntry& Entry) { return IsPhone(Entry); });
    std::optional<FGuid> PhoneGuid;
    if (Given != Items.end())
    {
        PhoneGuid = Given->ItemGuid;
        Pawn.EquipInventoryItem(*Given);
    }
    if (UNetConnection* Connection = ZorvClientCalls::ConnectionOf(World, Controller))
        if (auto* Channel = static_cast<UActorChannel*>(ZorvClientCalls::ChannelFor(*Connection, Controller)))
        {
            Channel->SendActorEvent("ClientCreativePhoneCreated");
            if (PhoneGuid)
            {
                const int32_t Words[4] = {int32_t(PhoneGuid->A), int32_t(PhoneGuid->B), int32_t(PhoneGuid->C),
                                          int32_t(PhoneGuid->D)};
                SendClientEquipItem(*Channel, Words, true);
            }
        }
    Log::Format("ZorvCreative: {} is on their own island - phone given, creative mode on.", Pawn.Name.ToString());
}

void ZorvCreative::LeaveIsland(APawn& Pawn)
{
    UWorld* World = Pawn.GetWorld();
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState != nullptr && !PlayerState->bEliminated && World != nullptr)
        ApplyVitals(*World, *PlayerState, LocationOf(Pawn), false);
    APlayerController* Controller = ExactPlayerController(Pawn.Controller.Get());
    if (Controller == nullptr) return;
    Controller->bIsCreativeModeEnabled = false;
    AZorvInventory* Inventory = Controller->WorldInventory.Get();
    if (Inventory == nullptr) return;
    auto& Items = Inventory->Inventory.Items;
    std::vector<FGuid> Phones;
    for (const FZorvItemEntry& Entry : Items)
        if (IsPhone(Entry)) Phones.push_back(Entry.ItemGuid);
    for (const FGuid& Guid : Phones)
    {
        AZorvWeapon* Held = Pawn.CurrentWeapon.Get();
        if (auto* Tool = dynamic_cast<AZorvCreativeMoveTool*>(Held); Tool != nullptr && World != nullptr)
            ZorvCreativePhone::End(*World, *Tool, true, false, "the phone was put away");
        if (Held != nullptr && Held->ItemEntryGuid == Guid) Pawn.UnequipCurrentWeapon();
        std::erase_if(Items, [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == Guid; });
        Inventory->Inventory.MarkArrayDirty();
    }
    Inventory->FlushNetDormancy();
}

void ZorvCreative::TeleportToHub(APlayerController& Controller)
{
    APawn* Pawn = Controller.Pawn.Get();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr || !Enabled(*World)) return;
    SendToHub(*World, World->GetSubsystem<FState>(), *Pawn);
    Log::FormatFromPeer("ZorvCreative: {} asked to go back to the hub.", Pawn->Name.ToString());
}

void ZorvCreative::ResumeEditing(UWorld& World, APawn& Pawn)
{
    if (!Pawn.bHasLocation) return;
    FState& State = World.GetSubsystem<FState>();
    for (int32_t Index = 0; Index < PlotCount; ++Index)
        if (State.Plots[size_t(Index)].Owner && PlotContains(Index, Pawn.Location))
            EnterIsland(World, Pawn, State.Plots[size_t(Index)]);
}

void ZorvCreative::ApplyIsland(UWorld& World, UNetDriver& Driver, int32_t Index, const ZorvCreativeIslands::FIsland& Island)
{
    FPlotState& Plot = World.GetSubsystem<FState>().Plots.at(size_t(Index));
    AZorvVolume* Volume = Plot.Volume.Get();
    if (Volume == nullptr) return;
    const ZorvCreativeIslandTemplates::FTemplate* Found = ZorvCreativeIslandTemplates::Find(Island.Template);
    const ZorvCreativeIslandTemplates::FTemplate& Template =
        Found != nullptr ? *Found : ZorvCreativeIslandTemplates::Default();
    Plot.Template = &Template;
    Plot.IslandId = Island.Id;
    Volume->CurrentPlayset = UAssetRegistry::GetOrCreate(Template.Playset);

    const FVector& Centre = Plots()[size_t(Index)].VolumeAt;
    const FVector Location{Centre.X, Centre.Y, Centre.Z + Template.OffsetZ};
    const std::string Instance = Template.Level + "_LevelInstance_" + std::to_string(Index + 1);
    if (UPlaysetLevelStreamComponent* Stream = Volume->PlaysetLevelStreamComponent)
    {
        Stream->PackageName = FName(Template.Level);
        Stream->UniquePackageName = FName(Instance);
        Stream->Location = Location;
        Stream->bValid = true;
    }
    Volume->FlushNetDormancy();

    std::optional<std::string> Path;
    if (Template.ReturnPortal) Path = Instance + "." + Template.World + ":PersistentLevel." + *Template.ReturnPortal;
    if (Path != Plot.ReturnPortalPath)
    {
        if (AZorvCreativePortal* Old = Plot.ReturnPortal.Get())
        {
            Old->bPortalOpen = false;
            Old->FlushNetDormancy();
        }
        Plot.ReturnPortal = nullptr;
        Plot.ReturnPortalPath = Path;
        if (Path)
            try
            {
                AZorvCreativePortal* Portal = World.MapActorRegistry.GetOrCreate<AZorvCreativePortal>(*Path);
                if (Portal == nullptr) throw std::runtime_error("the map-actor registry made no actor");
                Portal->bPlayerPlaced = false;
                Portal->MadeForWorld = &World;
                Portal->MapActorPath = *Path;
                Portal->bPortalOpen = true;
                Plot.ReturnPortal = Portal;
                ZorvCreative::Publish(Driver, *Portal);
            }
            catch (const std::exception& Error)
            {
                Log::Format("ZorvCreative: no stand-in for plot {}'s return portal - {}", Index + 1, Error.what());
            }
    }
    ZorvCreativeIslandCollision::Set(Index, &Template, Centre);
}

void ZorvCreative::LoadIsland(UWorld& World, APlayerController& Controller, ZorvCreativeIslands::FAccount& Account,
                              ZorvCreativeIslands::FIsland& Island)
{
    if (!World.NetDriver) return;
    FState& State = World.GetSubsystem<FState>();
    int32_t Index = -1;
    for (int32_t Plot = 0; Plot < PlotCount && Index < 0; ++Plot)
        if (State.Plots[size_t(Plot)].Owner == Account.Account) Index = Plot;
    const auto Remember = [&] {
        Account.CurrentId = Island.Id;
        Island.LastLoaded = ZorvCreativeIslands::NowTicks();
        if (Account.Persisted) ZorvCreativeIslands::Write(World, Account);
    };
    if (Index < 0 || !State.Plots[size_t(Index)].Volume.IsValid())
    {
        Remember();
        return;
    }
    FPlotState& Plot = State.Plots[size_t(Index)];
    if (Plot.IslandId == Island.Id) return;
    const ZorvCreativeIslandTemplates::FTemplate* Found = ZorvCreativeIslandTemplates::Find(Island.Template);
    const ZorvCreativeIslandTemplates::FTemplate& Template =
        Found != nullptr ? *Found : ZorvCreativeIslandTemplates::Default();
    if (Template.Level != Plot.Template->Level)
        for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        {
            APlayerController* Other = Connection->PlayerController.Get();
            APawn* Pawn = Other != nullptr ? Other->Pawn.Get() : nullptr;
            if (Pawn == nullptr || !Pawn->bHasLocation || !PlotContains(Index, Pawn->Location)) continue;
            SendToHub(World, State, *Pawn);
            Log::Format("ZorvCreative: {} sent to the hub - plot {}'s island is being replaced.", Pawn->Name.ToString(),
                        Index + 1);
        }
    ApplyIsland(World, *World.NetDriver, Index, Island);
    ZorvCreativeSaves::OnClaimed(World, Index, Account.Account, Island.Id, Plots()[size_t(Index)].VolumeAt,
                                 Controller.PlayerState.Get());
    Remember();
    Log::Format("ZorvCreative: plot {} now holds {}'s '{}' ({}).", Index + 1, Account.Account, Island.Title, Island.Template);
}

std::optional<FVector> ZorvCreative::RespawnPoint(UWorld& World, APlayerController& Controller,
                                                  const std::optional<FVector>& PlaceOfDeath, bool& bSkyStart)
{
    bSkyStart = false;
    if (!Enabled(World)) return std::nullopt;
    FState& State = World.GetSubsystem<FState>();
    int32_t Index = -1;
    for (int32_t Plot = 0; Plot < PlotCount && PlaceOfDeath && Index < 0; ++Plot)
        if (State.Plots[size_t(Plot)].Owner && PlotContains(Plot, *PlaceOfDeath)) Index = Plot;
    if (Index < 0) return HubSpawn(World);
    if (const std::optional<FVector> Checkpoint = ZorvCreativeDevices::CheckpointOf(World, Controller);
        Checkpoint && PlotContains(Index, *Checkpoint))
        return Checkpoint;
    if (std::optional<FVector> Pad = ZorvCreativeMinigame::RespawnSpot(World, Index, Controller)) return Pad;
    bSkyStart = true;
    return SkyStartFor(Index, State.Plots[size_t(Index)], Controller.Name.ToString());
}

void ZorvCreative::OnRespawned(UWorld& World, APawn& Pawn, bool bSkyStart)
{
    if (!Enabled(World)) return;
    FState& State = World.GetSubsystem<FState>();
    State.TeleportedAt[TWeakObjectPtr<APawn>(&Pawn)] = World.TimeSeconds;
    if (bSkyStart && Pawn.bHasLocation)
    {
        const FVector Here = Pawn.Location;
        Teleport(World, Pawn, Here, true);
    }
    else
        Pawn.ShockwaveImmuneUntil = World.TimeSeconds + World.Options[GameModeSettings::ShockwaveImmunitySeconds];
    if (!Pawn.bHasLocation) return;
    for (int32_t Index = 0; Index < PlotCount; ++Index)
    {
        FPlotState& Plot = State.Plots[size_t(Index)];
        if (!Plot.Owner || !PlotContains(Index, Pawn.Location)) continue;
        const std::optional<uint8_t> Game = ZorvCreativeMinigame::MinigameState(World, Index);
        if (!Game || *Game == 0) EnterIsland(World, Pawn, Plot);
    }
}

} // namespace vorel
