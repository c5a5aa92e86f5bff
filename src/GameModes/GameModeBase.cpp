#include "GameModes/GameModeBase.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Game/Ai/ZorvGameplayMutator.h"
#include "Game/Ai/ZorvRaduri.h"
#include "Core/ObjectPathSetting.h"
#include "Game/Creative/CreativeSettings.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameSession.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvClientAnnouncementManager.h"
#include "GameModes/ZorvPoiManager.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "GameModes/ZorvTimeOfDayManager.h"
#include "GameModes/ZorvVolumeManager.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <cmath>

namespace vorel
{

namespace
{

// The built-in content paths of the match set-up (this project's own
// content, not a real map's).
constexpr std::string_view DefaultWorldManagerPath = "/Game/Orvane/Maps/Orvane_Island.Orvane_Island:PersistentLevel.WorldManager";
constexpr std::string_view DefaultMapInfoPath = "/Game/Orvane/Maps/Orvane_Island.Orvane_Island:PersistentLevel.MapInfo";
constexpr std::string_view DefaultPlaylistPath = "/Game/Orvane/Playlists/Playlist_DefaultSolo.Playlist_DefaultSolo";
constexpr std::string_view DefaultGameModeClassPath = "/Game/Orvane/Modes/BP_OrvaneGameMode.BP_OrvaneGameMode_C";
constexpr std::string_view FiendEncounterMutatorPath = ZorvRaduri::EncounterMutatorPath;

FActorSpawnParameters GameModeSpawnParams()
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = static_cast<uint32_t>(EObjectFlags::Transient);
    return Params;
}

// Authority and replicated (the remote role becomes a simulated proxy).
void GameModeMakeReplicated(AActor& Actor)
{
    Actor.Role = ENetRole::Authority;
    Actor.SetReplicates(true);
}

// A phase member name (case ignored) or any number 0 to 255.
std::optional<uint8_t> GameModeParsePhase(std::string_view Text)
{
    static constexpr std::array<std::string_view, 7> Names{"None",      "Setup",   "Warmup",
                                                           "Aircraft",  "SafeZones", "EndGame",
                                                           "EOrvaneGamePhase_MAX"};
    const std::string_view Trimmed = FInvariantNumber::Trim(Text);
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        const std::string_view Name = Names[Index];
        if (Name.size() != Trimmed.size()) continue;
        bool bSame = true;
        for (size_t At = 0; At < Name.size() && bSame; ++At)
            bSame = std::tolower(static_cast<unsigned char>(Name[At])) ==
                    std::tolower(static_cast<unsigned char>(Trimmed[At]));
        if (bSame) return static_cast<uint8_t>(Index);
    }
    const std::optional<int32_t> Number = FInvariantNumber::ParseInt32(Trimmed);
    if (Number && *Number >= 0 && *Number <= 255) return static_cast<uint8_t>(*Number);
    return std::nullopt;
}

} // namespace

void AGameModeBase::InitGame(const std::string&, const std::string& OptionsText, std::string& Error)
{
    Error.clear();
    OptionsString = OptionsText;
    if (UWorld* World = GetWorld())
        GameSession = World->TrySpawnActor<AGameSession>(GUClassArray::StaticClass<AGameSession>(),
                                                         GameModeSpawnParams(), "AGameModeBase.InitGame");
    InitGameState();
}

bool AGameModeBase::ManagementActorsEnabled() const
{
    return WorldOptions()[GameModeSettings::ManagementActors];
}

template <typename T>
T* AGameModeBase::SpawnManagementActor(UWorld& World)
{
    if (!ManagementActorsEnabled()) return nullptr;
    T* Actor = World.TrySpawnActor<T>(GUClassArray::StaticClass<T>(), GameModeSpawnParams(), "AGameModeBase");
    if (Actor == nullptr)
    {
        Log::Line(fmt::format("AGameModeBase: failed to spawn {}", T::StaticClassName));
        return nullptr;
    }
    GameModeMakeReplicated(*Actor);
    Log::Line(fmt::format("AGameModeBase: spawned {} '{}'", T::StaticClassName, Actor->Name.ToString()));
    return Actor;
}

