#include "Data/NativeChainLevels.h"

#include <iterator>

namespace vorel
{
namespace
{

// Plain arrays of literals: the whole table compiles to read-only data.
constexpr const char* const NativeChainActorLevelNames[] = {
    "AttachmentReplication", "bCanBeDamaged", "bHidden", "bReplicateMovement", "bTearOff", "Instigator", "Owner",
    "RemoteRole", "ReplicatedMovement", "Role",
};
constexpr const char* const NativeChainSpecialActorReplicationInfoLevelNames[] = {
    "SpecialActorRepList",
};
constexpr const char* const NativeChainPropertyOverrideReplSharedLevelNames[] = {
    "ReplOverrides",
};
constexpr const char* const NativeChainVolumeManagerLevelNames[] = {
    "bInSpawningStartup", "VolumeActivePlayers",
};
constexpr const char* const NativeChainBuildingActorLevelNames[] = {
    "AssociatedMissionParam", "BaselineScale", "bCollisionBlockedByPawns", "bDestroyed",
    "bDestroyOnPlayerBuildingPlacement", "bDoNotBlockBuildings", "bForceBlockBuildings", "bForceReplayRollback",
    "bInstantDeath", "bIsInvulnerable", "bPlayerPlaced", "bUseCentroidForBlockBuildingsCheck", "CurrentBuildingLevel",
    "CustomState", "ForceMetadataRelevant", "HealthBarIndicatorDifficultyRating", "InitialOverlappingVehicles",
    "OriginatingPlacementActor", "OwnerPersistentID", "ReplicatedAbilitySystemComponent",
    "ReplicatedBuildingAttributeSet", "TeamIndex",
};
constexpr const char* const NativeChainRiftPortalLevelNames[] = {
    "DestroyRift", "PlayerPawn", "PlayTeleportFX", "PortalOpened", "ResetFX",
};
constexpr const char* const NativeChainRiftPortalItemLevelNames[] = {
    "PlayerPawn", "PlayTeleportFX",
};
constexpr const char* const NativeChainJunkRiftSpawnerLevelNames[] = {
    "CleanUpAndKill",
};
constexpr const char* const NativeChainCreativeBarrelLevelNames[] = {
    "CollisionForcedDuringGame", "PlayBarrelFX", "VisibilityForcedDuringGame",
};
constexpr const char* const NativeChainJunkRiftAmmoBoxLevelNames[] = {
    "HiddenInGame", "SetRotation",
};
constexpr const char* const NativeChainJunkRiftResourceBoxLevelNames[] = {
    "HiddenInGame", "ItemCountToSpawn", "ItemDefToSpawn", "MeshIndex", "RepRotation", "ResourceType",
};
constexpr const char* const NativeChainPhysicsGameplayLevelNames[] = {
    "bResumeSimulation", "HandleBinding", "PlayHitFX", "RepCollision",
};
constexpr const char* const NativeChainDidodezoMineLevelNames[] = {
    "Destroyed", "Explode", "ImpactNormal", "StopBeep", "TriggerBeep",
};
constexpr const char* const NativeChainSleepyStarLevelNames[] = {
    "Hide", "Landed", "PuffPickup",
};
constexpr const char* const NativeChainDudeBroVentLevelNames[] = {
    "EnableSafeZone", "GroundLocation", "IsActive", "isDisabled", "MeshComponent",
};
constexpr const char* const NativeChainPossessedPropLevelNames[] = {
    "bHasScalingResetData", "bShouldBeHiding", "CopiedProp", "MulticastSetStaticMesh", "NewCapsuleRadius", "NewScale",
    "OldCapsuleHeight", "OldCapsuleRadius", "OldScale", "PawnAttachedTo", "ScalePercent", "ServerSetPlaced",
    "SoundTimeRemaining", "StartHidingHintSound", "Terminate",
};
constexpr const char* const NativeChainJunkRiftDropLevelNames[] = {
    "FoundHit", "GroundLocation", "HideAndKill", "MeshHidden", "MeshInt", "SpawnedProp",
};
constexpr const char* const NativeChainOstrichDropLevelNames[] = {
    "DestroyOnDrop", "GroundLocation", "HideAndKill", "InitialLoc", "InitialRot", "MoveFromOffsetPosition",
    "SpawnedOst", "StartSecondStage",
};
constexpr const char* const NativeChainOstrichShieldBubbleLevelNames[] = {
    "CanOvercharge", "CurrentShield", "EndSounds", "ForceCancelOvercharge", "IsOvercharged", "mech", "MechGunner",
    "OverchargeFailed", "RegenShield", "ShieldActive", "ShieldDestroyed",
};
constexpr const char* const NativeChainCollectorUnitLevelNames[] = {
    "ActiveInputItem", "bUseInstanceLootValueOverrides", "ControllingPlayer", "ItemCollections", "ItemCollectorState",
    "OverrideOutputItems", "ServerSpawnItem", "StartingGoalLevel", "TrackedInteractionData", "TrackingType",
};
constexpr const char* const NativeChainVendingMachineLevelNames[] = {
    "DoVendDeath", "OverrideVendingMachineRarity", "PlayVendFailFX", "PlayVendFX", "WasHit",
};
constexpr const char* const NativeChainSpecialActorIdLevelNames[] = {
    "SpecialActorID",
};
constexpr const char* const NativeChainSupplyDropLevelNames[] = {
    "BalloonPopped", "FallHeight", "FallSpeed", "LandingLocation", "Multicast_ApplyGravityForFall", "Opened",
};
constexpr const char* const NativeChainBuildingMeshLevelNames[] = {
    "AltMeshIdx", "bAttachmentPlacementBlockedBack", "bAttachmentPlacementBlockedFront", "bHiddenDueToTrapPlacement",
    "bIsForPreviewing", "bIsInitiallyBuilding", "bMirrored", "bNoCameraCollision", "bNoCollision",
    "bNoPhysicsCollision", "bSupportsRepairing", "BuildingAnimation", "BuildingReplacementType", "bUnderConstruction",
    "bUnderRepair", "DamagerOwner", "EditingPlayer", "ForceIntoStructuralGridDuringRuntime",
    "MinimalReplicationProxy", "MulticastPlayFullHealthEffects", "NetMulticast_InvokeGameplayCueAdded",
    "NetMulticast_InvokeGameplayCueAdded_WithParams", "NetMulticast_InvokeGameplayCueAddedAndWhileActive_FromSpec",
    "NetMulticast_InvokeGameplayCueAddedAndWhileActive_WithParams", "NetMulticast_InvokeGameplayCueExecuted",
    "NetMulticast_InvokeGameplayCueExecuted_FromSpec", "NetMulticast_InvokeGameplayCueExecuted_WithParams",
    "NetMulticast_InvokeGameplayCuesAddedAndWhileActive_WithParams", "NetMulticast_InvokeGameplayCuesExecuted",
    "NetMulticast_InvokeGameplayCuesExecuted_WithParams", "ProxyGameplayCueDamagePhysical", "RelevantBASE",
    "ReplicatedDrawScale3D", "ResourceType", "StaticMesh", "TextureData",
};
constexpr const char* const NativeChainCreativeTriggerLevelNames[] = {
    "ChannelIndex", "CurrentState", "Hit",
};
constexpr const char* const NativeChainCreativeButtonLevelNames[] = {
    "CurrentState", "Hit",
};
constexpr const char* const NativeChainRaduriRiftBaseLevelNames[] = {
    "bRiftIsActive", "bRiftIsVisible", "BroadcastRiftSpawningAI", "CosmeticState",
};
constexpr const char* const NativeChainRaduriRiftStateLevelNames[] = {
    "DamageState", "SpawnEffects",
};
constexpr const char* const NativeChainMinigameLevelNames[] = {
    "AutoStartDelay", "bAllowJoinInProgress", "bSortScoreboardEntries", "bStableTeamCosmetics", "bStopwatchMode",
    "bTeamMinigame", "bTeamsAreStable", "bTimerCountsDown", "bVolumeNavigationHasBuilt", "ClassSlotArray",
    "CurrentRound", "CurrentState", "DisplayName", "EndConditionArray", "GameScoreDisplayTime", "GameStats",
    "GameWinnerDisplayTime", "MinigameMapWidget", "MinigameStarter", "NumMinigameComponentsServer", "PlayerArray",
    "PlayerBuckets", "PostGameResetDelay", "PostGameSpawnLocationSetting", "RoundScoreDisplayTime", "RoundStats",
    "RoundWinHistory", "RoundWinnerDisplayTime", "ScoreboardStats", "ServerTime", "SpawnLocationSetting",
    "SpectatingPlayerArray", "TeamArray", "TeamRotationCount", "TimeLimit", "TotalRounds", "TrackedStats",
    "UIExtensionTags", "Volume", "WarmupDuration", "WinCondition",
};
constexpr const char* const NativeChainMinigamePropHuntLevelNames[] = {
    "NumberOfHidersGameStart", "NumberOfHidersInProgress", "PropHuntSettings",
};
constexpr const char* const NativeChainProjectileLevelNames[] = {
    "bHasExploded", "bIsBeingKilled", "BroadcastExplosion", "SpawnContext",
};
constexpr const char* const NativeChainPhysicsProjectileLevelNames[] = {
    "ChargePercent", "CurrentSkyTube", "GravityScale", "ReplicatedMaxSpeed", "ResumeSimulationCount",
    "SimulationStoppingHit",
};
constexpr const char* const NativeChainAttachedProjectileLevelNames[] = {
    "AttachedInfo",
};
constexpr const char* const NativeChainHookProjectileLevelNames[] = {
    "HookStopped", "LaunchCheck", "Momentum", "StruckActor", "Target", "Travel",
};
constexpr const char* const NativeChainProximityGrenadeLevelNames[] = {
    "RepCollision",
};
constexpr const char* const NativeChainSimulatedProjectileLevelNames[] = {
    "bSimulationRunning",
};
constexpr const char* const NativeChainZavudUdavodProjectileLevelNames[] = {
    "FXandSounds", "HideAndKill",
};
constexpr const char* const NativeChainBadgerBangsProjectileLevelNames[] = {
    "bTargetAcquired", "HitActor", "HitExplosionTrigger", "HitPlayerNotify", "HitWorld", "ProjectileHitLoc",
    "ShieldTarget", "SpawnZOV",
};
constexpr const char* const NativeChainInventoryLevelNames[] = {
    "Inventory", "InventoryType", "ReplayPawn",
};
constexpr const char* const NativeChainBroadcastRemoteClientInfoLevelNames[] = {
    "bActive", "bRemoteCanDBNORevive", "bRemoteIsFullScreenMapActive", "bRemoteIsInteracting",
    "bRemoteIsInventoryActive", "ClientRemotePlayerAddMapMarker", "ClientRemotePlayerDamagedResourceBuilding",
    "ClientRemotePlayerHitMarkers", "ClientRemotePlayerRemoveMapMarker", "RemoteBuildableClass",
    "RemoteBuildingMaterial", "RemoteChatEntry", "RemoteEditActor", "RemoteEditTileData", "RemoteEventScore",
    "RemotePoiTagID", "RemoteRespawnTime", "RemoteWeakspotData", "ServerSetPlayerBuildableClass",
    "ServerSetPlayerBuildingMaterial", "ServerSetPlayerCanDBNORevive", "ServerSetPlayerEditTileData",
    "ServerSetPlayerEventScore", "ServerSetPlayerFullScreenMapActive", "ServerSetPlayerHitMarkers",
    "ServerSetPlayerInteracting", "ServerSetPlayerInventoryActive",
};
constexpr const char* const NativeChainControllerLevelNames[] = {
    "ClientSetLocation", "ClientSetRotation", "Pawn", "PlayerState",
};
constexpr const char* const NativeChainPlayerControllerLevelNames[] = {
    "ClientAddTextureStreamingLoc", "ClientCancelPendingMapChange", "ClientCapBandwidth",
    "ClientClearCameraLensEffects", "ClientCommitMapChange", "ClientEnableNetworkVoice", "ClientEndOnlineSession",
    "ClientFlushLevelStreaming", "ClientForceGarbageCollection", "ClientGameEnded", "ClientGotoState",
    "ClientIgnoreLookInput", "ClientIgnoreMoveInput", "ClientMessage", "ClientMutePlayer", "ClientPlayCameraAnim",
    "ClientPlayCameraShake", "ClientPlayForceFeedback_Internal", "ClientPlaySound", "ClientPlaySoundAtLocation",
    "ClientPrepareMapChange", "ClientPrestreamTextures", "ClientReceiveLocalizedMessage", "ClientRepObjRef",
    "ClientReset", "ClientRestart", "ClientRetryClientRestart", "ClientReturnToMainMenu",
    "ClientReturnToMainMenuWithTextReason", "ClientSetBlockOnAsyncLoading", "ClientSetCameraFade",
    "ClientSetCameraMode", "ClientSetCinematicMode", "ClientSetForceMipLevelsToBeResident", "ClientSetHUD",
    "ClientSetSpectatorWaiting", "ClientSetViewTarget", "ClientSpawnCameraLensEffect", "ClientStartOnlineSession",
    "ClientStopCameraAnim", "ClientStopCameraShake", "ClientStopForceFeedback", "ClientTeamMessage",
    "ClientTravelInternal", "ClientUnmutePlayer", "ClientUpdateLevelStreamingStatus",
    "ClientUpdateMultipleLevelsStreamingStatus", "ClientVoiceHandshakeComplete", "ClientWasKicked",
    "OnServerStartedVisualLogger", "ServerAcknowledgePossession", "ServerCamera", "ServerChangeName",
    "ServerCheckClientPossession", "ServerCheckClientPossessionReliable", "ServerExecRPC", "ServerMutePlayer",
    "ServerNotifyLoadedWorld", "ServerPause", "ServerRestartPlayer", "ServerSetSpectatorLocation",
    "ServerSetSpectatorWaiting", "ServerShortTimeout", "ServerToggleAILogging", "ServerUnmutePlayer",
    "ServerUpdateCamera", "ServerUpdateLevelVisibility", "ServerUpdateMultipleLevelsVisibility",
    "ServerVerifyViewTarget", "ServerViewNextPlayer", "ServerViewPrevPlayer", "ServerViewSelf", "SpawnLocation",
    "TargetViewRotation",
};
constexpr const char* const NativeChainZorvPlayerControllerLevelNames[] = {
    "AimHelpMode", "bAutoEquipBetterItems", "bBuildFree", "bCheatFly", "bCheatGhost", "bCraftFree",
    "bEnableShotLogging", "bFailedToRespawn", "bFinalXPUpdateFailed", "bHasInitiallySpawned",
    "bHasServerFinishedLoading", "bHasUnsavedPrimaryMissionProgress", "bInfiniteAmmo", "bInfiniteDurability",
    "bIsNearActiveEncounters", "bNoCoolDown", "CameraPrototypeName", "Cheat_ClearForcedCosmeticItems",
    "Cheat_ForceOrvaneCosmeticItemInSlot", "Cheat_ForcePlayEmoteItem", "Cheat_StopObjectiveServer",
    "ClientActivateSlot", "ClientAddScoreNumber", "ClientBotEnqueueCommand", "ClientBotSetModuleToUse",
    "ClientCancelCrafting", "ClientConfirmTargetData", "ClientCreateOrJoinChatRoom",
    "ClientDeveloper_GetConsoleVariable", "ClientEquipItem", "ClientExecuteInventoryItem",
    "ClientFailedToBeginEditingBuildingActor", "ClientFinishedInteractionInZone", "ClientForceCancelBuildingTool",
    "ClientForceProfileQuery", "ClientForceUpdateQuickbar", "ClientForceWorldInventoryUpdate",
    "ClientGivePlayerLocalAccountItem", "ClientJoinConsoleSession", "ClientOnGenericPlayerInitialization",
    "ClientOpenChoiceUI", "ClientPingMinimap", "ClientPrecacheMediaSource", "ClientReadyCheckComplete",
    "ClientReceivedAttributeSources", "ClientReceivePresetTeamChat", "ClientRefreshPlayerList",
    "ClientRegisterWithParty", "ClientReportDamagedResourceBuilding", "ClientRequestReadyCheck",
    "ClientSendConfirmationMessage", "ClientSendMessage", "ClientSetActionMappingEnabled", "ClientSetInviteFlags",
    "ClientSetSpectatorCamera", "ClientSpawnWeakSpotOnBuildingActor", "ClientStopAutoRun",
    "ClientStopUIFeedbackEvent", "ClientSwapQuickBarFocus", "ClientTriggerUIFeedbackEvent", "ClientUpdatePlayerList",
    "ClientUpdateRichPresence", "ClientUpdateServerOnPlayerChangedBuildMode", "DelayedQuickBarActions",
    "EnterAircraftClient", "IntensityGraphInfo", "JumpStaminaCost", "LatestRewardReport", "OutpostInventory",
    "OverriddenBackpackSize", "PIDContributionsGraphInfo", "PIDValuesGraphInfo", "PinnedSchematics",
    "ServerAcknowledgeDelayedQuickBarAction", "ServerAddPawnMovementInput", "ServerAnnouncementStoppedOnClient",
    "ServerAttemptAircraftJump", "ServerAttemptInventoryDrop", "ServerAttemptPinSchematic",
    "ServerAttemptUnpinSchematic", "ServerBeginEditingBuildingActor", "ServerBroadcastPlayerChangedBuildMode",
    "ServerBroadcastUIFeedbackEvent", "ServerCheat", "ServerCheatAll", "ServerClearItemList",
    "ServerClientPawnLoaded", "ServerCombineInventoryItems", "ServerCraftSchematic", "ServerCreateBuildingActor",
    "ServerDeployDefender", "ServerDeveloper_GetConsoleVariable", "ServerDisassembleInventoryItems",
    "ServerDropAllItems", "ServerDropCarriedObject", "ServerEditBuildingActor", "ServerEmote",
    "ServerEndEditingBuildingActor", "ServerExecuteInventoryItem", "ServerExecutePresetTeamChat",
    "ServerGiftInventoryItemToOtherPlayer", "ServerHandleMissionEvent_StartLeavingZone",
    "ServerHandleMissionEvent_ToggledCursorMode", "ServerHandleMissionEvent_ToggledEditMode",
    "ServerItemWillBeDestroyed", "ServerKickPlayer", "ServerKillAllAIPawnsAroundPlayer", "ServerLoadingScreenDropped",
    "ServerModifyStat", "ServerOnMaterialSelection", "ServerPingMinimap", "ServerPlayEmoteItem",
    "ServerReadyToStartMatch", "ServerReleaseInventoryItemKey", "ServerRemoveDefender", "ServerRemoveInventoryItem",
    "ServerRemoveInventoryStateValue", "ServerRepairBuildingActor", "ServerReplyToReadyCheck",
    "ServerReportClientFPS", "ServerRequestAIDebug", "ServerRequestAttributeSources", "ServerRequestGameplayAction",
    "ServerReturnToMainMenu", "ServerSendClientProgressUpdate", "ServerSetAntiAddictionPlayTimeMultiplier",
    "ServerSetAutoEquipBetterItems", "ServerSetClientHasFinishedLoading", "ServerSetHero",
    "ServerSetInventoryStateValue", "ServerSetMarkText", "ServerSetPartyOwner", "ServerSetReadyToContinue",
    "ServerSetShouldUseBotManager", "ServerSetShouldUsePilotComponent", "ServerSpawnMark", "ServerSpotActor",
    "ServerStartIntensityGraphing", "ServerStartPIDContributionsGraphing", "ServerStartPIDValueGraphing",
    "ServerSuicide", "ServerTeamChatRoomReady", "ServerTeleportToReticle", "ServerTouchActiveTime",
    "ServerTriggerGenericObjectiveEvent", "ServerUIChoiceCompleted", "ServerUpdateActorOptions",
    "ServerUpdateGameDescriptionData", "ServerUpdateGameplayOptions", "ServerUpdateItemListOptions",
    "ServerUpdateMessageComponents", "ServerUpdatePlayerData", "ServerUpgradeBuildingActor", "TogglePersonalVehicle",
    "TutorialCompletedState", "UpdatedObjectiveStats", "WorldInventory", "ZorvClientPlaySound",
    "ZorvClientPlaySoundAtLocation",
};
constexpr const char* const NativeChainPlayerControllerCreativeLevelNames[] = {
    "bDisplayNPCNumbers", "bIsCreativeModeEnabled", "bIsCreativeQuickbarEnabled", "bIsFlightSprinting",
    "ClientCreativePhoneCreated", "ClientCreativeStopFly", "ClientReceiveCreativeAssetsByCategory",
    "CreativeQuickbarComponent", "FlyingModifierIndex", "GhostModeRepData", "PoiTagContainerTableID",
    "ServerAwardVehicleTrickPoints", "ServerCreativeSetFlightSpeedIndex", "ServerCreativeSetFlightSprint",
    "ServerCreativeSetGhost", "ServerCreativeStartFlyDown", "ServerCreativeStartFlyUp", "ServerCreativeStopFly",
    "ServerCreativeStopFlyDown", "ServerCreativeStopFlyUp", "ServerCreativeStopGhost", "ServerCreativeToggleFly",
    "ServerMaxNumNPCs", "ServerNumNPCs", "ServerQueryCreativeAssetsByCategory", "ServerRPCSetDisplayNPCNumbers",
};
constexpr const char* const NativeChainPlayerControllerWorldLevelNames[] = {
    "ClientAckLoadoutConfig", "ClientClearDeathNotification", "ClientOnPawnDied", "ClientOnPawnRevived",
    "ClientOnPawnSpawned", "ClientOnZoneEndScoreReports", "ClientPresentGameplayVote",
    "ClientSendPartyJoinInfoToPlayer", "ClientVoiceChatSendJoinToken", "DesyncNotifyList", "ServerActivateMission",
    "ServerAttemptExitVehicle", "ServerBeginGameplayVote", "ServerDestroyFromRemoteControlledPawn",
    "ServerDetachFromRemoteControlledPawn", "ServerEndGameplayVote", "ServerRequestSeatChange",
    "ServerSendLoadoutConfig", "ServerSendPartyJoinInfoToPlayer",
    "ServerSetShouldDisablePlayerTeleportingDuringMissionResults", "ServerSpectatePlayer",
    "ServerSpectatePlayerState", "ServerSubmitGameplayVote", "ServerVoiceChatRequestJoinToken", "VoiceChatChannel",
};
constexpr const char* const NativeChainPlayerControllerKillFeedLevelNames[] = {
    "ClientReceiveKillNotification",
};
constexpr const char* const NativeChainPlayerControllerOrvaneLevelNames[] = {
    "bCanUseTamerix", "bIsAllowedToPublish", "bMarkedAlive", "bNextRespawnInAir", "BroadcastRemoteClientInfo",
    "CachedPurchasedItems", "Client_DisplayQuestUpdate_Assist", "Client_DisplayQuestUpdate_Self",
    "ClientAddProfileGoCollection", "ClientAlertLeaveIsland", "ClientAutoEquipFirstItem", "ClientBotStartDogpile",
    "ClientBotStopDogpile", "ClientBroadcastOnDestroyCreativePlotFinished",
    "ClientBroadcastOnDuplicateCreativePlotFinished", "ClientBroadcastOnMakeNewCreativePlotFinished",
    "ClientBroadcastOnRestoreCreativePlotFinished", "ClientBroadcastOnUpdateCreativePlotName",
    "ClientCycleQuickBarToCreativeItem", "ClientEnterCameraMode", "ClientHideScreenWhileRespawning",
    "ClientNotifyAbortRespawn", "ClientNotifyLost", "ClientNotifyTeamLost", "ClientNotifyTeamWon", "ClientNotifyWon",
    "ClientPublishCreativePlotComplete", "ClientReceiveSquadQuickChatMessage", "ClientReportPhaseFound",
    "ClientReportTournamentPlacementPointsScored", "ClientSendDebugPoiLocationTags", "ClientSendDebugPoiVolumeData",
    "ClientSendEndBattleRoyaleMatchForPlayer", "ClientSendEndMatchReportHeartbeat", "ClientSendMatchStatsForPlayer",
    "ClientSendStateEncryptionKey", "ClientSendTeamStatsForPlayer", "ClientSetDeathReport",
    "ClientStartRespawnPreparation", "CreativeIslands", "CreativePlotLinkedVolume", "CreativeUserContentManager",
    "CurrentPlayset", "DestroyCreativePlot", "DuplicateCreativePlot", "LastUsedCreativeIsland", "MakeNewCreativePlot",
    "MakeNewCreativePlotFromLinkCode", "MaxPlotCount", "OwnedPortal", "PartyAssistedMemberData",
    "PublishCreativePlot", "ResetMyCurrentCreativePlot", "RestoreCreativePlot", "SendClientPhysicsBallStateToServer",
    "SendPhysicsBallHitToServer", "ServerAddToCachedPurchased", "ServerClaimPortal", "ServerClearSkydiveLeader",
    "ServerClientIsReadyToRespawn", "ServerCreateProfileGoCollectionForSublevels", "ServerDBNOReviveInterrupted",
    "ServerDBNOReviveStarted", "ServerEnableAnonymousCharacterMode", "ServerEnableAnonymousMode",
    "ServerEndLoadingVolume", "ServerEndMinigame", "ServerEndUnloadingVolume", "ServerGenerateMockMatchReport",
    "ServerGiveCreativeItem", "ServerLoadIslandCheckpoint", "ServerLoadPlotForPortal",
    "ServerLoadPlotForPortalFromMnemonic", "ServerNotifyOstrichSelfDestruct", "ServerNotifyOstrichShieldOvercharge",
    "ServerPlaySquadQuickChatMessage", "ServerReleasePortal", "ServerReloadCreativePlot",
    "ServerRequestNewSkydiveLeader", "ServerRespondToAbandonMatch", "ServerRestartMinigame",
    "ServerSaveIslandCheckpoint", "ServerSendSquadFriend", "ServerSetMinigameClassSlot", "ServerSetPlayset",
    "ServerSetShouldSwapPickup", "ServerSetTeam", "ServerSetUseTamerix", "ServerSpawnCreativeSupplyDrop",
    "ServerStartLoadingVolume", "ServerStartMinigame", "ServerStartUnloadingVolume", "ServerStopSavingCreativePlot",
    "ServerTeleportToPlaygroundIslandDock", "ServerTeleportToPlaygroundLobbyIsland", "ServerThankBusDriver",
    "ServerToggleAutoRestartMinigame", "ServerUpdateTamerixString", "SkydiveLeader",
    "TellServer_ClientReceivedPlaysetDataForVolume", "UpdateCreativePlotData", "UpdateCreativePlotName",
    "ViewTargetInventory",
};
constexpr const char* const NativeChainPawnLevelNames[] = {
    "Controller", "PlayerState", "RemoteViewPitch",
};
constexpr const char* const NativeChainCharacterLevelNames[] = {
    "AnimRootMotionTranslationScale", "bIsCrouched", "bProxyIsJumpForceApplied", "ClientAckGoodMove",
    "ClientAdjustPosition", "ClientAdjustRootMotionPosition", "ClientAdjustRootMotionSourcePosition",
    "ClientCheatFly", "ClientCheatGhost", "ClientCheatWalk", "ClientVeryShortAdjustPosition", "JumpMaxCount",
    "JumpMaxHoldTime", "ReplayLastTransformUpdateTimeStamp", "ReplicatedBasedMovement", "ReplicatedMovementMode",
    "ReplicatedServerLastTransformUpdateTimeStamp", "RepRootMotion", "RootMotionDebugClientPrintOnScreen",
    "ServerMove", "ServerMoveDual", "ServerMoveDualHybridRootMotion", "ServerMoveDualNoBase", "ServerMoveNoBase",
    "ServerMoveOld",
};
constexpr const char* const NativeChainZorvPawnLevelNames[] = {
    "bIgnoreNextFallingDamage", "bIsDBNO", "bIsDying", "bIsHiddenForDeath", "bIsInvulnerable", "bIsKnockedback",
    "bIsStaggered", "bIsStunned", "bMovingEmote", "bMovingEmoteForwardOnly", "bSpotted", "bWeaponActivated",
    "bWeaponHolstered", "ClientInternalEquipWeapon", "CurrentCalloutTag", "CurrentMovementStyle", "CurrentSentence",
    "CurrentWeapon", "DamageZoneActiveBitMask", "DisplayName", "EmoteWalkSpeed", "JumpFlashCountPacked",
    "LandingFlashCountPacked", "LastReplicatedEmoteExecuted", "LocalSpin", "NetMulticast_InvokeGameplayCueAdded",
    "NetMulticast_InvokeGameplayCueAdded_WithParams", "NetMulticast_InvokeGameplayCueAddedAndWhileActive_FromSpec",
    "NetMulticast_InvokeGameplayCueAddedAndWhileActive_WithParams", "NetMulticast_InvokeGameplayCueExecuted",
    "NetMulticast_InvokeGameplayCueExecuted_FromSpec", "NetMulticast_InvokeGameplayCueExecuted_WithParams",
    "NetMulticast_InvokeGameplayCuesAddedAndWhileActive_WithParams", "NetMulticast_InvokeGameplayCuesExecuted",
    "NetMulticast_InvokeGameplayCuesExecuted_WithParams", "NetMulticast_Orvane_BatchedDamageCues", "PawnUniqueID",
    "PlaySound", "PushMomentum", "ServerInternalEquipWeapon", "ServerTeleportNearLocation", "SpawnImmunityTime",
    "StormShieldComponent", "TeleportCounter", "VocalChords",
};
constexpr const char* const NativeChainZorvPlayerPawnLevelNames[] = {
    "AccelerationPack", "AccelerationZPack", "AnimBPOverride", "AttachmentMesh", "BalloonActiveCount",
    "bCanPredictJumpApex", "bInGliderRedeploy", "bIsInAnyStorm", "bIsInsideSafeZone", "bIsInWaterVolume",
    "bIsNearSafeZoneEdge", "bIsParachuteForcedOpen", "bIsParachuteOpen", "bIsPlayingEmote",
    "bIsProxySimulationTimedOut", "bIsRespawning", "bIsRespawningInAir", "bIsSkydiving", "bIsSkydivingFromBus",
    "bIsSkydivingFromLaunchPad", "bIsSlopeSliding", "bIsTargeting", "bIsUsingJetpack", "bNetMovementPrioritized",
    "bParachuteLockedOpen", "bReplicatedIsInSlipperyMovement", "bReplicatedIsInVortex", "bStartedInteractSearch",
    "BuildingState", "CachedTeamControllingRC", "ClientAcknowledgeVehicleInputState", "ClientNotifyAbilityFailed",
    "ClientObservedStats", "ClientResetAbilitySystemComponent", "ControlledRCPawn", "CosmeticLoadout",
    "FootstepBankOverride", "GliderOverrideStack", "LandingMontagePair", "MulticastUpdateVehicleInputStateReliable",
    "PackedReplicatedSlopeAngles", "PetState", "PlayerStatus", "PossessedProp", "RemoteViewData32",
    "RepAnimMontageInfo", "RepAnimMontageStartSection", "RepCharPartAnimMontageInfo", "ReplicatedSkyTube",
    "ServerChooseGender", "ServerChoosePart", "ServerCycleAccessoryColorSwatch", "ServerCycleColorSwatch",
    "ServerCyclePart", "ServerEquipLastWeaponOrGadget", "ServerHandlePickup", "ServerHandlePickupWithRequestedSwap",
    "ServerHandlePickupWithSwap", "ServerPlayUnableToPerformActionMontage", "ServerRespawnFromDBNO",
    "ServerReviveFromDBNO", "ServerRootMotionInterruptNotifyStopMontage", "ServerSendAimbotDetectionStatus",
    "ServerSendZiplineState", "ServerSetAimbotDetection", "ServerSetAttachment", "ServerToggleBodyType",
    "ServerToggleGender", "ServerUnmarkRespawned", "ServerUpdateVehicleInputStateReliable",
    "ServerUpdateVehicleInputStateUnreliable", "StasisMode", "StoredControlRotation", "VehicleInputStateReliable",
    "VehicleInputStateUnreliable", "VehicleStateRep", "VortexParams", "ZiplineState",
};
constexpr const char* const NativeChainPlayerPawnOrvaneLevelNames[] = {
    "AttributeReplicationProxy", "bIsCreativeGhostModeActivated", "CapsuleHalfHeightOrvane", "CapsuleRadiusOrvane",
    "DBNORevivalStacking", "EncryptedPawnReplayData", "FastReplicationMinimalReplicationTags",
    "FastSharedReplication", "ItemInteractionActor", "ItemSpecialActorCategoryTag", "ItemSpecialActorID",
    "MeshHeightAdjustOrvane", "NetMulticast_SuccessfulBuildingEdit", "ReplayRepAnimMontageInfo",
    "ServerSetInteractingItem", "ServerSuicide", "SimulatedProxyGameplayCues",
};
constexpr const char* const NativeChainPlayerPawnBlueprintLevelNames[] = {
    "AddSafeZoneGameplayCue", "ClientRunSnowGC", "PlayResOut", "PlayRespawnFXOnSpawn",
    "RemoveSafeZoneGameplayCueServerToClient",
};
constexpr const char* const NativeChainMechAbilityOverrideLevelNames[] = {
    "OverrideAbilitySystemComponent",
};
constexpr const char* const NativeChainMechLevelNames[] = {
    "bAutomaticallyFiringShotgun", "bChargingJump", "bChargingRockets", "bDashing", "bKickRep", "CachedWeaponState",
    "DetonationState", "MulticastDriverInput", "ServerNotifyDriverInput", "ServerSetJumpCharging", "ShieldActor",
};
constexpr const char* const NativeChainMechBlueprintLevelNames[] = {
    "bGroundSlam", "ChargeJumping", "Dashed", "Dashing", "DriverPawn", "HideQuickbar", "Kicking", "PassengerPawn",
    "SetJumpApex", "UpdateDamageState",
};
constexpr const char* const NativeChainAiPawnLevelNames[] = {
    "AIDifficultyLevel", "AIType", "AppearanceOverrideEntryIndex", "AttributeReplicationProxy", "bCanInteract",
    "bCanLookAtGoal", "bEnableBlockingCollisionWithOtherAI", "bFrozen", "bHasGoalActor", "bIsCharging", "bIsCowering",
    "bIsSleeping", "bShouldStartSleeping", "CurrentAimTarget", "CurrentAIRotationRate", "CurrentZorvAILODLevel",
    "DefenderItemInstanceId", "DefenderPlacedTime", "DefenderSquadId", "FastReplicationMinimalGameplayCueProxy",
    "FastReplicationMinimalReplicationTags", "FastSharedReplication", "Inventory", "MinimapGoalByTagColorIndex",
    "MiniMapViewableDistance", "MovementUrgency", "NetMulticast_BatchedDamageCues", "PlayerManager",
    "RepSharedAnimInfo", "SimulatedProxyGameplayCues", "SpawnModifierDefinitions", "SpawnRift", "Team",
    "UpgradeUIData",
};
constexpr const char* const NativeChainRaduriPawnLevelNames[] = {
    "AnimateDeathMaterial",
};
constexpr const char* const NativeChainVehicleBaseLevelNames[] = {
    "ClientAckGoodMove", "ClientBroadcastHitDetection", "GravityMultiplier", "SafeTeleportInfo", "ServerMove",
    "ServerUpdateStateSync",
};
constexpr const char* const NativeChainOrvaneVehicleLevelNames[] = {
    "bHasDriver", "bPendingDeath", "CorrectTargetOrientation", "EmptyDriverInputState", "IgnoredBuildingActors",
    "ServerOnAttemptInteract", "ServerSetIgnoreAllFallingDamage", "ServerSetIgnoreNextFallingDamage",
    "ServerStartFire", "ServerUsingRiftPortal", "VehicleAttributes",
};
constexpr const char* const NativeChainGameStateBaseLevelNames[] = {
    "bReplicatedHasBegunPlay", "GameModeClass", "ReplicatedWorldTimeSeconds", "SpectatorClass",
};
constexpr const char* const NativeChainGameStateLevelNames[] = {
    "ElapsedTime", "MatchState",
};
constexpr const char* const NativeChainZorvGameStateBaseLevelNames[] = {
    "StormShield", "ZorvTimeOfDayManager",
};
constexpr const char* const NativeChainZorvGameStateLevelNames[] = {
    "AdditionalPlaylistLevelsStreamed", "AmmoBoxInfos", "AnnouncementManager", "bDBNOEnabledForGameMode",
    "bPlayerRespawningBlocked_Temporarily", "Client_InitiateEndOfDayRecap", "Client_RefreshEventCalendar",
    "CraftingBonus", "CurrentReadyToContinueTimer", "CurrentWUID", "DbgBoxSendToAllInternal_DoNotCall",
    "DbgCapsuleSendToAllInternal_DoNotCall", "DbgLineSendToAllInternal_DoNotCall",
    "DbgSphereSendToAllInternal_DoNotCall", "FeedbackManager", "GameFlagData", "GameplayState", "GameSessionId",
    "MissionManager", "MusicManagerBank", "MusicManagerSubclass", "ParTime", "PawnForReplayRelevancy",
    "PendingTeamChangeRequests", "PoiManager", "RecorderPlayerState", "RunPerfMemCheatScript", "TeamCount", "Teams",
    "TreasureChestInfos", "VisibilityManager", "WorldDaysElapsed", "WorldLevel", "WorldManager",
};
constexpr const char* const NativeChainGameStateWorldLevelNames[] = {
    "ActiveGameplayModifiers", "AllSpawnGroupUpgradeModifierDefs", "bAllowBuildingAtLayoutRequirements",
    "bAllowBuildingWithoutLayoutRequirements", "bAllowLayoutRequirementsFeature", "bDBNODeathEnabled",
    "bGlobalCeaseFire", "bInvitesRestricted", "bIsGroupContent", "ClientPreloadMissionClasses", "CompletionResult",
    "CreativeRealEstatePlotManager", "DifficultyIncreaseRewards", "DifficultyIncreaseRewardTier",
    "ExplicitGloballyBlockedAbilityTags", "GameDifficulty", "GameplayVotesArray", "GlobalEnvironmentAbilityActor",
    "HostilityMeterPercent", "IntensityPercent", "MaxEncounterAI", "MaxEncounterSP", "MaxPlayerStructures",
    "MaxTotalAI", "MissionAlertData", "MissionGeneratorClass", "MissionLogDebugString", "MissionRewards",
    "NotifyEndFailedGameplayVoteLockout", "NumSurvivorsRescued", "OnWaveBasedModifiersAppliedMulticast",
    "OnWaveStart", "PlayerBuildingSkillLevel", "PlayerSharedMaxTrapAttributes", "ReplicatedMontageMap",
    "ServerFireAIDirectorEvent", "ServerFireAIDirectorEventBatch", "ServerGameplayTagIndexHash",
    "SpawnPointsAllocated", "SpawnPointsCap", "TheaterUniqueId", "ThreatParticleActor", "ThreatVisualsManager",
    "TotalPlayerStructures", "UIMapManager", "WaitingToLeaveZoneTimeLeft", "ZoneDifficultyInfoRow", "ZoneTheme",
};
constexpr const char* const NativeChainGameStateOrvaneLevelNames[] = {
    "ActiveTeamNums", "AirCraftBehavior", "Aircrafts", "AircraftStartTime", "bAircraftIsLocked",
    "bAllowUserPickedCosmeticBattleBus", "bCheatRespawnEnabled", "bGameModeWillSkipAircraft", "bIsInCountdown",
    "bIsInFinalCountdown", "bIsLargeTeamGame", "bPlaylistStoppedSafeZonePhases", "BroadcastSpectatorInfo",
    "bSafeZonePaused", "bSkyTubesDisabled", "bSkyTubesShuttingDown", "bStormReachedFinalPosition",
    "ClientVehicleClassesToLoad", "CurrentHighScore", "CurrentHighScoreTeam", "CurrentPlaylistId",
    "CurrentPlaylistInfo", "DamageForStormCapMarking", "DefaultAllowNeutralWallEditing", "DefaultBattleBus",
    "DefaultGliderRedeployCanRedeploy", "DefaultParachuteDeployTraceForGroundDistance", "DefaultRebootMachineHotfix",
    "DefaultRedeployGliderHeightLimit", "DefaultRedeployGliderLateralVelocityMult", "EndGameKickPlayerTime",
    "EndGameStartTime", "EventTournamentRound", "FlightPathMidLine", "FriendlyFireType", "GameMemberInfoArray",
    "GamePhase", "GoldenPoiLocationTags", "LobbyAction", "MapInfo", "MeshNetworkStatus", "MutatorEventData",
    "MutatorGenericInt_0", "MutatorGenericInt_1", "MutatorGenericInt_2", "MutatorObjectDataArray", "PlayerBotsLeft",
    "PlayersLeft", "PlaylistTimeRemaining", "ReplOverrideData", "RunPerfMemCheatScript_Client_Replicated",
    "SafeZoneIndicator", "SafeZonePhase", "SafeZonesStartTime", "ServerChangelistNumber", "ServerToClientPreloadList",
    "SignalInStormLostSpeed", "SignalInStormRegenSpeed", "SpawnMachineRepData", "SpecialActorData", "StormCapState",
    "StormCNDamageVulnerabilityLevel0", "StormCNDamageVulnerabilityLevel1", "StormCNDamageVulnerabilityLevel2",
    "StormCNDamageVulnerabilityLevel3", "SupplyDropWaveStartedSoundCue", "TeamFlightPaths", "TeamsLeft",
    "TeamXPlayersLeft", "TotalFinalCountdownTime", "TotalPlayers", "UtcTimeStartedMatch", "VolumeManager",
    "WarmupCountdownEndTime", "WarmupCountdownStartTime", "WinningPlayerList", "WinningPlayerState", "WinningScore",
    "WinningTeam", "WinningTeamsCN",
};
constexpr const char* const NativeChainPlayerStateLevelNames[] = {
    "bFromPreviousLevel", "bIsABot", "bIsInactive", "bIsSpectator", "bOnlySpectator", "Ping", "PlayerID",
    "PlayerNamePrivate", "Score", "StartTime", "UniqueId",
};
constexpr const char* const NativeChainZorvPlayerStateLevelNames[] = {
    "bAreZoneStatsFinalized", "bHasFinishedLoading", "bHasStartedPlaying", "bIsGameSessionAdmin",
    "bIsGameSessionOwner", "bIsReadyToContinue", "bIsWorldDataOwner", "bRepFlag1", "bShowHeroBackpack",
    "bShowHeroHeadAccessories", "CharacterBodyType", "CharacterColorSwatches", "CharacterData", "CharacterGender",
    "CharacterPartColorSwatches", "ClientNotifyAwardGranted", "CurrentCharXP", "ExperienceDeltas", "HeroId",
    "HeroType", "HomeActor", "InitialExperienceAmount", "InitialExperienceLevel", "MyBackpackPickup",
    "PartyOwnerUniqueId", "Platform", "PlatformUniqueNetId", "PlayerRole", "PlayerTeam", "PlayerTeamPrivate",
    "ReadyCheckState", "ReplicatedStats_Campaign", "ReplicatedStats_Zone", "ServerSetShowHeroBackpack",
    "ServerSetShowHeroHeadAccessories", "WorldPlayerId",
};
constexpr const char* const NativeChainPlayerStateWorldLevelNames[] = {
    "AccumulatedItems", "bHasEverSkydivedFromBus", "bHasEverSkydivedFromBusAndLanded", "bInvincibleDueToUI",
    "CarriedObject", "CurrentHealth", "CurrentShield", "CurrentSignalInStorm", "KickedFromSessionReason", "MaxHealth",
    "MaxShield", "MaxSignalInStorm", "MulticastTriggerOnGadgetTrackedAttributeDestroyedFX", "NumRejoins",
    "QuickbarEquippedItems", "SimulatedAttributes", "SpectatingTarget", "Spectators",
};
constexpr const char* const NativeChainPlayerStateOrvaneLevelNames[] = {
    "Banner", "bHoldsRebootVanLock", "bInAircraft", "bIsDisconnected", "bResurrectingNow", "bThankedBusDriver",
    "bUsingAnonymousCharacterMode", "bUsingAnonymousMode", "ChangeTeamInfo", "ClientAddKillFeedErrorMessage",
    "ClientNotifyMatchEntered", "ClientReportDBNO", "ClientReportKill", "ClientReportTeamKill", "DeathInfo",
    "DownScore", "KillScore", "MatchAbandonState", "NumAmmoCansOpened", "NumBronzeCoinsCollected", "NumChestsOpened",
    "NumForagedItemsConsumed", "NumGoldCoinsCollected", "NumLlamasOpened", "NumMinutesAlive",
    "NumSilverCoinsCollected", "NumSupplyDropsOpened", "PersonalLobbyAction", "Place", "RebootCounter",
    "ReplicatedTeamMemberState", "ResurrectionChipAvailable", "Server_SetCanEditCreativeIsland",
    "ServerSetInAircraft", "SquadId", "StormSurgeEffectCount", "StreamerModeName", "TeamAverageDamageDealt",
    "TeamIndex", "TeamKillScore", "TeamScore", "TeamScorePlacement", "TotalPlayerScore",
};
constexpr const char* const NativeChainActorComponentLevelNames[] = {
    "bIsActive", "bReplicates",
};
constexpr const char* const NativeChainGameplayTasksLevelNames[] = {
    "SimulatedTasks",
};
constexpr const char* const NativeChainAbilitySystemLevelNames[] = {
    "ActivatableAbilities", "ActiveGameplayCues", "ActiveGameplayEffects", "AvatarActor", "BlockedAbilityBindings",
    "ClientActivateAbilityFailed", "ClientActivateAbilitySucceed", "ClientActivateAbilitySucceedWithEventData",
    "ClientCancelAbility", "ClientDebugStrings", "ClientEndAbility", "ClientPrintDebug_Response",
    "ClientSetReplicatedEvent", "ClientTryActivateAbility", "MinimalReplicationGameplayCues",
    "MinimalReplicationTags", "NetMulticast_InvokeGameplayCueAdded", "NetMulticast_InvokeGameplayCueAdded_WithParams",
    "NetMulticast_InvokeGameplayCueAddedAndWhileActive_FromSpec",
    "NetMulticast_InvokeGameplayCueAddedAndWhileActive_WithParams", "NetMulticast_InvokeGameplayCueExecuted",
    "NetMulticast_InvokeGameplayCueExecuted_FromSpec", "NetMulticast_InvokeGameplayCueExecuted_WithParams",
    "NetMulticast_InvokeGameplayCuesAddedAndWhileActive_WithParams", "NetMulticast_InvokeGameplayCuesExecuted",
    "NetMulticast_InvokeGameplayCuesExecuted_WithParams", "OwnerActor", "RepAnimMontageInfo",
    "ReplicatedPredictionKeyMap", "ServerAbilityRPCBatch", "ServerCancelAbility",
    "ServerCurrentMontageJumpToSectionName", "ServerCurrentMontageSetNextSectionName",
    "ServerCurrentMontageSetPlayRate", "ServerDebugStrings", "ServerEndAbility", "ServerPrintDebug_Request",
    "ServerPrintDebug_RequestWithStrings", "ServerSetInputPressed", "ServerSetInputReleased",
    "ServerSetReplicatedEvent", "ServerSetReplicatedEventWithPayload", "ServerSetReplicatedTargetData",
    "ServerSetReplicatedTargetDataCancelled", "ServerTryActivateAbility", "ServerTryActivateAbilityWithEventData",
    "SpawnedAttributes",
};
constexpr const char* const NativeChainZorvAbilitySystemLevelNames[] = {
    "LandingMontagePair", "NetMulticast_RefreshActiveGameplayEffectCueEvents", "RepSharedAnimInfo",
};
constexpr const char* const NativeChainInteractionComponentLevelNames[] = {
    "ServerAttemptInteract",
};
constexpr const char* const NativeChainMarkerComponentLevelNames[] = {
    "ClientAddMarker", "ClientCancelMarker", "ReplayMarkers", "ServerAddMapMarker", "ServerRemoveMapMarker",
};
constexpr const char* const NativeChainAbilityInstanceLevelNames[] = {
    "Server_SpawnProjectile",
};
constexpr const char* const NativeChainTrajectoryThrowLevelNames[] = {
    "Spawn Server Projectile Involuntary",
};

} // namespace

std::span<const FNativeChainLevelRow> NativeChainLevels::Rows()
{
    using Id = ENativeChainLevel;
    static constexpr FNativeChainLevelRow Table[] = {
        {Id::ActorLevel, std::nullopt, "ActorLevel", 0, NativeChainActorLevelNames},
        {Id::SpecialActorReplicationInfoLevel, Id::ActorLevel,
         "SpecialActorReplicationInfoLevel", 10, NativeChainSpecialActorReplicationInfoLevelNames},
        {Id::PropertyOverrideReplSharedLevel, Id::ActorLevel,
         "PropertyOverrideReplSharedLevel", 10, NativeChainPropertyOverrideReplSharedLevelNames},
        {Id::VolumeManagerLevel, Id::ActorLevel, "VolumeManagerLevel", 10, NativeChainVolumeManagerLevelNames},
        {Id::BuildingActorLevel, Id::ActorLevel, "BuildingActorLevel", 10, NativeChainBuildingActorLevelNames},
        {Id::BuildingGameplayLevel, Id::BuildingActorLevel, "BuildingGameplayLevel", 32, {}},
        {Id::RiftPortalLevel, Id::BuildingGameplayLevel, "RiftPortalLevel", 32, NativeChainRiftPortalLevelNames},
        {Id::RiftPortalItemLevel, Id::BuildingGameplayLevel,
         "RiftPortalItemLevel", 32, NativeChainRiftPortalItemLevelNames},
        {Id::JunkRiftSpawnerLevel, Id::BuildingGameplayLevel,
         "JunkRiftSpawnerLevel", 32, NativeChainJunkRiftSpawnerLevelNames},
        {Id::CreativeBarrelLevel, Id::BuildingGameplayLevel,
         "CreativeBarrelLevel", 32, NativeChainCreativeBarrelLevelNames},
        {Id::JunkRiftAmmoBoxLevel, Id::BuildingGameplayLevel,
         "JunkRiftAmmoBoxLevel", 32, NativeChainJunkRiftAmmoBoxLevelNames},
        {Id::JunkRiftResourceBoxLevel, Id::BuildingGameplayLevel,
         "JunkRiftResourceBoxLevel", 32, NativeChainJunkRiftResourceBoxLevelNames},
        {Id::PhysicsGameplayLevel, Id::BuildingGameplayLevel,
         "PhysicsGameplayLevel", 32, NativeChainPhysicsGameplayLevelNames},
        {Id::JunkRiftDroneBoxLevel, Id::PhysicsGameplayLevel, "JunkRiftDroneBoxLevel", 36, {}},
        {Id::DidodezoMineLevel, Id::PhysicsGameplayLevel, "DidodezoMineLevel", 36, NativeChainDidodezoMineLevelNames},
        {Id::SleepyStarLevel, Id::PhysicsGameplayLevel, "SleepyStarLevel", 36, NativeChainSleepyStarLevelNames},
        {Id::DudeBroVentLevel, Id::BuildingGameplayLevel, "DudeBroVentLevel", 32, NativeChainDudeBroVentLevelNames},
        {Id::PossessedPropLevel, Id::BuildingGameplayLevel,
         "PossessedPropLevel", 32, NativeChainPossessedPropLevelNames},
        {Id::JunkRiftDropLevel, Id::BuildingGameplayLevel, "JunkRiftDropLevel", 32, NativeChainJunkRiftDropLevelNames},
        {Id::OstrichDropLevel, Id::BuildingGameplayLevel, "OstrichDropLevel", 32, NativeChainOstrichDropLevelNames},
        {Id::OstrichShieldBubbleLevel, Id::BuildingGameplayLevel,
         "OstrichShieldBubbleLevel", 32, NativeChainOstrichShieldBubbleLevelNames},
        {Id::CollectorUnitLevel, Id::BuildingGameplayLevel,
         "CollectorUnitLevel", 32, NativeChainCollectorUnitLevelNames},
        {Id::VendingMachineLevel, Id::CollectorUnitLevel,
         "VendingMachineLevel", 42, NativeChainVendingMachineLevelNames},
        {Id::SpecialActorIdLevel, Id::BuildingGameplayLevel,
         "SpecialActorIdLevel", 32, NativeChainSpecialActorIdLevelNames},
        {Id::SupplyDropLevel, Id::SpecialActorIdLevel, "SupplyDropLevel", 33, NativeChainSupplyDropLevelNames},
        {Id::BuildingMeshLevel, Id::BuildingActorLevel, "BuildingMeshLevel", 32, NativeChainBuildingMeshLevelNames},
        {Id::CreativeTriggerLevel, Id::BuildingMeshLevel,
         "CreativeTriggerLevel", 68, NativeChainCreativeTriggerLevelNames},
        {Id::CreativeButtonLevel, Id::BuildingMeshLevel,
         "CreativeButtonLevel", 68, NativeChainCreativeButtonLevelNames},
        {Id::RaduriRiftBaseLevel, Id::BuildingActorLevel,
         "RaduriRiftBaseLevel", 32, NativeChainRaduriRiftBaseLevelNames},
        {Id::RaduriRiftStateLevel, Id::RaduriRiftBaseLevel,
         "RaduriRiftStateLevel", 36, NativeChainRaduriRiftStateLevelNames},
        {Id::RaduriRiftLevel, Id::RaduriRiftStateLevel, "RaduriRiftLevel", 38, {}},
        {Id::MinigameLevel, Id::ActorLevel, "MinigameLevel", 10, NativeChainMinigameLevelNames},
        {Id::MinigamePropHuntLevel, Id::MinigameLevel,
         "MinigamePropHuntLevel", 51, NativeChainMinigamePropHuntLevelNames},
        {Id::ProjectileLevel, Id::ActorLevel, "ProjectileLevel", 10, NativeChainProjectileLevelNames},
        {Id::PhysicsProjectileLevel, Id::ProjectileLevel,
         "PhysicsProjectileLevel", 14, NativeChainPhysicsProjectileLevelNames},
        {Id::AttachedProjectileLevel, Id::PhysicsProjectileLevel,
         "AttachedProjectileLevel", 20, NativeChainAttachedProjectileLevelNames},
        {Id::HookProjectileLevel, Id::AttachedProjectileLevel,
         "HookProjectileLevel", 21, NativeChainHookProjectileLevelNames},
        {Id::ProximityGrenadeLevel, Id::PhysicsProjectileLevel,
         "ProximityGrenadeLevel", 20, NativeChainProximityGrenadeLevelNames},
        {Id::SimulatedProjectileLevel, Id::PhysicsProjectileLevel,
         "SimulatedProjectileLevel", 20, NativeChainSimulatedProjectileLevelNames},
        {Id::ZavudUdavodProjectileLevel, Id::SimulatedProjectileLevel,
         "ZavudUdavodProjectileLevel", 21, NativeChainZavudUdavodProjectileLevelNames},
        {Id::BadgerBangsProjectileLevel, Id::PhysicsProjectileLevel,
         "BadgerBangsProjectileLevel", 20, NativeChainBadgerBangsProjectileLevelNames},
        {Id::InventoryLevel, Id::ActorLevel, "InventoryLevel", 10, NativeChainInventoryLevelNames},
        {Id::BroadcastRemoteClientInfoLevel, Id::ActorLevel,
         "BroadcastRemoteClientInfoLevel", 10, NativeChainBroadcastRemoteClientInfoLevelNames},
        {Id::ControllerLevel, Id::ActorLevel, "ControllerLevel", 10, NativeChainControllerLevelNames},
        {Id::PlayerControllerLevel, Id::ControllerLevel,
         "PlayerControllerLevel", 14, NativeChainPlayerControllerLevelNames},
        {Id::ZorvPlayerControllerLevel, Id::PlayerControllerLevel,
         "ZorvPlayerControllerLevel", 88, NativeChainZorvPlayerControllerLevelNames},
        {Id::PlayerControllerCreativeLevel, Id::ZorvPlayerControllerLevel,
         "PlayerControllerCreativeLevel", 247, NativeChainPlayerControllerCreativeLevelNames},
        {Id::PlayerControllerWorldLevel, Id::PlayerControllerCreativeLevel,
         "PlayerControllerWorldLevel", 273, NativeChainPlayerControllerWorldLevelNames},
        {Id::PlayerControllerKillFeedLevel, Id::PlayerControllerWorldLevel,
         "PlayerControllerKillFeedLevel", 298, NativeChainPlayerControllerKillFeedLevelNames},
        {Id::PlayerControllerOrvaneLevel, Id::PlayerControllerKillFeedLevel,
         "PlayerControllerOrvaneLevel", 299, NativeChainPlayerControllerOrvaneLevelNames},
        {Id::PawnLevel, Id::ActorLevel, "PawnLevel", 10, NativeChainPawnLevelNames},
        {Id::CharacterLevel, Id::PawnLevel, "CharacterLevel", 13, NativeChainCharacterLevelNames},
        {Id::ZorvPawnLevel, Id::CharacterLevel, "ZorvPawnLevel", 38, NativeChainZorvPawnLevelNames},
        {Id::ZorvPlayerPawnLevel, Id::ZorvPawnLevel, "ZorvPlayerPawnLevel", 83, NativeChainZorvPlayerPawnLevelNames},
        {Id::PlayerPawnOrvaneLevel, Id::ZorvPlayerPawnLevel,
         "PlayerPawnOrvaneLevel", 161, NativeChainPlayerPawnOrvaneLevelNames},
        {Id::PlayerPawnBlueprintLevel, Id::PlayerPawnOrvaneLevel,
         "PlayerPawnBlueprintLevel", 178, NativeChainPlayerPawnBlueprintLevelNames},
        {Id::MechAbilityOverrideLevel, Id::PlayerPawnOrvaneLevel,
         "MechAbilityOverrideLevel", 178, NativeChainMechAbilityOverrideLevelNames},
        {Id::MechLevel, Id::MechAbilityOverrideLevel, "MechLevel", 179, NativeChainMechLevelNames},
        {Id::MechBlueprintLevel, Id::MechLevel, "MechBlueprintLevel", 190, NativeChainMechBlueprintLevelNames},
        {Id::AiPawnLevel, Id::ZorvPawnLevel, "AiPawnLevel", 83, NativeChainAiPawnLevelNames},
        {Id::AiPawnExtraLevel, Id::AiPawnLevel, "AiPawnExtraLevel", 117, {}},
        {Id::RaduriPawnLevel, Id::AiPawnExtraLevel, "RaduriPawnLevel", 117, NativeChainRaduriPawnLevelNames},
        {Id::VehicleBaseLevel, Id::ZorvPawnLevel, "VehicleBaseLevel", 83, NativeChainVehicleBaseLevelNames},
        {Id::OrvaneVehicleLevel, Id::VehicleBaseLevel, "OrvaneVehicleLevel", 89, NativeChainOrvaneVehicleLevelNames},
        {Id::GameStateBaseLevel, Id::ActorLevel, "GameStateBaseLevel", 10, NativeChainGameStateBaseLevelNames},
        {Id::GameStateLevel, Id::GameStateBaseLevel, "GameStateLevel", 14, NativeChainGameStateLevelNames},
        {Id::ZorvGameStateBaseLevel, Id::GameStateLevel,
         "ZorvGameStateBaseLevel", 16, NativeChainZorvGameStateBaseLevelNames},
        {Id::ZorvGameStateLevel, Id::ZorvGameStateBaseLevel,
         "ZorvGameStateLevel", 18, NativeChainZorvGameStateLevelNames},
        {Id::ZorvGameStateExtraLevel, Id::ZorvGameStateLevel, "ZorvGameStateExtraLevel", 52, {}},
        {Id::GameStateWorldLevel, Id::ZorvGameStateExtraLevel,
         "GameStateWorldLevel", 52, NativeChainGameStateWorldLevelNames},
        {Id::GameStateWorldExtraLevel, Id::GameStateWorldLevel, "GameStateWorldExtraLevel", 100, {}},
        {Id::GameStateOrvaneLevel, Id::GameStateWorldExtraLevel,
         "GameStateOrvaneLevel", 100, NativeChainGameStateOrvaneLevelNames},
        {Id::PlayerStateLevel, Id::ActorLevel, "PlayerStateLevel", 10, NativeChainPlayerStateLevelNames},
        {Id::ZorvPlayerStateLevel, Id::PlayerStateLevel,
         "ZorvPlayerStateLevel", 21, NativeChainZorvPlayerStateLevelNames},
        {Id::PlayerStateWorldLevel, Id::ZorvPlayerStateLevel,
         "PlayerStateWorldLevel", 57, NativeChainPlayerStateWorldLevelNames},
        {Id::PlayerStateOrvaneLevel, Id::PlayerStateWorldLevel,
         "PlayerStateOrvaneLevel", 75, NativeChainPlayerStateOrvaneLevelNames},
        {Id::ActorComponentLevel, std::nullopt, "ActorComponentLevel", 0, NativeChainActorComponentLevelNames},
        {Id::GameplayTasksLevel, Id::ActorComponentLevel, "GameplayTasksLevel", 2, NativeChainGameplayTasksLevelNames},
        {Id::AbilitySystemLevel, Id::GameplayTasksLevel, "AbilitySystemLevel", 3, NativeChainAbilitySystemLevelNames},
        {Id::ZorvAbilitySystemLevel, Id::AbilitySystemLevel,
         "ZorvAbilitySystemLevel", 50, NativeChainZorvAbilitySystemLevelNames},
        {Id::ControllerComponentLevel, Id::ActorComponentLevel, "ControllerComponentLevel", 2, {}},
        {Id::InteractionComponentLevel, Id::ControllerComponentLevel,
         "InteractionComponentLevel", 2, NativeChainInteractionComponentLevelNames},
        {Id::MarkerComponentLevel, Id::ActorComponentLevel,
         "MarkerComponentLevel", 2, NativeChainMarkerComponentLevelNames},
        {Id::AbilityInstanceLevel, std::nullopt, "AbilityInstanceLevel", 0, NativeChainAbilityInstanceLevelNames},
        {Id::TrajectoryThrowLevel, Id::AbilityInstanceLevel,
         "TrajectoryThrowLevel", 1, NativeChainTrajectoryThrowLevelNames},
    };
    static_assert(std::size(Table) == NativeChainLevelCount);
    return Table;
}

} // namespace vorel
