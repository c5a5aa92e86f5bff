#include "Game/Weapons/ReloadSystem.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Game/Creative/Creative.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/WeaponReloadMontages.h"
#include "Game/Weapons/WeaponSettings.h"
#include "Game/Weapons/WeaponStats.h"
#include "Net/IpNetDriver.h"
#include "Abilities/OnlookerMontages.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace vorel
{

namespace
{

constexpr std::string_view Prefix = "ZorvReloadSystem: ";

APlayerController* PlayerControllerOf(const APawn& Pawn)
{
    return dynamic_cast<APlayerController*>(Pawn.Controller.Get());
}

AZorvInventory* InventoryOf(const APawn& Pawn)
{
    APlayerController* Controller = PlayerControllerOf(Pawn);
    return Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
}

FZorvItemEntry* OwnEntryOf(AZorvInventory& Inventory, const AZorvWeapon& Weapon)
{
    for (FZorvItemEntry& Entry : Inventory.Inventory.Items)
        if (Entry.ItemGuid == Weapon.ItemEntryGuid) return &Entry;
    return nullptr;
}

FZorvItemEntry* ReserveEntryOf(AZorvInventory& Inventory, const UObject* Ammo)
{
    for (FZorvItemEntry& Entry : Inventory.Inventory.Items)
        if (Entry.ItemDefinition == Ammo) return &Entry;
    return nullptr;
}

std::string NameOf(const UObject& Object) { return Object.Name.ToString(); }

// What the catalogue says of a weapon's loading, each row looked up once
// however many load decisions one step makes, and only when a decision needs
// it (the ammunition lookup makes the item's asset).
class FLoadRows
{
public:
    FLoadRows(const APawn& Pawn, const AZorvWeapon& Weapon) : Pawn(Pawn), Weapon(Weapon) {}

    int32_t Clip()
    {
        if (!ClipSize) ClipSize = ZorvWeaponActorClasses::ClipSizeFor(Weapon.WeaponData);
        return *ClipSize;
    }
    const UObject* Ammo()
    {
        if (!AmmoItem) AmmoItem = ZorvWeaponActorClasses::AmmoItemFor(Weapon.WeaponData);
        return *AmmoItem;
    }
    bool Infinite()
    {
        if (!bInfinite)
            bInfinite = ZorvReloadSystem::IsInfiniteAmmo(Ammo()) || ZorvReloadSystem::IslandInfiniteAmmo(Pawn);
        return *bInfinite;
    }

private:
    const APawn& Pawn;
    const AZorvWeapon& Weapon;
    std::optional<int32_t> ClipSize;
    std::optional<const UObject*> AmmoItem;
    std::optional<bool> bInfinite;
};

bool CanLoadWith(const APawn& Pawn, const AZorvWeapon& Weapon, FLoadRows& Rows, std::string& Why);
void LoadWith(APawn& Pawn, AZorvWeapon& Weapon, FLoadRows& Rows, std::string_view Reason, int32_t MaxRounds);

bool StartsWithIgnoreCase(std::string_view Text, std::string_view Start)
{
    return Text.size() >= Start.size() && std::equal(Start.begin(), Start.end(), Text.begin(), [](char A, char B) {
               return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
           });
}

std::string_view Trim(std::string_view Text)
{
    const auto Space = [](char C) { return std::isspace(static_cast<unsigned char>(C)) != 0; };
    while (!Text.empty() && Space(Text.front())) Text.remove_prefix(1);
    while (!Text.empty() && Space(Text.back())) Text.remove_suffix(1);
    return Text;
}

} // namespace

std::string ZorvReloadSystem::FReload::ToString() const
{
    const APawn* Holder = Pawn.Get();
    return fmt::format("FReload {{ Pawn = {}, PredictionKey = {}, DueAt = {}, StartedAt = {}, Seconds = {}, "
                       "ShellInterval = {}, Shells = {} }}",
                       Holder != nullptr ? NameOf(*Holder) : std::string("null"),
                       PredictionKey ? PredictionKey->ToString() : std::string("null"), DueAt, StartedAt, Seconds,
                       ShellInterval, Shells);
}

ZorvReloadSystem::FReload* ZorvReloadSystem::FState::Find(const AZorvWeapon& Weapon)
{
    for (auto& [Key, Reload] : Reloads)
        if (Key.Get() == &Weapon) return &Reload;
    return nullptr;
}

bool ZorvReloadSystem::FState::Remove(const AZorvWeapon& Weapon)
{
    return std::erase_if(Reloads, [&](const auto& Row) { return Row.first.Get() == &Weapon; }) > 0;
}

float ZorvReloadSystem::ClientEndThreshold(float Seconds)
{
    return std::max(ShortestClientEnd, Seconds - ClientEndAllowance);
}

float ZorvReloadSystem::ReloadSeconds(UWorld& World, const AZorvWeapon& Weapon)
{
    if (const std::optional<float>& Override = World.Options[WeaponSettings::ReloadSeconds]) return *Override;
    const std::string Name = Weapon.WeaponData != nullptr ? NameOf(*Weapon.WeaponData) : std::string("?");
    if (const FWeaponStats* Row = ZorvWeaponStats::For(Weapon.WeaponData != nullptr ? std::optional(Name) : std::nullopt))
        return Row->ReloadTime;
    Log::FormatFromPeer("{}'{}' has no row in the weapon stat table, so its reload time is unknown - loading at once, "
                        "as this server always used to.",
                        Prefix, Name);
    return 0.0f;
}

void ZorvReloadSystem::Begin(APawn& Pawn, AZorvWeapon& Weapon, std::string_view Reason, const FPredictionKey* Key)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return;
    // Only the weapon the pawn holds reloads: the callers match the handle
    // against it, and a reload of anything else would fill a stowed magazine.
    if (Pawn.CurrentWeapon.Get() != &Weapon) return;
    const std::optional<FPredictionKey> KeyCopy = Key != nullptr ? std::optional(*Key) : std::nullopt;
    const float Seconds = ReloadSeconds(*World, Weapon);
    if (Seconds <= 0.0f)
    {
        Load(Pawn, Weapon, "instantly (RELOAD_SECONDS=0)", AllRounds);
        Finish(*World, FReload{.Pawn = &Pawn, .PredictionKey = KeyCopy}, Weapon);
        return;
    }
    FState& State = World->GetSubsystem<FState>();
    if (State.Find(Weapon) != nullptr) return;
    std::string Why;
    if (!CanLoad(Pawn, Weapon, Why))
    {
        Log::FormatFromPeer("{}{} - {} is not reloading: {}", Prefix, Reason, NameOf(Weapon), Why);
        Finish(*World, FReload{.Pawn = &Pawn, .PredictionKey = KeyCopy}, Weapon);
        return;
    }
    const FWeaponStats* Row =
        ZorvWeaponStats::For(Weapon.WeaponData != nullptr ? std::optional(NameOf(*Weapon.WeaponData)) : std::nullopt);
    const int32_t Clip = ZorvWeaponActorClasses::ClipSizeFor(Weapon.WeaponData);
    const bool bShellByShell = Row != nullptr && Row->ShellByShell > 0.0f && Clip > 0;
    const float Interval = bShellByShell ? Seconds / float(Clip) : 0.0f;
    const int32_t Shells = bShellByShell ? std::max(1, int32_t(std::trunc(Row->ShellsPerInsert))) : 0;
    const float Now = World->TimeSeconds;
    State.Reloads.emplace_back(&Weapon, FReload{.Pawn = &Pawn,
                                                .PredictionKey = KeyCopy,
                                                .DueAt = bShellByShell ? Now + Interval : Now + Seconds,
                                                .StartedAt = Now,
                                                .Seconds = Seconds,
                                                .ShellInterval = Interval,
                                                .Shells = Shells});
    SetReloadingFlag(*World, Weapon, true);
    if (const std::optional<std::string_view> Montage = ReloadMontageFor(Weapon))
        ZorvOnlookerMontages::PlayAbilityMontage(Pawn, *Montage, MontageBlendSeconds);
    if (bShellByShell)
        Log::FormatFromPeer("{}{} started reloading {} ({}) SHELL BY SHELL - {} every {:.2f}s (ReloadTime {:.2f} / "
                            "ClipSize {}).",
                            Prefix, NameOf(Pawn), NameOf(Weapon), Reason, Shells, Interval, Seconds, Clip);
    else
        Log::FormatFromPeer("{}{} started reloading {} ({}); the rounds go in after {:.2f}s, which is the weapon's "
                            "own ReloadTime - the client is playing the montage meanwhile.",
                            Prefix, NameOf(Pawn), NameOf(Weapon), Reason, Seconds);
}

