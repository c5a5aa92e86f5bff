#include "Game/Cosmetics/EmoteSystem.h"

#include "Abilities/AbilityRpcs.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/OnlookerMontages.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/BoolText.h"
#include "Core/ErederIzuravi.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/Object.h"
#include "Core/PeerText.h"
#include "Core/TransparentStringHash.h"
#include "Data/GameplayTags.h"
#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Cosmetics/CosmeticsSettings.h"
#include "Game/Cosmetics/EmoteAssets.h"
#include "Game/Cosmetics/EmoteState.h"
#include "Game/Cosmetics/ExtraCosmeticLoadout.h"
#include "Game/Cosmetics/SpraySystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Net/NetConnection.h"
#include "Net/IpEndpoint.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace vorel
{

namespace
{

using FEmoteState = ZorvEmoteSystem::FEmoteState;

// A line the server writes in answer to a client's emote: within that
// client's log budget while its datagram is handled.
template <typename... TArgs>
void EmoteLine(fmt::format_string<TArgs...> Pattern, TArgs&&... Arguments)
{
    if (Log::WantsAnswerLine()) Log::Line(fmt::format(Pattern, std::forward<TArgs>(Arguments)...));
}

std::string_view EmoteShortName(std::string_view Path)
{
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

bool EmoteContainsIgnoringCase(std::string_view Text, std::string_view Part)
{
    if (Part.size() > Text.size()) return false;
    for (size_t At = 0; At + Part.size() <= Text.size(); ++At)
        if (ZorvCosmeticLoadout::SameName(Text.substr(At, Part.size()), Part)) return true;
    return false;
}

// The paths clients named that the asset registry has been given for
// emotes: every known id's first path, and the others, which a client can
// vary without end, up to EMOTE_UNKNOWN_PATH_POOL for the process (each
// counted against the player who brought it, in its world's FEmoteState,
// and against that player's network address, here).
struct FEmotePathPool
{
    std::mutex Lock;
    std::unordered_map<std::string, std::string, FCaseFoldHash, FCaseFoldEqual> FirstPathOfKnownId;
    std::unordered_set<std::string, FTransparentStringHash, std::equal_to<>> Unknown;
    // How many of Unknown the players of each address brought, kept as long
    // as the paths are: an address has an entry only for a path it brought,
    // so there are never more entries than paths.
    std::unordered_map<FIpEndpoint, int32_t> BroughtFrom;
};

// The network address a player's paths count against: its connection's
// address without the port, an IPv6 one by its /64 (the block one subscriber
// is given, which it can spread over without end), an IPv4 address mapped
// into IPv6 as that IPv4 address. None for a player without a connection.
std::optional<FIpEndpoint> SourceOf(const APlayerController& Controller)
{
    if (Controller.NetConnection == nullptr) return std::nullopt;
    FIpEndpoint Source = Controller.NetConnection->RemoteAddr;
    Source.Port = 0;
    if (Source.Family != FIpEndpoint::EFamily::IPv6) return Source;
    const auto& A = Source.Address;
    const bool bMapped = std::all_of(A.begin(), A.begin() + 10, [](uint8_t B) { return B == 0; }) && A[10] == 0xFF &&
                         A[11] == 0xFF;
    if (bMapped) return FIpEndpoint::V4(A[12], A[13], A[14], A[15], 0);
    std::fill(Source.Address.begin() + 8, Source.Address.end(), uint8_t(0));
    return Source;
}

FEmotePathPool& EmotePaths()
{
    static FEmotePathPool Pool;
    return Pool;
}

FPredictionKey EmoteServerKey(FEmoteState& State)
{
    FPredictionKey Key;
    Key.Current = State.TakePredictionKey();
    Key.Base = 0;
    Key.ServerInitiated = true;
    Key.IsValid = true;
    return Key;
}

// Emote montages start as the onlookers' ability montages do (position 0,
// rate 1, the bit flipped so that the same montage again is a change).
constexpr float EmoteMontageBlend = 0.25f;

} // namespace

std::string_view ZorvEmoteSystem::EmoteIdOf(std::string_view EmotePath) { return EmoteShortName(EmotePath); }

bool ZorvEmoteSystem::AdmitEmotePath(APlayerController& Controller, std::string_view EmotePath)
{
    const auto Refuse = [&](std::string_view Why) {
        Log::FormatFromPeer("ZorvEmoteSystem: refused the emote path {} - {}", PeerText(EmotePath), Why);
        return false;
    };
    if (EmotePath.empty()) return Refuse("it is empty");
    if (EmotePath.size() > MaxEmotePathLength) return Refuse(fmt::format("it is over {} characters", MaxEmotePathLength));
    for (const char C : EmotePath)
        if (static_cast<unsigned char>(C) <= 0x20 || C == 0x7F) return Refuse("it holds white space or a control character");
    const size_t Dot = EmotePath.rfind('.');
    if (Dot == std::string_view::npos || Dot + 1 == EmotePath.size()) return Refuse("it names no object after a \".\"");

    const std::string_view Id = EmoteShortName(EmotePath);
    const bool bKnown = ZorvEmoteAssets::For(Id).bFound || ExtraCosmeticLoadout::EmoteFor(Id).bFound;
    FEmotePathPool& Pool = EmotePaths();
    {
        const std::lock_guard Guard(Pool.Lock);
        if (bKnown)
        {
            // One path per known id is bounded by the tables; a second path
            // of the same id counts like an unknown one.
            const auto [First, bFirst] = Pool.FirstPathOfKnownId.try_emplace(std::string(Id), std::string(EmotePath));
            if (bFirst || First->second == EmotePath) return true;
        }
        if (Pool.Unknown.contains(EmotePath)) return true;
    }

    // New to the process: it counts against the player who brings it, and
    // against the pool, which outlives every player. The player's count is
    // found outside the pool's lock, which is never held while taking the
    // world's.
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return Refuse("the player is in no world");
    auto& Brought = World->GetSubsystem<FEmoteState>().UnknownPathsBrought;
    const TWeakObjectPtr<APlayerController> Player(&Controller);
    const std::optional<FIpEndpoint> Source = SourceOf(Controller);
    const std::lock_guard Guard(Pool.Lock);
    // Another world may have brought it in the meantime.
    if (Pool.Unknown.contains(EmotePath)) return true;
    const auto Found = Brought.find(Player);
    const int32_t Taken = Found != Brought.end() ? Found->second : 0;
    const int32_t PlayerLimit = ZIvorevIzozuzo::Options()[CosmeticsSettings::EmoteUnknownPathLimit];
    if (Taken >= PlayerLimit)
        return Refuse(fmt::format("this player already brought {} emote paths that no table knows "
                                  "(EMOTE_UNKNOWN_PATH_LIMIT)",
                                  Taken));
    const auto FromSource = Source ? Pool.BroughtFrom.find(*Source) : Pool.BroughtFrom.end();
    const int32_t SourceTaken = FromSource != Pool.BroughtFrom.end() ? FromSource->second : 0;
    if (SourceTaken >= PlayerLimit)
        return Refuse(fmt::format("the players of its address already brought {} emote paths that no table knows "
                                  "(EMOTE_UNKNOWN_PATH_LIMIT)",
                                  SourceTaken));
    const int32_t PoolLimit = ZIvorevIzozuzo::Options()[CosmeticsSettings::EmoteUnknownPathPool];
    if (Pool.Unknown.size() >= static_cast<size_t>(PoolLimit))
        return Refuse(fmt::format("the process already keeps {} emote paths that no table knows "
                                  "(EMOTE_UNKNOWN_PATH_POOL)",
                                  Pool.Unknown.size()));
    Pool.Unknown.emplace(EmotePath);
    ++Brought[Player];
    if (Source) ++Pool.BroughtFrom[*Source];
    return true;
}

void ZorvEmoteSystem::OnLogout(APlayerController& Controller)
{
    if (UWorld* World = Controller.GetWorld())
        World->GetSubsystem<FEmoteState>().UnknownPathsBrought.erase(TWeakObjectPtr<APlayerController>(&Controller));
}

std::optional<std::string> ZorvEmoteSystem::AbilityPathFor(std::string_view EmotePath)
{
    const std::string_view Id = EmoteShortName(EmotePath);
    const ZorvEmoteAssets::FLookup Row = ZorvEmoteAssets::For(Id);
    if (Row.bFound)
    {
        if (Row.Asset.CustomAbility && !Row.Asset.CustomAbility->empty())
        {
            // A class path X.Y_C becomes its default object X.Default__Y_C.
            const std::string& Class = *Row.Asset.CustomAbility;
            const size_t Dot = Class.rfind('.');
            if (Dot == std::string::npos) return std::nullopt;
            return Class.substr(0, Dot) + ".Default__" + Class.substr(Dot + 1);
        }
        switch (Row.Asset.Kind)
        {
        case ZorvEmoteAssets::EEmoteKind::Spray: return std::string(SprayAbility);
        case ZorvEmoteAssets::EEmoteKind::Toy: return std::nullopt;
        default: return std::string(GenericEmoteAbility);
        }
    }
    EmoteLine("ZorvEmoteSystem: '{}' is not in ZorvEmoteAssets.Generated - falling back to the folder rule. Re-run "
              "Tools/EmoteTable/gen_emotes if this is a real 10.40 cosmetic.",
              PeerText(Id));
    if (EmoteContainsIgnoringCase(EmotePath, "/Sprays/")) return std::string(SprayAbility);
    if (EmoteContainsIgnoringCase(EmotePath, "/Toys/")) return std::nullopt;
    return std::string(GenericEmoteAbility);
}

std::optional<std::string> ZorvEmoteSystem::PortedMontagePath(std::string_view EmotePath, std::string_view EmoteId)
{
    if (ZorvEmoteAssets::For(EmoteId).bFound) return std::nullopt;
    if (!EmoteContainsIgnoringCase(EmotePath, "/Dances/")) return std::nullopt;
    if (!ZIvorevIzozuzo::Options()[CosmeticsSettings::EmotePortedMontage]) return std::nullopt;
    std::string_view Name = EmoteId;
    if (Name.size() >= 4 && ZorvCosmeticLoadout::SameName(Name.substr(0, 3), "EID") && Name[3] == '_')
        Name.remove_prefix(4);
    if (Name.empty()) return std::nullopt;
    return fmt::format("{}{}/Emote_{}_m.Emote_{}_m", PortedMontageFolder, Name, Name, Name);
}

void ZorvEmoteSystem::PlayEmoteItem(APlayerController& Controller, std::string_view EmotePath)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return;
    FEmoteState& State = World->GetSubsystem<FEmoteState>();
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr)
    {
        EmoteLine("ZorvEmoteSystem.PlayEmoteItem: no pawn to emote on, ignoring");
        return;
    }
    APlayerState* PlayerState = Pawn->PlayerState.Get();
    if (PlayerState == nullptr) PlayerState = Controller.PlayerState.Get();
    UZorvAbilitySystemComponent* Abilities = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (Abilities == nullptr)
    {
        EmoteLine("ZorvEmoteSystem.PlayEmoteItem: the player has no AbilitySystemComponent, ignoring");
        return;
    }
    if (Pawn->bIsDying)
    {
        EmoteLine("ZorvEmoteSystem.PlayEmoteItem: the pawn is dead, ignoring");
        return;
    }
    // The path goes to the asset registry, which refuses some and keeps
    // every one for good: checked before anything changes.
    if (!AdmitEmotePath(Controller, EmotePath)) return;
    const std::optional<std::string> Ability = AbilityPathFor(EmotePath);
    if (!Ability)
    {
        EmoteLine("ZorvEmoteSystem.PlayEmoteItem: '{}' is a toy - its ability is ToySpawnAbility inside the asset, "
                  "which this server cannot read. Ignoring.",
                  PeerText(EmotePath));
        return;
    }

    UObject* const Previous = Pawn->LastReplicatedEmoteExecuted;
    StopEmote(Controller, "a new emote started");
    UObject* const Emote = UAssetRegistry::GetOrCreate(EmotePath);
    if (Previous != nullptr && Controller.Pawn.Get() != nullptr && Emote == Previous)
    {
        // Onlookers need the emptied emote on its own, or the same emote set
        // again is no change to them.
        if (World->NetDriver) World->NetDriver->FlushActorProperties(*Pawn);
        EmoteLine("ZorvEmoteSystem: the same emote again - pushed handle 70's null on its own so onlookers get a "
                  "change to notify on.");
    }

    const FGameplayAbilitySpec Spec =
        UZorvAbilitySystemComponent::GrantAbility(*Abilities, UAssetRegistry::GetOrCreate(*Ability), Emote, -1, false);
    Pawn->EmoteSpecHandle = Spec.Handle;

    const std::string_view Id = EmoteShortName(EmotePath);
    const ZorvEmoteAssets::FLookup BuiltIn = ZorvEmoteAssets::For(Id);
    std::optional<ZorvEmoteAssets::FEmoteAsset> Row;
    if (BuiltIn.bFound) Row = BuiltIn.Asset;
    else if (ExtraCosmeticLoadout::FEmoteLookup Extra = ExtraCosmeticLoadout::EmoteFor(Id); Extra.bFound)
        Row = std::move(Extra.Emote);
    if (Row)
    {
        Pawn->bMovingEmote = Row->bMovingEmote;
        Pawn->bMovingEmoteForwardOnly = Row->bMoveForwardOnly;
        Pawn->EmoteWalkSpeed = std::isnan(Row->WalkForwardSpeed) ? 0.0f : Row->WalkForwardSpeed;
        if (Row->bMovingEmote)
            EmoteLine("ZorvEmoteSystem: '{}' is a MOVING emote (forwardOnly={}, speed={}) - handles 52/53/71 go out "
                      "with it.",
                      Row->DisplayName.value_or(""), BoolText(Pawn->bMovingEmoteForwardOnly),
                      FormatShortest(Pawn->EmoteWalkSpeed));
    }
    Pawn->LastReplicatedEmoteExecuted = Emote;

    const bool bSpray = *Ability == SprayAbility;
    const bool bEmoji = BuiltIn.bFound && BuiltIn.Asset.Kind == ZorvEmoteAssets::EEmoteKind::Emoji;
    Pawn->bWeaponHolstered = !bSpray && !bEmoji;
    if (bEmoji) State.QueueEmojiCue(*Pawn, Emote);
    if (bSpray) ZorvSpraySystem::Paint(World->GetSubsystem<ZorvSpraySystem>(), Controller, Emote);

    std::optional<std::string> Montage;
    if (BuiltIn.bFound && BuiltIn.Asset.Montage && !BuiltIn.Asset.Montage->empty()) Montage = BuiltIn.Asset.Montage;
    else Montage = PortedMontagePath(EmotePath, Id);
    if (Montage)
    {
        ZorvOnlookerMontages::PlayAbilityMontage(*Pawn, *Montage, EmoteMontageBlend);
        EmoteLine("ZorvEmoteSystem: onlookers get montage {} (ForcePlayBit now {})", EmoteShortName(*Montage),
                  BoolText(Pawn->RepAnimMontageInfo.ForcePlayBit));
    }
    else
    {
        Pawn->RepAnimMontageInfo.AnimMontage = nullptr;
        Pawn->RepAnimMontageInfo.IsStopped = true;
    }

    if (!World->NetDriver) return;
    World->NetDriver->FlushAbilitySystemComponent(*PlayerState);
    const FPredictionKey Key = EmoteServerKey(State);
    World->NetDriver->SendClientActivateAbilitySucceed(*PlayerState, *Abilities, Spec.Handle, Key);
    EmoteLine("ZorvEmoteSystem.PlayEmoteItem: {} plays '{}' via {} as spec handle {} (server prediction key {})",
              PlayerState->Name.ToString(), PeerText(EmotePath), EmoteShortName(*Ability), Spec.Handle, Key.Current);
}

