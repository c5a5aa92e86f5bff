#include "Game/Gadgets/GadgetSystem.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/ObjectGlobals.h"
#include "Core/TransparentStringHash.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Items/ZorvInventory.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <atomic>
#include <typeinfo>
#include <vector>

namespace vorel
{

namespace
{

constexpr std::string_view JumpBoostSetClass = "/Script/KelvoranGame.ZorvJumpBoostSet";
constexpr std::string_view JumpBoostSetPrefix = "ZorvJumpBoostSet_";
// The character-part slot of the backpack and its bit in the sent mask.
constexpr size_t BackpackSlot = 3;
constexpr uint8_t BackpackBit = uint8_t(1u << BackpackSlot);

// Process-wide: every world's sets are numbered from one counter, so two
// matches of one process never name two sets alike.
std::atomic<uint32_t> GadgetSetCounter{0};

std::string GadgetOptionalText(const std::optional<std::string>& Text) { return Text ? *Text : "null"; }

// The text after the last "." of a path.
std::string_view GadgetShortName(std::string_view Path)
{
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

std::vector<ZorvGadgetSystem::FRow> MakeGadgetRows()
{
    using S = ZorvGadgetSystem;
    constexpr std::string_view Folder = "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/";
    const std::string Ability = std::string(Folder) + "GA_BoostJumpPack.Default__GA_BoostJumpPack_C";
    const std::string Equipped = std::string(Folder) + "GE_BoostJump_Equipped.Default__GE_BoostJump_Equipped_C";
    const std::string JetPart = "/Game/Characters/CharacterParts/Backpacks/BackPack_JetPack.BackPack_JetPack";
    const std::string JetWeapon = std::string(Folder) + "D_BoostJumpPack_Test.D_BoostJumpPack_Test";

    FGadgetSpec J0;
    J0.AbilityPath = Ability;
    J0.EffectPaths = {Equipped};
    J0.Attributes = S::JumpBoost(100, 500, 10, 20, 600, 825, 2500, 300, 50, 1.25f);
    J0.BackpackPartPath = JetPart;
    J0.WeaponDefinitionPath = JetWeapon;
    FGadgetSpec J1 = J0;
    J1.Attributes = S::JumpBoost(100, 375, 30, 20, 780, 1000, 2800, 500, 50, 1.25f);
    FGadgetSpec J2 = J0;
    J2.AbilityPath = std::string(Folder) + "GA_BoostJumpPack_Infinite.Default__GA_BoostJumpPack_Infinite_C";
    J2.Attributes = S::JumpBoost(100, 500, 0, 20, 780, 2000, 1350, 1700, 0, 1.25f);
    FGadgetSpec J3 = J0;
    J3.Attributes = S::JumpBoost(20, 9999999, 10, 20, 1000, 1250, 2500, 1250, 50, 3);
    J3.BackpackPartPath = "/Game/Characters/CharacterParts/Backpacks/CP_Backpack_Vovezo_Milo.CP_Backpack_Vovezo_Milo";
    J3.WeaponDefinitionPath.reset();
    FGadgetSpec G;
    G.InfinityGauntlet = true;
    G.WeaponDefinitionPath = "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/D_VadovidPack.D_VadovidPack";
    FGadgetSpec S1;
    S1.ShadowForm = true;
    FGadgetSpec S2;
    S2.ShadowForm = true;
    S2.WeaponDefinitionPath = "/Game/Orvane/Items/Gameplay/SpookyMist/D_SpookyMist.D_SpookyMist";
    FGadgetSpec B;
    B.Duskbrand = true;
    B.WeaponDefinitionPath = "/Game/Orvane/Items/Gameplay/Sword/D_Sword.D_Sword";

    const auto Shared = [](FGadgetSpec Spec) { return std::make_shared<const FGadgetSpec>(std::move(Spec)); };
    const auto J0Spec = Shared(J0);
    return {
        {std::string(Folder) + "AGID_BoostJumpPack.AGID_BoostJumpPack", J0Spec},
        {"/Game/Orvane/Playlists/Shotguns/AGID_BoostJumpPack_Shotguns.AGID_BoostJumpPack_Shotguns", J0Spec},
        {std::string(Folder) + "AGID_BoostJumpPack_Retuned.AGID_BoostJumpPack_Retuned", Shared(J1)},
        {std::string(Folder) + "AGID_BoostJumpPack_Infinite.AGID_BoostJumpPack_Infinite", Shared(J2)},
        {"/Game/Orvane/Items/Gameplay/BackPacks/Vovezo/Milo/AGID_JetPack_VovezoPack_Milo.AGID_JetPack_VovezoPack_Milo",
         Shared(J3)},
        {"/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/AGID_VadovidPack.AGID_VadovidPack", Shared(G)},
        {"/Game/Orvane/Items/Gameplay/BackPacks/Vovezo/AGID_VovezoPack.AGID_VovezoPack", Shared(G)},
        {std::string(ZorvShadowForms::ShadowBombPath), Shared(S1)},
        {std::string(ZorvShadowForms::ShadowStonePath), Shared(S2)},
        {std::string(ZorvDuskbrand::SwordItemPath), Shared(B)},
    };
}

} // namespace

std::string FGadgetSpec::ToString() const
{
    std::string AttributeText = "null";
    if (Attributes)
    {
        AttributeText = "{";
        for (size_t Index = 0; Index < Attributes->size(); ++Index)
            AttributeText += fmt::format("{}{} = {}", Index == 0 ? " " : ", ", (*Attributes)[Index].first,
                                         (*Attributes)[Index].second);
        AttributeText += " }";
    }
    return fmt::format("FGadgetSpec {{ AbilityPath = {}, EffectPaths = [{}], Attributes = {}, BackpackPartPath = {}, "
                       "Duskbrand = {}, InfinityGauntlet = {}, ShadowForm = {}, WeaponDefinitionPath = {} }}",
                       GadgetOptionalText(AbilityPath), fmt::join(EffectPaths, ", "), AttributeText,
                       GadgetOptionalText(BackpackPartPath), Duskbrand, InfinityGauntlet, ShadowForm,
                       GadgetOptionalText(WeaponDefinitionPath));
}

FGadgetSpec::FAttributes ZorvGadgetSystem::JumpBoost(float MaxFuel, float ReserveFuel, float BurnRate, float RegenRate,
                                                     float UpwardThrust, float LateralThrust, float UpwardAcceleration,
                                                     float LateralAcceleration, float BoostFuelCost, float RegenDelay)
{
    return {{"BoostActive", 0.0f},
            {"MaxFuel", MaxFuel},
            {"Fuel", MaxFuel},
            {"ReserveMaxFuel", ReserveFuel},
            {"ReserveFuel", ReserveFuel},
            {"FuelBurnRate", BurnRate},
            {"FuelRegenRate", RegenRate},
            {"FuelRegenDelay", RegenDelay},
            {"BoostFuelCost", BoostFuelCost},
            {"UpwardThrust", UpwardThrust},
            {"LateralThrust", LateralThrust},
            {"UpwardAcceleration", UpwardAcceleration},
            {"LateralAcceleration", LateralAcceleration}};
}

const std::vector<ZorvGadgetSystem::FRow>& ZorvGadgetSystem::Specs()
{
    static const std::vector<FRow> Rows = MakeGadgetRows();
    return Rows;
}

const ZorvGadgetSystem::FRow* ZorvGadgetSystem::FindRow(std::string_view ItemPath)
{
    for (const FRow& Row : Specs())
        if (FCaseFoldEqual{}(Row.Path, ItemPath)) return &Row;
    return nullptr;
}

uint32_t ZorvGadgetSystem::NextSetNumber() { return GadgetSetCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

const ZorvGadgetSystem::FItemGadget& ZorvGadgetSystem::ItemGadget(FState& State, const UObject* ItemDefinition)
{
    const auto Found = State.Items.find(ItemDefinition);
    if (Found != State.Items.end()) return Found->second;
    FItemGadget Gadget;
    if (const std::optional<std::string_view> Path = UAssetRegistry::PathOf(ItemDefinition))
    {
        Gadget.Path = *Path;
        Gadget.Row = FindRow(*Path);
    }
    return State.Items.emplace(ItemDefinition, Gadget).first->second;
}

ZorvGadgetSystem::FItemGadget ZorvGadgetSystem::GadgetOf(FState& State, const APlayerController& Controller,
                                                        FState::FScan& Scan)
{
    const AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return {};
    const std::vector<const UObject*>& Seen = Scan.Definitions;
    size_t Matched = 0;
    bool bSame = true;
    for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
    {
        if (Entry.ItemDefinition == nullptr) continue;
        if (Matched == Seen.size() || Seen[Matched] != Entry.ItemDefinition)
        {
            bSame = false;
            break;
        }
        if (++Matched == Seen.size() && Scan.Gadget.Row != nullptr) return Scan.Gadget;
    }
    // No gadget last time: the same only when the whole inventory matched.
    if (bSame && Matched == Seen.size()) return Scan.Gadget;
    Scan.Definitions.clear();
    Scan.Gadget = {};
    for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
    {
        if (Entry.ItemDefinition == nullptr) continue;
        Scan.Definitions.push_back(Entry.ItemDefinition);
        const FItemGadget& Gadget = ItemGadget(State, Entry.ItemDefinition);
        if (Gadget.Row != nullptr)
        {
            Scan.Gadget = Gadget;
            break;
        }
    }
    return Scan.Gadget;
}

void ZorvGadgetSystem::Tick(UWorld& World, float Now)
{
    if (!World.Options[GadgetSettings::Gadgets]) return;
    FState& State = World.GetSubsystem<FState>();
    if (World.NetDriver)
    {
        const std::vector<UNetConnection*>& Connections = World.NetDriver->GetClientConnections();
        if (State.Scans.size() < Connections.size()) State.Scans.resize(Connections.size());
        for (size_t Place = 0; Place < Connections.size(); ++Place)
        {
            UNetConnection* Connection = Connections[Place];
            APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
            if (Controller == nullptr) continue;
            APlayerState* PlayerState = Controller->PlayerState.Get();
            if (PlayerState == nullptr) continue;
            const FItemGadget Gadget =
                PlayerState->bEliminated ? FItemGadget{} : GadgetOf(State, *Controller, State.Scans[Place]);
            const auto Found = State.Applied.find(TWeakObjectPtr<APlayerState>(PlayerState));
            FApplied* Applied = Found != State.Applied.end() ? Found->second.get() : nullptr;
            const bool bSame = Applied != nullptr ? Gadget.Row != nullptr && Gadget.Path == Applied->ItemPath
                                                  : Gadget.Row == nullptr;
            if (bSame)
            {
                if (Applied == nullptr) continue;
                if (Applied->SwordState) ZorvDuskbrand::Tick(*PlayerState, *Applied->SwordState, Now);
                if (Applied->GauntletState)
                    ZorvInfinityGauntlet::Tick(*Controller, *PlayerState, *Applied->GauntletState, Now);
                if (Applied->FormState) ZorvShadowForms::Tick(*Controller, *PlayerState, *Applied->FormState, Now);
                if (Applied->AttributeSet.IsValid()) TickJetpack(*Controller, *PlayerState, *Applied, Now);
                continue;
            }
            if (Applied != nullptr)
            {
                Remove(World, *PlayerState, *Applied);
                State.Applied.erase(Found);
            }
            else if (Gadget.Row->Spec->IsPower() && Controller->Pawn.Get() == nullptr)
                continue;
            if (Gadget.Row == nullptr) continue;
            std::unique_ptr<FApplied> Made =
                Apply(World, *Controller, *PlayerState, std::string(Gadget.Path), Gadget.Row->Spec, Now);
            if (Made) State.Applied[TWeakObjectPtr<APlayerState>(PlayerState)] = std::move(Made);
        }
    }
    // A player who left takes nothing with it: the player state's sets and
    // effects went with the player state.
    std::erase_if(State.Applied, [](const auto& Entry) {
        const APlayerState* PlayerState = Entry.first.Get();
        return PlayerState == nullptr || PlayerState->bActorIsBeingDestroyed;
    });
}

std::unique_ptr<ZorvGadgetSystem::FApplied> ZorvGadgetSystem::Apply(UWorld& World, APlayerController& Controller,
                                                                    APlayerState& PlayerState,
                                                                    const std::string& ItemPath,
                                                                    const std::shared_ptr<const FGadgetSpec>& Spec,
                                                                    float Now)
{
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    if (Component == nullptr) return nullptr;
    auto Applied = std::make_unique<FApplied>();
    Applied->ItemPath = ItemPath;
    Applied->Spec = Spec;
    if (Spec->Duskbrand)
    {
        Applied->SwordState = ZorvDuskbrand::Apply(World, Controller, PlayerState, Now);
        return Applied->SwordState ? std::move(Applied) : nullptr;
    }
    if (Spec->InfinityGauntlet)
    {
        Applied->Controller = &Controller;
        Applied->GauntletState = ZorvInfinityGauntlet::Apply(World, Controller, PlayerState, ItemPath, Now);
        return Applied->GauntletState ? std::move(Applied) : nullptr;
    }
    if (Spec->ShadowForm)
    {
        Applied->Controller = &Controller;
        Applied->FormState = ZorvShadowForms::Apply(World, Controller, PlayerState, ItemPath, Now);
        return Applied->FormState ? std::move(Applied) : nullptr;
    }

    if (World.Options[GadgetSettings::Set] && Spec->Attributes)
    {
        UClass* Class = GUClassArray::StaticClassForPath<UZorvJumpBoostSet>(JumpBoostSetClass);
        const std::string Text = fmt::format("{}{}", JumpBoostSetPrefix, NextSetNumber());
        auto* Set = UObjectGlobals::NewObject<UZorvJumpBoostSet>(
            &PlayerState, Class, FNameHelper::MakeDetectNumber(Text, EFindName::Add), static_cast<EObjectFlags>(64));
        for (const auto& [Name, Value] : *Spec->Attributes) UZorvJumpBoostSet::Set(*Set, Name, Value);
        if (const AZorvInventory* Inventory = Controller.WorldInventory.Get())
            for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
            {
                const std::optional<std::string_view> Path = UAssetRegistry::PathOf(Entry.ItemDefinition);
                if (!Path || *Path != ItemPath) continue;
                if (Entry.LoadedAmmo > 0)
                {
                    const auto [Fuel, Reserve] = UnpackFuel(Entry.LoadedAmmo);
                    UZorvJumpBoostSet::Set(*Set, "Fuel", Fuel);
                    UZorvJumpBoostSet::Set(*Set, "ReserveFuel", Reserve);
                }
                break;
            }
        Component->SpawnedAttributes.push_back(Set);
        Applied->AttributeSet = Set;
    }
    if (World.Options[GadgetSettings::Ability] && Spec->AbilityPath)
    {
        const FGameplayAbilitySpec Granted = UZorvAbilitySystemComponent::GrantAbility(
            *Component, UAssetRegistry::GetOrCreate(*Spec->AbilityPath), nullptr, -1, true);
        for (UObject* Object : Granted.Instances)
            if (auto* Instance = dynamic_cast<UGameplayAbilityInstance*>(Object))
            {
                Instance->bHasServerState = true;
                Instance->ServerCurrentState = 0;
                Applied->AbilityInstance = Instance;
            }
        Applied->AbilityHandle = Granted.Handle;
    }
    if (World.Options[GadgetSettings::Effect])
        for (const std::string& Path : Spec->EffectPaths)
            Applied->Effects.push_back(
                UZorvAbilitySystemComponent::AddDurationEffect(*Component, UAssetRegistry::GetOrCreate(Path), -1.0f, Now)
                    .ReplicationId);
    if (Spec->BackpackPartPath && World.Options[GadgetSettings::Part])
    {
        Applied->PreviousBackpackPart = PlayerState.CharacterData.Parts[BackpackSlot];
        Applied->PreviousPartFlags = PlayerState.CharacterData.WasPartReplicatedFlags;
        PlayerState.CharacterData.Parts[BackpackSlot] = UAssetRegistry::GetOrCreate(*Spec->BackpackPartPath);
        PlayerState.CharacterData.WasPartReplicatedFlags |= BackpackBit;
        Applied->PartReplaced = true;
    }
    Flush(World, PlayerState);
    const UZorvJumpBoostSet* Set = Applied->AttributeSet.Get();
    Log::Format("ZorvGadgetSystem: applied {} to {} (ability handle {}, set {}, {} effect(s))",
                GadgetShortName(ItemPath), PlayerState.Name.ToString(),
                Applied->AbilityHandle >= 0 ? std::to_string(Applied->AbilityHandle) : std::string("off"),
                Set != nullptr ? Set->Name.ToString() : std::string(), Applied->Effects.size());
    return Applied;
}

void ZorvGadgetSystem::Remove(UWorld& World, APlayerState& PlayerState, FApplied& Applied)
{
    StopHover(PlayerState, Applied);
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    if (Applied.RegenEffect)
    {
        if (Component != nullptr) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, *Applied.RegenEffect);
        Applied.RegenEffect.reset();
    }
    if (Applied.SwordState)
    {
        ZorvDuskbrand::Remove(World, PlayerState, *Applied.SwordState);
        return;
    }
    if (Applied.GauntletState)
    {
        ZorvInfinityGauntlet::Remove(Applied.Controller.Get(), PlayerState, *Applied.GauntletState);
        return;
    }
    if (Applied.FormState)
    {
        ZorvShadowForms::Remove(Applied.Controller.Get(), PlayerState, *Applied.FormState);
        return;
    }
    UZorvJumpBoostSet* Set = Applied.AttributeSet.Get();
    if (Component != nullptr)
    {
        if (Applied.AbilityHandle >= 0) UZorvAbilitySystemComponent::ClearAbility(*Component, Applied.AbilityHandle);
        for (const int32_t Effect : Applied.Effects) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, Effect);
        // Out of the component's sets is also what ends the player state's
        // jump-boost reference: its channel sends the set while it is listed.
        if (Set != nullptr) std::erase(Component->SpawnedAttributes, static_cast<UObject*>(Set));
    }
    if (Applied.Spec->BackpackPartPath && Applied.PartReplaced)
    {
        PlayerState.CharacterData.Parts[BackpackSlot] = Applied.PreviousBackpackPart;
        PlayerState.CharacterData.WasPartReplicatedFlags = Applied.PreviousPartFlags;
    }
    Flush(World, PlayerState);
    Log::Format("ZorvGadgetSystem: removed {} from {}", GadgetShortName(Applied.ItemPath), PlayerState.Name.ToString());
}

void ZorvGadgetSystem::Flush(UWorld& World, APlayerState& PlayerState)
{
    if (!World.Options[GadgetSettings::Flush]) return;
    if (World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(PlayerState);
    PlayerState.FlushNetDormancy();
}

namespace
{
ZorvGadgetSystem::FApplied* GadgetAppliedIn(UWorld& World, const APlayerState& PlayerState)
{
    auto& Applied = World.GetSubsystem<ZorvGadgetSystem::FState>().Applied;
    const auto Found = Applied.find(TWeakObjectPtr<APlayerState>(&PlayerState));
    return Found != Applied.end() ? Found->second.get() : nullptr;
}
} // namespace

ZorvGadgetSystem::FApplied* ZorvGadgetSystem::AppliedOf(const APlayerState& PlayerState)
{
    UWorld* World = PlayerState.GetWorld();
    return World != nullptr ? GadgetAppliedIn(*World, PlayerState) : nullptr;
}

UObject* ZorvGadgetSystem::WeaponDefinitionFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return nullptr;
    const std::optional<std::string_view> Path = UAssetRegistry::PathOf(ItemDefinition);
    if (!Path) return nullptr;
    const FRow* Row = FindRow(*Path);
    if (Row == nullptr || !Row->Spec->WeaponDefinitionPath) return nullptr;
    return UAssetRegistry::GetOrCreate(*Row->Spec->WeaponDefinitionPath);
}

bool ZorvGadgetSystem::IsWieldingBlade(const APlayerState* PlayerState)
{
    if (PlayerState == nullptr || PlayerState->GetWorld() == nullptr) return false;
    if (const FApplied* Applied = AppliedOf(*PlayerState); Applied != nullptr && (Applied->SwordState || Applied->GauntletState))
        return true;
    return ZorvShadowForms::IsShrouded(*PlayerState);
}

ZorvInfinityGauntlet::FState* ZorvGadgetSystem::GauntletOf(const APlayerState& PlayerState)
{
    FApplied* Applied = AppliedOf(PlayerState);
    return Applied != nullptr ? Applied->GauntletState.get() : nullptr;
}

std::optional<std::string> ZorvGadgetSystem::ItemPathFor(std::string_view Name)
{
    const std::string Suffix = fmt::format("/{}.{}", Name, Name);
    for (const FRow& Row : Specs())
        if (Row.Path.size() >= Suffix.size() &&
            FCaseFoldEqual{}(std::string_view(Row.Path).substr(Row.Path.size() - Suffix.size()), Suffix))
            return Row.Path;
    return std::nullopt;
}

void ZorvGadgetSystem::OnAbilityEvent(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec,
                                      std::optional<std::string_view> EventTag, const FPredictionKey* KeyOrNull)
{
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return;
    FApplied* Applied = GadgetAppliedIn(*World, PlayerState);
    if (Applied == nullptr) return;
    const FPredictionKey Key = KeyOrNull != nullptr ? *KeyOrNull : FPredictionKey{};
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    if (Applied->GauntletState)
    {
        ZorvInfinityGauntlet::OnAbilityEvent(*Applied->GauntletState, Spec, EventTag, Key, Applied->Controller.Get(),
                                             World->TimeSeconds);
    }
    else if (Applied->FormState)
    {
        Log::FormatFromPeer("ZorvGadgetSystem: shadow form ability {} by event {}",
                            Spec.Ability != nullptr ? Spec.Ability->Name.ToString() : std::string("(none)"),
                            EventTag ? std::string(*EventTag) : std::string("(none)"));
        ZorvShadowForms::OnAbilityEvent(PlayerState, *Applied->FormState, Spec, EventTag, Key, World->TimeSeconds);
    }
    else
    {
        UZorvJumpBoostSet* Set = Applied->AttributeSet.Get();
        if (Spec.Handle != Applied->AbilityHandle || Set == nullptr) return;
        if (Component != nullptr) UZorvAbilitySystemComponent::ReplicatePredictionKey(*Component, Key);
        if (!EventTag) return;
        const std::string_view Tag = *EventTag;
        const auto StartIfFuelled = [&] {
            if (UZorvJumpBoostSet::Get(*Set, "Fuel") > 0.0f) StartHover(*World, PlayerState, *Applied, Key);
        };
        if (Tag == "Event.Jetpack.Alternate.Execute.OnPress" || Tag == "Event.JumpPressed.InAir")
            StartIfFuelled();
        else if (Tag == "Event.Jump.Pressed")
        {
            const auto* Controller = dynamic_cast<const APlayerController*>(PlayerState.Owner.Get());
            const APawn* Pawn = Controller != nullptr && typeid(*Controller) == typeid(APlayerController)
                                    ? Controller->Pawn.Get()
                                    : nullptr;
            if (Pawn != nullptr && Pawn->LastClientMovementMode == uint8_t(22)) StartIfFuelled();
        }
        else if (Tag == "Event.Jetpack.Alternate.Execute.OnRelease" || Tag == "Event.JumpReleased" ||
                 Tag == "Event.Damage.Died" || Tag == "Event.Damage.DiedOrvane" || Tag == "Event.DBNOOrvane")
            StopHover(PlayerState, *Applied);
        return;
    }
    if (Component != nullptr) UZorvAbilitySystemComponent::ReplicatePredictionKey(*Component, Key);
}

void ZorvGadgetSystem::OnAbilityActivated(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec,
                                          const FPredictionKey& Key)
{
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return;
    FApplied* Applied = GadgetAppliedIn(*World, PlayerState);
    if (Applied == nullptr || !Applied->FormState) return;
    ZorvShadowForms::OnAbilityEvent(PlayerState, *Applied->FormState, Spec, std::nullopt, Key, World->TimeSeconds);
    if (PlayerState.AbilitySystemComponent != nullptr)
        UZorvAbilitySystemComponent::ReplicatePredictionKey(*PlayerState.AbilitySystemComponent, Key);
}

} // namespace vorel
