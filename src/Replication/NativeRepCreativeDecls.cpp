// The creative devices (the four signal devices, the speed sign, the plot
// portal and volume), the minigame and its settings building, the minigame
// and plot components the component writers send by name, and the element
// lists of their arrays: own entries in the client's handle order and the
// value source of every modelled entry.
#include "Replication/NativeRepDecl.h"

#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/MinigamePlayer.h"
#include "Game/Creative/PlaysetLevelStreamComponent.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Game/Creative/ZorvLevelSaveComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Zones/ZorvSpeedSign.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/CustomDeltaFields.h"
#include "Replication/FastArrayItemWriters.h"
#include "Replication/NativeRepLayouts.h"

#include <algorithm>

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow CreativeTriggerPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "ChannelIndex", K::Int, 0, R::Placeholder},
    {70, "DeviceCurrentState", K::ByteEnum, 3, R::Modelled},
};
constexpr FRepDeclRow CreativeButtonPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "DeviceCurrentState", K::ByteEnum, 3, R::Modelled},
};
constexpr FRepDeclRow CreativeHudMessagePropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "HideReceiverFlashCount", K::ByteEnum, 256, R::Modelled},
    {70, "ShowReceiverFlashServerTime", K::Float, 0, R::Modelled},
};
constexpr FRepDeclRow CreativeScoreManagerPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "ScoreManagerEnabled", K::Bool, 0, R::Modelled},
    {70, "ScoreManagerNextScore", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow SpeedSignPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "VehicleSpeed", K::Float, 0, R::Modelled},
};
constexpr FRepDeclRow CreativePortalPropsRows[] = {
    {38, "bReturnToCreativeHub", K::Bool, 0, R::Placeholder},
    {39, "bInErrorState", K::Bool, 0, R::Placeholder},
    {40, "bUserInitiatedLoad", K::Bool, 0, R::Modelled},
    {41, "IslandInfo.CreatorName", K::String, 0, R::Placeholder},
    {42, "IslandInfo.SupportCode", K::String, 0, R::Placeholder},
    {43, "IslandInfo.Mnemonic", K::String, 0, R::Placeholder},
    {44, "IslandInfo.Version", K::Int, 0, R::Placeholder},
    {45, "IslandInfo.LinkTitle", K::EmptyDynamicArray, 0, R::Placeholder},
    {46, "IslandInfo.AltTitle", K::Text, 0, R::Placeholder},
    {47, "IslandInfo.LinkTagline", K::EmptyDynamicArray, 0, R::Placeholder},
    {48, "IslandInfo.IslandIntroduction", K::EmptyDynamicArray, 0, R::Placeholder},
    {49, "IslandInfo.LinkYoutubeId", K::String, 0, R::Placeholder},
    {50, "IslandInfo.ImageUrl", K::String, 0, R::Placeholder},
    {51, "IslandInfo.IslandType", K::String, 0, R::Placeholder},
    {52, "IslandInfo.QuestContextTag", K::String, 0, R::Placeholder},
    {53, "IslandInfo.AccountId", K::String, 0, R::Placeholder},
    {54, "VolumeStatus", K::Text, 0, R::Placeholder},
    {55, "CurrentPopulation", K::ByteEnum, 0, R::Placeholder},
    {56, "OwningPlayer", K::NetId, 0, R::Modelled},
    {57, "PlayersReady", K::StructArray, 0, R::Modelled},
    {58, "bIsPublishedPortal", K::Bool, 0, R::Placeholder},
    {59, "TeleportLocation", K::Vector, 0, R::Placeholder},
    {60, "bPortalOpen", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow NetIdElementPropsRows[] = {
    {1, "Element", K::NetId, 0, R::Modelled},
};
constexpr FRepDeclRow VolumePropsRows[] = {
    {38, "bNeverAllowSaving", K::Bool, 0, R::Placeholder},
    {39, "bShowPublishWatermark", K::Bool, 0, R::Placeholder},
    {40, "CurrentPlayset", K::ObjectRef, 0, R::Modelled},
    {41, "VolumeState", K::ByteEnum, 4, R::Modelled},
};
constexpr FRepDeclRow MinigameSettingsLayoutRows[] = {
    {16, "GameDescriptionData", K::EmptyDynamicArray, 0, R::Placeholder},
    {17, "GameNameData", K::Text, 0, R::Placeholder},
    {18, "TamerixString", K::String, 0, R::Placeholder},
    {19, "SettingsVolume", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow MinigameLayoutRows[] = {
    {16, "UIExtensionTags", K::GameplayTagContainer, 0, R::Modelled},
    {17, "TimeLimit", K::Float, 0, R::Modelled},
    {18, "CurrentRound", K::Int, 0, R::Modelled},
    {19, "TotalRounds", K::Int, 0, R::Modelled},
    {20, "PlayerArray.Players", K::EmptyDynamicArray, 0, R::Placeholder},
    {21, "SpectatingPlayerArray.Players", K::EmptyDynamicArray, 0, R::Placeholder},
    {22, "EndConditionArray", K::EmptyDynamicArray, 0, R::Placeholder},
    {23, "DisplayName", K::Text, 0, R::Placeholder},
    {24, "AutoStartDelay", K::Int, 0, R::Placeholder},
    {25, "SpawnLocationSetting", K::ByteEnum, 0, R::Placeholder},
    {26, "PostGameSpawnLocationSetting", K::ByteEnum, 0, R::Placeholder},
    {27, "WarmupDuration", K::Float, 0, R::Modelled},
    {28, "PostGameResetDelay", K::Float, 0, R::Modelled},
    {29, "GameWinnerDisplayTime", K::Float, 0, R::Modelled},
    {30, "GameScoreDisplayTime", K::Float, 0, R::Modelled},
    {31, "RoundWinnerDisplayTime", K::Float, 0, R::Modelled},
    {32, "RoundScoreDisplayTime", K::Float, 0, R::Modelled},
    {33, "bTimerCountsDown", K::Bool, 0, R::Modelled},
    {34, "TeamArray", K::EmptyDynamicArray, 0, R::Placeholder},
    {35, "ClassSlotArray", K::EmptyDynamicArray, 0, R::Placeholder},
    {36, "TrackedStats", K::ObjectRefArray, 0, R::Modelled},
    {37, "ScoreboardStats", K::ObjectRefArray, 0, R::Modelled},
    {38, "RoundStats.GroupStats.Stats", K::EmptyDynamicArray, 0, R::Placeholder},
    {39, "RoundStats.PlayerStats", K::StructArray, 0, R::Modelled},
    {40, "RoundStats.PlayerBucketStats", K::StructArray, 0, R::Modelled},
    {41, "GameStats.GroupStats.Stats", K::EmptyDynamicArray, 0, R::Placeholder},
    {42, "GameStats.PlayerStats", K::StructArray, 0, R::Modelled},
    {43, "GameStats.PlayerBucketStats", K::StructArray, 0, R::Modelled},
    {44, "CurrentState", K::ByteEnum, 11, R::Modelled},
    {45, "ServerTime.SetupTime", K::Float, 0, R::Modelled},
    {46, "ServerTime.WarmupTime", K::Float, 0, R::Modelled},
    {47, "ServerTime.StartTime", K::Float, 0, R::Modelled},
    {48, "ServerTime.EndTime", K::Float, 0, R::Modelled},
    {49, "ServerTime.ResetTime", K::Float, 0, R::Modelled},
    {50, "bStopwatchMode", K::Bool, 0, R::Placeholder},
    {51, "Volume", K::ObjectRef, 0, R::Modelled},
    {52, "bSortScoreboardEntries", K::Bool, 0, R::Modelled},
    {53, "bTeamMinigame", K::Bool, 0, R::Placeholder},
    {54, "bTeamsAreStable", K::Bool, 0, R::Placeholder},
    {55, "bAllowJoinInProgress", K::Bool, 0, R::Placeholder},
    {56, "MinigameStarter", K::ObjectRef, 0, R::Modelled},
    {57, "TeamRotationCount", K::Int, 0, R::Placeholder},
    {58, "bStableTeamCosmetics", K::Bool, 0, R::Placeholder},
    {59, "MinigameMapWidget", K::ByteEnum, 2, R::Modelled},
    {60, "WinCondition", K::ByteEnum, 2, R::Modelled},
    {61, "NumMinigameComponentsServer", K::Int, 0, R::Placeholder},
    {62, "bVolumeNavigationHasBuilt", K::Bool, 0, R::Placeholder},
    {63, "RoundWinHistory", K::StructArray, 0, R::Modelled},
    {64, "PlayerBuckets", K::StructArray, 0, R::Modelled},
};
constexpr FRepDeclRow MinigamePlayerStatsPropsRows[] = {
    {1, "Stats", K::StructArray, 0, R::Modelled},
    {2, "Player", K::NetId, 0, R::Modelled},
};
constexpr FRepDeclRow MinigameStatPropsRows[] = {
    {1, "Filter", K::ObjectRef, 0, R::Modelled},
    {2, "Count", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow MinigameBucketStatsPropsRows[] = {
    {1, "Stats", K::StructArray, 0, R::Modelled},
    {2, "BucketIndex", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow MinigameRoundWinnerPropsRows[] = {
    {1, "Winner", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow MinigamePlayerBucketPropsRows[] = {
    {1, "TeamIdAtGameStart", K::ByteEnum, 256, R::Modelled},
    {2, "TeamIdAtRoundStart", K::ByteEnum, 256, R::Modelled},
    {3, "DesiredTeamSizePercent", K::Float, 0, R::Modelled},
    {4, "PlayerIds", K::StructArray, 0, R::Modelled},
};
constexpr FRepDeclRow MinigameBucketPlayerIdPropsRows[] = {
    {1, "PlayerId", K::NetId, 0, R::Modelled},
};
constexpr FRepDeclRow MinigamePlayerPropsRows[] = {
    {1, "UniquePlayerId", K::NetId, 0, R::Modelled},
    {2, "bHasValidResetData", K::Bool, 0, R::Placeholder},
    {3, "ClassSlotIndex", K::ByteEnum, 0, R::Placeholder},
    {4, "TeamBeforeMinigameStarted", K::ByteEnum, 0, R::Placeholder},
    {5, "LocationBeforeMinigameStarted", K::Vector, 0, R::Placeholder},
    {6, "RotationBeforeMinigameStarted", K::Rotator, 0, R::Placeholder},
    {7, "bIsLocationBeforeGameStartedBlocked", K::Bool, 0, R::Placeholder},
    {8, "bWasSkydivingBeforeMinigameStarted", K::Bool, 0, R::Placeholder},
    {9, "bWasFlyingBeforeMinigameStarted", K::Bool, 0, R::Placeholder},
    {10, "bIsTeleportingOrRespawningForGameplay", K::Bool, 0, R::Placeholder},
    {11, "ClaimedPlayerStart", K::ObjectRef, 0, R::Placeholder},
};
constexpr FRepDeclRow MinigameVolumeComponentLayoutRows[] = {
    {1, "bReplicates", K::Bool, 0, R::Placeholder},
    {2, "bIsActive", K::Bool, 0, R::Placeholder},
    {3, "MinigameClass", K::ObjectRef, 0, R::Placeholder},
    {4, "CurrentMinigame", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow MinigameLogicComponentLayoutRows[] = {
    {1, "bReplicates", K::Bool, 0, R::Placeholder},
    {2, "bIsActive", K::Bool, 0, R::Placeholder},
    {3, "MinigameTags", K::StructAtomic, 0, R::Placeholder},
    {4, "CurrentMinigame", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow MinigameSpawnerComponentLayoutRows[] = {
    {1, "bReplicates", K::Bool, 0, R::Placeholder},
    {2, "bIsActive", K::Bool, 0, R::Placeholder},
    {3, "ToSpawnList", K::StructArray, 0, R::Modelled},
};
constexpr FRepDeclRow MinigameSpawnerSpawnPropsRows[] = {
    {1, "PickupToSpawn", K::String, 0, R::Modelled},
    {2, "PickupQuantity", K::Int, 0, R::Modelled},
    {3, "PickupInstigatorHandle", K::Int, 0, R::Modelled},
    {4, "SpawnTransform.Rotation", K::Vector, 0, R::Modelled},
    {5, "SpawnTransform.Translation", K::Vector, 0, R::Modelled},
    {6, "SpawnTransform.Scale3D", K::Vector, 0, R::Modelled},
};
constexpr FRepDeclRow PlaysetLevelStreamComponentLayoutRows[] = {
    {1, "bReplicates", K::Bool, 0, R::Placeholder},
    {2, "bIsActive", K::Bool, 0, R::Placeholder},
    {3, "ClientPlaysetData.PackageName", K::Name, 0, R::Modelled},
    {4, "ClientPlaysetData.UniquePackageName", K::Name, 0, R::Modelled},
    {5, "ClientPlaysetData.Location", K::Vector, 0, R::Modelled},
    {6, "ClientPlaysetData.Rotation", K::Rotator, 0, R::Modelled},
    {7, "ClientPlaysetData.bValid", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow LevelSaveComponentLayoutRows[] = {
    {1, "bReplicates", K::Bool, 0, R::Placeholder},
    {2, "bIsActive", K::Bool, 0, R::Placeholder},
    {3, "AccountIdOfOwner", K::NetId, 0, R::Modelled},
    {4, "bCurated", K::Bool, 0, R::Placeholder},
    {5, "PlotPermissions.Permission", K::ByteEnum, 0, R::Placeholder},
    {6, "PlotPermissions.WhiteList", K::EmptyDynamicArray, 0, R::Placeholder},
    {7, "LoadedPlotInstanceId", K::String, 0, R::Placeholder},
    {8, "LoadedLinkData.CreatorName", K::String, 0, R::Placeholder},
    {9, "LoadedLinkData.SupportCode", K::String, 0, R::Placeholder},
    {10, "LoadedLinkData.Mnemonic", K::String, 0, R::Placeholder},
    {11, "LoadedLinkData.Version", K::Int, 0, R::Placeholder},
    {12, "LoadedLinkData.LinkTitle", K::EmptyDynamicArray, 0, R::Placeholder},
    {13, "LoadedLinkData.AltTitle", K::Text, 0, R::Placeholder},
    {14, "LoadedLinkData.LinkTagline", K::EmptyDynamicArray, 0, R::Placeholder},
    {15, "LoadedLinkData.IslandIntroduction", K::EmptyDynamicArray, 0, R::Placeholder},
    {16, "LoadedLinkData.LinkYoutubeId", K::String, 0, R::Placeholder},
    {17, "LoadedLinkData.ImageUrl", K::String, 0, R::Placeholder},
    {18, "LoadedLinkData.IslandType", K::String, 0, R::Placeholder},
    {19, "LoadedLinkData.QuestContextTag", K::String, 0, R::Placeholder},
    {20, "LoadedLinkData.AccountId", K::String, 0, R::Placeholder},
    {21, "bIsLoaded", K::Bool, 0, R::Modelled},
};

// An invalid id is sent as none.
const FUniqueNetIdRepl* CreativeDeclNetId(const FUniqueNetIdRepl& Id)
{
    return Id.IsValid() ? &Id : nullptr;
}

// The signal devices are building actors told apart by their class path, so
// their state lives on the building actor.
const FRepDeclSource CreativeTriggerPropsSources[] = {
    VOREL_REP_BYTE("DeviceCurrentState", ABuildingActor, Self.DeviceCurrentState),
};

const FRepDeclSource CreativeButtonPropsSources[] = {
    VOREL_REP_BYTE("DeviceCurrentState", ABuildingActor, Self.DeviceCurrentState),
};

const FRepDeclSource CreativeHudMessagePropsSources[] = {
    VOREL_REP_BYTE("HideReceiverFlashCount", ABuildingActor, Self.HideReceiverFlashCount),
    VOREL_REP_FLOAT("ShowReceiverFlashServerTime", ABuildingActor, Self.ShowReceiverFlashServerTime),
};

const FRepDeclSource CreativeScoreManagerPropsSources[] = {
    VOREL_REP_BYTE("ScoreManagerEnabled", ABuildingActor, Self.ScoreManagerEnabled),
    VOREL_REP_INT("ScoreManagerNextScore", ABuildingActor, Self.ScoreManagerNextScore),
};

const FRepDeclSource SpeedSignPropsSources[] = {
    VOREL_REP_FLOAT("VehicleSpeed", AZorvSpeedSign, Self.VehicleSpeed),
};

const FRepDeclSource CreativePortalPropsSources[] = {
    VOREL_REP_BYTE("bUserInitiatedLoad", AZorvCreativePortal, Self.bUserInitiatedLoad),
    VOREL_REP_SOURCE("OwningPlayer", GetNetIdValue, AZorvCreativePortal, CreativeDeclNetId(Self.OwningPlayer)),
    VOREL_REP_ELEMENTS("PlayersReady", AZorvCreativePortal, FUniqueNetIdRepl,
                       std::span<const FUniqueNetIdRepl>(Self.PlayersReady)),
    VOREL_REP_BYTE("bPortalOpen", AZorvCreativePortal, Self.bPortalOpen),
};

// The element is the id itself.
const FRepDeclSource NetIdElementPropsSources[] = {
    VOREL_REP_SOURCE("Element", GetNetIdValue, FUniqueNetIdRepl, CreativeDeclNetId(Self)),
};

const FRepDeclSource VolumePropsSources[] = {
    VOREL_REP_OBJECT("CurrentPlayset", AZorvVolume, Self.CurrentPlayset),
    VOREL_REP_BYTE("VolumeState", AZorvVolume, Self.VolumeState),
};

const FRepDeclSource MinigameSettingsSources[] = {
    VOREL_REP_OBJECT("SettingsVolume", AZorvMinigameSettingsBuilding, Self.SettingsVolume.Get()),
};

const FRepDeclSource MinigameSources[] = {
    VOREL_REP_SOURCE("UIExtensionTags", GetTagListValue, AZorvMinigame,
                     std::span<const std::string>(Self.UIExtensionTags)),
    VOREL_REP_FLOAT("TimeLimit", AZorvMinigame, Self.TimeLimit),
    VOREL_REP_INT("CurrentRound", AZorvMinigame, Self.CurrentRound),
    VOREL_REP_INT("TotalRounds", AZorvMinigame, Self.TotalRounds),
    VOREL_REP_FLOAT("WarmupDuration", AZorvMinigame, Self.WarmupDuration),
    VOREL_REP_FLOAT("PostGameResetDelay", AZorvMinigame, Self.PostGameResetDelay),
    VOREL_REP_FLOAT("GameWinnerDisplayTime", AZorvMinigame, Self.GameWinnerDisplayTime),
    VOREL_REP_FLOAT("GameScoreDisplayTime", AZorvMinigame, Self.GameScoreDisplayTime),
    VOREL_REP_FLOAT("RoundWinnerDisplayTime", AZorvMinigame, Self.RoundWinnerDisplayTime),
    VOREL_REP_FLOAT("RoundScoreDisplayTime", AZorvMinigame, Self.RoundScoreDisplayTime),
    VOREL_REP_BYTE("bTimerCountsDown", AZorvMinigame, Self.bTimerCountsDown),
    VOREL_REP_OBJECTS("TrackedStats", AZorvMinigame, std::span<UObject* const>(Self.TrackedStats)),
    VOREL_REP_OBJECTS("ScoreboardStats", AZorvMinigame, std::span<UObject* const>(Self.ScoreboardStats)),
    // One statistics list each, sent as both the round's and the game's.
    VOREL_REP_ELEMENTS("RoundStats.PlayerStats", AZorvMinigame, FMinigamePlayerStats,
                       std::span<const FMinigamePlayerStats>(Self.PlayerStats)),
    VOREL_REP_ELEMENTS("RoundStats.PlayerBucketStats", AZorvMinigame, FMinigameBucketStats,
                       std::span<const FMinigameBucketStats>(Self.PlayerBucketStats)),
    VOREL_REP_ELEMENTS("GameStats.PlayerStats", AZorvMinigame, FMinigamePlayerStats,
                       std::span<const FMinigamePlayerStats>(Self.PlayerStats)),
    VOREL_REP_ELEMENTS("GameStats.PlayerBucketStats", AZorvMinigame, FMinigameBucketStats,
                       std::span<const FMinigameBucketStats>(Self.PlayerBucketStats)),
    VOREL_REP_BYTE("CurrentState", AZorvMinigame, Self.CurrentState),
    VOREL_REP_FLOAT("ServerTime.SetupTime", AZorvMinigame, Self.ServerTime.SetupTime),
    VOREL_REP_FLOAT("ServerTime.WarmupTime", AZorvMinigame, Self.ServerTime.WarmupTime),
    VOREL_REP_FLOAT("ServerTime.StartTime", AZorvMinigame, Self.ServerTime.StartTime),
    VOREL_REP_FLOAT("ServerTime.EndTime", AZorvMinigame, Self.ServerTime.EndTime),
    VOREL_REP_FLOAT("ServerTime.ResetTime", AZorvMinigame, Self.ServerTime.ResetTime),
    VOREL_REP_OBJECT("Volume", AZorvMinigame, Self.Volume.Get()),
    // The server always asks the client to sort the scoreboard.
    VOREL_REP_BYTE("bSortScoreboardEntries", AZorvMinigame, 1),
    VOREL_REP_OBJECT("MinigameStarter", AZorvMinigame, Self.MinigameStarter.Get()),
    VOREL_REP_BYTE("MinigameMapWidget", AZorvMinigame, Self.MinigameMapWidget),
    VOREL_REP_BYTE("WinCondition", AZorvMinigame, Self.WinCondition),
    VOREL_REP_ELEMENTS("RoundWinHistory", AZorvMinigame, int32_t, std::span<const int32_t>(Self.RoundWinHistory)),
    VOREL_REP_ELEMENTS("PlayerBuckets", AZorvMinigame, FMinigamePlayerBucket,
                       std::span<const FMinigamePlayerBucket>(Self.PlayerBuckets)),
};

const FRepDeclSource MinigamePlayerStatsPropsSources[] = {
    VOREL_REP_ELEMENTS("Stats", FMinigamePlayerStats, FMinigameStat, std::span<const FMinigameStat>(Self.Stats)),
    VOREL_REP_SOURCE("Player", GetNetIdValue, FMinigamePlayerStats, CreativeDeclNetId(Self.Player)),
};

const FRepDeclSource MinigameStatPropsSources[] = {
    VOREL_REP_OBJECT("Filter", FMinigameStat, Self.Filter),
    VOREL_REP_INT("Count", FMinigameStat, Self.Count),
};

const FRepDeclSource MinigameBucketStatsPropsSources[] = {
    VOREL_REP_ELEMENTS("Stats", FMinigameBucketStats, FMinigameStat, std::span<const FMinigameStat>(Self.Stats)),
    VOREL_REP_INT("BucketIndex", FMinigameBucketStats, Self.BucketIndex),
};

// The element is the winning bucket itself.
const FRepDeclSource MinigameRoundWinnerPropsSources[] = {
    VOREL_REP_INT("Winner", int32_t, Self),
};

const FRepDeclSource MinigamePlayerBucketPropsSources[] = {
    // One team id, sent twice.
    VOREL_REP_BYTE("TeamIdAtGameStart", FMinigamePlayerBucket, Self.TeamIdAtGameStart),
    VOREL_REP_BYTE("TeamIdAtRoundStart", FMinigamePlayerBucket, Self.TeamIdAtGameStart),
    VOREL_REP_FLOAT("DesiredTeamSizePercent", FMinigamePlayerBucket, Self.DesiredTeamSizePercent),
    VOREL_REP_ELEMENTS("PlayerIds", FMinigamePlayerBucket, FUniqueNetIdRepl,
                       std::span<const FUniqueNetIdRepl>(Self.PlayerIds)),
};

const FRepDeclSource MinigameBucketPlayerIdPropsSources[] = {
    VOREL_REP_SOURCE("PlayerId", GetNetIdValue, FUniqueNetIdRepl, CreativeDeclNetId(Self)),
};

const FRepDeclSource MinigamePlayerPropsSources[] = {
    VOREL_REP_SOURCE("UniquePlayerId", GetNetIdValue, FMinigamePlayer, CreativeDeclNetId(Self.UniquePlayerId)),
};

const FRepDeclSource MinigameVolumeComponentSources[] = {
    VOREL_REP_OBJECT("CurrentMinigame", UZorvMinigameVolumeComponent, Self.CurrentMinigame.Get()),
};

const FRepDeclSource MinigameLogicComponentSources[] = {
    VOREL_REP_OBJECT("CurrentMinigame", UZorvMinigameLogicComponent, Self.CurrentMinigame.Get()),
};

// The client is shown the spawner's list up to its visible-length cap.
std::span<const FMinigameSpawnerSpawnParams> CreativeDeclVisibleSpawns(const UZorvMinigameSpawnerComponent& Spawner)
{
    const std::span<const FMinigameSpawnerSpawnParams> All(Spawner.ToSpawnList);
    const int32_t Cap = Spawner.VisibleLength();
    if (Cap <= 0) return {};
    return All.first(std::min(All.size(), size_t(Cap)));
}

const FRepDeclSource MinigameSpawnerComponentSources[] = {
    VOREL_REP_ELEMENTS("ToSpawnList", UZorvMinigameSpawnerComponent, FMinigameSpawnerSpawnParams,
                       CreativeDeclVisibleSpawns(Self)),
};

const FRepDeclSource MinigameSpawnerSpawnPropsSources[] = {
    VOREL_REP_STRING("PickupToSpawn", FMinigameSpawnerSpawnParams, std::string_view(Self.PickupToSpawn)),
    VOREL_REP_INT("PickupQuantity", FMinigameSpawnerSpawnParams, Self.PickupQuantity),
    // A spawned pickup has no instigator and stands upright at full size.
    VOREL_REP_INT("PickupInstigatorHandle", FMinigameSpawnerSpawnParams, 0),
    VOREL_REP_VECTOR("SpawnTransform.Rotation", FMinigameSpawnerSpawnParams, (FVector{0.0f, 0.0f, 0.0f})),
    VOREL_REP_VECTOR("SpawnTransform.Translation", FMinigameSpawnerSpawnParams, Self.Translation),
    VOREL_REP_VECTOR("SpawnTransform.Scale3D", FMinigameSpawnerSpawnParams, (FVector{1.0f, 1.0f, 1.0f})),
};

const FRepDeclSource PlaysetLevelStreamComponentSources[] = {
    VOREL_REP_NAME("ClientPlaysetData.PackageName", UPlaysetLevelStreamComponent, Self.PackageName),
    VOREL_REP_NAME("ClientPlaysetData.UniquePackageName", UPlaysetLevelStreamComponent, Self.UniquePackageName),
    VOREL_REP_VECTOR("ClientPlaysetData.Location", UPlaysetLevelStreamComponent, Self.Location),
    VOREL_REP_ROTATOR("ClientPlaysetData.Rotation", UPlaysetLevelStreamComponent, Self.Rotation),
    VOREL_REP_BYTE("ClientPlaysetData.bValid", UPlaysetLevelStreamComponent, Self.bValid),
};

const FRepDeclSource LevelSaveComponentSources[] = {
    VOREL_REP_SOURCE("AccountIdOfOwner", GetNetIdValue, UZorvLevelSaveComponent,
                     CreativeDeclNetId(Self.AccountIdOfOwner)),
    VOREL_REP_BYTE("bIsLoaded", UZorvLevelSaveComponent, Self.bIsLoaded),
};


// ---- Initial sets --------------------------------------------------------------------------

void SpeedSignInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll("RemoteRole", "Role", "VehicleSpeed");
}

void CreativePortalInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll({"RemoteRole", "Role", "bUserInitiatedLoad", "OwningPlayer", "PlayersReady", "bPortalOpen"});
}

void VolumeInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll("RemoteRole", "Role", "CurrentPlayset", "VolumeState");
}

void MinigameInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll({"RemoteRole", "Role", "TimeLimit", "CurrentRound", "TotalRounds", "WarmupDuration", "TrackedStats",
                "ScoreboardStats", "RoundStats.PlayerStats", "GameStats.PlayerStats", "RoundStats.PlayerBucketStats",
                "GameStats.PlayerBucketStats", "PlayerBuckets", "RoundWinHistory", "UIExtensionTags",
                "GameWinnerDisplayTime", "GameScoreDisplayTime", "RoundWinnerDisplayTime", "RoundScoreDisplayTime",
                "bSortScoreboardEntries", "MinigameMapWidget", "WinCondition", "PostGameResetDelay",
                "bTimerCountsDown", "CurrentState", "ServerTime.SetupTime", "ServerTime.WarmupTime",
                "ServerTime.StartTime", "ServerTime.EndTime", "ServerTime.ResetTime", "Volume", "MinigameStarter"});
}

void MinigameSettingsInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll("RemoteRole", "Role", "SettingsVolume");
}

// ---- Custom-delta fields -------------------------------------------------------------------

bool MinigameCustomDelta(FCustomDeltaSink& Sink, const AActor& Actor)
{
    const auto& Players = static_cast<const AZorvMinigame&>(Actor).PlayerArray;
    if (Players.ArrayReplicationKey == 0) return false;
    return WriteFastArrayField(Sink, "PlayerArray", Players, &FFastArrayItemWriters::WriteMinigamePlayerPlain, nullptr);
}

} // namespace

void DeclareCreative(FRepDeclBuilder& B)
{
    const auto& Actor = B.List("ActorProps");
    const auto& Building = B.List("BuildingActorProps");
    const std::vector<FRepPropertyDef> BuildingBase = NativeRepLayouts::HandlePrefix(Building, 37);
    const auto& Trigger =
        B.Join("CreativeTriggerProps", Building,
               BuildRepDeclList("CreativeTriggerProps", 68, CreativeTriggerPropsRows, CreativeTriggerPropsSources));
    const auto& Button =
        B.Join("CreativeButtonProps", Building,
               BuildRepDeclList("CreativeButtonProps", 68, CreativeButtonPropsRows, CreativeButtonPropsSources));
    const auto& HudMessage = B.Join("CreativeHudMessageProps", Building,
                                    BuildRepDeclList("CreativeHudMessageProps", 68, CreativeHudMessagePropsRows,
                                                     CreativeHudMessagePropsSources));
    const auto& ScoreManager = B.Join("CreativeScoreManagerProps", Building,
                                      BuildRepDeclList("CreativeScoreManagerProps", 68, CreativeScoreManagerPropsRows,
                                                       CreativeScoreManagerPropsSources));
    const auto& SpeedSign = B.Join("SpeedSignProps", Building,
                                   BuildRepDeclList("SpeedSignProps", 68, SpeedSignPropsRows, SpeedSignPropsSources));
    const auto& NetIds = B.Own("NetIdElementProps", BuildRepDeclList("NetIdElementProps", 1, NetIdElementPropsRows,
                                                                     NetIdElementPropsSources));
    const FRepDeclElements PortalElements[] = {{"PlayersReady", &NetIds}};
    const auto& Portal = B.Join("CreativePortalProps", BuildingBase,
                                BuildRepDeclList("CreativePortalProps", 38, CreativePortalPropsRows,
                                                 CreativePortalPropsSources, PortalElements));
    const auto& Volume =
        B.Join("VolumeProps", BuildingBase, BuildRepDeclList("VolumeProps", 38, VolumePropsRows, VolumePropsSources));
    const auto& Stats = B.Own("MinigameStatProps", BuildRepDeclList("MinigameStatProps", 1, MinigameStatPropsRows,
                                                                    MinigameStatPropsSources));
    const FRepDeclElements StatsElements[] = {{"Stats", &Stats}};
    const auto& PlayerStats =
        B.Own("MinigamePlayerStatsProps", BuildRepDeclList("MinigamePlayerStatsProps", 1, MinigamePlayerStatsPropsRows,
                                                           MinigamePlayerStatsPropsSources, StatsElements));
    const auto& BucketStats =
        B.Own("MinigameBucketStatsProps", BuildRepDeclList("MinigameBucketStatsProps", 1, MinigameBucketStatsPropsRows,
                                                           MinigameBucketStatsPropsSources, StatsElements));
    const auto& RoundWinners =
        B.Own("MinigameRoundWinnerProps", BuildRepDeclList("MinigameRoundWinnerProps", 1, MinigameRoundWinnerPropsRows,
                                                           MinigameRoundWinnerPropsSources));
    const auto& PlayerIds = B.Own("MinigameBucketPlayerIdProps",
                                  BuildRepDeclList("MinigameBucketPlayerIdProps", 1, MinigameBucketPlayerIdPropsRows,
                                                   MinigameBucketPlayerIdPropsSources));
    const FRepDeclElements PlayerIdElements[] = {{"PlayerIds", &PlayerIds}};
    const auto& PlayerBuckets = B.Own("MinigamePlayerBucketProps",
                                      BuildRepDeclList("MinigamePlayerBucketProps", 1, MinigamePlayerBucketPropsRows,
                                                       MinigamePlayerBucketPropsSources, PlayerIdElements));
    B.Own("MinigamePlayerProps",
          BuildRepDeclList("MinigamePlayerProps", 1, MinigamePlayerPropsRows, MinigamePlayerPropsSources));
    const auto& Spawns = B.Own("MinigameSpawnerSpawnProps",
                               BuildRepDeclList("MinigameSpawnerSpawnProps", 1, MinigameSpawnerSpawnPropsRows,
                                                MinigameSpawnerSpawnPropsSources));

    B.Layout("CreativeTrigger", Trigger, 70);
    B.Layout("CreativeButton", Button, 69);
    B.Layout("CreativeHudMessage", HudMessage, 70);
    B.Layout("CreativeScoreManager", ScoreManager, 70);
    const FRepLayout& SpeedSignLayout = B.Layout("SpeedSign", SpeedSign, 69);
    const FRepLayout& PortalLayout = B.Layout("CreativePortal", Portal, 60);
    const FRepLayout& VolumeLayout = B.Layout("Volume", Volume, 41);
    const FRepLayout& SettingsLayout = B.Layout(
        "MinigameSettings",
        B.Join("MinigameSettingsProps", Actor,
               BuildRepDeclList("MinigameSettings", 16, MinigameSettingsLayoutRows, MinigameSettingsSources)),
        19);
    const FRepDeclElements MinigameElements[] = {
        {"RoundStats.PlayerStats", &PlayerStats}, {"RoundStats.PlayerBucketStats", &BucketStats},
        {"GameStats.PlayerStats", &PlayerStats},  {"GameStats.PlayerBucketStats", &BucketStats},
        {"RoundWinHistory", &RoundWinners},       {"PlayerBuckets", &PlayerBuckets},
    };
    const FRepLayout& MinigameLayout =
        B.Layout("Minigame",
                 B.Join("MinigameProps", Actor,
                        BuildRepDeclList("Minigame", 16, MinigameLayoutRows, MinigameSources, MinigameElements)),
                 64);
    // The minigame and plot components, which the component blocks send.
    B.Layout("MinigameVolumeComponent",
             B.Own("MinigameVolumeComponentProps",
                   BuildRepDeclList("MinigameVolumeComponent", 1, MinigameVolumeComponentLayoutRows,
                                    MinigameVolumeComponentSources)),
             4);
    B.Layout("MinigameLogicComponent",
             B.Own("MinigameLogicComponentProps",
                   BuildRepDeclList("MinigameLogicComponent", 1, MinigameLogicComponentLayoutRows,
                                    MinigameLogicComponentSources)),
             4);
    const FRepDeclElements SpawnerElements[] = {{"ToSpawnList", &Spawns}};
    B.Layout("MinigameSpawnerComponent",
             B.Own("MinigameSpawnerComponentProps",
                   BuildRepDeclList("MinigameSpawnerComponent", 1, MinigameSpawnerComponentLayoutRows,
                                    MinigameSpawnerComponentSources, SpawnerElements)),
             3);
    B.Layout("PlaysetLevelStreamComponent",
             B.Own("PlaysetLevelStreamComponentProps",
                   BuildRepDeclList("PlaysetLevelStreamComponent", 1, PlaysetLevelStreamComponentLayoutRows,
                                    PlaysetLevelStreamComponentSources)),
             7);
    B.Layout("LevelSaveComponent",
             B.Own("LevelSaveComponentProps", BuildRepDeclList("LevelSaveComponent", 1, LevelSaveComponentLayoutRows,
                                                               LevelSaveComponentSources)),
             21);

    B.Class(ReplicatedClassDecl<AZorvSpeedSign, ABuildingActor>(
        {.Layout = &SpeedSignLayout, .InitialSet = &SpeedSignInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvCreativePortal, ABuildingActor>(
        {.Layout = &PortalLayout, .InitialSet = &CreativePortalInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvVolume, ABuildingActor>({.Layout = &VolumeLayout, .InitialSet = &VolumeInitialSet}));
    static constexpr FCustomDeltaFields MinigameFields = StatelessCustomDeltaFields<&MinigameCustomDelta>;
    B.Class(ReplicatedClassDecl<AZorvMinigame, AActor>(
        {.Layout = &MinigameLayout, .InitialSet = &MinigameInitialSet, .CustomDelta = &MinigameFields}));
    B.Class(ReplicatedClassDecl<AZorvMinigameSettingsBuilding, AActor>(
        {.Layout = &SettingsLayout, .InitialSet = &MinigameSettingsInitialSet}));
}

} // namespace vorel::RepDecl