void ZorvReloadSystem::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    // Whether a reload has anything to do this tick: most ticks none has,
    // and the walk below is not worth its snapshot.
    const auto IsDueOrGone = [Now](const TWeakObjectPtr<AZorvWeapon>& Key, const FReload& Reload) {
        const AZorvWeapon* Weapon = Key.Get();
        const APawn* Pawn = Reload.Pawn.Get();
        return Now >= Reload.DueAt || Weapon == nullptr || Weapon->bActorIsBeingDestroyed || Pawn == nullptr ||
               Pawn->bActorIsBeingDestroyed || Pawn->CurrentWeapon.Get() != Weapon;
    };
    if (std::none_of(State.Reloads.begin(), State.Reloads.end(),
                     [&](const auto& Row) { return IsDueOrGone(Row.first, Row.second); }))
        return;
    // A snapshot: the steps below remove entries while the walk goes on.
    const auto Snapshot = State.Reloads;
    for (const auto& [Key, Reload] : Snapshot)
    {
        if (!IsDueOrGone(Key, Reload)) continue;
        AZorvWeapon* Weapon = Key.Get();
        APawn* Pawn = Reload.Pawn.Get();
        if (Weapon == nullptr)
        {
            // Freed already (destroyed after this tick ran last time): nothing
            // is left to end or to clear.
            std::erase_if(State.Reloads, [&](const auto& Row) { return Row.first == Key; });
            continue;
        }
        // Ended by an earlier step of this walk.
        if (State.Find(*Weapon) == nullptr) continue;
        if (Weapon->bActorIsBeingDestroyed || Pawn == nullptr || Pawn->bActorIsBeingDestroyed ||
            Pawn->CurrentWeapon.Get() != Weapon)
        {
            State.Remove(*Weapon);
            Finish(World, Reload, *Weapon);
            Log::FormatFromPeer("{}{}'s reload was cancelled - the weapon was put away or its holder is gone.", Prefix,
                                NameOf(*Weapon));
            continue;
        }
        if (Reload.ShellInterval > 0.0f)
        {
            FLoadRows Rows(*Pawn, *Weapon);
            LoadWith(*Pawn, *Weapon, Rows, "a shell went in", Reload.Shells);
            std::string Why;
            if (CanLoadWith(*Pawn, *Weapon, Rows, Why))
            {
                // From the previous due time, not from now: at most one insert
                // per tick, on the weapon's own rhythm.
                if (FReload* Running = State.Find(*Weapon)) Running->DueAt += Reload.ShellInterval;
                continue;
            }
            State.Remove(*Weapon);
            Finish(World, Reload, *Weapon);
            continue;
        }
        Load(*Pawn, *Weapon, "the reload finished", AllRounds);
        State.Remove(*Weapon);
        Finish(World, Reload, *Weapon);
    }
}