void ZorvEmoteSystem::StopEmote(AController& Controller, std::string_view Reason)
{
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr || Pawn->EmoteSpecHandle == 0) return;
    const int32_t Handle = Pawn->EmoteSpecHandle;
    Pawn->EmoteSpecHandle = 0;
    Pawn->LastReplicatedEmoteExecuted = nullptr;
    Pawn->bWeaponHolstered = false;
    Pawn->RepAnimMontageInfo.IsStopped = true;
    Pawn->bMovingEmote = false;
    Pawn->bMovingEmoteForwardOnly = false;
    Pawn->EmoteWalkSpeed = 0.0f;
    APlayerState* PlayerState = Pawn->PlayerState.Get();
    if (PlayerState == nullptr) PlayerState = Controller.PlayerState.Get();
    if (PlayerState != nullptr && PlayerState->AbilitySystemComponent != nullptr)
        UZorvAbilitySystemComponent::ClearAbility(*PlayerState->AbilitySystemComponent, Handle);
    EmoteLine("ZorvEmoteSystem.StopEmote: emote spec handle {} cleared ({})", Handle, Reason);
}

bool ZorvEmoteSystem::OnAbilityEnded(APlayerController& Controller, int32_t Handle, std::string_view Reason)
{
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr || Handle == 0 || Handle != Pawn->EmoteSpecHandle) return false;
    if (auto* Mech = ExactClass::AsExactly<AZorvMechVehicle>(Pawn->VehicleStateRep.Vehicle.Get()))
        StopMechEmote(*Mech, Reason);
    StopEmote(Controller, Reason);
    return true;
}

