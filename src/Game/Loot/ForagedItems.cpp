#include "Game/Loot/ForagedItems.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/AbilityRpcs.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ObjectPathName.h"
#include "Data/GameplayTags.h"
#include "Game/Gadgets/Chill.h"
#include "Game/Gadgets/RiftSystem.h"
#include "Game/Gadgets/ShadowForms.h"
#include "Game/Loot/ForagedItemsSettings.h"
#include "Game/Loot/MapPlacements.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "GameModes/WarmupRing.h"
#include "GameModes/WarmupThrowables.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/TerrainHeightMap.h"
#include "Rpc/RpcGates.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace vorel
{

namespace
{

using FCounts = std::vector<std::pair<int32_t, float>>;

// Every biome group but the rift and the mountain draws its count from these.
FCounts SharedCounts()
{
    return {{0, 1.0f}, {1, 0.25f}, {2, 0.45f}, {3, 0.9f}, {4, 1.0f}, {5, 0.9f}, {6, 0.7f}, {7, 0.5f}};
}

constexpr std::string_view HealthSmallPath = "/Game/Orvane/Items/ForagedItems/HealthSmall/CBGA_HealthSmall.CBGA_HealthSmall_C";
constexpr std::string_view HealthSmallV2Path =
    "/Game/Orvane/Items/ForagedItems/HealthSmall/CBGA_HealthSmall_V2.CBGA_HealthSmall_V2_C";
constexpr std::string_view ShieldsSmallPath =
    "/Game/Orvane/Items/ForagedItems/ShieldsSmall/CBGA_ShieldsSmall.CBGA_ShieldsSmall_C";
constexpr std::string_view HealthSpeedSmallPath =
    "/Game/Orvane/Items/ForagedItems/HealthSpeedSmall/CBGA_HealthSpeedSmall.CBGA_HealthSpeedSmall_C";

constexpr std::string_view CoconutName = "CBGA_Coconut_WithGrav_C";
constexpr std::string_view GreenGlopName = "CBGA_GreenGlop_WithGrav_C";
constexpr std::string_view GhostMistName = "CBGA_SpookyMist_C";

// From the interaction to the bite, and from the bite to the item's removal.
constexpr float EatDelay = 0.5f;
constexpr float GhostMistEatDelay = 0.979f;
constexpr float RemovalDelay = 0.5f;
constexpr float ConsumeAbilityLifetime = 5.0f;
constexpr float HealOverTimeInterval = 0.2f;
constexpr float DefaultSpeedBoost = 60.0f;
// Coconuts and glops start above the warmup ring's ground, and fall.
constexpr float WarmupGravityLift = 50.0f;

bool IsEliminated(const APlayerState& PlayerState) { return PlayerState.bEliminated; }

// The cue with empty parameters on every client channel of the pawn.
void SendCueToPawn(UWorld& World, APawn& Pawn, std::string_view Tag, bool bAdded)
{
    if (!World.NetDriver) return;
    const int32_t TagIndex = ZorvGameplayTags::IndexOrWarn(Tag);
    const TWeakObjectPtr<UObject> Key(&Pawn);
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        if (Connection == nullptr) continue;
        const auto Found = Connection->ActorChannels.find(Key);
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr) continue;
        auto* Channel = dynamic_cast<UActorChannel*>(Found->second);
        if (Channel == nullptr) continue;
        if (bAdded)
            SendGameplayCueAddedWithParams(*Channel, TagIndex, nullptr, FVector{});
        else
            SendGameplayCueExecutedWithParams(*Channel, TagIndex, nullptr, FVector{});
    }
}

void FlushPlayerAndAbilities(UWorld& World, APlayerState& PlayerState)
{
    if (!World.NetDriver) return;
    World.NetDriver->FlushActorProperties(PlayerState);
    World.NetDriver->FlushAbilitySystemComponent(PlayerState);
}

} // namespace

std::string ZorvForagedItems::FSpawner::ToString() const
{
    return fmt::format("FSpawner {{ Name = {}, X = {}, Y = {}, Z = {}, Group = {}, InnerRadius = {}, OuterRadius = {}, "
                       "Query = {} }}",
                       Name, X, Y, Z, Group, InnerRadius, OuterRadius, Query);
}