void ZorvReloadSystem::OnClientEnded(APlayerState& PlayerState, int32_t SpecHandle)
{
    APawn* Pawn = PlayerState.GetOwningPawn();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr) return;
    FState& State = World->GetSubsystem<FState>();
    const float Now = World->TimeSeconds;
    const auto Snapshot = State.Reloads;
    for (const auto& [Key, Reload] : Snapshot)
    {
        AZorvWeapon* Weapon = Key.Get();
        if (Weapon == nullptr || Reload.Pawn.Get() != Pawn || Weapon->ReloadAbilitySpecHandle != SpecHandle) continue;
        if (!State.Remove(*Weapon)) continue;
        const float Elapsed = Now - Reload.StartedAt;
        const bool bTimed = Reload.ShellInterval <= 0.0f;
        // The client may end its montage a little before the server's clock
        // says the reload is done, never much before: an end well short of
        // the reload time is a reload skipped, and loads nothing.
        const bool bTooEarly = bTimed && Elapsed < ClientEndThreshold(Reload.Seconds);
        if (bTimed && !bTooEarly)
            Load(*Pawn, *Weapon, fmt::format("the client ended its reload after {:.2f}s", Elapsed), AllRounds);
        SetReloadingFlag(*World, *Weapon, false);
        Log::FormatFromPeer("{}{} - the client ended its reload after {:.2f}s (this server's row says {:.2f}s){}.",
                            Prefix, NameOf(*Weapon), Elapsed, Reload.Seconds,
                            bTooEarly ? " - too early, not refilled" : "");
    }
}

