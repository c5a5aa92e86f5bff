#include "Data/NativeChainLevels.h"

#include <iterator>

namespace vorel
{
namespace
{

// Plain arrays of literals: the whole table compiles to read-only data.
constexpr const char* const ActorLevelFields[] = {
    "AttachmentReplication", "bCanBeDamaged", "bHidden", "bReplicateMovement", "bTearOff", "Instigator", "Owner",
    "RemoteRole", "ReplicatedMovement", "Role",
};
constexpr const char* const SpecialActorReplicationInfoLevelFields[] = {
    "SpecialActorRepList",
};
constexpr const char* const PropertyOverrideReplSharedLevelFields[] = {
    "ReplOverrides",
};
constexpr const char* const VolumeManagerLevelFields[] = {
    "bInSpawningStartup", "VolumeActivePlayers",
};
constexpr const char* const BuildingActorLevelFields[] = {
    "AssociatedMissionParam", "BaselineScale", "bCollisionBlockedByPawns", "bDestroyed",
    "bDestroyOnPlayerBuildingPlacement", "bDoNotBlockBuildings", "bForceBlockBuildings", "bForceReplayRollback",
    "bInstantDeath", "bIsInvulnerable", "bPlayerPlaced", "bUseCentroidForBlockBuildingsCheck", "CurrentBuildingLevel",
    "CustomState", "ForceMetadataRelevant", "HealthBarIndicatorDifficultyRating", "InitialOverlappingVehicles",
    "OriginatingPlacementActor", "OwnerPersistentID", "ReplicatedAbilitySystemComponent",
    "ReplicatedBuildingAttributeSet", "TeamIndex",
};
constexpr const char* const RiftPortalLevelFields[] = {
    "DestroyRift", "PlayerPawn", "PlayTeleportFX", "PortalOpened", "ResetFX",
};
constexpr const char* const RiftPortalItemLevelFields[] = {
    "PlayerPawn", "PlayTeleportFX",
};
constexpr const char* const JunkRiftSpawnerLevelFields[] = {
    "CleanUpAndKill",
};
constexpr const char* const CreativeBarrelLevelFields[] = {
    "CollisionForcedDuringGame", "PlayBarrelFX", "VisibilityForcedDuringGame",
};
constexpr const char* const JunkRiftAmmoBoxLevelFields[] = {
    "HiddenInGame", "SetRotation",
};
constexpr const char* const JunkRiftResourceBoxLevelFields[] = {
    "HiddenInGame", "ItemCountToSpawn", "ItemDefToSpawn", "MeshIndex", "RepRotation", "ResourceType",
};
constexpr const char* const PhysicsGameplayLevelFields[] = {
    "bResumeSimulation", "HandleBinding", "PlayHitFX", "RepCollision",
};
constexpr const char* const DidodezoMineLevelFields[] = {
    "Destroyed", "Explode", "ImpactNormal", "StopBeep", "TriggerBeep",
};
constexpr const char* const SleepyStarLevelFields[] = {
    "Hide", "Landed", "PuffPickup",
};
constexpr const char* const DudeBroVentLevelFields[] = {
    "EnableSafeZone", "GroundLocation", "IsActive", "isDisabled", "MeshComponent",
};
constexpr const char* const PossessedPropLevelFields[] = {
    "bHasScalingResetData", "bShouldBeHiding", "CopiedProp", "MulticastSetStaticMesh", "NewCapsuleRadius", "NewScale",
    "OldCapsuleHeight", "OldCapsuleRadius", "OldScale", "PawnAttachedTo", "ScalePercent", "ServerSetPlaced",
    "SoundTimeRemaining", "StartHidingHintSound", "Terminate",
};
constexpr const char* const JunkRiftDropLevelFields[] = {
    "FoundHit", "GroundLocation", "HideAndKill", "MeshHidden", "MeshInt", "SpawnedProp",
};
constexpr const char* const OstrichDropLevelFields[] = {
    "DestroyOnDrop", "GroundLocation", "HideAndKill", "InitialLoc", "InitialRot", "MoveFromOffsetPosition",
    "SpawnedOst", "StartSecondStage",
};
constexpr const char* const OstrichShieldBubbleLevelFields[] = {
    "CanOvercharge", "CurrentShield", "EndSounds", "ForceCancelOvercharge", "IsOvercharged", "mech", "MechGunner",
    "OverchargeFailed", "RegenShield", "ShieldActive", "ShieldDestroyed",
};
constexpr const char* const CollectorUnitLevelFields[] = {
    "ActiveInputItem", "bUseInstanceLootValueOverrides", "ControllingPlayer", "ItemCollections", "ItemCollectorState",
    "OverrideOutputItems", "ServerSpawnItem", "StartingGoalLevel", "TrackedInteractionData", "TrackingType",
};
constexpr const char* const VendingMachineLevelFields[] = {
    "DoVendDeath", "OverrideVendingMachineRarity", "PlayVendFailFX", "PlayVendFX", "WasHit",
};
constexpr const char* const SpecialActorIdLevelFields[] = {
    "SpecialActorID",
};
constexpr const char* const SupplyDropLevelFields[] = {
    "BalloonPopped", "FallHeight", "FallSpeed", "LandingLocation", "Multicast_ApplyGravityForFall", "Opened",
};
constexpr const char* const BuildingMeshLevelFields[] = {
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
constexpr const char* const CreativeTriggerLevelFields[] = {
    "ChannelIndex", "CurrentState", "Hit",
};
constexpr const char* const CreativeButtonLevelFields[] = {
    "CurrentState", "Hit",
};
constexpr const char* const RaduriRiftBaseLevelFields[] = {
    "bRiftIsActive", "bRiftIsVisible", "BroadcastRiftSpawningAI", "CosmeticState",
};
constexpr const char* const RaduriRiftStateLevelFields[] = {
    "DamageState", "SpawnEffects",
};
constexpr const char* const MinigameLevelFields[] = {
    "AutoStartDelay", "bAllowJoinInProgress", "bSortScoreboardEntries", "bStableTeamCosmetics", "bStopwatchMode",
    "bTeamMinigame", "bTeamsAreStable", "bTimerCountsDown", "bVolumeNavigationHasBuilt", "ClassSlotArray",
    "CurrentRound", "CurrentState", "DisplayName", "EndConditionArray", "GameScoreDisplayTime", "GameStats",
    "GameWinnerDisplayTime", "MinigameMapWidget", "MinigameStarter", "NumMinigameComponentsServer", "PlayerArray",
    "PlayerBuckets", "PostGameResetDelay", "PostGameSpawnLocationSetting", "RoundScoreDisplayTime", "RoundStats",
    "RoundWinHistory", "RoundWinnerDisplayTime", "ScoreboardStats", "ServerTime", "SpawnLocationSetting",
    "SpectatingPlayerArray", "TeamArray", "TeamRotationCount", "TimeLimit", "TotalRounds", "TrackedStats",
    "UIExtensionTags", "Volume", "WarmupDuration", "WinCondition",
};
constexpr const char* const MinigamePropHuntLevelFields[] = {
    "NumberOfHidersGameStart", "NumberOfHidersInProgress", "PropHuntSettings",
};
constexpr const char* const ProjectileLevelFields[] = {
    "bHasExploded", "bIsBeingKilled", "BroadcastExplosion", "SpawnContext",
};
constexpr const char* const PhysicsProjectileLevelFields[] = {
    "ChargePercent", "CurrentSkyTube", "GravityScale", "ReplicatedMaxSpeed", "ResumeSimulationCount",
    "SimulationStoppingHit",
};
constexpr const char* const AttachedProjectileLevelFields[] = {
    "AttachedInfo",
};
constexpr const char* const HookProjectileLevelFields[] = {
    "HookStopped", "LaunchCheck", "Momentum", "StruckActor", "Target", "Travel",
};
constexpr const char* const ProximityGrenadeLevelFields[] = {
    "RepCollision",
};
constexpr const char* const SimulatedProjectileLevelFields[] = {
    "bSimulationRunning",
};
constexpr const char* const ZavudUdavodProjectileLevelFields[] = {
    "FXandSounds", "HideAndKill",
};
constexpr const char* const BadgerBangsProjectileLevelFields[] = {
    "bTargetAcquired", "HitActor", "HitExplosionTrigger", "HitPlayerNotify", "HitWorld", "ProjectileHitLoc",
    "ShieldTarget", "SpawnZOV",
};
constexpr const char* const InventoryLevelFields[] = {
    "Inventory", "InventoryType", "ReplayPawn",
};
constexpr const char* const BroadcastRemoteClientInfoLevelFields[] = {
    "bActive", "bRemoteCanDBNORevive", "bRemoteIsFullScreenMapActive", "bRemoteIsInteracting",
    "bRemoteIsInventoryActive", "ClientRemotePlayerAddMapMarker", "ClientRemotePlayerDamagedResourceBuilding",
    "ClientRemotePlayerHitMarkers", "ClientRemotePlayerRemoveMapMarker", "RemoteBuildableClass",
    "RemoteBuildingMaterial", "RemoteChatEntry", "RemoteEditActor", "RemoteEditTileData", "RemoteEventScore",
    "RemotePoiTagID", "RemoteRespawnTime", "RemoteWeakspotData", "ServerSetPlayerBuildableClass",
    "ServerSetPlayerBuildingMaterial", "ServerSetPlayerCanDBNORevive", "ServerSetPlayerEditTileData",
    "ServerSetPlayerEventScore", "ServerSetPlayerFullScreenMapActive", "ServerSetPlayerHitMarkers",
    "ServerSetPlayerInteracting", "ServerSetPlayerInventoryActive",
};
constexpr const char* const ControllerLevelFields[] = {
    "ClientSetLocation", "ClientSetRotation", "Pawn", "PlayerState",
};
constexpr const char* const PlayerControllerLevelFields[] = {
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
constexpr const char* const ZorvPlayerControllerLevelFields[] = {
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
constexpr const char* const PlayerControllerCreativeLevelFields[] = {
    "bDisplayNPCNumbers", "bIsCreativeModeEnabled", "bIsCreativeQuickbarEnabled", "bIsFlightSprinting",
    "ClientCreativePhoneCreated", "ClientCreativeStopFly", "ClientReceiveCreativeAssetsByCategory",
    "CreativeQuickbarComponent", "FlyingModifierIndex", "GhostModeRepData", "PoiTagContainerTableID",
    "ServerAwardVehicleTrickPoints", "ServerCreativeSetFlightSpeedIndex", "ServerCreativeSetFlightSprint",
    "ServerCreativeSetGhost", "ServerCreativeStartFlyDown", "ServerCreativeStartFlyUp", "ServerCreativeStopFly",
    "ServerCreativeStopFlyDown", "ServerCreativeStopFlyUp", "ServerCreativeStopGhost", "ServerCreativeToggleFly",
    "ServerMaxNumNPCs", "ServerNumNPCs", "ServerQueryCreativeAssetsByCategory", "ServerRPCSetDisplayNPCNumbers",
};
constexpr const char* const PlayerControllerWorldLevelFields[] = {
    "ClientAckLoadoutConfig", "ClientClearDeathNotification", "ClientOnPawnDied", "ClientOnPawnRevived",
    "ClientOnPawnSpawned", "ClientOnZoneEndScoreReports", "ClientPresentGameplayVote",
    "ClientSendPartyJoinInfoToPlayer", "ClientVoiceChatSendJoinToken", "DesyncNotifyList", "ServerActivateMission",
    "ServerAttemptExitVehicle", "ServerBeginGameplayVote", "ServerDestroyFromRemoteControlledPawn",
    "ServerDetachFromRemoteControlledPawn", "ServerEndGameplayVote", "ServerRequestSeatChange",
    "ServerSendLoadoutConfig", "ServerSendPartyJoinInfoToPlayer",
    "ServerSetShouldDisablePlayerTeleportingDuringMissionResults", "ServerSpectatePlayer",
    "ServerSpectatePlayerState", "ServerSubmitGameplayVote", "ServerVoiceChatRequestJoinToken", "VoiceChatChannel",
};
constexpr const char* const PlayerControllerKillFeedLevelFields[] = {
    "ClientReceiveKillNotification",
};
constexpr const char* const PlayerControllerOrvaneLevelFields[] = {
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
constexpr const char* const PawnLevelFields[] = {
    "Controller", "PlayerState", "RemoteViewPitch",
};
constexpr const char* const CharacterLevelFields[] = {
    "AnimRootMotionTranslationScale", "bIsCrouched", "bProxyIsJumpForceApplied", "ClientAckGoodMove",
    "ClientAdjustPosition", "ClientAdjustRootMotionPosition", "ClientAdjustRootMotionSourcePosition",
    "ClientCheatFly", "ClientCheatGhost", "ClientCheatWalk", "ClientVeryShortAdjustPosition", "JumpMaxCount",
    "JumpMaxHoldTime", "ReplayLastTransformUpdateTimeStamp", "ReplicatedBasedMovement", "ReplicatedMovementMode",
    "ReplicatedServerLastTransformUpdateTimeStamp", "RepRootMotion", "RootMotionDebugClientPrintOnScreen",
    "ServerMove", "ServerMoveDual", "ServerMoveDualHybridRootMotion", "ServerMoveDualNoBase", "ServerMoveNoBase",
    "ServerMoveOld",
};
constexpr const char* const ZorvPawnLevelFields[] = {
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
constexpr const char* const ZorvPlayerPawnLevelFields[] = {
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
constexpr const char* const PlayerPawnOrvaneLevelFields[] = {
    "AttributeReplicationProxy", "bIsCreativeGhostModeActivated", "CapsuleHalfHeightOrvane", "CapsuleRadiusOrvane",
    "DBNORevivalStacking", "EncryptedPawnReplayData", "FastReplicationMinimalReplicationTags",
    "FastSharedReplication", "ItemInteractionActor", "ItemSpecialActorCategoryTag", "ItemSpecialActorID",
    "MeshHeightAdjustOrvane", "NetMulticast_SuccessfulBuildingEdit", "ReplayRepAnimMontageInfo",
    "ServerSetInteractingItem", "ServerSuicide", "SimulatedProxyGameplayCues",
};
constexpr const char* const PlayerPawnBlueprintLevelFields[] = {
    "AddSafeZoneGameplayCue", "ClientRunSnowGC", "PlayResOut", "PlayRespawnFXOnSpawn",
    "RemoveSafeZoneGameplayCueServerToClient",
};
constexpr const char* const MechAbilityOverrideLevelFields[] = {
    "OverrideAbilitySystemComponent",
};
constexpr const char* const MechLevelFields[] = {
    "bAutomaticallyFiringShotgun", "bChargingJump", "bChargingRockets", "bDashing", "bKickRep", "CachedWeaponState",
    "DetonationState", "MulticastDriverInput", "ServerNotifyDriverInput", "ServerSetJumpCharging", "ShieldActor",
};
constexpr const char* const MechBlueprintLevelFields[] = {
    "bGroundSlam", "ChargeJumping", "Dashed", "Dashing", "DriverPawn", "HideQuickbar", "Kicking", "PassengerPawn",
    "SetJumpApex", "UpdateDamageState",
};
constexpr const char* const AiPawnLevelFields[] = {
    "AIDifficultyLevel", "AIType", "AppearanceOverrideEntryIndex", "AttributeReplicationProxy", "bCanInteract",
    "bCanLookAtGoal", "bEnableBlockingCollisionWithOtherAI", "bFrozen", "bHasGoalActor", "bIsCharging", "bIsCowering",
    "bIsSleeping", "bShouldStartSleeping", "CurrentAimTarget", "CurrentAIRotationRate", "CurrentZorvAILODLevel",
    "DefenderItemInstanceId", "DefenderPlacedTime", "DefenderSquadId", "FastReplicationMinimalGameplayCueProxy",
    "FastReplicationMinimalReplicationTags", "FastSharedReplication", "Inventory", "MinimapGoalByTagColorIndex",
    "MiniMapViewableDistance", "MovementUrgency", "NetMulticast_BatchedDamageCues", "PlayerManager",
    "RepSharedAnimInfo", "SimulatedProxyGameplayCues", "SpawnModifierDefinitions", "SpawnRift", "Team",
    "UpgradeUIData",
};
constexpr const char* const RaduriPawnLevelFields[] = {
    "AnimateDeathMaterial",
};
constexpr const char* const VehicleBaseLevelFields[] = {
    "ClientAckGoodMove", "ClientBroadcastHitDetection", "GravityMultiplier", "SafeTeleportInfo", "ServerMove",
    "ServerUpdateStateSync",
};
constexpr const char* const OrvaneVehicleLevelFields[] = {
    "bHasDriver", "bPendingDeath", "CorrectTargetOrientation", "EmptyDriverInputState", "IgnoredBuildingActors",
    "ServerOnAttemptInteract", "ServerSetIgnoreAllFallingDamage", "ServerSetIgnoreNextFallingDamage",
    "ServerStartFire", "ServerUsingRiftPortal", "VehicleAttributes",
};
constexpr const char* const GameStateBaseLevelFields[] = {
    "bReplicatedHasBegunPlay", "GameModeClass", "ReplicatedWorldTimeSeconds", "SpectatorClass",
};
constexpr const char* const GameStateLevelFields[] = {
    "ElapsedTime", "MatchState",
};
constexpr const char* const ZorvGameStateBaseLevelFields[] = {
    "StormShield", "ZorvTimeOfDayManager",
};
constexpr const char* const ZorvGameStateLevelFields[] = {
    "AdditionalPlaylistLevelsStreamed", "AmmoBoxInfos", "AnnouncementManager", "bDBNOEnabledForGameMode",
    "bPlayerRespawningBlocked_Temporarily", "Client_InitiateEndOfDayRecap", "Client_RefreshEventCalendar",
    "CraftingBonus", "CurrentReadyToContinueTimer", "CurrentWUID", "DbgBoxSendToAllInternal_DoNotCall",
    "DbgCapsuleSendToAllInternal_DoNotCall", "DbgLineSendToAllInternal_DoNotCall",
    "DbgSphereSendToAllInternal_DoNotCall", "FeedbackManager", "GameFlagData", "GameplayState", "GameSessionId",
    "MissionManager", "MusicManagerBank", "MusicManagerSubclass", "ParTime", "PawnForReplayRelevancy",
    "PendingTeamChangeRequests", "PoiManager", "RecorderPlayerState", "RunPerfMemCheatScript", "TeamCount", "Teams",
    "TreasureChestInfos", "VisibilityManager", "WorldDaysElapsed", "WorldLevel", "WorldManager",
};
constexpr const char* const GameStateWorldLevelFields[] = {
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
constexpr const char* const GameStateOrvaneLevelFields[] = {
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
constexpr const char* const PlayerStateLevelFields[] = {
    "bFromPreviousLevel", "bIsABot", "bIsInactive", "bIsSpectator", "bOnlySpectator", "Ping", "PlayerID",
    "PlayerNamePrivate", "Score", "StartTime", "UniqueId",
};
constexpr const char* const ZorvPlayerStateLevelFields[] = {
    "bAreZoneStatsFinalized", "bHasFinishedLoading", "bHasStartedPlaying", "bIsGameSessionAdmin",
    "bIsGameSessionOwner", "bIsReadyToContinue", "bIsWorldDataOwner", "bRepFlag1", "bShowHeroBackpack",
    "bShowHeroHeadAccessories", "CharacterBodyType", "CharacterColorSwatches", "CharacterData", "CharacterGender",
    "CharacterPartColorSwatches", "ClientNotifyAwardGranted", "CurrentCharXP", "ExperienceDeltas", "HeroId",
    "HeroType", "HomeActor", "InitialExperienceAmount", "InitialExperienceLevel", "MyBackpackPickup",
    "PartyOwnerUniqueId", "Platform", "PlatformUniqueNetId", "PlayerRole", "PlayerTeam", "PlayerTeamPrivate",
    "ReadyCheckState", "ReplicatedStats_Campaign", "ReplicatedStats_Zone", "ServerSetShowHeroBackpack",
    "ServerSetShowHeroHeadAccessories", "WorldPlayerId",
};
constexpr const char* const PlayerStateWorldLevelFields[] = {
    "AccumulatedItems", "bHasEverSkydivedFromBus", "bHasEverSkydivedFromBusAndLanded", "bInvincibleDueToUI",
    "CarriedObject", "CurrentHealth", "CurrentShield", "CurrentSignalInStorm", "KickedFromSessionReason", "MaxHealth",
    "MaxShield", "MaxSignalInStorm", "MulticastTriggerOnGadgetTrackedAttributeDestroyedFX", "NumRejoins",
    "QuickbarEquippedItems", "SimulatedAttributes", "SpectatingTarget", "Spectators",
};
constexpr const char* const PlayerStateOrvaneLevelFields[] = {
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
constexpr const char* const ActorComponentLevelFields[] = {
    "bIsActive", "bReplicates",
};
constexpr const char* const GameplayTasksLevelFields[] = {
    "SimulatedTasks",
};
constexpr const char* const AbilitySystemLevelFields[] = {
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
constexpr const char* const ZorvAbilitySystemLevelFields[] = {
    "LandingMontagePair", "NetMulticast_RefreshActiveGameplayEffectCueEvents", "RepSharedAnimInfo",
};
constexpr const char* const InteractionComponentLevelFields[] = {
    "ServerAttemptInteract",
};
constexpr const char* const MarkerComponentLevelFields[] = {
    "ClientAddMarker", "ClientCancelMarker", "ReplayMarkers", "ServerAddMapMarker", "ServerRemoveMapMarker",
};
constexpr const char* const AbilityInstanceLevelFields[] = {
    "Server_SpawnProjectile",
};
constexpr const char* const TrajectoryThrowLevelFields[] = {
    "Spawn Server Projectile Involuntary",
};

using L = ENativeChainLevel;

constexpr FNativeChainLevelRow NativeChainLevelRowTable[] = {
    {L::ActorLevel, std::nullopt, "ActorLevel", 0, ActorLevelFields},
    {L::SpecialActorReplicationInfoLevel, L::ActorLevel, "SpecialActorReplicationInfoLevel",
     10, SpecialActorReplicationInfoLevelFields},
    {L::PropertyOverrideReplSharedLevel, L::ActorLevel, "PropertyOverrideReplSharedLevel",
     10, PropertyOverrideReplSharedLevelFields},
    {L::VolumeManagerLevel, L::ActorLevel, "VolumeManagerLevel", 10, VolumeManagerLevelFields},
    {L::BuildingActorLevel, L::ActorLevel, "BuildingActorLevel", 10, BuildingActorLevelFields},
    {L::BuildingGameplayLevel, L::BuildingActorLevel, "BuildingGameplayLevel", 32, {}},
    {L::RiftPortalLevel, L::BuildingGameplayLevel, "RiftPortalLevel", 32, RiftPortalLevelFields},
    {L::RiftPortalItemLevel, L::BuildingGameplayLevel, "RiftPortalItemLevel", 32, RiftPortalItemLevelFields},
    {L::JunkRiftSpawnerLevel, L::BuildingGameplayLevel, "JunkRiftSpawnerLevel", 32, JunkRiftSpawnerLevelFields},
    {L::CreativeBarrelLevel, L::BuildingGameplayLevel, "CreativeBarrelLevel", 32, CreativeBarrelLevelFields},
    {L::JunkRiftAmmoBoxLevel, L::BuildingGameplayLevel, "JunkRiftAmmoBoxLevel", 32, JunkRiftAmmoBoxLevelFields},
    {L::JunkRiftResourceBoxLevel, L::BuildingGameplayLevel, "JunkRiftResourceBoxLevel",
     32, JunkRiftResourceBoxLevelFields},
    {L::PhysicsGameplayLevel, L::BuildingGameplayLevel, "PhysicsGameplayLevel", 32, PhysicsGameplayLevelFields},
    {L::JunkRiftDroneBoxLevel, L::PhysicsGameplayLevel, "JunkRiftDroneBoxLevel", 36, {}},
    {L::DidodezoMineLevel, L::PhysicsGameplayLevel, "DidodezoMineLevel", 36, DidodezoMineLevelFields},
    {L::SleepyStarLevel, L::PhysicsGameplayLevel, "SleepyStarLevel", 36, SleepyStarLevelFields},
    {L::DudeBroVentLevel, L::BuildingGameplayLevel, "DudeBroVentLevel", 32, DudeBroVentLevelFields},
    {L::PossessedPropLevel, L::BuildingGameplayLevel, "PossessedPropLevel", 32, PossessedPropLevelFields},
    {L::JunkRiftDropLevel, L::BuildingGameplayLevel, "JunkRiftDropLevel", 32, JunkRiftDropLevelFields},
    {L::OstrichDropLevel, L::BuildingGameplayLevel, "OstrichDropLevel", 32, OstrichDropLevelFields},
    {L::OstrichShieldBubbleLevel, L::BuildingGameplayLevel, "OstrichShieldBubbleLevel",
     32, OstrichShieldBubbleLevelFields},
    {L::CollectorUnitLevel, L::BuildingGameplayLevel, "CollectorUnitLevel", 32, CollectorUnitLevelFields},
    {L::VendingMachineLevel, L::CollectorUnitLevel, "VendingMachineLevel", 42, VendingMachineLevelFields},
    {L::SpecialActorIdLevel, L::BuildingGameplayLevel, "SpecialActorIdLevel", 32, SpecialActorIdLevelFields},
    {L::SupplyDropLevel, L::SpecialActorIdLevel, "SupplyDropLevel", 33, SupplyDropLevelFields},
    {L::BuildingMeshLevel, L::BuildingActorLevel, "BuildingMeshLevel", 32, BuildingMeshLevelFields},
    {L::CreativeTriggerLevel, L::BuildingMeshLevel, "CreativeTriggerLevel", 68, CreativeTriggerLevelFields},
    {L::CreativeButtonLevel, L::BuildingMeshLevel, "CreativeButtonLevel", 68, CreativeButtonLevelFields},
    {L::RaduriRiftBaseLevel, L::BuildingActorLevel, "RaduriRiftBaseLevel", 32, RaduriRiftBaseLevelFields},
    {L::RaduriRiftStateLevel, L::RaduriRiftBaseLevel, "RaduriRiftStateLevel", 36, RaduriRiftStateLevelFields},
    {L::RaduriRiftLevel, L::RaduriRiftStateLevel, "RaduriRiftLevel", 38, {}},
    {L::MinigameLevel, L::ActorLevel, "MinigameLevel", 10, MinigameLevelFields},
    {L::MinigamePropHuntLevel, L::MinigameLevel, "MinigamePropHuntLevel", 51, MinigamePropHuntLevelFields},
    {L::ProjectileLevel, L::ActorLevel, "ProjectileLevel", 10, ProjectileLevelFields},
    {L::PhysicsProjectileLevel, L::ProjectileLevel, "PhysicsProjectileLevel", 14, PhysicsProjectileLevelFields},
    {L::AttachedProjectileLevel, L::PhysicsProjectileLevel, "AttachedProjectileLevel",
     20, AttachedProjectileLevelFields},
    {L::HookProjectileLevel, L::AttachedProjectileLevel, "HookProjectileLevel", 21, HookProjectileLevelFields},
    {L::ProximityGrenadeLevel, L::PhysicsProjectileLevel, "ProximityGrenadeLevel", 20, ProximityGrenadeLevelFields},
    {L::SimulatedProjectileLevel, L::PhysicsProjectileLevel, "SimulatedProjectileLevel",
     20, SimulatedProjectileLevelFields},
    {L::ZavudUdavodProjectileLevel, L::SimulatedProjectileLevel, "ZavudUdavodProjectileLevel",
     21, ZavudUdavodProjectileLevelFields},
    {L::BadgerBangsProjectileLevel, L::PhysicsProjectileLevel, "BadgerBangsProjectileLevel",
     20, BadgerBangsProjectileLevelFields},
    {L::InventoryLevel, L::ActorLevel, "InventoryLevel", 10, InventoryLevelFields},
    {L::BroadcastRemoteClientInfoLevel, L::ActorLevel, "BroadcastRemoteClientInfoLevel",
     10, BroadcastRemoteClientInfoLevelFields},
    {L::ControllerLevel, L::ActorLevel, "ControllerLevel", 10, ControllerLevelFields},
    {L::PlayerControllerLevel, L::ControllerLevel, "PlayerControllerLevel", 14, PlayerControllerLevelFields},
    {L::ZorvPlayerControllerLevel, L::PlayerControllerLevel, "ZorvPlayerControllerLevel",
     88, ZorvPlayerControllerLevelFields},
    {L::PlayerControllerCreativeLevel, L::ZorvPlayerControllerLevel, "PlayerControllerCreativeLevel",
     247, PlayerControllerCreativeLevelFields},
    {L::PlayerControllerWorldLevel, L::PlayerControllerCreativeLevel, "PlayerControllerWorldLevel",
     273, PlayerControllerWorldLevelFields},
    {L::PlayerControllerKillFeedLevel, L::PlayerControllerWorldLevel, "PlayerControllerKillFeedLevel",
     298, PlayerControllerKillFeedLevelFields},
    {L::PlayerControllerOrvaneLevel, L::PlayerControllerKillFeedLevel, "PlayerControllerOrvaneLevel",
     299, PlayerControllerOrvaneLevelFields},
    {L::PawnLevel, L::ActorLevel, "PawnLevel", 10, PawnLevelFields},
    {L::CharacterLevel, L::PawnLevel, "CharacterLevel", 13, CharacterLevelFields},
    {L::ZorvPawnLevel, L::CharacterLevel, "ZorvPawnLevel", 38, ZorvPawnLevelFields},
    {L::ZorvPlayerPawnLevel, L::ZorvPawnLevel, "ZorvPlayerPawnLevel", 83, ZorvPlayerPawnLevelFields},
    {L::PlayerPawnOrvaneLevel, L::ZorvPlayerPawnLevel, "PlayerPawnOrvaneLevel", 161, PlayerPawnOrvaneLevelFields},
    {L::PlayerPawnBlueprintLevel, L::PlayerPawnOrvaneLevel, "PlayerPawnBlueprintLevel",
     178, PlayerPawnBlueprintLevelFields},
    {L::MechAbilityOverrideLevel, L::PlayerPawnOrvaneLevel, "MechAbilityOverrideLevel",
     178, MechAbilityOverrideLevelFields},
    {L::MechLevel, L::MechAbilityOverrideLevel, "MechLevel", 179, MechLevelFields},
    {L::MechBlueprintLevel, L::MechLevel, "MechBlueprintLevel", 190, MechBlueprintLevelFields},
    {L::AiPawnLevel, L::ZorvPawnLevel, "AiPawnLevel", 83, AiPawnLevelFields},
    {L::AiPawnExtraLevel, L::AiPawnLevel, "AiPawnExtraLevel", 117, {}},
    {L::RaduriPawnLevel, L::AiPawnExtraLevel, "RaduriPawnLevel", 117, RaduriPawnLevelFields},
    {L::VehicleBaseLevel, L::ZorvPawnLevel, "VehicleBaseLevel", 83, VehicleBaseLevelFields},
    {L::OrvaneVehicleLevel, L::VehicleBaseLevel, "OrvaneVehicleLevel", 89, OrvaneVehicleLevelFields},
    {L::GameStateBaseLevel, L::ActorLevel, "GameStateBaseLevel", 10, GameStateBaseLevelFields},
    {L::GameStateLevel, L::GameStateBaseLevel, "GameStateLevel", 14, GameStateLevelFields},
    {L::ZorvGameStateBaseLevel, L::GameStateLevel, "ZorvGameStateBaseLevel", 16, ZorvGameStateBaseLevelFields},
    {L::ZorvGameStateLevel, L::ZorvGameStateBaseLevel, "ZorvGameStateLevel", 18, ZorvGameStateLevelFields},
    {L::ZorvGameStateExtraLevel, L::ZorvGameStateLevel, "ZorvGameStateExtraLevel", 52, {}},
    {L::GameStateWorldLevel, L::ZorvGameStateExtraLevel, "GameStateWorldLevel", 52, GameStateWorldLevelFields},
    {L::GameStateWorldExtraLevel, L::GameStateWorldLevel, "GameStateWorldExtraLevel", 100, {}},
    {L::GameStateOrvaneLevel, L::GameStateWorldExtraLevel, "GameStateOrvaneLevel", 100, GameStateOrvaneLevelFields},
    {L::PlayerStateLevel, L::ActorLevel, "PlayerStateLevel", 10, PlayerStateLevelFields},
    {L::ZorvPlayerStateLevel, L::PlayerStateLevel, "ZorvPlayerStateLevel", 21, ZorvPlayerStateLevelFields},
    {L::PlayerStateWorldLevel, L::ZorvPlayerStateLevel, "PlayerStateWorldLevel", 57, PlayerStateWorldLevelFields},
    {L::PlayerStateOrvaneLevel, L::PlayerStateWorldLevel, "PlayerStateOrvaneLevel", 75, PlayerStateOrvaneLevelFields},
    {L::ActorComponentLevel, std::nullopt, "ActorComponentLevel", 0, ActorComponentLevelFields},
    {L::GameplayTasksLevel, L::ActorComponentLevel, "GameplayTasksLevel", 2, GameplayTasksLevelFields},
    {L::AbilitySystemLevel, L::GameplayTasksLevel, "AbilitySystemLevel", 3, AbilitySystemLevelFields},
    {L::ZorvAbilitySystemLevel, L::AbilitySystemLevel, "ZorvAbilitySystemLevel", 50, ZorvAbilitySystemLevelFields},
    {L::ControllerComponentLevel, L::ActorComponentLevel, "ControllerComponentLevel", 2, {}},
    {L::InteractionComponentLevel, L::ControllerComponentLevel, "InteractionComponentLevel",
     2, InteractionComponentLevelFields},
    {L::MarkerComponentLevel, L::ActorComponentLevel, "MarkerComponentLevel", 2, MarkerComponentLevelFields},
    {L::AbilityInstanceLevel, std::nullopt, "AbilityInstanceLevel", 0, AbilityInstanceLevelFields},
    {L::TrajectoryThrowLevel, L::AbilityInstanceLevel, "TrajectoryThrowLevel", 1, TrajectoryThrowLevelFields},
};

static_assert(std::size(NativeChainLevelRowTable) == NativeChainLevelCount);

} // namespace

std::span<const FNativeChainLevelRow> NativeChainLevels::Rows()
{
    return NativeChainLevelRowTable;
}

} // namespace vorel
