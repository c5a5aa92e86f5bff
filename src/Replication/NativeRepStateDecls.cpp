// The player state and the game state: their own entries in the client's
// handle order and the value source of every modelled entry.
#include "Channels/Actor/ActorChannelSettings.h"
#include "Replication/NativeRepDecl.h"

#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Core/ErederIzuravi.h"
#include "Core/ObjectKey.h"
#include "GameModes/AircraftFlightInfo.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvClientAnnouncementManager.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "GameModes/ZorvPoiManager.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "GameModes/ZorvSafeZoneIndicator.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "GameModes/ZorvTeamPrivateInfo.h"
#include "GameModes/ZorvTimeOfDayManager.h"
#include "GameModes/ZorvVolumeManager.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/CustomDeltaFields.h"
#include "Replication/FastArrayItemWriters.h"
#include "World/PlayerState.h"

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow PlayerStatePropsRows[] = {
    {16, "Score", K::Bool, 0, R::Placeholder},
    {17, "PlayerID", K::Int, 0, R::Modelled},
    {18, "Ping", K::Bool, 0, R::Placeholder},
    {19, "bFromPreviousLevel", K::Bool, 0, R::Placeholder},
    {20, "bIsABot", K::Bool, 0, R::Placeholder},
    {21, "bIsInactive", K::Bool, 0, R::Placeholder},
    {22, "bIsSpectator", K::Bool, 0, R::Placeholder},
    {23, "bOnlySpectator", K::Bool, 0, R::Placeholder},
    {24, "StartTime", K::Bool, 0, R::Placeholder},
    {25, "UniqueId", K::NetId, 0, R::Modelled},
    {26, "PlayerNamePrivate", K::String, 0, R::Modelled},
    {27, "bIsGameSessionOwner", K::Bool, 0, R::Placeholder},
    {28, "bIsWorldDataOwner", K::Bool, 0, R::Placeholder},
    {29, "bHasFinishedLoading", K::Bool, 0, R::Modelled},
    {30, "bHasStartedPlaying", K::Bool, 0, R::Modelled},
    {31, "bIsGameSessionAdmin", K::Bool, 0, R::Placeholder},
    {32, "bIsReadyToContinue", K::Bool, 0, R::Placeholder},
    {33, "bRepFlag1", K::Bool, 0, R::Placeholder},
    {34, "bShowHeroBackpack", K::Bool, 0, R::Placeholder},
    {35, "bShowHeroHeadAccessories", K::Bool, 0, R::Placeholder},
    {36, "PlayerRole", K::Bool, 0, R::Placeholder},
    {37, "PartyOwnerUniqueId", K::StructAtomic, 0, R::Placeholder},
    {38, "WorldPlayerId", K::Int, 0, R::Modelled},
    {39, "HeroId", K::String, 0, R::Modelled},
    {40, "HeroType", K::ObjectRef, 0, R::Modelled},
    {41, "CurrentCharXP", K::Bool, 0, R::Placeholder},
    {42, "MyBackpackPickup", K::Bool, 0, R::Placeholder},
    {43, "InitialExperienceLevel", K::Bool, 0, R::Placeholder},
    {44, "InitialExperienceAmount", K::Bool, 0, R::Placeholder},
    {45, "ExperienceDeltas", K::Bool, 0, R::Placeholder},
    {46, "Platform", K::Bool, 0, R::Placeholder},
    {47, "CharacterGender", K::Bool, 0, R::Placeholder},
    {48, "CharacterBodyType", K::Bool, 0, R::Placeholder},
    {49, "CharacterData.WasPartReplicatedFlags", K::ByteEnum, 256, R::Modelled},
    {50, "CharacterData.Parts[0]", K::ObjectRef, 0, R::Modelled},
    {51, "CharacterData.Parts[1]", K::ObjectRef, 0, R::Modelled},
    {52, "CharacterData.Parts[2]", K::ObjectRef, 0, R::Modelled},
    {53, "CharacterData.Parts[3]", K::ObjectRef, 0, R::Modelled},
    {54, "CharacterData.Parts[4]", K::ObjectRef, 0, R::Modelled},
    {55, "CharacterData.Parts[5]", K::ObjectRef, 0, R::Modelled},
    {56, "CharacterData.Charms[0]", K::Bool, 0, R::Placeholder},
    {57, "CharacterData.Charms[1]", K::Bool, 0, R::Placeholder},
    {58, "CharacterData.Charms[2]", K::Bool, 0, R::Placeholder},
    {59, "CharacterData.Charms[3]", K::Bool, 0, R::Placeholder},
    {60, "CharacterColorSwatches[0]", K::Bool, 0, R::Placeholder},
    {61, "CharacterColorSwatches[1]", K::Bool, 0, R::Placeholder},
    {62, "CharacterPartColorSwatches[0]", K::Bool, 0, R::Placeholder},
    {63, "CharacterPartColorSwatches[1]", K::Bool, 0, R::Placeholder},
    {64, "CharacterPartColorSwatches[2]", K::Bool, 0, R::Placeholder},
    {65, "CharacterPartColorSwatches[3]", K::Bool, 0, R::Placeholder},
    {66, "CharacterPartColorSwatches[4]", K::Bool, 0, R::Placeholder},
    {67, "CharacterPartColorSwatches[5]", K::Bool, 0, R::Placeholder},
    {68, "PlayerTeam", K::Bool, 0, R::Placeholder},
    {69, "PlayerTeamPrivate", K::ObjectRef, 0, R::Modelled},
    {70, "ReplicatedStats_Campaign[0].StatValue", K::Bool, 0, R::Placeholder},
    {71, "ReplicatedStats_Campaign[0].ScoreValue", K::Bool, 0, R::Placeholder},
    {72, "ReplicatedStats_Campaign[1].StatValue", K::Bool, 0, R::Placeholder},
    {73, "ReplicatedStats_Campaign[1].ScoreValue", K::Bool, 0, R::Placeholder},
    {74, "ReplicatedStats_Campaign[2].StatValue", K::Bool, 0, R::Placeholder},
    {75, "ReplicatedStats_Campaign[2].ScoreValue", K::Bool, 0, R::Placeholder},
    {76, "ReplicatedStats_Campaign[3].StatValue", K::Bool, 0, R::Placeholder},
    {77, "ReplicatedStats_Campaign[3].ScoreValue", K::Bool, 0, R::Placeholder},
    {78, "ReplicatedStats_Campaign[4].StatValue", K::Bool, 0, R::Placeholder},
    {79, "ReplicatedStats_Campaign[4].ScoreValue", K::Bool, 0, R::Placeholder},
    {80, "ReplicatedStats_Campaign[5].StatValue", K::Bool, 0, R::Placeholder},
    {81, "ReplicatedStats_Campaign[5].ScoreValue", K::Bool, 0, R::Placeholder},
    {82, "ReplicatedStats_Campaign[6].StatValue", K::Bool, 0, R::Placeholder},
    {83, "ReplicatedStats_Campaign[6].ScoreValue", K::Bool, 0, R::Placeholder},
    {84, "ReplicatedStats_Campaign[7].StatValue", K::Bool, 0, R::Placeholder},
    {85, "ReplicatedStats_Campaign[7].ScoreValue", K::Bool, 0, R::Placeholder},
    {86, "ReplicatedStats_Campaign[8].StatValue", K::Bool, 0, R::Placeholder},
    {87, "ReplicatedStats_Campaign[8].ScoreValue", K::Bool, 0, R::Placeholder},
    {88, "ReplicatedStats_Campaign[9].StatValue", K::Bool, 0, R::Placeholder},
    {89, "ReplicatedStats_Campaign[9].ScoreValue", K::Bool, 0, R::Placeholder},
    {90, "ReplicatedStats_Campaign[10].StatValue", K::Bool, 0, R::Placeholder},
    {91, "ReplicatedStats_Campaign[10].ScoreValue", K::Bool, 0, R::Placeholder},
    {92, "ReplicatedStats_Campaign[11].StatValue", K::Bool, 0, R::Placeholder},
    {93, "ReplicatedStats_Campaign[11].ScoreValue", K::Bool, 0, R::Placeholder},
    {94, "ReplicatedStats_Campaign[12].StatValue", K::Bool, 0, R::Placeholder},
    {95, "ReplicatedStats_Campaign[12].ScoreValue", K::Bool, 0, R::Placeholder},
    {96, "ReplicatedStats_Campaign[13].StatValue", K::Bool, 0, R::Placeholder},
    {97, "ReplicatedStats_Campaign[13].ScoreValue", K::Bool, 0, R::Placeholder},
    {98, "ReplicatedStats_Campaign[14].StatValue", K::Bool, 0, R::Placeholder},
    {99, "ReplicatedStats_Campaign[14].ScoreValue", K::Bool, 0, R::Placeholder},
    {100, "ReplicatedStats_Campaign[15].StatValue", K::Bool, 0, R::Placeholder},
    {101, "ReplicatedStats_Campaign[15].ScoreValue", K::Bool, 0, R::Placeholder},
    {102, "ReplicatedStats_Campaign[16].StatValue", K::Bool, 0, R::Placeholder},
    {103, "ReplicatedStats_Campaign[16].ScoreValue", K::Bool, 0, R::Placeholder},
    {104, "ReplicatedStats_Campaign[17].StatValue", K::Bool, 0, R::Placeholder},
    {105, "ReplicatedStats_Campaign[17].ScoreValue", K::Bool, 0, R::Placeholder},
    {106, "ReplicatedStats_Campaign[18].StatValue", K::Bool, 0, R::Placeholder},
    {107, "ReplicatedStats_Campaign[18].ScoreValue", K::Bool, 0, R::Placeholder},
    {108, "ReplicatedStats_Campaign[19].StatValue", K::Bool, 0, R::Placeholder},
    {109, "ReplicatedStats_Campaign[19].ScoreValue", K::Bool, 0, R::Placeholder},
    {110, "ReplicatedStats_Campaign[20].StatValue", K::Bool, 0, R::Placeholder},
    {111, "ReplicatedStats_Campaign[20].ScoreValue", K::Bool, 0, R::Placeholder},
    {112, "ReplicatedStats_Campaign[21].StatValue", K::Bool, 0, R::Placeholder},
    {113, "ReplicatedStats_Campaign[21].ScoreValue", K::Bool, 0, R::Placeholder},
    {114, "ReplicatedStats_Campaign[22].StatValue", K::Bool, 0, R::Placeholder},
    {115, "ReplicatedStats_Campaign[22].ScoreValue", K::Bool, 0, R::Placeholder},
    {116, "ReplicatedStats_Campaign[23].StatValue", K::Bool, 0, R::Placeholder},
    {117, "ReplicatedStats_Campaign[23].ScoreValue", K::Bool, 0, R::Placeholder},
    {118, "ReplicatedStats_Campaign[24].StatValue", K::Bool, 0, R::Placeholder},
    {119, "ReplicatedStats_Campaign[24].ScoreValue", K::Bool, 0, R::Placeholder},
    {120, "ReplicatedStats_Campaign[25].StatValue", K::Bool, 0, R::Placeholder},
    {121, "ReplicatedStats_Campaign[25].ScoreValue", K::Bool, 0, R::Placeholder},
    {122, "ReplicatedStats_Campaign[26].StatValue", K::Bool, 0, R::Placeholder},
    {123, "ReplicatedStats_Campaign[26].ScoreValue", K::Bool, 0, R::Placeholder},
    {124, "ReplicatedStats_Campaign[27].StatValue", K::Bool, 0, R::Placeholder},
    {125, "ReplicatedStats_Campaign[27].ScoreValue", K::Bool, 0, R::Placeholder},
    {126, "ReplicatedStats_Campaign[28].StatValue", K::Bool, 0, R::Placeholder},
    {127, "ReplicatedStats_Campaign[28].ScoreValue", K::Bool, 0, R::Placeholder},
    {128, "ReplicatedStats_Campaign[29].StatValue", K::Bool, 0, R::Placeholder},
    {129, "ReplicatedStats_Campaign[29].ScoreValue", K::Bool, 0, R::Placeholder},
    {130, "ReplicatedStats_Campaign[30].StatValue", K::Bool, 0, R::Placeholder},
    {131, "ReplicatedStats_Campaign[30].ScoreValue", K::Bool, 0, R::Placeholder},
    {132, "ReplicatedStats_Campaign[31].StatValue", K::Bool, 0, R::Placeholder},
    {133, "ReplicatedStats_Campaign[31].ScoreValue", K::Bool, 0, R::Placeholder},
    {134, "ReplicatedStats_Campaign[32].StatValue", K::Bool, 0, R::Placeholder},
    {135, "ReplicatedStats_Campaign[32].ScoreValue", K::Bool, 0, R::Placeholder},
    {136, "ReplicatedStats_Campaign[33].StatValue", K::Bool, 0, R::Placeholder},
    {137, "ReplicatedStats_Campaign[33].ScoreValue", K::Bool, 0, R::Placeholder},
    {138, "ReplicatedStats_Zone[0].StatValue", K::Bool, 0, R::Placeholder},
    {139, "ReplicatedStats_Zone[0].ScoreValue", K::Bool, 0, R::Placeholder},
    {140, "ReplicatedStats_Zone[1].StatValue", K::Bool, 0, R::Placeholder},
    {141, "ReplicatedStats_Zone[1].ScoreValue", K::Bool, 0, R::Placeholder},
    {142, "ReplicatedStats_Zone[2].StatValue", K::Bool, 0, R::Placeholder},
    {143, "ReplicatedStats_Zone[2].ScoreValue", K::Bool, 0, R::Placeholder},
    {144, "ReplicatedStats_Zone[3].StatValue", K::Bool, 0, R::Placeholder},
    {145, "ReplicatedStats_Zone[3].ScoreValue", K::Bool, 0, R::Placeholder},
    {146, "ReplicatedStats_Zone[4].StatValue", K::Bool, 0, R::Placeholder},
    {147, "ReplicatedStats_Zone[4].ScoreValue", K::Bool, 0, R::Placeholder},
    {148, "ReplicatedStats_Zone[5].StatValue", K::Bool, 0, R::Placeholder},
    {149, "ReplicatedStats_Zone[5].ScoreValue", K::Bool, 0, R::Placeholder},
    {150, "ReplicatedStats_Zone[6].StatValue", K::Bool, 0, R::Placeholder},
    {151, "ReplicatedStats_Zone[6].ScoreValue", K::Bool, 0, R::Placeholder},
    {152, "ReplicatedStats_Zone[7].StatValue", K::Bool, 0, R::Placeholder},
    {153, "ReplicatedStats_Zone[7].ScoreValue", K::Bool, 0, R::Placeholder},
    {154, "ReplicatedStats_Zone[8].StatValue", K::Bool, 0, R::Placeholder},
    {155, "ReplicatedStats_Zone[8].ScoreValue", K::Bool, 0, R::Placeholder},
    {156, "ReplicatedStats_Zone[9].StatValue", K::Bool, 0, R::Placeholder},
    {157, "ReplicatedStats_Zone[9].ScoreValue", K::Bool, 0, R::Placeholder},
    {158, "ReplicatedStats_Zone[10].StatValue", K::Bool, 0, R::Placeholder},
    {159, "ReplicatedStats_Zone[10].ScoreValue", K::Bool, 0, R::Placeholder},
    {160, "ReplicatedStats_Zone[11].StatValue", K::Bool, 0, R::Placeholder},
    {161, "ReplicatedStats_Zone[11].ScoreValue", K::Bool, 0, R::Placeholder},
    {162, "ReplicatedStats_Zone[12].StatValue", K::Bool, 0, R::Placeholder},
    {163, "ReplicatedStats_Zone[12].ScoreValue", K::Bool, 0, R::Placeholder},
    {164, "ReplicatedStats_Zone[13].StatValue", K::Bool, 0, R::Placeholder},
    {165, "ReplicatedStats_Zone[13].ScoreValue", K::Bool, 0, R::Placeholder},
    {166, "ReplicatedStats_Zone[14].StatValue", K::Bool, 0, R::Placeholder},
    {167, "ReplicatedStats_Zone[14].ScoreValue", K::Bool, 0, R::Placeholder},
    {168, "ReplicatedStats_Zone[15].StatValue", K::Bool, 0, R::Placeholder},
    {169, "ReplicatedStats_Zone[15].ScoreValue", K::Bool, 0, R::Placeholder},
    {170, "ReplicatedStats_Zone[16].StatValue", K::Bool, 0, R::Placeholder},
    {171, "ReplicatedStats_Zone[16].ScoreValue", K::Bool, 0, R::Placeholder},
    {172, "ReplicatedStats_Zone[17].StatValue", K::Bool, 0, R::Placeholder},
    {173, "ReplicatedStats_Zone[17].ScoreValue", K::Bool, 0, R::Placeholder},
    {174, "ReplicatedStats_Zone[18].StatValue", K::Bool, 0, R::Placeholder},
    {175, "ReplicatedStats_Zone[18].ScoreValue", K::Bool, 0, R::Placeholder},
    {176, "ReplicatedStats_Zone[19].StatValue", K::Bool, 0, R::Placeholder},
    {177, "ReplicatedStats_Zone[19].ScoreValue", K::Bool, 0, R::Placeholder},
    {178, "ReplicatedStats_Zone[20].StatValue", K::Bool, 0, R::Placeholder},
    {179, "ReplicatedStats_Zone[20].ScoreValue", K::Bool, 0, R::Placeholder},
    {180, "ReplicatedStats_Zone[21].StatValue", K::Bool, 0, R::Placeholder},
    {181, "ReplicatedStats_Zone[21].ScoreValue", K::Bool, 0, R::Placeholder},
    {182, "ReplicatedStats_Zone[22].StatValue", K::Bool, 0, R::Placeholder},
    {183, "ReplicatedStats_Zone[22].ScoreValue", K::Bool, 0, R::Placeholder},
    {184, "ReplicatedStats_Zone[23].StatValue", K::Bool, 0, R::Placeholder},
    {185, "ReplicatedStats_Zone[23].ScoreValue", K::Bool, 0, R::Placeholder},
    {186, "ReplicatedStats_Zone[24].StatValue", K::Bool, 0, R::Placeholder},
    {187, "ReplicatedStats_Zone[24].ScoreValue", K::Bool, 0, R::Placeholder},
    {188, "ReplicatedStats_Zone[25].StatValue", K::Bool, 0, R::Placeholder},
    {189, "ReplicatedStats_Zone[25].ScoreValue", K::Bool, 0, R::Placeholder},
    {190, "ReplicatedStats_Zone[26].StatValue", K::Bool, 0, R::Placeholder},
    {191, "ReplicatedStats_Zone[26].ScoreValue", K::Bool, 0, R::Placeholder},
    {192, "ReplicatedStats_Zone[27].StatValue", K::Bool, 0, R::Placeholder},
    {193, "ReplicatedStats_Zone[27].ScoreValue", K::Bool, 0, R::Placeholder},
    {194, "ReplicatedStats_Zone[28].StatValue", K::Bool, 0, R::Placeholder},
    {195, "ReplicatedStats_Zone[28].ScoreValue", K::Bool, 0, R::Placeholder},
    {196, "ReplicatedStats_Zone[29].StatValue", K::Bool, 0, R::Placeholder},
    {197, "ReplicatedStats_Zone[29].ScoreValue", K::Bool, 0, R::Placeholder},
    {198, "ReplicatedStats_Zone[30].StatValue", K::Bool, 0, R::Placeholder},
    {199, "ReplicatedStats_Zone[30].ScoreValue", K::Bool, 0, R::Placeholder},
    {200, "ReplicatedStats_Zone[31].StatValue", K::Bool, 0, R::Placeholder},
    {201, "ReplicatedStats_Zone[31].ScoreValue", K::Bool, 0, R::Placeholder},
    {202, "ReplicatedStats_Zone[32].StatValue", K::Bool, 0, R::Placeholder},
    {203, "ReplicatedStats_Zone[32].ScoreValue", K::Bool, 0, R::Placeholder},
    {204, "ReplicatedStats_Zone[33].StatValue", K::Bool, 0, R::Placeholder},
    {205, "ReplicatedStats_Zone[33].ScoreValue", K::Bool, 0, R::Placeholder},
    {206, "bAreZoneStatsFinalized", K::Bool, 0, R::Placeholder},
    {207, "ReadyCheckState", K::Bool, 0, R::Placeholder},
    {208, "HomeActor", K::Bool, 0, R::Placeholder},
    {209, "PlatformUniqueNetId", K::Bool, 0, R::Placeholder},
    {210, "SpectatingTarget", K::Bool, 0, R::Placeholder},
    {211, "Spectators.SpectatorArray", K::Bool, 0, R::Placeholder},
    {212, "KickedFromSessionReason", K::Bool, 0, R::Placeholder},
    {213, "CarriedObject", K::Bool, 0, R::Placeholder},
    {214, "NumRejoins", K::Bool, 0, R::Placeholder},
    {215, "bInvincibleDueToUI", K::Bool, 0, R::Placeholder},
    {216, "CurrentHealth", K::Float, 0, R::Modelled},
    {217, "MaxHealth", K::Float, 0, R::Modelled},
    {218, "CurrentShield", K::Float, 0, R::Modelled},
    {219, "MaxShield", K::Float, 0, R::Modelled},
    {220, "CurrentSignalInStorm", K::Bool, 0, R::Placeholder},
    {221, "MaxSignalInStorm", K::Bool, 0, R::Placeholder},
    {222, "AccumulatedItems", K::Bool, 0, R::Placeholder},
    {223, "SimulatedAttributes", K::Bool, 0, R::Placeholder},
    {224, "bHasEverSkydivedFromBus", K::Bool, 0, R::Placeholder},
    {225, "bHasEverSkydivedFromBusAndLanded", K::Bool, 0, R::Placeholder},
    {226, "QuickbarEquippedItems", K::Bool, 0, R::Placeholder},
    {227, "PersonalLobbyAction", K::Bool, 0, R::Placeholder},
    {228, "ReplicatedTeamMemberState", K::Bool, 0, R::Placeholder},
    {229, "TeamKillScore", K::Int, 0, R::Modelled},
    {230, "TeamIndex", K::ByteEnum, 256, R::Modelled},
    {231, "TeamScorePlacement", K::Bool, 0, R::Placeholder},
    {232, "TeamScore", K::Bool, 0, R::Placeholder},
    {233, "Place", K::Int, 0, R::Modelled},
    {234, "DownScore", K::Bool, 0, R::Placeholder},
    {235, "KillScore", K::Int, 0, R::Modelled},
    {236, "NumChestsOpened", K::Bool, 0, R::Placeholder},
    {237, "NumAmmoCansOpened", K::Bool, 0, R::Placeholder},
    {238, "NumSupplyDropsOpened", K::Bool, 0, R::Placeholder},
    {239, "NumLlamasOpened", K::Bool, 0, R::Placeholder},
    {240, "NumForagedItemsConsumed", K::Bool, 0, R::Placeholder},
    {241, "NumMinutesAlive", K::Bool, 0, R::Placeholder},
    {242, "NumBronzeCoinsCollected", K::Bool, 0, R::Placeholder},
    {243, "NumSilverCoinsCollected", K::Bool, 0, R::Placeholder},
    {244, "NumGoldCoinsCollected", K::Bool, 0, R::Placeholder},
    {245, "TotalPlayerScore", K::Bool, 0, R::Placeholder},
    {246, "StormSurgeEffectCount", K::Bool, 0, R::Placeholder},
    {247, "TeamAverageDamageDealt", K::Bool, 0, R::Placeholder},
    {248, "SquadId", K::ByteEnum, 256, R::Modelled},
    {249, "Banner.IconId", K::Bool, 0, R::Placeholder},
    {250, "Banner.ColorId", K::Bool, 0, R::Placeholder},
    {251, "Banner.Level", K::Bool, 0, R::Placeholder},
    {252, "bInAircraft", K::Bool, 0, R::Modelled},
    {253, "bThankedBusDriver", K::Bool, 0, R::Modelled},
    {254, "bUsingAnonymousCharacterMode", K::Bool, 0, R::Placeholder},
    {255, "bUsingAnonymousMode", K::Bool, 0, R::Placeholder},
    {256, "StreamerModeName", K::Bool, 0, R::Placeholder},
    {257, "bIsDisconnected", K::Bool, 0, R::Placeholder},
    {258, "DeathInfo.FinisherOrDowner", K::ObjectRef, 0, R::Modelled},
    {259, "DeathInfo.bDBNO", K::Bool, 0, R::Modelled},
    {260, "DeathInfo.DeathCause", K::ByteEnum, 49, R::Modelled},
    {261, "DeathInfo.Distance", K::Float, 0, R::Modelled},
    {262, "DeathInfo.bInitialized", K::Bool, 0, R::Modelled},
    {263, "DeathInfo.DeathTags", K::StructAtomic, 0, R::Placeholder},
};
constexpr FRepDeclRow GameStatePropsRows[] = {
    {16, "GameModeClass", K::ObjectRef, 0, R::Modelled},
    {17, "SpectatorClass", K::Bool, 0, R::Placeholder},
    {18, "bReplicatedHasBegunPlay", K::Bool, 0, R::Modelled},
    {19, "ReplicatedWorldTimeSeconds", K::Float, 0, R::Modelled},
    {20, "MatchState", K::Name, 0, R::Modelled},
    {21, "ElapsedTime", K::Bool, 0, R::Placeholder},
    {22, "ZorvTimeOfDayManager", K::ObjectRef, 0, R::Modelled},
    {23, "StormShield", K::Bool, 0, R::Placeholder},
    {24, "CurrentWUID", K::Bool, 0, R::Placeholder},
    {25, "ParTime", K::Bool, 0, R::Placeholder},
    {26, "WorldLevel", K::Bool, 0, R::Placeholder},
    {27, "CraftingBonus", K::Bool, 0, R::Placeholder},
    {28, "CurrentReadyToContinueTimer", K::Bool, 0, R::Placeholder},
    {29, "TeamCount", K::Int, 0, R::Modelled},
    {30, "bDBNOEnabledForGameMode", K::Bool, 0, R::Placeholder},
    {31, "GameFlagData", K::Bool, 0, R::Placeholder},
    {32, "PoiManager", K::ObjectRef, 0, R::Modelled},
    {33, "bPlayerRespawningBlocked_Temporarily", K::Bool, 0, R::Placeholder},
    {34, "AdditionalPlaylistLevelsStreamed", K::StructArray, 0, R::Modelled},
    {35, "WorldDaysElapsed", K::Bool, 0, R::Placeholder},
    {36, "FeedbackManager", K::Bool, 0, R::Placeholder},
    {37, "MissionManager", K::Bool, 0, R::Placeholder},
    {38, "AnnouncementManager", K::ObjectRef, 0, R::Modelled},
    {39, "WorldManager", K::ObjectRef, 0, R::Modelled},
    {40, "GameplayState", K::Bool, 0, R::Placeholder},
    {41, "MusicManagerSubclass", K::Bool, 0, R::Placeholder},
    {42, "MusicManagerBank", K::Bool, 0, R::Placeholder},
    {43, "GameSessionId", K::Bool, 0, R::Placeholder},
    {44, "PawnForReplayRelevancy", K::Bool, 0, R::Placeholder},
    {45, "RecorderPlayerState", K::Bool, 0, R::Placeholder},
    {46, "VisibilityManager", K::Bool, 0, R::Placeholder},
    {47, "Teams", K::Bool, 0, R::Placeholder},
    {48, "PendingTeamChangeRequests", K::Bool, 0, R::Placeholder},
    {49, "TreasureChestInfos", K::Bool, 0, R::Placeholder},
    {50, "AmmoBoxInfos", K::Bool, 0, R::Placeholder},
    {51, "WaitingToLeaveZoneTimeLeft", K::Bool, 0, R::Placeholder},
    {52, "HostilityMeterPercent", K::Bool, 0, R::Placeholder},
    {53, "IntensityPercent", K::Bool, 0, R::Placeholder},
    {54, "SpawnPointsCap", K::Bool, 0, R::Placeholder},
    {55, "SpawnPointsAllocated", K::Bool, 0, R::Placeholder},
    {56, "MaxTotalAI", K::Bool, 0, R::Placeholder},
    {57, "MaxEncounterAI", K::Bool, 0, R::Placeholder},
    {58, "MaxEncounterSP", K::Bool, 0, R::Placeholder},
    {59, "ReplicatedMontageMap.Mappings", K::Bool, 0, R::Placeholder},
    {60, "AllSpawnGroupUpgradeModifierDefs", K::Bool, 0, R::Placeholder},
    {61, "CompletionResult", K::Bool, 0, R::Placeholder},
    {62, "PlayerBuildingSkillLevel", K::Bool, 0, R::Placeholder},
    {63, "PlayerSharedMaxTrapAttributes", K::Bool, 0, R::Placeholder},
    {64, "ExplicitGloballyBlockedAbilityTags", K::Bool, 0, R::Placeholder},
    {65, "bInvitesRestricted", K::Bool, 0, R::Placeholder},
    {66, "bDBNODeathEnabled", K::Bool, 0, R::Placeholder},
    {67, "ServerGameplayTagIndexHash", K::Bool, 0, R::Placeholder},
    {68, "TotalPlayerStructures", K::Bool, 0, R::Placeholder},
    {69, "MaxPlayerStructures", K::Bool, 0, R::Placeholder},
    {70, "bGlobalCeaseFire", K::Bool, 0, R::Placeholder},
    {71, "GlobalEnvironmentAbilityActor", K::Bool, 0, R::Placeholder},
    {72, "ActiveGameplayModifiers.Items", K::Bool, 0, R::Placeholder},
    {73, "ActiveGameplayModifiers.DeferredGameplayModifiers", K::Bool, 0, R::Placeholder},
    {74, "ZoneDifficultyInfoRow.DataTable", K::Bool, 0, R::Placeholder},
    {75, "ZoneDifficultyInfoRow.RowName", K::Bool, 0, R::Placeholder},
    {76, "ZoneTheme", K::Bool, 0, R::Placeholder},
    {77, "MissionGeneratorClass", K::Bool, 0, R::Placeholder},
    {78, "MissionRewards", K::Bool, 0, R::Placeholder},
    {79, "DifficultyIncreaseRewards", K::Bool, 0, R::Placeholder},
    {80, "MissionAlertData.MissionAlertRewards", K::Bool, 0, R::Placeholder},
    {81, "MissionAlertData.MissionAlertCategoryName", K::Bool, 0, R::Placeholder},
    {82, "MissionAlertData.MissionAlertID", K::Bool, 0, R::Placeholder},
    {83, "ClientPreloadMissionClasses", K::Bool, 0, R::Placeholder},
    {84, "ThreatVisualsManager", K::Bool, 0, R::Placeholder},
    {85, "ThreatParticleActor", K::Bool, 0, R::Placeholder},
    {86, "GameDifficulty", K::Bool, 0, R::Placeholder},
    {87, "bIsGroupContent", K::Bool, 0, R::Placeholder},
    {88, "DifficultyIncreaseRewardTier", K::Bool, 0, R::Placeholder},
    {89, "UIMapManager", K::Bool, 0, R::Placeholder},
    {90, "TheaterUniqueId", K::Bool, 0, R::Placeholder},
    {91, "MissionLogDebugString", K::Bool, 0, R::Placeholder},
    {92, "bAllowBuildingAtLayoutRequirements", K::Bool, 0, R::Placeholder},
    {93, "bAllowBuildingWithoutLayoutRequirements", K::Bool, 0, R::Placeholder},
    {94, "bAllowLayoutRequirementsFeature", K::Bool, 0, R::Placeholder},
    {95, "NumSurvivorsRescued", K::Bool, 0, R::Placeholder},
    {96, "GameplayVotesArray", K::Bool, 0, R::Placeholder},
    {97, "CreativeRealEstatePlotManager", K::Bool, 0, R::Placeholder},
    {98, "PlaylistTimeRemaining", K::Bool, 0, R::Placeholder},
    {99, "TotalFinalCountdownTime", K::Bool, 0, R::Placeholder},
    {100, "bPlaylistStoppedSafeZonePhases", K::Bool, 0, R::Placeholder},
    {101, "bSafeZonePaused", K::Bool, 0, R::Placeholder},
    {102, "bSkyTubesShuttingDown", K::Bool, 0, R::Placeholder},
    {103, "bSkyTubesDisabled", K::Bool, 0, R::Placeholder},
    {104, "ServerChangelistNumber", K::Bool, 0, R::Placeholder},
    {105, "SpecialActorData", K::ObjectRef, 0, R::Modelled},
    {106, "ReplOverrideData", K::ObjectRef, 0, R::Modelled},
    {107, "bIsInCountdown", K::Bool, 0, R::Placeholder},
    {108, "bIsInFinalCountdown", K::Bool, 0, R::Placeholder},
    {109, "WarmupCountdownStartTime", K::Float, 0, R::Modelled},
    {110, "WarmupCountdownEndTime", K::Float, 0, R::Modelled},
    {111, "AircraftStartTime", K::Float, 0, R::Modelled},
    {112, "SafeZonesStartTime", K::Float, 0, R::Modelled},
    {113, "EndGameStartTime", K::Bool, 0, R::Placeholder},
    {114, "EndGameKickPlayerTime", K::Bool, 0, R::Placeholder},
    {115, "TotalPlayers", K::Int, 0, R::Modelled},
    {116, "PlayersLeft", K::Int, 0, R::Modelled},
    {117, "ClientVehicleClassesToLoad", K::Bool, 0, R::Placeholder},
    {118, "bCheatRespawnEnabled", K::Bool, 0, R::Placeholder},
    {119, "StormCapState", K::Bool, 0, R::Placeholder},
    {120, "DamageForStormCapMarking", K::Bool, 0, R::Placeholder},
    {121, "TeamXPlayersLeft", K::Bool, 0, R::Placeholder},
    {122, "WinningPlayerList", K::Bool, 0, R::Placeholder},
    {123, "TeamsLeft", K::Bool, 0, R::Placeholder},
    {124, "WinningTeamsCN", K::Bool, 0, R::Placeholder},
    {125, "ServerToClientPreloadList", K::Bool, 0, R::Placeholder},
    {126, "DefaultBattleBus", K::Bool, 0, R::Placeholder},
    {127, "bAllowUserPickedCosmeticBattleBus", K::Bool, 0, R::Placeholder},
    {128, "TeamFlightPaths", K::StructArray, 0, R::Modelled},
    {129, "FlightPathMidLine.FlightStartLocation", K::VectorQuantize100, 0, R::Modelled},
    {130, "FlightPathMidLine.FlightStartRotation", K::Rotator, 0, R::Modelled},
    {131, "FlightPathMidLine.FlightSpeed", K::Float, 0, R::Modelled},
    {132, "FlightPathMidLine.TimeTillFlightEnd", K::Float, 0, R::Modelled},
    {133, "FlightPathMidLine.TimeTillDropStart", K::Float, 0, R::Modelled},
    {134, "FlightPathMidLine.TimeTillDropEnd", K::Float, 0, R::Modelled},
    {135, "UtcTimeStartedMatch", K::Bool, 0, R::Placeholder},
    {136, "bIsLargeTeamGame", K::Bool, 0, R::Placeholder},
    {137, "WinningPlayerState", K::ObjectRef, 0, R::Modelled},
    {138, "WinningTeam", K::Int, 0, R::Modelled},
    {139, "WinningScore", K::Int, 0, R::Modelled},
    {140, "CurrentHighScore", K::Bool, 0, R::Placeholder},
    {141, "CurrentHighScoreTeam", K::Bool, 0, R::Placeholder},
    {142, "SupplyDropWaveStartedSoundCue", K::Bool, 0, R::Placeholder},
    {143, "AirCraftBehavior", K::Bool, 0, R::Placeholder},
    {144, "bStormReachedFinalPosition", K::Bool, 0, R::Placeholder},
    {145, "FriendlyFireType", K::Bool, 0, R::Placeholder},
    {146, "GameMemberInfoArray.Members", K::Bool, 0, R::Placeholder},
    {147, "ActiveTeamNums", K::Bool, 0, R::Placeholder},
    {148, "CurrentPlaylistId", K::Int, 0, R::Modelled},
    {149, "SafeZoneIndicator", K::ObjectRef, 0, R::Modelled},
    {150, "MapInfo", K::ObjectRef, 0, R::Modelled},
    {151, "BroadcastSpectatorInfo", K::Bool, 0, R::Placeholder},
    {152, "GamePhase", K::ByteEnum, 7, R::Modelled},
    {153, "EventTournamentRound", K::Bool, 0, R::Placeholder},
    {154, "CurrentPlaylistInfo.PropertyOverrides", K::Bool, 0, R::Placeholder},
    {155, "CurrentPlaylistInfo.BasePlaylist", K::ObjectRef, 0, R::Modelled},
    {156, "bGameModeWillSkipAircraft", K::Bool, 0, R::Modelled},
    {157, "SafeZonePhase", K::ByteEnum, 256, R::Modelled},
    {158, "PlayerBotsLeft", K::Int, 0, R::Placeholder},
    {159, "Aircrafts", K::ObjectRefArray, 0, R::Modelled},
    {160, "bAircraftIsLocked", K::Bool, 0, R::Modelled},
    {161, "LobbyAction", K::Int, 0, R::Placeholder},
    {162, "MutatorEventData.EventId", K::Int, 0, R::Placeholder},
    {163, "MutatorEventData.EventParam1", K::Int, 0, R::Placeholder},
    {164, "MutatorEventData.EventParam2", K::Int, 0, R::Placeholder},
    {165, "MutatorEventData.EventParam3", K::Int, 0, R::Placeholder},
    {166, "MutatorObjectDataArray.ObjectDataList", K::Bool, 0, R::Placeholder},
    {167, "MutatorGenericInt_0", K::Int, 0, R::Placeholder},
    {168, "MutatorGenericInt_1", K::Int, 0, R::Placeholder},
    {169, "MutatorGenericInt_2", K::Int, 0, R::Placeholder},
    {170, "DefaultGliderRedeployCanRedeploy", K::Float, 0, R::Modelled},
    {171, "DefaultRedeployGliderLateralVelocityMult", K::Float, 0, R::Modelled},
    {172, "DefaultRedeployGliderHeightLimit", K::Float, 0, R::Modelled},
    {173, "DefaultParachuteDeployTraceForGroundDistance", K::Float, 0, R::Modelled},
    {174, "DefaultAllowNeutralWallEditing", K::Float, 0, R::Placeholder},
    {175, "DefaultRebootMachineHotfix", K::Float, 0, R::Placeholder},
    {176, "SignalInStormRegenSpeed", K::Float, 0, R::Placeholder},
    {177, "SignalInStormLostSpeed", K::Float, 0, R::Placeholder},
    {178, "StormCNDamageVulnerabilityLevel0", K::Float, 0, R::Placeholder},
    {179, "StormCNDamageVulnerabilityLevel1", K::Float, 0, R::Placeholder},
    {180, "StormCNDamageVulnerabilityLevel2", K::Float, 0, R::Placeholder},
    {181, "StormCNDamageVulnerabilityLevel3", K::Float, 0, R::Placeholder},
    {182, "MeshNetworkStatus.bEnabled", K::Bool, 0, R::Placeholder},
    {183, "MeshNetworkStatus.bConnectedToRoot", K::Bool, 0, R::Placeholder},
    {184, "MeshNetworkStatus.GameServerNodeType", K::Bool, 0, R::Placeholder},
    {185, "VolumeManager", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow NameElementPropsRows[] = {
    {1, "Element", K::Name, 0, R::Modelled},
};
constexpr FRepDeclRow AircraftFlightInfoPropsRows[] = {
    {1, "FlightStartLocation", K::VectorQuantize100, 0, R::Modelled},
    {2, "FlightStartRotation", K::Rotator, 0, R::Modelled},
    {3, "FlightSpeed", K::Float, 0, R::Modelled},
    {4, "TimeTillFlightEnd", K::Float, 0, R::Modelled},
    {5, "TimeTillDropStart", K::Float, 0, R::Modelled},
    {6, "TimeTillDropEnd", K::Float, 0, R::Modelled},
};

// The player state's health set; 0 for every value without one.
template <float UZorvHealthSet::*Field>
float StateDeclHealth(const APlayerState& State)
{
    const UZorvHealthSet* Set = UZorvHealthSet::Of(&State);
    return Set != nullptr ? Set->*Field : 0.0f;
}

// The game state's aircraft as plain pointers (null where one is gone). The
// span stays valid until the next call on this thread; the layout reads it at
// once.
std::span<UObject* const> StateDeclAircrafts(const AGameState& State)
{
    thread_local std::vector<UObject*> StateDeclAircraftPointers;
    StateDeclAircraftPointers.clear();
    for (const TWeakObjectPtr<AZorvOrvaneAircraft>& Aircraft : State.Aircrafts)
        StateDeclAircraftPointers.push_back(Aircraft.Get());
    return StateDeclAircraftPointers;
}

const FRepDeclSource PlayerStatePropsSources[] = {
    // PlayerID and WorldPlayerId are one field.
    VOREL_REP_INT("PlayerID", APlayerState, Self.PlayerID),
    VOREL_REP_SOURCE("UniqueId", GetNetIdValue, APlayerState,
                     Self.UniqueId.IsValid() ? &Self.UniqueId : static_cast<const FUniqueNetIdRepl*>(nullptr)),
    VOREL_REP_STRING("PlayerNamePrivate", APlayerState, Self.PlayerNamePrivate),
    VOREL_REP_BYTE("bHasFinishedLoading", APlayerState, Self.bHasFinishedLoading),
    VOREL_REP_BYTE("bHasStartedPlaying", APlayerState, Self.bHasStartedPlaying),
    VOREL_REP_INT("WorldPlayerId", APlayerState, Self.PlayerID),
    VOREL_REP_STRING("HeroId", APlayerState, Self.HeroId),
    VOREL_REP_OBJECT("HeroType", APlayerState, Self.HeroType),
    VOREL_REP_BYTE("CharacterData.WasPartReplicatedFlags", APlayerState, Self.CharacterData.WasPartReplicatedFlags),
    VOREL_REP_OBJECT("CharacterData.Parts[0]", APlayerState, Self.CharacterData.Parts[0]),
    VOREL_REP_OBJECT("CharacterData.Parts[1]", APlayerState, Self.CharacterData.Parts[1]),
    VOREL_REP_OBJECT("CharacterData.Parts[2]", APlayerState, Self.CharacterData.Parts[2]),
    VOREL_REP_OBJECT("CharacterData.Parts[3]", APlayerState, Self.CharacterData.Parts[3]),
    VOREL_REP_OBJECT("CharacterData.Parts[4]", APlayerState, Self.CharacterData.Parts[4]),
    VOREL_REP_OBJECT("CharacterData.Parts[5]", APlayerState, Self.CharacterData.Parts[5]),
    VOREL_REP_OBJECT("PlayerTeamPrivate", APlayerState, Self.PlayerTeamPrivate.Get()),
    VOREL_REP_FLOAT("CurrentHealth", APlayerState, StateDeclHealth<&UZorvHealthSet::Health>(Self)),
    VOREL_REP_FLOAT("MaxHealth", APlayerState, StateDeclHealth<&UZorvHealthSet::MaxHealth>(Self)),
    VOREL_REP_FLOAT("CurrentShield", APlayerState, StateDeclHealth<&UZorvHealthSet::Shield>(Self)),
    VOREL_REP_FLOAT("MaxShield", APlayerState, StateDeclHealth<&UZorvHealthSet::MaxShield>(Self)),
    VOREL_REP_INT("TeamKillScore", APlayerState, Self.TeamKillScore),
    VOREL_REP_BYTE("TeamIndex", APlayerState, Self.TeamIndex),
    VOREL_REP_INT("Place", APlayerState, Self.Place),
    VOREL_REP_INT("KillScore", APlayerState, Self.KillScore),
    VOREL_REP_BYTE("SquadId", APlayerState, Self.SquadId),
    VOREL_REP_BYTE("bInAircraft", APlayerState, Self.bInAircraft),
    VOREL_REP_BYTE("bThankedBusDriver", APlayerState, Self.bThankedBusDriver),
    VOREL_REP_OBJECT("DeathInfo.FinisherOrDowner", APlayerState, Self.DeathInfo.FinisherOrDowner.Get()),
    VOREL_REP_BYTE("DeathInfo.bDBNO", APlayerState, Self.DeathInfo.bDBNO),
    VOREL_REP_BYTE("DeathInfo.DeathCause", APlayerState, Self.DeathInfo.DeathCause),
    VOREL_REP_FLOAT("DeathInfo.Distance", APlayerState, Self.DeathInfo.Distance),
    VOREL_REP_BYTE("DeathInfo.bInitialized", APlayerState, Self.DeathInfo.bInitialized),
};

const FRepDeclSource GameStatePropsSources[] = {
    VOREL_REP_OBJECT("GameModeClass", AGameState, Self.GameModeClass),
    VOREL_REP_BYTE("bReplicatedHasBegunPlay", AGameState, Self.bReplicatedHasBegunPlay),
    VOREL_REP_FLOAT("ReplicatedWorldTimeSeconds", AGameState, Self.ReplicatedWorldTimeSeconds),
    VOREL_REP_NAME("MatchState", AGameState, Self.MatchState),
    VOREL_REP_OBJECT("ZorvTimeOfDayManager", AGameState, Self.ZorvTimeOfDayManager.Get()),
    VOREL_REP_INT("TeamCount", AGameState, Self.TeamCount),
    VOREL_REP_OBJECT("PoiManager", AGameState, Self.PoiManager.Get()),
    VOREL_REP_ELEMENTS("AdditionalPlaylistLevelsStreamed", AGameState, FName,
                       std::span<const FName>(Self.AdditionalPlaylistLevelsStreamed)),
    VOREL_REP_OBJECT("AnnouncementManager", AGameState, Self.AnnouncementManager.Get()),
    VOREL_REP_OBJECT("WorldManager", AGameState, Self.WorldManager),
    VOREL_REP_OBJECT("SpecialActorData", AGameState, Self.SpecialActorData.Get()),
    VOREL_REP_OBJECT("ReplOverrideData", AGameState, Self.ReplOverrideData.Get()),
    VOREL_REP_FLOAT("WarmupCountdownStartTime", AGameState, Self.WarmupCountdownStartTime),
    VOREL_REP_FLOAT("WarmupCountdownEndTime", AGameState, Self.WarmupCountdownEndTime),
    VOREL_REP_FLOAT("AircraftStartTime", AGameState, Self.AircraftStartTime),
    VOREL_REP_FLOAT("SafeZonesStartTime", AGameState, Self.SafeZonesStartTime),
    VOREL_REP_INT("TotalPlayers", AGameState, Self.TotalPlayers),
    VOREL_REP_INT("PlayersLeft", AGameState, Self.PlayersLeft),
    VOREL_REP_ELEMENTS("TeamFlightPaths", AGameState, FAircraftFlightInfo,
                       std::span<const FAircraftFlightInfo>(Self.TeamFlightPaths)),
    VOREL_REP_VECTOR("FlightPathMidLine.FlightStartLocation", AGameState, Self.FlightPathMidLine.FlightStartLocation),
    VOREL_REP_ROTATOR("FlightPathMidLine.FlightStartRotation", AGameState, Self.FlightPathMidLine.FlightStartRotation),
    VOREL_REP_FLOAT("FlightPathMidLine.FlightSpeed", AGameState, Self.FlightPathMidLine.FlightSpeed),
    VOREL_REP_FLOAT("FlightPathMidLine.TimeTillFlightEnd", AGameState, Self.FlightPathMidLine.TimeTillFlightEnd),
    VOREL_REP_FLOAT("FlightPathMidLine.TimeTillDropStart", AGameState, Self.FlightPathMidLine.TimeTillDropStart),
    VOREL_REP_FLOAT("FlightPathMidLine.TimeTillDropEnd", AGameState, Self.FlightPathMidLine.TimeTillDropEnd),
    VOREL_REP_OBJECT("WinningPlayerState", AGameState, Self.WinningPlayerState.Get()),
    VOREL_REP_INT("WinningTeam", AGameState, Self.WinningTeam),
    VOREL_REP_INT("WinningScore", AGameState, Self.WinningScore),
    VOREL_REP_INT("CurrentPlaylistId", AGameState, Self.CurrentPlaylistId),
    VOREL_REP_OBJECT("SafeZoneIndicator", AGameState, Self.SafeZoneIndicator.Get()),
    VOREL_REP_OBJECT("MapInfo", AGameState, Self.MapInfo),
    VOREL_REP_BYTE("GamePhase", AGameState, Self.GamePhase),
    VOREL_REP_OBJECT("CurrentPlaylistInfo.BasePlaylist", AGameState, Self.CurrentPlaylistInfo.BasePlaylist),
    VOREL_REP_BYTE("bGameModeWillSkipAircraft", AGameState, Self.bGameModeWillSkipAircraft),
    VOREL_REP_BYTE("SafeZonePhase", AGameState, Self.SafeZonePhase),
    VOREL_REP_OBJECTS("Aircrafts", AGameState, StateDeclAircrafts(Self)),
    VOREL_REP_BYTE("bAircraftIsLocked", AGameState, Self.bAircraftIsLocked),
    VOREL_REP_FLOAT("DefaultGliderRedeployCanRedeploy", AGameState, Self.DefaultGliderRedeployCanRedeploy),
    VOREL_REP_FLOAT("DefaultRedeployGliderLateralVelocityMult", AGameState, Self.DefaultRedeployGliderLateralVelocityMult),
    VOREL_REP_FLOAT("DefaultRedeployGliderHeightLimit", AGameState, Self.DefaultRedeployGliderHeightLimit),
    VOREL_REP_FLOAT("DefaultParachuteDeployTraceForGroundDistance", AGameState,
                    Self.DefaultParachuteDeployTraceForGroundDistance),
    VOREL_REP_OBJECT("VolumeManager", AGameState, Self.VolumeManager.Get()),
};

// The element is the name itself.
const FRepDeclSource NameElementPropsSources[] = {
    VOREL_REP_NAME("Element", FName, Self),
};

const FRepDeclSource AircraftFlightInfoPropsSources[] = {
    VOREL_REP_VECTOR("FlightStartLocation", FAircraftFlightInfo, Self.FlightStartLocation),
    VOREL_REP_ROTATOR("FlightStartRotation", FAircraftFlightInfo, Self.FlightStartRotation),
    VOREL_REP_FLOAT("FlightSpeed", FAircraftFlightInfo, Self.FlightSpeed),
    VOREL_REP_FLOAT("TimeTillFlightEnd", FAircraftFlightInfo, Self.TimeTillFlightEnd),
    VOREL_REP_FLOAT("TimeTillDropStart", FAircraftFlightInfo, Self.TimeTillDropStart),
    VOREL_REP_FLOAT("TimeTillDropEnd", FAircraftFlightInfo, Self.TimeTillDropEnd),
};


// ---- Initial sets --------------------------------------------------------------------------

void PlayerStateInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll({"RemoteRole", "Role", "UniqueId", "bHasFinishedLoading", "bHasStartedPlaying", "HeroId", "HeroType",
                "PlayerID", "WorldPlayerId", "CharacterData.WasPartReplicatedFlags", "CharacterData.Parts[0]",
                "CharacterData.Parts[1]", "CharacterData.Parts[2]", "CharacterData.Parts[3]",
                "CharacterData.Parts[4]", "CharacterData.Parts[5]", "CurrentHealth", "MaxHealth", "CurrentShield",
                "MaxShield", "DeathInfo.FinisherOrDowner", "DeathInfo.bDBNO", "DeathInfo.DeathCause",
                "DeathInfo.Distance", "DeathInfo.bInitialized", "Place", "KillScore", "TeamKillScore", "TeamIndex",
                "SquadId", "PlayerTeamPrivate", "bInAircraft", "bThankedBusDriver"});
    if (Actor.WorldOptions()[ActorChannelSettings::ReplicatePlayerName]) Set.Add("PlayerNamePrivate");
}

void GameStateInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll({"RemoteRole", "Role", "bReplicatedHasBegunPlay", "MatchState", "ZorvTimeOfDayManager", "WorldManager",
                "ReplicatedWorldTimeSeconds", "GameModeClass", "WarmupCountdownStartTime", "WarmupCountdownEndTime",
                "AircraftStartTime", "TotalPlayers", "PlayersLeft", "CurrentPlaylistId", "GamePhase",
                "CurrentPlaylistInfo.BasePlaylist", "bGameModeWillSkipAircraft", "WinningPlayerState",
                "WinningTeam", "WinningScore", "TeamCount", "Aircrafts", "bAircraftIsLocked",
                "FlightPathMidLine.FlightStartLocation", "FlightPathMidLine.FlightStartRotation",
                "FlightPathMidLine.FlightSpeed", "FlightPathMidLine.TimeTillFlightEnd",
                "FlightPathMidLine.TimeTillDropStart", "FlightPathMidLine.TimeTillDropEnd", "TeamFlightPaths",
                "AdditionalPlaylistLevelsStreamed", "SafeZonesStartTime", "SafeZoneIndicator", "SafeZonePhase",
                "PoiManager", "AnnouncementManager", "SpecialActorData", "ReplOverrideData", "VolumeManager",
                "MapInfo", "DefaultGliderRedeployCanRedeploy", "DefaultRedeployGliderLateralVelocityMult",
                "DefaultRedeployGliderHeightLimit", "DefaultParachuteDeployTraceForGroundDistance"});
}