void ZorvReloadSystem::Interrupt(APawn& Pawn, AZorvWeapon& Weapon)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return;
    FState& State = World->GetSubsystem<FState>();
    const FReload* Running = State.Find(Weapon);
    if (Running == nullptr || Running->ShellInterval <= 0.0f) return;
    const FReload Reload = *Running;
    State.Remove(Weapon);
    Finish(*World, Reload, Weapon);
    Log::FormatFromPeer("{}{} fired mid-reload - stopped at {} round(s), keeping the shells already loaded.", Prefix,
                        NameOf(Weapon), Weapon.AmmoCount);
}

void ZorvReloadSystem::Finish(UWorld& World, const FReload& Reload, AZorvWeapon& Weapon)
{
    SetReloadingFlag(World, Weapon, false);
    if (!Reload.PredictionKey)
    {
        Log::FormatFromPeer("{}no prediction key was captured for {}'s reload, so ClientEndAbility is not sent - it "
                            "would name no instance and be dropped in silence.",
                            Prefix, NameOf(Weapon));
        return;
    }
    const APawn* Pawn = Reload.Pawn.Get();
    AController* Controller = Pawn != nullptr ? Pawn->Controller.Get() : nullptr;
    APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
    UZorvAbilitySystemComponent* Component = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (Component == nullptr) return;
    if (World.NetDriver != nullptr)
        World.NetDriver->SendClientEndAbility(*PlayerState, *Component, Weapon.ReloadAbilitySpecHandle,
                                              *Reload.PredictionKey);
}

void ZorvReloadSystem::SetReloadingFlag(UWorld& World, AZorvWeapon& Weapon, bool bOn)
{
    if (!bOn)
    {
        auto* Pawn = dynamic_cast<APawn*>(Weapon.Owner.Get());
        if (Pawn != nullptr && Pawn->CurrentWeapon.Get() == &Weapon && !Pawn->RepAnimMontageInfo.IsStopped &&
            Pawn->RepAnimMontageInfo.AnimMontage != nullptr)
            if (const std::optional<std::string_view> Montage = ReloadMontageFor(Weapon))
            {
                const size_t Dot = Montage->rfind('.');
                const std::string_view Asset = Dot == std::string_view::npos ? *Montage : Montage->substr(Dot + 1);
                if (NameOf(*Pawn->RepAnimMontageInfo.AnimMontage) == Asset)
                {
                    Pawn->RepAnimMontageInfo.IsStopped = true;
                    // The equip logic undoes a stop made in the same tick.
                    Pawn->ReloadMontageTime = World.TimeSeconds;
                }
            }
    }
    if (Weapon.bIsReloadingWeapon == bOn) return;
    Weapon.bIsReloadingWeapon = bOn;
    if (World.NetDriver != nullptr) World.NetDriver->FlushActorProperties(Weapon);
}

std::optional<std::string_view> ZorvReloadSystem::ReloadMontageFor(const AZorvWeapon& Weapon)
{
    const std::optional<std::string> ClassPath = ZorvWeaponActorClasses::PathFor(Weapon.WeaponData);
    return ZorvWeaponReloadMontages::For(ClassPath ? std::optional<std::string_view>(*ClassPath) : std::nullopt);
}

bool ZorvReloadSystem::IsInfiniteAmmo(const UObject* Ammo)
{
    if (Ammo == nullptr) return false;
    const std::string Name = NameOf(*Ammo);
    return Name.size() >= 12 && StartsWithIgnoreCase(Name, "AmmoInfinite");
}

bool ZorvReloadSystem::IslandInfiniteAmmo(const APawn& Pawn)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return false;
    const std::optional<std::string> Value = ZorvCreative::Setting(*World, Pawn.Location, "bInfiniteAmmo");
    if (!Value) return false;
    const std::string_view Text = Trim(*Value);
    return Text == "1" || (Text.size() == 4 && StartsWithIgnoreCase(Text, "true"));
}

bool ZorvReloadSystem::IsSelfAmmo(const AZorvWeapon& Weapon, const UObject* Ammo)
{
    return Weapon.WeaponData != nullptr && Ammo != nullptr && (Ammo == Weapon.WeaponData || Ammo->Name == Weapon.WeaponData->Name);
}