std::string ZorvForagedItems::FEffect::ToString() const
{
    return fmt::format("FEffect {{ Health = {}, Shield = {}, NeedsMissingHealth = {}, NeedsMissingShield = {}, "
                       "Speed = {}, ExecutedCue = {}, Ticks = {}, GhostMode = {}, HealthThenShield = {}, "
                       "SpeedDuration = {} }}",
                       Health, Shield, NeedsMissingHealth, NeedsMissingShield, Speed, ExecutedCue.value_or("null"),
                       Ticks, GhostMode, HealthThenShield, SpeedDuration);
}

void ZorvForagedItems::FState::Initialize()
{
    if (const std::optional<int32_t> Seed = World->Options[ForagedItemsSettings::ForagedSeed])
        Rng = FSubtractiveRandom(*Seed);
    else
        Rng = FSubtractiveRandom(int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count()));
}

std::optional<float> ZorvForagedItems::FState::SpeedBoostEnd(const APlayerState& PlayerState) const
{
    for (const auto& [Player, End] : SpeedBoostEnds)
        if (Player.Get() == &PlayerState) return End;
    return std::nullopt;
}

// ---- Tables ---------------------------------------------------------------------------------

std::span<const std::pair<std::string, ZorvForagedItems::FGroup>> ZorvForagedItems::Groups()
{
    static const std::vector<std::pair<std::string, FGroup>> Table = [] {
        const auto One = [](std::string_view Path) { return std::vector<std::pair<std::string, float>>{{std::string(Path), 1.0f}}; };
        std::vector<std::pair<std::string, FGroup>> Rows;
        Rows.emplace_back("Loot_ForagedItem_Arid", FGroup{SharedCounts(), One(HealthSpeedSmallPath)});
        Rows.emplace_back("Loot_ForagedItem_OrvaneRift",
                          FGroup{{{0, 0.13f}, {1, 0.30f}, {2, 0.27f}, {3, 0.20f}, {4, 0.10f}, {5, 0.0f}},
                                 One(RiftSpawnerPath)});
        Rows.emplace_back("Loot_ForagedItem_Farmland", FGroup{SharedCounts(), One(HealthSmallPath)});
        Rows.emplace_back("Loot_ForagedItem_Forest", FGroup{SharedCounts(), One(ShieldsSmallPath)});
        Rows.emplace_back("Loot_ForagedItem_Grassland", FGroup{SharedCounts(), One(HealthSmallPath)});
        Rows.emplace_back("Loot_ForagedItem_Jungle", FGroup{SharedCounts(), One(HealthSmallV2Path)});
        Rows.emplace_back("Loot_ForagedItem_Mountain",
                          FGroup{{{0, 1.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f}, {4, 0.0f}, {5, 0.0f}, {6, 0.0f}, {7, 0.0f}},
                                 {}});
        return Rows;
    }();
    return Table;
}

const ZorvForagedItems::FGroup* ZorvForagedItems::FindGroup(std::string_view Key)
{
    for (const auto& [Name, Group] : Groups())
        if (Name == Key) return &Group;
    return nullptr;
}

std::span<const std::pair<std::string, ZorvForagedItems::FEffect>> ZorvForagedItems::Effects()
{
    static const std::vector<std::pair<std::string, FEffect>> Table = [] {
        std::vector<std::pair<std::string, FEffect>> Rows;
        Rows.emplace_back("CBGA_HealthSmall_C", FEffect{.Health = 5.0f, .NeedsMissingHealth = true});
        Rows.emplace_back("CBGA_HealthSmall_V2_C", FEffect{.Health = 5.0f, .NeedsMissingHealth = true});
        Rows.emplace_back("CBGA_ShieldsSmall_C", FEffect{.Shield = 5.0f,
                                                         .NeedsMissingShield = true,
                                                         .ExecutedCue = "GameplayCue.Shield.PotionConsumed"});
        Rows.emplace_back("CBGA_HealthSpeedSmall_C", FEffect{.Health = 5.0f, .Speed = true});
        Rows.emplace_back(std::string(CoconutName),
                          FEffect{.NeedsMissingHealth = true, .NeedsMissingShield = true, .Ticks = 5});
        Rows.emplace_back(std::string(GhostMistName), FEffect{.GhostMode = true});
        Rows.emplace_back(std::string(GreenGlopName), FEffect{.Health = 10.0f,
                                                              .NeedsMissingHealth = true,
                                                              .NeedsMissingShield = true,
                                                              .Speed = true,
                                                              .ExecutedCue = std::string(HealOverTimeCue),
                                                              .HealthThenShield = true,
                                                              .SpeedDuration = 20.0f});
        return Rows;
    }();
    return Table;
}