// ---- Frequency caps ------------------------------------------------------------------------

float PlayerStateFrequencyCap(const AActor& Actor)
{
    const float Value = Actor.WorldOptions()[ActorChannelSettings::PlayerStateFrequency];
    return std::isfinite(Value) ? Value : ActorChannelSettings::PlayerStateFrequency.DefaultValue();
}

float GameStateFrequencyCap(const AActor&) { return 10.0f; }

// ---- Custom-delta fields -------------------------------------------------------------------

// The playlist last sent as a field on a channel, and the one riding in a
// bunch not yet known to be sent.
struct FGameStatePlaylistSent
{
    FObjectKey Sent;
    FObjectKey Pending;
};

bool GameStateCustomDelta(FCustomDeltaSink& Sink, const AActor& Actor, FGameStatePlaylistSent& Playlists)
{
    const auto& GameState = static_cast<const AGameState&>(Actor);
    bool bWritten = false;
    if (!GameState.GameMemberInfoArray.Items.empty())
        bWritten = WriteFastArrayField(Sink, "GameMemberInfoArray", GameState.GameMemberInfoArray,
                                       &FFastArrayItemWriters::WriteGameMemberInfo, nullptr);
    UObject* Playlist = GameState.CurrentPlaylistInfo.BasePlaylist;
    if (Playlist != nullptr && FObjectKey(Playlist) != Playlists.Sent &&
        Actor.WorldOptions()[ActorChannelSettings::PlaylistCustomDelta])
    {
        const bool bPlaylist = Sink.WriteField("CurrentPlaylistInfo", [&](FRepWriter& Field) {
            FFastArraySerializerWriter::WritePlaylistPropertyArrayDelta(Field, Playlist);
            return true;
        });
        if (bPlaylist)
        {
            Playlists.Pending = FObjectKey(Playlist);
            return true;
        }
    }
    return bWritten;
}

