#include "Replication/NativeClassNetCache.h"

#include "Core/Class.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/Utf16.h"
#include "Replication/ReplicationSettings.h"
#include "Replication/VehicleNetCaches.h"
#include "Replication/WeaponNetCaches.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace vorel
{
namespace
{

// Field indices real client traffic carried for these names, on the player
// controller chain (the pawn chain for Controller and RemoteViewPitch).
constexpr NativeClassNetCache::FCapturePair NativeCapturePairs[] = {
    {"AttachmentReplication", 0},
    {"bReplicateMovement", 3},
    {"ReplicatedMovement", 8},
    {"Controller", 10},
    {"ClientSetRotation", 11},
    {"RemoteViewPitch", 12},
    {"ClientCapBandwidth", 16},
    {"ClientEnableNetworkVoice", 19},
    {"ClientFlushLevelStreaming", 21},
    {"ClientGotoState", 24},
    {"ClientRestart", 39},
    {"ClientRetryClientRestart", 40},
    {"ClientReturnToMainMenuWithTextReason", 42},
    {"ClientSetCameraMode", 45},
    {"ClientSetHUD", 48},
    {"ClientSetViewTarget", 50},
    {"ClientUpdateMultipleLevelsStreamingStatus", 60},
    {"ServerAcknowledgePossession", 64},
    {"ServerShortTimeout", 76},
    {"ServerUpdateLevelVisibility", 80},
    {"ServerUpdateMultipleLevelsVisibility", 81},
    {"ClientActivateSlot", 109},
    {"ClientForceWorldInventoryUpdate", 124},
    {"ClientOnGenericPlayerInitialization", 127},
    {"ClientRegisterWithParty", 135},
    {"ClientSetSpectatorCamera", 142},
    {"ClientSpawnWeakSpotOnBuildingActor", 143},
    {"ClientStopUIFeedbackEvent", 145},
    {"ClientTriggerUIFeedbackEvent", 147},
    {"ServerAttemptAircraftJump", 164},
    {"ServerBeginEditingBuildingActor", 168},
    {"ServerClientPawnLoaded", 174},
    {"ServerCreateBuildingActor", 177},
    {"ServerEditBuildingActor", 183},
    {"ServerEndEditingBuildingActor", 185},
    {"ServerExecuteInventoryItem", 186},
    {"ServerLoadingScreenDropped", 195},
    {"ServerModifyStat", 196},
    {"ServerOnMaterialSelection", 197},
    {"ServerReadyToStartMatch", 200},
    {"ServerRepairBuildingActor", 205},
    {"ServerReturnToMainMenu", 211},
    {"ServerSendClientProgressUpdate", 212},
    {"ServerSetClientHasFinishedLoading", 215},
    {"ServerSetHero", 216},
    {"ServerSetPartyOwner", 219},
    {"ClientOnPawnDied", 275},
    {"ClientOnPawnSpawned", 277},
    {"ServerAttemptExitVehicle", 284},
    {"ServerClientIsReadyToRespawn", 358},
    {"ServerSetShouldSwapPickup", 384},
};

// Sent by the server, never seen in the capture.
constexpr std::string_view NativeUnverifiedSenders[] = {"ClientReceiveKillNotification"};

// The invariant lower-case mapping of one UTF-16 unit for the letters of the
// Latin, Greek and Cyrillic blocks; every other unit maps to itself. Field
// names are identifiers, so this covers any name a client class declares.
char16_t ChainOrderLowerUnit(char16_t Unit)
{
    if (Unit < 0x80) return Unit >= u'A' && Unit <= u'Z' ? char16_t(Unit + 0x20) : Unit;
    if ((Unit >= 0xC0 && Unit <= 0xDE && Unit != 0xD7) || (Unit >= 0x391 && Unit <= 0x3AB && Unit != 0x3A2) ||
        (Unit >= 0x410 && Unit <= 0x42F))
        return char16_t(Unit + 0x20);
    if (Unit >= 0x400 && Unit <= 0x40F) return char16_t(Unit + 0x50);
    // Latin Extended-A pairs upper/lower; U+0130 (dotted I) and U+0131 have no
    // single-unit partner in the invariant mapping and stay as they are.
    if ((Unit >= 0x100 && Unit <= 0x12F) || (Unit >= 0x132 && Unit <= 0x137) || (Unit >= 0x14A && Unit <= 0x177))
        return Unit % 2 == 0 ? char16_t(Unit + 1) : Unit;
    if ((Unit >= 0x139 && Unit <= 0x148) || (Unit >= 0x179 && Unit <= 0x17E))
        return Unit % 2 == 1 ? char16_t(Unit + 1) : Unit;
    if (Unit == 0x178) return 0xFF;
    return Unit;
}

bool ChainOrderIsAscii(std::string_view Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

std::u16string ChainOrderLowerUnits(std::string_view Text)
{
    std::u16string Units;
    FUtf16::ForEachUnit(Text, [&](char16_t Unit) { Units.push_back(ChainOrderLowerUnit(Unit)); });
    return Units;
}

// The names of one level are distinct under the chain order (checked when the
// levels are built), so sorting needs no tie-breaker.
std::vector<std::string> ChainOrderSortedCopy(std::vector<std::string> Names)
{
    std::sort(Names.begin(), Names.end(), NativeClassNetCache::ChainOrderLess);
    return Names;
}

std::string ChainOrderIndexText(const FFieldNetCache* Field, std::string_view Missing)
{
    return Field ? std::to_string(Field->FieldNetIndex) : std::string(Missing);
}

// A building actor of exactly one of these classes has a level of its own;
// tested in this order.
constexpr std::pair<std::string_view, ENativeChainLevel> NetCacheGetBuildingClasses[] = {
    {"AZorvJunkRiftAmmoBox", ENativeChainLevel::JunkRiftAmmoBoxLevel},
    {"AZorvJunkRiftResourceBox", ENativeChainLevel::JunkRiftResourceBoxLevel},
    {"AZorvJunkRiftDroneBox", ENativeChainLevel::JunkRiftDroneBoxLevel},
    {"AZorvDidodezoMine", ENativeChainLevel::DidodezoMineLevel},
    {"AZorvSleepyStar", ENativeChainLevel::SleepyStarLevel},
    {"AZorvJunkRiftDrop", ENativeChainLevel::JunkRiftDropLevel},
    {"AZorvDudeBroVent", ENativeChainLevel::DudeBroVentLevel},
    {"AZorvPossessedProp", ENativeChainLevel::PossessedPropLevel},
    {"AZorvOrvaneSupplyDrop", ENativeChainLevel::SupplyDropLevel},
    {"AZorvVendingMachine", ENativeChainLevel::VendingMachineLevel},
    {"ABGAOstrichShieldBubble", ENativeChainLevel::OstrichShieldBubbleLevel},
    {"AZorvRaduriRift", ENativeChainLevel::RaduriRiftLevel},
};

// Projectiles of the base projectile class, by the name of their class.
constexpr std::pair<std::string_view, ENativeChainLevel> NetCacheGetProjectileClasses[] = {
    {"B_Prj_Orvane_BadgerBangs_C", ENativeChainLevel::BadgerBangsProjectileLevel},
    {"B_Prj_Orvane_ZavudUdavod_C", ENativeChainLevel::ZavudUdavodProjectileLevel},
    {"B_Prj_Hook_Orvane_C", ENativeChainLevel::HookProjectileLevel},
    {"B_Prj_BadgerGrape_Orvane_C", ENativeChainLevel::HookProjectileLevel},
    {"B_Prj_GrenadeLauncher_Prox_Orvane_C", ENativeChainLevel::ProximityGrenadeLevel},
};

// Actors of exactly these classes, tested in this order after the others.
constexpr std::pair<std::string_view, ENativeChainLevel> NetCacheGetExactClasses[] = {
    {"AZorvMechVehicle", ENativeChainLevel::MechBlueprintLevel},
    {"AZorvRaduriPawn", ENativeChainLevel::RaduriPawnLevel},
    {"AZorvSpecialActorReplicationInfo", ENativeChainLevel::SpecialActorReplicationInfoLevel},
    {"AZorvVolumeManager", ENativeChainLevel::VolumeManagerLevel},
    {"AZorvPropertyOverrideReplShared", ENativeChainLevel::PropertyOverrideReplSharedLevel},
    {"AZorvInventory", ENativeChainLevel::InventoryLevel},
    {"AZorvBroadcastRemoteClientInfo", ENativeChainLevel::BroadcastRemoteClientInfoLevel},
    {"AGameState", ENativeChainLevel::GameStateOrvaneLevel},
    {"APlayerController", ENativeChainLevel::PlayerControllerOrvaneLevel},
};

std::optional<ENativeChainLevel> NetCacheGetSignalLevel(int32_t SignalKind)
{
    if (SignalKind == 1) return ENativeChainLevel::CreativeTriggerLevel;
    if (SignalKind == 2) return ENativeChainLevel::CreativeButtonLevel;
    return std::nullopt;
}

// The start-up check's lines over a set of built levels.
template <typename FChainOf>
std::vector<std::string> ChainOrderStartupLines(const RErederIzuravi& Settings, FChainOf&& Chain)
{
    if (!Settings[ReplicationSettings::VerifyNetFields]) return {};
    return NativeClassNetCache::VerifyLines(Chain(ENativeChainLevel::PlayerControllerOrvaneLevel),
                                            Chain(ENativeChainLevel::PlayerPawnBlueprintLevel),
                                            Chain(ENativeChainLevel::MechBlueprintLevel));
}

// The native levels, built once on first use with the start-up check.
struct FNativeChainLevelsBuilt
{
    std::vector<std::unique_ptr<FClassNetCache>> Levels;
};

const FNativeChainLevelsBuilt& NativeChainLevelsBuilt()
{
    // The runtime's once-only initialisation: concurrent first users wait for
    // it, and nothing is written afterwards, so lookups take no lock.
    static const FNativeChainLevelsBuilt Built = [] {
        FNativeChainLevelsBuilt Result{NativeClassNetCache::BuildLevels(NativeClassNetCache::DeclaredLists())};
        const auto Chain = [&](ENativeChainLevel Level) -> const FClassNetCache& {
            return *Result.Levels[static_cast<size_t>(Level)];
        };
        for (const std::string& Line : ChainOrderStartupLines(ZIvorevIzozuzo::Options(), Chain))
            Log::Line(Line);
        return Result;
    }();
    return Built;
}

} // namespace

bool NativeClassNetCache::ChainOrderLess(std::string_view A, std::string_view B)
{
    if (ChainOrderIsAscii(A) && ChainOrderIsAscii(B))
    {
        const size_t Common = std::min(A.size(), B.size());
        for (size_t Index = 0; Index < Common; ++Index)
        {
            const char16_t UnitA = ChainOrderLowerUnit(static_cast<unsigned char>(A[Index]));
            const char16_t UnitB = ChainOrderLowerUnit(static_cast<unsigned char>(B[Index]));
            if (UnitA != UnitB) return UnitA < UnitB;
        }
        return A.size() < B.size();
    }
    // Outside ASCII the order is that of UTF-16 units, not of UTF-8 bytes
    // (they differ for characters beyond the basic plane).
    return ChainOrderLowerUnits(A) < ChainOrderLowerUnits(B);
}

std::vector<std::string> NativeClassNetCache::OwnFieldsSorted(std::span<const std::string> Names)
{
    return ChainOrderSortedCopy(std::vector<std::string>(Names.begin(), Names.end()));
}

std::vector<std::string> NativeClassNetCache::OwnFieldsSorted(std::span<const char* const> Names)
{
    return ChainOrderSortedCopy(std::vector<std::string>(Names.begin(), Names.end()));
}

std::optional<std::pair<std::string, std::string>> NativeClassNetCache::FindOrderCollision(
    std::span<const std::string> Sorted)
{
    for (size_t Index = 1; Index < Sorted.size(); ++Index)
    {
        if (!ChainOrderLess(Sorted[Index - 1], Sorted[Index]) && !ChainOrderLess(Sorted[Index], Sorted[Index - 1]))
            return std::pair{Sorted[Index - 1], Sorted[Index]};
    }
    return std::nullopt;
}

NativeClassNetCache::FDeclaredLists NativeClassNetCache::DeclaredLists()
{
    FDeclaredLists Lists;
    for (const FNativeChainLevelRow& Row : NativeChainLevels::Rows())
        Lists[static_cast<size_t>(Row.Level)].assign(Row.Fields.begin(), Row.Fields.end());
    return Lists;
}

std::vector<std::unique_ptr<FClassNetCache>> NativeClassNetCache::BuildLevels(const FDeclaredLists& Declared)
{
    // Sort every list first, then build super levels first: the rows are in
    // that order already.
    std::vector<std::vector<std::string>> Sorted;
    Sorted.reserve(Declared.size());
    for (size_t Index = 0; Index < Declared.size(); ++Index)
    {
        Sorted.push_back(OwnFieldsSorted(std::span<const std::string>(Declared[Index])));
        if (const auto Collision = FindOrderCollision(Sorted.back()))
            throw std::logic_error(fmt::format("NativeClassNetCache: level {} declares '{}' and '{}', which the chain "
                                               "order cannot tell apart",
                                               NativeChainLevels::Rows()[Index].Name, Collision->first,
                                               Collision->second));
    }
    std::vector<std::unique_ptr<FClassNetCache>> Levels(NativeChainLevelCount);
    for (const FNativeChainLevelRow& Row : NativeChainLevels::Rows())
    {
        const FClassNetCache* Super = nullptr;
        if (Row.Super)
        {
            Super = Levels[static_cast<size_t>(*Row.Super)].get();
            if (!Super)
                throw std::logic_error(fmt::format("NativeClassNetCache: level {} is listed before its super level",
                                                   Row.Name));
        }
        Levels[static_cast<size_t>(Row.Level)] =
            std::make_unique<FClassNetCache>(Super, std::move(Sorted[static_cast<size_t>(Row.Level)]));
    }
    return Levels;
}

const FClassNetCache& NativeClassNetCache::Level(ENativeChainLevel Level)
{
    return *NativeChainLevelsBuilt().Levels[static_cast<size_t>(Level)];
}

const FClassNetCache& NativeClassNetCache::Get(const FNetCacheActorFacts& Actor)
{
    using Id = ENativeChainLevel;
    const std::string_view Exact = Actor.ServerClass;
    if (Actor.bIsWeapon) return ZorvWeaponNetCaches::For(Actor.Class, ActorLevel());
    if (Exact == "AZorvOrvaneVehicle") return ZorvVehicleNetCaches::For(Actor.Class, OrvaneVehicleLevel());
    if (Exact == "ABGAOstrichDrop") return Level(Id::OstrichDropLevel);
    if (Exact == "AZorvJunkRiftSpawner") return Level(Id::JunkRiftSpawnerLevel);
    if (Actor.bIsDeployedActor)
    {
        if (Actor.bIsCreativeBarrel) return Level(Id::CreativeBarrelLevel);
        if (const auto Signal = NetCacheGetSignalLevel(Actor.SignalKind)) return Level(*Signal);
        // Suffixes compare exactly: a path ending in the lower-case form is no rift portal.
        if (Actor.DeployedClassPath && Actor.DeployedClassPath->ends_with(".ZOV_RiftPortal_Orvane_C"))
            return Level(Id::RiftPortalLevel);
        if (Actor.DeployedClassPath && Actor.DeployedClassPath->ends_with(".ZOV_RiftPortal_Item_Orvane_C"))
            return Level(Id::RiftPortalItemLevel);
        return ActorLevel();
    }
    if (Exact == "AZorvMinigame") return Level(Id::MinigamePropHuntLevel);
    if (Actor.bIsBuildingActor)
    {
        if (const auto Signal = NetCacheGetSignalLevel(Actor.SignalKind)) return Level(*Signal);
        for (const auto& [Class, BuildingLevel] : NetCacheGetBuildingClasses)
        {
            if (Exact == Class) return Level(BuildingLevel);
        }
        // Any other building actor has only the actor fields on the wire.
        return ActorLevel();
    }
    if (Exact == "AZorvProjectileBase")
    {
        if (Actor.Class && !Actor.Class->Name.IsNone())
        {
            thread_local std::string ClassName;
            ClassName.clear();
            Actor.Class->Name.AppendString(ClassName);
            for (const auto& [Name, ProjectileLevel] : NetCacheGetProjectileClasses)
            {
                if (ClassName == Name) return Level(ProjectileLevel);
            }
        }
        return ActorLevel();
    }
    for (const auto& [Class, ExactLevel] : NetCacheGetExactClasses)
    {
        if (Exact == Class) return Level(ExactLevel);
    }
    if (Actor.bIsController) return Level(Id::ControllerLevel);
    if (Actor.bIsPawn) return Level(Id::PlayerPawnBlueprintLevel);
    if (Exact == "APlayerState") return Level(Id::PlayerStateOrvaneLevel);
    return ActorLevel();
}

const FClassNetCache& NativeClassNetCache::ForAbilityInstance(std::optional<std::string_view> InstanceClassName)
{
    if (InstanceClassName && *InstanceClassName == "GA_Orvane_TNT_WithTrajectory_C")
        return Level(ENativeChainLevel::TrajectoryThrowLevel);
    return Level(ENativeChainLevel::AbilityInstanceLevel);
}

std::span<const NativeClassNetCache::FCapturePair> NativeClassNetCache::CaptureTable()
{
    return NativeCapturePairs;
}

std::span<const std::string_view> NativeClassNetCache::UnverifiedSenders()
{
    return NativeUnverifiedSenders;
}

std::vector<std::string> NativeClassNetCache::VerifyLines(const FClassNetCache& Controller,
                                                          const FClassNetCache& Pawn, const FClassNetCache& Mech)
{
    std::vector<std::string> Mismatches;
    std::vector<std::string_view> Missing;
    for (const FCapturePair& Pair : CaptureTable())
    {
        const FFieldNetCache* InController = Controller.GetFromName(Pair.Name);
        const FFieldNetCache* InPawn = Pawn.GetFromName(Pair.Name);
        if (!InController && !InPawn)
        {
            Missing.push_back(Pair.Name);
            continue;
        }
        const bool bHolds = (InController && InController->FieldNetIndex == Pair.Index) ||
                            (InPawn && InPawn->FieldNetIndex == Pair.Index);
        if (!bHolds)
            Mismatches.push_back(fmt::format("{}: capture says {}, we have PC={} Pawn={}", Pair.Name, Pair.Index,
                                             ChainOrderIndexText(InController, "-"),
                                             ChainOrderIndexText(InPawn, "-")));
    }

    std::vector<std::string> Lines;
    if (!Mismatches.empty() || !Missing.empty())
    {
        Lines.emplace_back("NativeClassNetCache: FIELD INDEX CHECK FAILED against the VR3.0 capture. Every RPC on "
                           "the affected chain is landing on the wrong UFunction - fix the field tables before "
                           "trusting anything else. (VERIFY_NET_FIELDS=0 silences this.)");
        for (const std::string& Mismatch : Mismatches) Lines.push_back("  MISMATCH " + Mismatch);
        for (const std::string_view Name : Missing)
            Lines.push_back(fmt::format("  MISSING  {}: in the capture, in neither of our field tables", Name));
        return Lines;
    }
    Lines.push_back(fmt::format("NativeClassNetCache: all {} capture-known FieldNetIndex values match "
                                "(PlayerController and Pawn chains).",
                                CaptureTable().size()));

    const FFieldNetCache* OnMech = Mech.GetFromName("ServerMoveNoBase");
    const FFieldNetCache* OnPawn = Pawn.GetFromName("ServerMoveNoBase");
    const bool bAgree = (!OnMech && !OnPawn) || (OnMech && OnPawn && OnMech->FieldNetIndex == OnPawn->FieldNetIndex);
    Lines.push_back(fmt::format("NativeClassNetCache: the M.A.R.D.O. chain has {} fields (the player pawn has {}); "
                                "ServerMoveNoBase is {} on the mech and {} on a player{}",
                                Mech.GetMaxIndex(), Pawn.GetMaxIndex(), ChainOrderIndexText(OnMech, "MISSING"),
                                ChainOrderIndexText(OnPawn, "MISSING"),
                                bAgree ? "." : " - THOSE SHOULD MATCH, a chain level is wrong."));

    for (const std::string_view Name : UnverifiedSenders())
        Lines.push_back(fmt::format("NativeClassNetCache: {} is NOT among the capture-verified indices - we compute "
                                    "FieldNetIndex={}. If the elimination feed does not appear, this number is the "
                                    "first thing to doubt.",
                                    Name, ChainOrderIndexText(Controller.GetFromName(Name), "MISSING")));
    return Lines;
}

std::vector<std::string> NativeClassNetCache::StartupReport(const RErederIzuravi& Settings)
{
    return ChainOrderStartupLines(Settings,
                                  [](ENativeChainLevel Chain) -> const FClassNetCache& { return Level(Chain); });
}

} // namespace vorel
