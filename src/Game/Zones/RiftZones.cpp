#include "Game/Zones/RiftZones.h"

#include "Abilities/AbilityRpcs.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/BoolText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Data/GameplayTags.h"
#include "Game/Zones/PropPossession.h"
#include "Game/Zones/ZonePawns.h"
#include "Game/Zones/ZoneSettings.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{

constexpr std::string_view EffectFolder = "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/GE/";
constexpr uint8_t BackItemSlot = 3;
constexpr uint8_t BackItemFlag = 1u << BackItemSlot;
constexpr std::string_view CueRpc = "NetMulticast_InvokeGameplayCueExecuted_WithParams";
// Saved back items of players who left are dropped once this many are kept.
constexpr size_t SavedBackpacksPruneAbove = 64;

const std::vector<std::string> SwampAbilities{
    "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/MeatPizza/GA_MeatPizza_PossessProp.Default__GA_MeatPizza_"
    "PossessProp_C",
    "/Game/Weapons/Prototype/ObjectMover/Blueprints/ObjectInteractionBehaviors/PossessProp/"
    "GA_Creative_PossessProp_MakeNoise.Default__GA_Creative_PossessProp_MakeNoise_C",
    "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/MeatPizza/GA_MeatPizza_CheckEntry.Default__GA_MeatPizza_"
    "CheckEntry_C",
    "/Game/Weapons/Prototype/ObjectMover/Blueprints/ObjectInteractionBehaviors/PossessProp/"
    "GA_Creative_PossessProp_Placed.Default__GA_Creative_PossessProp_Placed_C",
};

const std::vector<ZorvRiftZones::FZone> ZoneTable{
    {"Razode Dozo", 33792.0f, -59904.0f, -768.0f, 11685.0f, "AngryApple", true, nullptr},
    {"Virur Urudod", 2048.0f, -96256.0f, 1536.0f, 11500.0f, "GreenGlop", false, nullptr},
    {"Ruined town", 119296.0f, -87040.0f, 1536.0f, 10000.0f, "SleepyTime", false, nullptr},
    {"The Block", 122368.0f, -56320.0f, 384.0f, 9500.0f, "TheBlock", false, nullptr},
    {"Moss", 23552.0f, 36352.0f, 1152.0f, 12750.0f, "Moss", false, nullptr},
    {"Swamp", -33792.0f, 54784.0f, 1152.0f, 20050.0f, "MeatPizza", false, &SwampAbilities},
};

bool InSphere(const ZorvRiftZones::FZone& Zone, float X, float Y, float Z)
{
    const float DX = X - Zone.X;
    const float DY = Y - Zone.Y;
    const float DZ = Z - Zone.Z;
    return DX * DX + DY * DY + DZ * DZ <= Zone.Radius * Zone.Radius;
}

void RemoveInsideEffect(const TWeakObjectPtr<UZorvAbilitySystemComponent>& Component, const std::optional<int32_t>& Effect)
{
    if (UZorvAbilitySystemComponent* Abilities = Component.Get(); Abilities != nullptr && Effect)
        UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Abilities, *Effect);
}

} // namespace

std::string ZorvRiftZones::FZone::InsidePath() const
{
    return std::string(EffectFolder) + "GE_DivoVerazoz_" + Effects + "_Inside.Default__GE_DivoVerazoz_" + Effects +
           "_Inside_C";
}

std::string ZorvRiftZones::FZone::EnterCue() const { return "GameplayCue.DivoVerazoz." + Effects + ".Enter"; }

std::string ZorvRiftZones::FZone::ToString() const
{
    std::string Granted = "null";
    if (GrantedAbilities != nullptr)
    {
        Granted = "[";
        for (size_t Index = 0; Index < GrantedAbilities->size(); ++Index)
            Granted += (Index == 0 ? "" : ", ") + (*GrantedAbilities)[Index];
        Granted += "]";
    }
    return fmt::format("FZone {{ Name = {}, X = {}, Y = {}, Z = {}, Radius = {}, Effects = {}, BatmanArea = {}, "
                       "GrantedAbilities = {}, InsidePath = {}, EnterCue = {} }}",
                       Name, FormatShortest(X), FormatShortest(Y), FormatShortest(Z), FormatShortest(Radius), Effects,
                       BoolText(BatmanArea), Granted, InsidePath(), EnterCue());
}