const ZorvForagedItems::FEffect* ZorvForagedItems::FindEffect(std::string_view ShortClassName)
{
    for (const auto& [Name, Effect] : Effects())
        if (Name == ShortClassName) return &Effect;
    return nullptr;
}

std::vector<ZorvForagedItems::FSpawner> ZorvForagedItems::ParseSpawners(std::string_view Text, size_t Rows)
{
    std::vector<FSpawner> Table;
    for (const auto& [Line, Fields] : MapPlacements::SplitRows(Text, 8))
    {
        FSpawner Row;
        Row.Name = std::string(Fields[0]);
        Row.Group = std::string(Fields[4]);
        Row.Query = std::string(Fields[7]);
        if (Row.Name.empty() || Row.Group.empty() || !MapPlacements::ParseFloat(Fields[1], Row.X) || !MapPlacements::ParseFloat(Fields[2], Row.Y) ||
            !MapPlacements::ParseFloat(Fields[3], Row.Z) || !MapPlacements::ParseFloat(Fields[5], Row.InnerRadius) ||
            !MapPlacements::ParseFloat(Fields[6], Row.OuterRadius))
            throw std::runtime_error(
                fmt::format("line {}: expected 'name<TAB>x<TAB>y<TAB>z<TAB>group<TAB>inner<TAB>outer<TAB>query'", Line));
        Table.push_back(std::move(Row));
    }
    if (Table.size() != Rows) throw std::runtime_error(fmt::format("{} rows, not {}", Table.size(), Rows));
    return Table;
}

std::span<const ZorvForagedItems::FSpawner> ZorvForagedItems::Spawners()
{
    static const std::vector<FSpawner> Table = [] {
        const std::optional<std::string> Text = MapPlacements::ReadBeside(SpawnersFile);
        if (!Text)
        {
            Log::Format("ZorvForagedItems: no {} beside the program - nothing grows from spawners", SpawnersFile);
            return std::vector<FSpawner>();
        }
        try
        {
            return ParseSpawners(*Text);
        }
        catch (const std::exception& Error)
        {
            Log::Format("ZorvForagedItems: {} {} - nothing grows from spawners", SpawnersFile, Error.what());
            return std::vector<FSpawner>();
        }
    }();
    return Table;
}

std::string ZorvForagedItems::ClassPathFor(std::string_view ShortClassName)
{
    if (ShortClassName == CoconutName) return std::string(CoconutPath);
    if (ShortClassName == GreenGlopName) return std::string(GreenGlopPath);
    if (ShortClassName == GhostMistName) return std::string(GhostMistPath);
    for (const auto& [Key, Group] : Groups())
        for (const auto& [Path, Weight] : Group.Items)
            if (Path.size() > ShortClassName.size() && Path.ends_with(ShortClassName) &&
                Path[Path.size() - ShortClassName.size() - 1] == '.')
                return Path;
    throw std::invalid_argument(fmt::format("no foraged item class is named {}", ShortClassName));
}

// ---- Placement ------------------------------------------------------------------------------

void ZorvForagedItems::Tick(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (!State.bPlaced)
    {
        if (!State.bStarted)
        {
            State.bStarted = true;
            if (!World.Options[ForagedItemsSettings::ForagedItems])
            {
                State.bPlaced = true;
                return;
            }
            if (World.Options[ForagedItemsSettings::ForagedAtWarmup]) PlaceWarmupPatch(World, State);
        }
        PlaceSome(World, State, Spawners());
    }
    RunPasses(World, State, World.TimeSeconds);
}

void ZorvForagedItems::PlaceSome(UWorld& World, FState& State, std::span<const FSpawner> Table)
{
    const int32_t Count = int32_t(Table.size());
    const int32_t End = std::min(State.SpawnerCursor + SpawnersPerTick, Count);
    std::vector<FVector> Spots;
    for (; State.SpawnerCursor < End; ++State.SpawnerCursor)
    {
        const FSpawner& Spawner = Table[size_t(State.SpawnerCursor)];
        const FGroup* Group = FindGroup(Spawner.Group);
        if (Group == nullptr || Group->Items.empty()) continue;
        const int32_t Things = Roll(State.Rng, Group->Counts);
        Spots.clear();
        for (int32_t Index = 0; Index < Things; ++Index)
        {
            const std::string_view Path = RollItem(State.Rng, Group->Items);
            const std::optional<FVector> Spot = PickSpot(State.Rng, Spawner, Spots);
            if (!Spot) continue;
            Spots.push_back(*Spot);
            if (Path == RiftSpawnerPath)
            {
                // Counted whatever the rift system makes of it.
                ZorvRiftSystem::SpawnMapRift(World, *Spot, &State.Rng);
                ++State.RiftsPlaced;
            }
            else if (SpawnItem(World, Path, *Spot, State.Rng) != nullptr)
                ++State.ItemsPlaced;
        }
    }
    if (State.SpawnerCursor >= Count)
    {
        State.bPlaced = true;
        Log::Format("ZorvForagedItems: {} foraged item(s) and {} rift(s) grown from {} spawner(s). FORAGED_ITEMS=0 "
                    "turns this off.",
                    State.ItemsPlaced, State.RiftsPlaced, Count);
    }
}