void ZorvEmoteSystem::Tick(UWorld& World, float Now)
{
    FEmoteState& State = World.GetSubsystem<FEmoteState>();
    std::vector<FPendingEmojiCue>& Pending = State.PendingEmojiCues;
    if (Pending.empty()) return;
    for (size_t Index = Pending.size(); Index-- > 0;)
    {
        if (!Pending[Index].IsDueAt(Now)) continue;
        const FPendingEmojiCue Cue = Pending[Index];
        Pending.erase(Pending.begin() + std::ptrdiff_t(Index));
        APawn* Pawn = Cue.Pawn.Get();
        if (Pawn == nullptr || Pawn->bIsDying || Pawn->LastReplicatedEmoteExecuted != Cue.EmoteAsset)
        {
            Log::Line("ZorvEmoteSystem: the emoji throw was interrupted before it left the hand - cue dropped, which "
                      "is what the montage notify would have done.");
            continue;
        }
        int32_t Sent = 0;
        if (World.NetDriver)
        {
            const int32_t Tag = ZorvGameplayTags::IndexOrWarn(EmojiCueTag);
            const TWeakObjectPtr<UObject> Key(Pawn);
            for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
            {
                if (Connection == nullptr) continue;
                const auto Found = Connection->ActorChannels.find(Key);
                if (Found == Connection->ActorChannels.end() || Found->second == nullptr) continue;
                auto* Channel = dynamic_cast<UActorChannel*>(Found->second);
                if (Channel != nullptr && SendGameplayCueExecutedWithParams(*Channel, Tag, Cue.EmoteAsset, FVector{}))
                    ++Sent;
            }
        }
        Log::Format("ZorvEmoteSystem: emoji cue {} -> {} client(s), SourceObject={}{}", EmojiCueTag, Sent,
                              Cue.EmoteAsset != nullptr ? Cue.EmoteAsset->Name.ToString() : std::string("None"),
                              Sent == 0 ? " (nobody has the pawn's channel open - nothing will be seen)" : "");
    }
}