std::span<const ZorvRiftZones::FZone> ZorvRiftZones::Zones() { return ZoneTable; }

const ZorvRiftZones::FZone* ZorvRiftZones::ZoneAt(float X, float Y, float Z)
{
    for (const FZone& Zone : ZoneTable)
        if (InSphere(Zone, X, Y, Z)) return &Zone;
    return nullptr;
}

bool ZorvRiftZones::IsDancing(UWorld& World, const APawn& Pawn, float Now)
{
    const auto& Dancing = World.GetSubsystem<FState>().Dancing;
    if (Dancing.empty()) return false;
    const auto Dance = Dancing.find(TWeakObjectPtr<APawn>(&Pawn));
    return Dance != Dancing.end() && Now < Dance->second.EndsAt;
}

void ZorvRiftZones::Tick(UWorld& World)
{
    if (!World.Options[ZoneSettings::RiftZones] || !World.NetDriver) return;
    FState& State = World.GetSubsystem<FState>();
    ZonePawns::Collect(World, State.Pawns);
    for (APawn* Pawn : State.Pawns)
    {
        if (!ZonePawns::IsPlaced(*Pawn)) continue;
        const FZone* Zone = ZoneAt(Pawn->Location.X, Pawn->Location.Y, Pawn->Location.Z);
        // Outside every zone and in none before: the common case, with nothing to do.
        if (Zone == nullptr && State.Inside.empty()) continue;
        const TWeakObjectPtr<APawn> Key(Pawn);
        if (const auto Found = State.Inside.find(Key); Found != State.Inside.end())
        {
            const FZone* Old = Found->second.Zone;
            if (Zone != nullptr && (Old == Zone || *Old == *Zone)) continue;
            const FInside Entry = Found->second;
            ClearGranted(State, Key);
            Leave(World, *Pawn, *Old, Entry);
            State.Inside.erase(Key);
            if (Old->BatmanArea) RemoveBatman(State, *Pawn);
        }
        if (Zone == nullptr) continue;
        FInside Entry;
        Entry.Zone = Zone;
        Entry.Effect = Enter(World, *Pawn, *Zone, Entry);
        State.Inside[Key] = Entry;
        Grant(State, *Pawn, *Zone);
        if (Zone->BatmanArea && World.Options[ZoneSettings::GothamOverrides]) ApplyBatman(State, *Pawn);
    }

    // A pawn being destroyed, or already freed with the tick it died in,
    // loses what the zone gave it without a cue or a line.
    State.Gone.clear();
    for (const auto& [Pawn, Entry] : State.Inside)
    {
        const APawn* Live = Pawn.Get();
        if (Live == nullptr || Live->bActorIsBeingDestroyed) State.Gone.push_back(Pawn);
    }
    for (const TWeakObjectPtr<APawn>& Pawn : State.Gone)
    {
        const FInside Entry = State.Inside[Pawn];
        State.Inside.erase(Pawn);
        ClearGranted(State, Pawn);
        RemoveInsideEffect(Entry.Component, Entry.Effect);
    }

    if (World.Options[ZoneSettings::GreenGlopDance]) TickTacoTime(World, State);
}

std::optional<int32_t> ZorvRiftZones::Enter(UWorld& World, APawn& Pawn, const FZone& Zone, FInside& Entry)
{
    ExecuteCue(World, Pawn, Zone.EnterCue());
    std::optional<int32_t> Effect;
    if (UZorvAbilitySystemComponent* Abilities = ZonePawns::AbilitiesOf(Pawn))
    {
        Effect = UZorvAbilitySystemComponent::AddDurationEffect(*Abilities, UAssetRegistry::GetOrCreate(Zone.InsidePath()),
                                                                -1.0f, World.TimeSeconds)
                     .ReplicationId;
        Entry.Component = Abilities;
    }
    if (Log::WantsPeerLine())
        Log::Line("ZorvRiftZones: " + ZonePawns::NameOf(Pawn) + " entered the " + Zone.Name + " rift zone.");
    return Effect;
}