void AGameModeBase::InitGameState()
{
    UWorld* World = GetWorld();
    if (World == nullptr) return;
    const RErederIzuravi& Settings = World->Options;

    GameState = World->TrySpawnActor<AGameState>(GUClassArray::StaticClass<AGameState>(), GameModeSpawnParams(),
                                                 "AGameModeBase.InitGameState");
    if (GameState == nullptr) return;
    GameModeMakeReplicated(*GameState);
    GameState->bReplicatedHasBegunPlay = true;

    const std::optional<std::string>& MatchState = Settings[GameModeSettings::MatchState];
    GameState->MatchState = FName(MatchState && !MatchState->empty() ? std::string_view(*MatchState) : "WaitingToStart");
    if (const std::optional<std::string>& Phase = Settings[GameModeSettings::GamePhase])
        if (const std::optional<uint8_t> Parsed = GameModeParsePhase(*Phase)) GameState->GamePhase = *Parsed;

    // A path the registry would refuse (empty, or without its ".") falls
    // back to the built-in one with a line, rather than failing the start.
    const std::string WorldManagerPath =
        FObjectPathSetting::Resolve("AGameModeBase", GameModeSettings::WorldManagerActor.Key(),
                                    Settings[GameModeSettings::WorldManagerActor],
                                    DefaultWorldManagerPath, EObjectPathKind::MapActor);
    GameState->WorldManager = World->MapActorRegistry.GetOrCreate<AActor>(WorldManagerPath);

    const std::optional<std::string>& MapInfoSetting = Settings[GameModeSettings::MapInfoActor];
    std::string MapInfoPath = "0";
    if (!(MapInfoSetting && *MapInfoSetting == "0"))
    {
        MapInfoPath = FObjectPathSetting::Resolve("AGameModeBase", GameModeSettings::MapInfoActor.Key(),
                                                  MapInfoSetting, DefaultMapInfoPath, EObjectPathKind::MapActor);
        GameState->MapInfo = World->MapActorRegistry.GetOrCreate<AActor>(MapInfoPath);
    }
    Log::Line(fmt::format("AGameModeBase.InitGameState: MapInfo='{}' (handle 150)", MapInfoPath));
    Log::Line(fmt::format("AGameModeBase.InitGameState: WorldManager='{}' (handle 39)", WorldManagerPath));

    const std::optional<std::string>& PlaylistSetting = Settings[GameModeSettings::PlaylistAsset];
    const std::string PlaylistPath =
        FObjectPathSetting::Resolve("AGameModeBase", GameModeSettings::PlaylistAsset.Key(), PlaylistSetting,
                                    DefaultPlaylistPath, EObjectPathKind::PackageObject);
    GameState->CurrentPlaylistInfo.BasePlaylist = UAssetRegistry::GetOrCreate(PlaylistPath);
    if (const std::optional<int32_t> Id = Settings[GameModeSettings::PlaylistId]) GameState->CurrentPlaylistId = *Id;

    if (const std::optional<std::string>& Levels = Settings[CreativeSettings::AdditionalLevels].Text)
    {
        std::string Joined;
        std::string_view Rest = *Levels;
        while (true)
        {
            const size_t Comma = Rest.find(',');
            const std::string_view Piece = FInvariantNumber::Trim(Rest.substr(0, Comma));
            if (!Piece.empty())
            {
                GameState->AdditionalPlaylistLevelsStreamed.emplace_back(Piece);
                if (!Joined.empty()) Joined += ", ";
                Joined += Piece;
            }
            if (Comma == std::string_view::npos) break;
            Rest.remove_prefix(Comma + 1);
        }
        if (!GameState->AdditionalPlaylistLevelsStreamed.empty())
            Log::Line(fmt::format("AGameModeBase.InitGameState: {} additional playlist level(s) (handle 34): {}",
                                  GameState->AdditionalPlaylistLevelsStreamed.size(), Joined));
    }

    const std::optional<std::string>& GameModeClassSetting = Settings[GameModeSettings::GameModeClass];
    if (!(GameModeClassSetting && *GameModeClassSetting == "-"))
    {
        const std::optional<std::string_view> Given =
            GameModeClassSetting && !GameModeClassSetting->empty() ? std::optional<std::string_view>(*GameModeClassSetting)
                                                                   : std::nullopt;
        const std::string ClassPath =
            FObjectPathSetting::Resolve("AGameModeBase", GameModeSettings::GameModeClass.Key(), Given,
                                        DefaultGameModeClassPath, EObjectPathKind::PackageObject);
        GameState->GameModeClass = UAssetRegistry::GetOrCreate(ClassPath);
        Log::Line(fmt::format("AGameModeBase: GameModeClass = {} (handle 16) - without it the client logs \"Failed to "
                              "load demo spectator class\".",
                              ClassPath));
    }

    Log::Line(fmt::format("AGameModeBase.InitGameState: BasePlaylist='{}' (handle 155), bGameModeWillSkipAircraft={}, "
                          "CurrentPlaylistId={}",
                          PlaylistPath, GameState->bGameModeWillSkipAircraft ? "True" : "False",
                          GameState->CurrentPlaylistId));

    if (auto* TimeOfDay = World->TrySpawnActor<AZorvTimeOfDayManager>(
            GUClassArray::StaticClass<AZorvTimeOfDayManager>(), GameModeSpawnParams(), "AGameModeBase.InitGameState"))
    {
        GameModeMakeReplicated(*TimeOfDay);
        GameState->ZorvTimeOfDayManager = TimeOfDay;
    }

    if (!ManagementActorsEnabled())
        Log::Line("AGameModeBase: MANAGEMENT_ACTORS=0 - not spawning the five management actors, and the GameState's "
                  "references to them stay null (as they were before Round 139).");
    GameState->PoiManager = SpawnManagementActor<AZorvPoiManager>(*World);
    GameState->AnnouncementManager = SpawnManagementActor<AZorvClientAnnouncementManager>(*World);
    GameState->SpecialActorData = SpawnManagementActor<AZorvSpecialActorReplicationInfo>(*World);
    GameState->ReplOverrideData = SpawnManagementActor<AZorvPropertyOverrideReplShared>(*World);
    GameState->VolumeManager = SpawnManagementActor<AZorvVolumeManager>(*World);

    if (const std::optional<float> Distance = Settings[GameModeSettings::GliderDeployDistance];
        Distance && *Distance >= 0.0f)
        GameState->DefaultParachuteDeployTraceForGroundDistance = *Distance;
    if (Settings[GameModeSettings::GliderRedeploy]) GameState->DefaultGliderRedeployCanRedeploy = 1.0f;
    Log::Line(fmt::format("AGameModeBase: gliders open {:.0f} above the ground (GLIDER_DEPLOY_DISTANCE), redeploy {} "
                          "(GLIDER_REDEPLOY).",
                          GameState->DefaultParachuteDeployTraceForGroundDistance,
                          GameState->DefaultGliderRedeployCanRedeploy > 0.0f ? "on" : "off"));

    // The playlist the game state has is also the mutators' playlist.
    SpawnMutators(*World, PlaylistPath);
}

void AGameModeBase::SpawnMutators(UWorld& World, std::string_view PlaylistPath)
{
    std::vector<std::string> Paths = AZorvGameplayMutator::ForPlaylist(World.Options, PlaylistPath);
    if (ZorvRaduri::Enabled(World) && std::find(Paths.begin(), Paths.end(), FiendEncounterMutatorPath) == Paths.end())
        Paths.emplace_back(FiendEncounterMutatorPath);
    for (const std::string& Path : Paths)
    {
        // A path that names no class is a mutator that cannot spawn: skipped
        // like any failed spawn.
        UClass* Class = nullptr;
        try
        {
            Class = GUClassArray::StaticClassForPath<AZorvGameplayMutator>(Path);
        }
        catch (const std::invalid_argument&)
        {
            continue;
        }
        auto* Mutator = World.TrySpawnActor<AZorvGameplayMutator>(Class, GameModeSpawnParams(), "AGameModeBase");
        if (Mutator == nullptr) continue;
        GameModeMakeReplicated(*Mutator);
        AlwaysOpenActors.emplace_back(Mutator);
        Log::Line(fmt::format("AGameModeBase: spawned mutator '{}'", Path));
    }
}

} // namespace vorel