void ZorvEmoteSystem::PlayMechEmote(APlayerController& Controller, AZorvMechVehicle& Mech, std::string_view EmotePath)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return;
    if (!AdmitEmotePath(Controller, EmotePath)) return;
    const std::string_view Id = EmoteShortName(EmotePath);
    UZorvAbilitySystemComponent* Abilities = Mech.OverrideAbilitySystemComponent;
    if (World->Options[CosmeticsSettings::MechEmoteOnMech] && Abilities != nullptr)
    {
        if (Mech.EmoteAbilityHandle >= 0) UZorvAbilitySystemComponent::ClearAbility(*Abilities, Mech.EmoteAbilityHandle);
        const std::string Ability = AbilityPathFor(EmotePath).value_or(std::string(GenericEmoteAbility));
        FGameplayAbilitySpec Spec = UZorvAbilitySystemComponent::GrantAbility(
            *Abilities, UAssetRegistry::GetOrCreate(Ability), UAssetRegistry::GetOrCreate(EmotePath), -1, false);
        Mech.EmoteAbilityHandle = Spec.Handle;
        if (World->NetDriver) World->NetDriver->FlushAbilitySystemComponent(Mech);
        const FPredictionKey Key = EmoteServerKey(World->GetSubsystem<FEmoteState>());
        // The granted spec keeps the key it was activated with.
        for (FGameplayAbilitySpec& Granted : Abilities->ActivatableAbilities.Items)
            if (Granted.Handle == Spec.Handle) Granted.ActivationPredictionKey = Key;
        if (World->NetDriver) World->NetDriver->SendClientActivateAbilitySucceed(Mech, *Abilities, Spec.Handle, Key);
        EmoteLine("ZorvEmoteSystem: {}'s emote ability started on {}'s OWN ability system (spec {}) - "
                  "MECH_EMOTE_ON_MECH=0 to leave it out.",
                  PeerText(Id), Mech.Name.ToString(), Spec.Handle);
    }
    UObject* const Emote = UAssetRegistry::GetOrCreate(EmotePath);
    std::string_view Montage = MechMontage;
    if (EmotePath != MechSpinEmote)
        if (const ZorvEmoteAssets::FLookup Row = ZorvEmoteAssets::For(Id);
            Row.bFound && Row.Asset.Montage && !Row.Asset.Montage->empty())
            Montage = *Row.Asset.Montage;
    Mech.LastReplicatedEmoteExecuted = Emote;
    ZorvOnlookerMontages::PlayAbilityMontage(Mech, Montage, EmoteMontageBlend);
    if (World->NetDriver) World->NetDriver->FlushActorProperties(Mech);
    EmoteLine("ZorvEmoteSystem: {} is dancing {} (montage {}, ForcePlayBit now {}) - the driver stays seated.",
              Mech.Name.ToString(), PeerText(Id), EmoteShortName(Montage), BoolText(Mech.RepAnimMontageInfo.ForcePlayBit));
}