namespace
{

bool CanLoadWith(const APawn& Pawn, const AZorvWeapon& Weapon, FLoadRows& Rows, std::string& Why)
{
    Why.clear();
    AZorvInventory* Inventory = InventoryOf(Pawn);
    if (Inventory == nullptr)
    {
        Why = "its holder has no inventory";
        return false;
    }
    const int32_t Clip = Rows.Clip();
    if (Clip <= 0)
    {
        Why = "the stat table gives it no clip size";
        return false;
    }
    if (Clip - Weapon.AmmoCount <= 0)
    {
        Why = "its magazine is already full";
        return false;
    }
    const UObject* Ammo = Rows.Ammo();
    if (Ammo == nullptr)
    {
        Why = "it names no ammunition type";
        return false;
    }
    if (Rows.Infinite()) return true;
    if (ZorvReloadSystem::IsSelfAmmo(Weapon, Ammo))
    {
        const FZorvItemEntry* Own = OwnEntryOf(*Inventory, Weapon);
        if (Own != nullptr && Own->Count > Weapon.AmmoCount) return true;
        Why = "every one left in the stack is already loaded";
        return false;
    }
    const FZorvItemEntry* Reserve = ReserveEntryOf(*Inventory, Ammo);
    if (Reserve != nullptr && Reserve->Count > 0) return true;
    Why = "there is no " + NameOf(*Ammo) + " left in the inventory";
    return false;
}

void LoadWith(APawn& Pawn, AZorvWeapon& Weapon, FLoadRows& Rows, std::string_view Reason, int32_t MaxRounds)
{
    AZorvInventory* Inventory = InventoryOf(Pawn);
    if (Inventory == nullptr) return;
    std::string Why;
    if (!CanLoadWith(Pawn, Weapon, Rows, Why))
    {
        Log::FormatFromPeer("{}{} put nothing back - {}", Prefix, NameOf(Weapon), Why);
        return;
    }
    const int32_t Clip = Rows.Clip();
    const UObject* Ammo = Rows.Ammo();
    const bool bInfinite = Rows.Infinite();
    const bool bSelf = ZorvReloadSystem::IsSelfAmmo(Weapon, Ammo);
    FZorvItemEntry* Own = OwnEntryOf(*Inventory, Weapon);
    FZorvItemEntry* Reserve = !bInfinite && !bSelf ? ReserveEntryOf(*Inventory, Ammo) : nullptr;
    int64_t Available = ZorvReloadSystem::AllRounds;
    if (bSelf)
        Available = std::max(0, (Own != nullptr ? Own->Count : 0) - Weapon.AmmoCount);
    else if (!bInfinite)
        Available = Reserve != nullptr ? Reserve->Count : 0;
    const int32_t Rounds =
        int32_t(std::max<int64_t>(0, std::min<int64_t>({MaxRounds, Available, int64_t(Clip) - Weapon.AmmoCount})));
    Weapon.AmmoCount += Rounds;

    std::string Spare = "infinite";
    if (bSelf)
        Spare = Own != nullptr ? fmt::format("its own stack {}", Own->Count) : std::string("its own stack ");
    else if (Reserve != nullptr)
    {
        Reserve->Count -= Rounds;
        Spare = fmt::format("{}", Reserve->Count);
        if (Reserve->Count > 0)
            Inventory->Inventory.MarkItemDirty(*Reserve);
        else
        {
            // Removing the reserve row may move the weapon's own row.
            const auto At = Inventory->Inventory.Items.begin() + (Reserve - Inventory->Inventory.Items.data());
            Inventory->Inventory.Items.erase(At);
            Inventory->Inventory.MarkArrayDirty();
            Own = OwnEntryOf(*Inventory, Weapon);
        }
    }
    if (Own != nullptr)
    {
        Own->LoadedAmmo = Weapon.AmmoCount;
        Inventory->Inventory.MarkItemDirty(*Own);
    }
    Log::FormatFromPeer("{}reloaded {} +{} -> {}/{}, {} spare left ({})", Prefix, NameOf(Weapon), Rounds,
                        Weapon.AmmoCount, Clip, Spare, Reason);
}

} // namespace

bool ZorvReloadSystem::CanLoad(const APawn& Pawn, const AZorvWeapon& Weapon, std::string& Why)
{
    FLoadRows Rows(Pawn, Weapon);
    return CanLoadWith(Pawn, Weapon, Rows, Why);
}

void ZorvReloadSystem::Load(APawn& Pawn, AZorvWeapon& Weapon, std::string_view Reason, int32_t MaxRounds)
{
    FLoadRows Rows(Pawn, Weapon);
    LoadWith(Pawn, Weapon, Rows, Reason, MaxRounds);
}

} // namespace vorel