float ZorvForagedItems::SpotGround(float X, float Y, float SpawnerZ)
{
    const float Base = TerrainHeightMap::LandscapeAt(X, Y).value_or(SpawnerZ);
    return ZorvWarmupRing::GroundAt(X, Y, Base);
}

AZorvForagedItemActor* ZorvForagedItems::SpawnItem(UWorld& World, std::string_view ClassPath, const FVector& Location,
                                                   FSubtractiveRandom& Random)
{
    try
    {
        UClass* Class = GUClassArray::StaticClassForPath<AZorvForagedItemActor>(ClassPath);
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        auto* Item = World.SpawnActor<AZorvForagedItemActor>(Class, Params);
        if (Item == nullptr) throw std::runtime_error("no class for the path");
        Item->ClassPath = std::string(ClassPath);
        Item->Indestructible = true;
        Item->SetActorLocation(Location);
        Item->Rotation = FRotator{0.0f, float(Random.NextDouble() * 360.0), 0.0f};
        Item->Role = ENetRole::Authority;
        if (ClassPath == CoconutPath || ClassPath == GreenGlopPath)
        {
            Item->bSimulatesPhysics = true;
            Item->bResumeSimulation = true;
        }
        Item->SetReplicates(true);
        return Item;
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvForagedItems: could not spawn {} - {}", ClassPath, Error.what());
        return nullptr;
    }
}

void ZorvForagedItems::PlaceWarmupPatch(UWorld& World, FState& State)
{
    const ZorvWarmupThrowables::FLayout Layout = ZorvWarmupThrowables::Layout(World);
    const FVector Centre = ZorvWarmupRing::Center(World, Layout.Radius);
    const float R = Layout.Radius + World.Options[ForagedItemsSettings::ForagedWarmupRadius];
    std::vector<std::string_view> Names;
    for (const auto& [Name, Effect] : Effects())
    {
        Names.push_back(Name);
        Names.push_back(Name);
    }
    const float Step = World.Options[ForagedItemsSettings::ForagedWarmupSpacing] / R;
    for (size_t Index = 0; Index <= Names.size(); ++Index)
    {
        const float Angle = Step * float(Index);
        const float X = Centre.X + std::cos(Angle) * R;
        const float Y = Centre.Y + std::sin(Angle) * R;
        float Z = ZorvWarmupRing::GroundAt(X, Y, Centre.Z);
        if (Index == Names.size())
        {
            ZorvRiftSystem::SpawnMapRift(World, FVector{X, Y, Z}, nullptr);
            break;
        }
        if (Names[Index] == CoconutName || Names[Index] == GreenGlopName) Z += WarmupGravityLift;
        SpawnItem(World, ClassPathFor(Names[Index]), FVector{X, Y, Z}, State.Rng);
    }
    Log::Format("ZorvForagedItems: warmup test patch - {} food(s) and a rift in a {}u ring around {}. "
                "FORAGED_AT_WARMUP=0 turns it off.",
                Names.size(), FormatFixed(R, 0), Centre.ToString());
}

// ---- Eating ---------------------------------------------------------------------------------

bool ZorvForagedItems::IsFull(const FEffect& Effect, const UZorvHealthSet& Health)
{
    const bool bHealthFull = Health.Health >= Health.MaxHealth;
    const bool bShieldFull = Health.Shield >= Health.MaxShield;
    if (Effect.NeedsMissingHealth && Effect.NeedsMissingShield) return bHealthFull && bShieldFull;
    return (Effect.NeedsMissingHealth && bHealthFull) || (Effect.NeedsMissingShield && bShieldFull);
}