void ZorvEmoteSystem::StopMechEmote(AZorvMechVehicle& Mech, std::string_view Reason)
{
    if (Mech.EmoteAbilityHandle >= 0 && Mech.OverrideAbilitySystemComponent != nullptr)
    {
        UZorvAbilitySystemComponent::ClearAbility(*Mech.OverrideAbilitySystemComponent, Mech.EmoteAbilityHandle);
        Mech.EmoteAbilityHandle = -1;
    }
    if (Mech.RepAnimMontageInfo.AnimMontage == nullptr && Mech.LastReplicatedEmoteExecuted == nullptr) return;
    Mech.LastReplicatedEmoteExecuted = nullptr;
    Mech.RepAnimMontageInfo.AnimMontage = nullptr;
    Mech.RepAnimMontageInfo.IsStopped = true;
    if (UWorld* World = Mech.GetWorld(); World != nullptr && World->NetDriver) World->NetDriver->FlushActorProperties(Mech);
    EmoteLine("ZorvEmoteSystem: {} stopped dancing - {}.", Mech.Name.ToString(), Reason);
}

std::optional<int32_t> ZorvEmoteSystem::MechEmoteHandle(const AZorvMechVehicle& Mech)
{
    if (Mech.EmoteAbilityHandle < 0) return std::nullopt;
    return Mech.EmoteAbilityHandle;
}

} // namespace vorel