void ZorvRiftZones::Leave(UWorld& World, APawn& Pawn, const FZone& Zone, const FInside& Entry)
{
    // There is no cue of its own for leaving: the entering one plays again.
    ExecuteCue(World, Pawn, Zone.EnterCue());
    RemoveInsideEffect(Entry.Component, Entry.Effect);
    if (Log::WantsPeerLine())
        Log::Line("ZorvRiftZones: " + ZonePawns::NameOf(Pawn) + " left the " + Zone.Name + " rift zone.");
}

void ZorvRiftZones::ExecuteCue(UWorld& World, APawn& Pawn, std::string_view CueTag)
{
    if (!World.NetDriver) return;
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(CueTag);
    ZonePawns::SendOnEveryChannel(World, Pawn, CueRpc, &Pawn, Tag,
                                  [&](UActorChannel& Channel) { SendGameplayCueExecutedWithParams(Channel, Tag, FRpcCueParameters{}); });
}

void ZorvRiftZones::Grant(FState& State, APawn& Pawn, const FZone& Zone)
{
    if (Zone.GrantedAbilities == nullptr || Zone.GrantedAbilities->empty()) return;
    UZorvAbilitySystemComponent* Abilities = ZonePawns::AbilitiesOf(Pawn);
    if (Abilities == nullptr) return;
    FGranted Granted;
    Granted.Component = Abilities;
    for (const std::string& Path : *Zone.GrantedAbilities)
        Granted.Handles.push_back(
            UZorvAbilitySystemComponent::GrantAbility(*Abilities, UAssetRegistry::GetOrCreate(Path), nullptr, -1, false)
                .Handle);
    const size_t Count = Granted.Handles.size();
    State.Granted[TWeakObjectPtr<APawn>(&Pawn)] = std::move(Granted);
    Log::FormatFromPeer("ZorvRiftZones: granted {} {} {} abilit(y/ies).", ZonePawns::NameOf(Pawn), Count, Zone.Effects);
}

void ZorvRiftZones::ClearGranted(FState& State, const TWeakObjectPtr<APawn>& Pawn)
{
    const auto Found = State.Granted.find(Pawn);
    if (Found == State.Granted.end()) return;
    const FGranted Granted = std::move(Found->second);
    State.Granted.erase(Found);
    // A pawn that is a prop stops being one; a freed pawn's possession ends
    // in the possession's own tick.
    if (APawn* Live = Pawn.Get()) ZorvPropPossession::OnAbilitiesCleared(*Live);
    if (UZorvAbilitySystemComponent* Abilities = Granted.Component.Get())
        for (const int32_t Handle : Granted.Handles) UZorvAbilitySystemComponent::ClearAbility(*Abilities, Handle);
}

void ZorvRiftZones::ApplyBatman(FState& State, APawn& Pawn)
{
    Pawn.PushGliderOverride(UAssetRegistry::GetOrCreate(GliderOverride), false);
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr) return;
    const TWeakObjectPtr<APlayerState> Key(PlayerState);
    if (State.SavedBackpacks.contains(Key)) return;
    auto& Data = PlayerState->CharacterData;
    if (State.SavedBackpacks.size() >= SavedBackpacksPruneAbove)
        std::erase_if(State.SavedBackpacks, [](const auto& Pair) { return Pair.first.IsStale(); });
    State.SavedBackpacks[Key] = FSavedBackpack{Data.Parts[BackItemSlot], Data.WasPartReplicatedFlags};
    // No net update is asked for: the part travels with the player state's
    // next replication.
    Data.Parts[BackItemSlot] = UAssetRegistry::GetOrCreate(BackItemOverride);
    Data.WasPartReplicatedFlags = static_cast<uint8_t>(Data.WasPartReplicatedFlags | BackItemFlag);
}

void ZorvRiftZones::RemoveBatman(FState& State, APawn& Pawn)
{
    Pawn.RemoveGliderOverride(UAssetRegistry::GetOrCreate(GliderOverride));
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr) return;
    const auto Saved = State.SavedBackpacks.find(TWeakObjectPtr<APlayerState>(PlayerState));
    if (Saved == State.SavedBackpacks.end()) return;
    PlayerState->CharacterData.Parts[BackItemSlot] = Saved->second.Part;
    PlayerState->CharacterData.WasPartReplicatedFlags = Saved->second.WasPartReplicatedFlags;
    State.SavedBackpacks.erase(Saved);
}

} // namespace vorel