void ZorvForagedItems::TryConsume(APlayerController& Controller, AZorvForagedItemActor& Item)
{
    APawn* Pawn = Controller.Pawn.Get();
    APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (PlayerState == nullptr || IsEliminated(*PlayerState) || PlayerState->HealthSet == nullptr || World == nullptr)
        return;
    if (Item.bConsumed || Item.bActorIsBeingDestroyed) return;
    // The client names the item; only one lying within the interaction reach
    // of the player may be eaten.
    if (!RpcGates::IsWithinInteractReach(*Pawn, Item.Location)) return;
    const std::string_view Name = ObjectNameOfPath(Item.ClassPath);
    const FEffect* Effect = FindEffect(Name);
    if (Effect == nullptr)
    {
        Log::Format("ZorvForagedItems: {} has no known effect - ignoring the interact.", Name);
        return;
    }
    const UZorvHealthSet& Health = *PlayerState->HealthSet;
    if (IsFull(*Effect, Health))
    {
        Log::Format("ZorvForagedItems: {} can't eat {} - already full (health {}/{}, shield {}/{}).",
                    Pawn->Name.ToString(), Name, Health.Health, Health.MaxHealth, Health.Shield, Health.MaxShield);
        return;
    }
    if (Effect->GhostMode && ZorvShadowForms::HasStone(Controller))
    {
        Log::Format("ZorvForagedItems: {} is already a shadow - the Shadow Stone stays.", Pawn->Name.ToString());
        return;
    }
    Item.bConsumed = true;
    FState& State = World->GetSubsystem<FState>();
    const float Now = World->TimeSeconds;
    const float ApplyTime = Now + (Effect->GhostMode ? GhostMistEatDelay : EatDelay);
    State.PendingConsumptions.push_back(
        FPendingConsumption{&Item, PlayerState, ApplyTime, ApplyTime + RemovalDelay, false, *Effect});
    if (UZorvAbilitySystemComponent* Component = PlayerState->AbilitySystemComponent;
        Component != nullptr && World->NetDriver)
    {
        UObject* Ability =
            UAssetRegistry::GetOrCreate(Effect->GhostMode ? GhostMistConsumeAbility : GenericConsumeAbility);
        const FGameplayAbilitySpec Grant = UZorvAbilitySystemComponent::GrantAbility(*Component, Ability, &Item, -1, false);
        World->NetDriver->FlushAbilitySystemComponent(*PlayerState);
        FPredictionKey Key;
        Key.Current = State.NextPredictionKey++;
        Key.ServerInitiated = true;
        Key.IsValid = true;
        World->NetDriver->SendClientActivateAbilitySucceed(*PlayerState, *Component, Grant.Handle, Key);
        State.GrantedAbilities.push_back(FGrantedAbility{PlayerState, Grant.Handle, Now + ConsumeAbilityLifetime});
    }
    Log::Format("ZorvForagedItems: {} is eating {}.", Pawn->Name.ToString(), Name);
}

void ZorvForagedItems::Apply(UWorld& World, FState& State, APlayerState* PlayerState, const FEffect& Effect)
{
    if (PlayerState == nullptr || IsEliminated(*PlayerState)) return;
    if (Effect.GhostMode)
    {
        ZorvShadowForms::GiveStone(*PlayerState);
        return;
    }
    const float Now = World.TimeSeconds;
    if (Effect.Ticks > 0)
    {
        State.HealOverTime.push_back(FHealOverTime{PlayerState, Now + HealOverTimeInterval, Effect.Ticks});
        return;
    }
    if (Effect.HealthThenShield && PlayerState->HealthSet != nullptr)
    {
        const UZorvHealthSet& Health = *PlayerState->HealthSet;
        const float Missing = std::max(std::floor(Health.MaxHealth - Health.Health), 0.0f);
        const float ToHealth = std::min(Effect.Health, Missing);
        ZorvDamageSystem::Heal(PlayerState, ToHealth, Effect.Health - ToHealth);
    }
    else
        ZorvDamageSystem::Heal(PlayerState, Effect.Health, Effect.Shield);
    APawn* Pawn = PlayerState->GetOwningPawn();
    if (Effect.ExecutedCue && Pawn != nullptr) SendCueToPawn(World, *Pawn, *Effect.ExecutedCue, false);
    if (!Effect.Speed) return;
    const float End = Now + (Effect.SpeedDuration > 0.0f ? Effect.SpeedDuration : DefaultSpeedBoost);
    const auto Found = std::find_if(State.SpeedBoostEnds.begin(), State.SpeedBoostEnds.end(),
                                    [&](const auto& Entry) { return Entry.first.Get() == PlayerState; });
    if (Found != State.SpeedBoostEnds.end())
        Found->second = End;
    else
        State.SpeedBoostEnds.emplace_back(PlayerState, End);
    ZorvChill::ApplySpeeds(World, *PlayerState);
    if (UZorvAbilitySystemComponent* Component = PlayerState->AbilitySystemComponent;
        Component != nullptr && UZorvAbilitySystemComponent::AddGameplayCue(*Component, SpeedBoostCue) && Pawn != nullptr)
        SendCueToPawn(World, *Pawn, SpeedBoostCue, true);
    FlushPlayerAndAbilities(World, *PlayerState);
}