void GameStateCustomDeltaCommitted(FGameStatePlaylistSent& Playlists, bool bSent)
{
    if (bSent && Playlists.Pending.IsSet()) Playlists.Sent = Playlists.Pending;
    Playlists.Pending = FObjectKey();
}

} // namespace

void DeclareStates(FRepDeclBuilder& B)
{
    using T = EReplicatedClassTrait;
    const auto& Actor = B.List("ActorProps");
    const auto& PlayerState = B.Join("PlayerStateProps", Actor,
                                     BuildRepDeclList("PlayerStateProps", 16, PlayerStatePropsRows,
                                                      PlayerStatePropsSources));
    const auto& Names =
        B.Own("NameElementProps", BuildRepDeclList("NameElementProps", 1, NameElementPropsRows, NameElementPropsSources));
    const auto& FlightPaths = B.Own("AircraftFlightInfoProps",
                                    BuildRepDeclList("AircraftFlightInfoProps", 1, AircraftFlightInfoPropsRows,
                                                     AircraftFlightInfoPropsSources));
    const FRepDeclElements GameStateElements[] = {{"AdditionalPlaylistLevelsStreamed", &Names},
                                                  {"TeamFlightPaths", &FlightPaths}};
    const auto& GameState =
        B.Join("GameStateProps", Actor,
               BuildRepDeclList("GameStateProps", 16, GameStatePropsRows, GameStatePropsSources, GameStateElements));

    B.Class(ReplicatedClassDecl<APlayerState, AActor>(
        FReplicatedClassDecl{.Layout = &B.Layout("PlayerState", PlayerState, 263),
                             .InitialSet = &PlayerStateInitialSet,
                             .FrequencyCap = &PlayerStateFrequencyCap}
            .With(T::QuietOpenLog)));
    static constexpr FCustomDeltaFields GameStateFields =
        StatefulCustomDeltaFields<FGameStatePlaylistSent, &GameStateCustomDelta, &GameStateCustomDeltaCommitted>;
    B.Class(ReplicatedClassDecl<AGameState, AActor>({.Layout = &B.Layout("GameState", GameState, 185),
                                                     .InitialSet = &GameStateInitialSet,
                                                     .FrequencyCap = &GameStateFrequencyCap,
                                                     .CustomDelta = &GameStateFields}));
}

} // namespace vorel::RepDecl