void ZorvForagedItems::TickCoconut(UWorld& World, APlayerState* PlayerState)
{
    if (PlayerState == nullptr || IsEliminated(*PlayerState) || PlayerState->HealthSet == nullptr) return;
    const UZorvHealthSet& Health = *PlayerState->HealthSet;
    if (Health.Health < Health.MaxHealth)
        ZorvDamageSystem::Heal(PlayerState, 1.0f, 0.0f);
    else if (Health.Shield < Health.MaxShield)
        ZorvDamageSystem::Heal(PlayerState, 0.0f, 1.0f);
    else
        return;
    if (APawn* Pawn = PlayerState->GetOwningPawn()) SendCueToPawn(World, *Pawn, HealOverTimeCue, false);
}

void ZorvForagedItems::RunPasses(UWorld& World, FState& State, float Now)
{
    for (size_t Index = State.PendingConsumptions.size(); Index-- > 0;)
    {
        FPendingConsumption& Entry = State.PendingConsumptions[Index];
        if (!Entry.bApplied && Now >= Entry.ApplyTime)
        {
            Entry.bApplied = true;
            const FEffect Effect = Entry.Effect;
            Apply(World, State, Entry.PlayerState.Get(), Effect);
        }
        // Apply appends to other lists only, so the entry still stands here.
        FPendingConsumption& Same = State.PendingConsumptions[Index];
        if (Same.bApplied && Now >= Same.RemovalTime)
        {
            AZorvForagedItemActor* Item = Same.Item.Get();
            State.PendingConsumptions.erase(State.PendingConsumptions.begin() + std::ptrdiff_t(Index));
            if (Item != nullptr && !Item->bActorIsBeingDestroyed) Item->Destroy();
        }
    }
    for (size_t Index = State.GrantedAbilities.size(); Index-- > 0;)
    {
        const FGrantedAbility Entry = State.GrantedAbilities[Index];
        if (Now < Entry.ClearTime) continue;
        State.GrantedAbilities.erase(State.GrantedAbilities.begin() + std::ptrdiff_t(Index));
        APlayerState* PlayerState = Entry.PlayerState.Get();
        if (PlayerState == nullptr || PlayerState->AbilitySystemComponent == nullptr) continue;
        UZorvAbilitySystemComponent::ClearAbility(*PlayerState->AbilitySystemComponent, Entry.Handle);
        if (World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(*PlayerState);
    }
    for (size_t Index = State.HealOverTime.size(); Index-- > 0;)
    {
        FHealOverTime& Entry = State.HealOverTime[Index];
        if (Now < Entry.NextTickTime) continue;
        APlayerState* PlayerState = Entry.PlayerState.Get();
        TickCoconut(World, PlayerState);
        if (Entry.RemainingTicks - 1 <= 0 || PlayerState == nullptr || IsEliminated(*PlayerState))
            State.HealOverTime.erase(State.HealOverTime.begin() + std::ptrdiff_t(Index));
        else
        {
            Entry.NextTickTime += HealOverTimeInterval;
            Entry.RemainingTicks -= 1;
        }
    }
    if (State.SpeedBoostEnds.empty()) return;
    const auto Boosts = State.SpeedBoostEnds;
    for (const auto& [Player, End] : Boosts)
    {
        if (End > Now) continue;
        std::erase_if(State.SpeedBoostEnds, [&](const auto& Entry) { return Entry.first == Player; });
        APlayerState* PlayerState = Player.Get();
        if (PlayerState == nullptr) continue;
        ZorvChill::ApplySpeeds(World, *PlayerState);
        if (PlayerState->AbilitySystemComponent != nullptr)
            UZorvAbilitySystemComponent::RemoveGameplayCue(*PlayerState->AbilitySystemComponent, SpeedBoostCue);
        FlushPlayerAndAbilities(World, *PlayerState);
        Log::Format("ZorvForagedItems: {}'s pepper speed wore off.", PlayerState->Name.ToString());
    }
}

} // namespace vorel
