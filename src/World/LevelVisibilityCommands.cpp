// The client's reports of what it sees: which streamed levels it has loaded
// (kept per connection, so that map actors can be named the way the client
// knows them) and where its camera is (kept on the controller, for relevancy,
// corrections and interactions). Both print one-time lines that tell whether
// the client's data decoded sensibly.
//
// The camera is trusted as the client reports it: a report is kept when it
// lies near the pawn or near the last kept report, so the kept point can walk
// away from the pawn one plausible step at a time. A stricter check would
// need the server to send camera corrections, which clients do not take.

#include "Core/BoolText.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/NumberText.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeBase.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "World/WorldRpcTables.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

using NativeRpcHandlers::FRpcHandlerState;

constexpr float CameraPlausibleRadius = 5000.0f;
// The boom is measured only while the pawn's location is this fresh.
constexpr float CameraBoomFreshness = 0.15f;
constexpr int64_t CameraRateLineEvery = 500;
constexpr double CameraRateTimeFloor = 0.001;
// Far above the streamed levels of any map: a client can make the server
// keep no more level names than this per connection, of each kind (loaded
// levels, instanced files, instance names over all those files).
constexpr size_t MaxLevelNamesPerConnection = 1024;

// The one-time line of a report whose value did not decode; it shares its
// flag with the first-decode line.
void LogVisibilityLayoutOnce(APlayerController& Controller, std::string_view Text)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return;
    auto& State = World->GetSubsystem<FRpcHandlerState>();
    if (State.bLevelVisibilityLogged) return;
    State.bLevelVisibilityLogged = true;
    Log::Line(Text);
}

float CameraDistance(const FVector& A, const FVector& B) { return std::sqrt(FVector::DistSquared(A, B)); }

// Whether one more level name may be kept; the first refusal on a
// connection is said once.
bool RoomForLevelName(UNetConnection& Connection, size_t Held)
{
    if (Held < MaxLevelNamesPerConnection) return true;
    if (!Connection.bLevelNameCapLogged)
    {
        Connection.bLevelNameCapLogged = true;
        Log::Format("NativeRpcHandlers: level visibility of this connection already holds {} names - further new "
                    "levels are ignored",
                    MaxLevelNamesPerConnection);
    }
    return false;
}

// One level the client reports loaded or unloaded, into its connection's sets
// (names compared ignoring case); RpcName names the report in lines.
void ApplyLevelVisibility(APlayerController& Controller, const FUpdateLevelVisibilityLevelInfo& Entry,
                          std::string_view RpcName)
{
    UWorld* World = Controller.GetWorld();
    UNetConnection* Connection = World != nullptr ? ZorvClientCalls::ConnectionOf(*World, &Controller) : nullptr;
    if (Connection == nullptr) return;
    FRpcHandlerState& State = World->GetSubsystem<FRpcHandlerState>();
    const bool bSane = Entry.LooksSane();
    if (!State.bLevelVisibilityLogged)
    {
        State.bLevelVisibilityLogged = true;
        Log::FormatFromPeer("NativeRpcHandlers: {} first decode - PackageName='{}' Filename='{}' bIsVisible={}: {}",
                            RpcName, Entry.PackageName, Entry.FileName, BoolText(Entry.bIsVisible),
                            bSane ? "looks like a real package path, so the struct framing is right"
                                  : "NOT a package path - the struct framing is WRONG, treat these names as garbage");
    }
    if (!bSane) return;

    bool bChanged = false;
    if (Entry.bIsVisible)
    {
        if (!Connection->VisibleLevelNames.contains(Entry.PackageName) &&
            RoomForLevelName(*Connection, Connection->VisibleLevelNames.size()))
            bChanged = Connection->VisibleLevelNames.insert(Entry.PackageName).second;
    }
    else
        bChanged = Connection->VisibleLevelNames.erase(Entry.PackageName) > 0;

    bool bInstancesChanged = false;
    if (!Entry.FileName.empty() && !FCaseFoldEqual{}(Entry.FileName, Entry.PackageName))
    {
        auto Instances = Connection->LevelInstancesByFile.find(Entry.FileName);
        if (Instances == Connection->LevelInstancesByFile.end() && Entry.bIsVisible &&
            RoomForLevelName(*Connection, Connection->LevelInstancesByFile.size()))
            Instances = Connection->LevelInstancesByFile.emplace(Entry.FileName, FCaseFoldNameSet{}).first;
        if (Instances != Connection->LevelInstancesByFile.end())
        {
            FCaseFoldNameSet& Set = Instances->second;
            if (Entry.bIsVisible)
            {
                // Instance names count over every file: one file or a
                // thousand, the total is what memory holds.
                const bool bKnown = Set.contains(Entry.PackageName);
                if (bKnown || RoomForLevelName(*Connection, Connection->LevelInstanceNameCount))
                {
                    if (!bKnown)
                    {
                        Set.insert(Entry.PackageName);
                        ++Connection->LevelInstanceNameCount;
                    }
                    auto Latest = Connection->LatestLevelInstanceByFile.find(Entry.FileName);
                    if (Latest == Connection->LatestLevelInstanceByFile.end() || Latest->second != Entry.PackageName)
                    {
                        Connection->LatestLevelInstanceByFile.insert_or_assign(Entry.FileName, Entry.PackageName);
                        bInstancesChanged = true;
                    }
                    bInstancesChanged |= !bKnown;
                }
            }
            else if (Set.erase(Entry.PackageName) > 0)
            {
                --Connection->LevelInstanceNameCount;
                bInstancesChanged = true;
                if (!Set.empty())
                    Connection->LatestLevelInstanceByFile.insert_or_assign(Entry.FileName, *Set.begin());
                else
                    Connection->LatestLevelInstanceByFile.erase(Entry.FileName);
            }
        }
    }

    // Relevancy answers drawn from the levels are kept until this moves, so
    // a report that changes nothing leaves them standing.
    if (bChanged || bInstancesChanged)
        Connection->LevelVisibilityVersion = UNetConnection::NextLevelVisibilityVersion();
    if (bChanged && NetDebugLog::VerboseEnabled())
        Log::FormatFromPeer("NativeRpcHandlers: {} - {} '{}', client now has {} level(s)", RpcName,
                            Entry.bIsVisible ? "loaded" : "dropped", Entry.PackageName,
                            Connection->VisibleLevelNames.size());
}

void ServerUpdateLevelVisibility(APlayerController& Controller, const FUpdateLevelVisibilityLevelInfo* LevelVisibility)
{
    if (LevelVisibility != nullptr)
    {
        ApplyLevelVisibility(Controller, *LevelVisibility, "ServerUpdateLevelVisibility");
        return;
    }
    LogVisibilityLayoutOnce(Controller, "NativeRpcHandlers: ServerUpdateLevelVisibility - the declared parameter layout "
                                        "(two FNames and a bit) does not fit the wire; the decode ran out of room. See "
                                        "FUpdateLevelVisibilityLevelInfo, and run with "
                                        "RPC_DUMP=ServerUpdateLevelVisibility to get a raw sample.");
}

void ServerUpdateMultipleLevelsVisibility(APlayerController& Controller,
                                          const std::vector<FUpdateLevelVisibilityLevelInfo>* LevelVisibilities)
{
    if (LevelVisibilities != nullptr)
    {
        for (const FUpdateLevelVisibilityLevelInfo& Entry : *LevelVisibilities)
            ApplyLevelVisibility(Controller, Entry, "ServerUpdateMultipleLevelsVisibility");
        return;
    }
    LogVisibilityLayoutOnce(Controller, "NativeRpcHandlers: ServerUpdateMultipleLevelsVisibility - the declared layout "
                                        "(uint16 count, then that many elements) does not fit the wire.");
}

void ServerUpdateCamera(APlayerController& Controller, const FVector& CamLoc, std::optional<int32_t> CamPitchAndYaw)
{
    UWorld* World = Controller.GetWorld();
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr)
    {
        // In the bus: the game mode tells where the camera is against it.
        if (World != nullptr && World->GameMode != nullptr)
            World->GameMode->ProbeBusCamera(ZorvClientCalls::ConnectionOf(*World, &Controller), CamLoc);
        return;
    }
    if (World == nullptr) return;
    FRpcHandlerState& State = World->GetSubsystem<FRpcHandlerState>();

    const float PawnDistance = CameraDistance(CamLoc, Pawn->Location);
    const bool bPlausible =
        PawnDistance <= CameraPlausibleRadius ||
        (Controller.CameraLocation && CameraDistance(CamLoc, *Controller.CameraLocation) <= CameraPlausibleRadius);
    if (bPlausible)
    {
        const float Now = World->TimeSeconds;
        if (State.CameraSampleCount == 0)
            State.FirstCameraSampleTime = Now;
        else if (Controller.CameraLocation)
            State.LongestCameraGap = std::max(State.LongestCameraGap, double(Now - Controller.CameraUpdateTime));
        ++State.CameraSampleCount;
        if (State.CameraSampleCount % CameraRateLineEvery == 0)
        {
            const double Elapsed = double(Now) - State.FirstCameraSampleTime;
            Log::FormatFromPeer("NativeRpcHandlers: ServerUpdateCamera rate - {} samples in {}s ({}/s), longest gap {}s. Any "
                        "server-side staleness bound has to be well above that longest gap - see "
                        "UNetDriver.CameraViewpointTimeout.",
                        State.CameraSampleCount, FormatFixed(Elapsed, 1),
                        FormatFixed(double(State.CameraSampleCount) / std::max(Elapsed, CameraRateTimeFloor), 1),
                        FormatFixed(State.LongestCameraGap, 2));
        }
        if (Now - Pawn->LastUnbasedLocationTime <= CameraBoomFreshness) Pawn->ObserveCameraBoom(PawnDistance, Now);
        Controller.CameraLocation = CamLoc;
        Controller.CameraUpdateTime = Now;
        // Sent as a signed word: the halves are its bits.
        const uint32_t Packed = CamPitchAndYaw ? uint32_t(*CamPitchAndYaw) : 0u;
        const FRotator Rotation{float(Packed & 0xFFFFu) * 360.0f / 65536.0f, float(Packed >> 16) * 360.0f / 65536.0f,
                                0.0f};
        Controller.CameraRotation = Rotation;
        if (!State.bCameraRotationLogged && (std::fabs(Rotation.Yaw) > 1.0f || std::fabs(Rotation.Pitch) > 1.0f))
        {
            State.bCameraRotationLogged = true;
            Log::Format("NativeRpcHandlers: ServerUpdateCamera first NON-ZERO rotation - {} (packed 0x{:08X}). Yaw is "
                        "the HIGH half; if this does not match where the player was looking, that is the half to "
                        "suspect.",
                        Rotation.ToString(), Packed);
        }
    }
    if (!State.bCameraDecodeLogged)
    {
        State.bCameraDecodeLogged = true;
        Log::Format("NativeRpcHandlers: ServerUpdateCamera first decode - CamLoc={}, pawn={}, {}uu apart, rotation={}: {}",
                    CamLoc.ToString(), Pawn->Location.ToString(), FormatFixed(PawnDistance, 0),
                    Controller.CameraRotation ? Controller.CameraRotation->ToString() : std::string("null"),
                    bPlausible ? "plausible - relevancy will be measured from here, as real QZE does"
                               : "IMPLAUSIBLE - value NOT kept, relevancy falls back to the pawn");
    }
}

constexpr FRpcParamDef ServerUpdateLevelVisibilityParams[] = {RpcParam("LevelVisibility", ERpcParamKind::LevelVisibility)};
constexpr FRpcParamDef ServerUpdateMultipleLevelsVisibilityParams[] = {
    RpcParam("LevelVisibilities", ERpcParamKind::LevelVisibilityArray)};
constexpr FRpcParamDef ServerUpdateCameraParams[] = {RpcParam("CamLoc", ERpcParamKind::VectorQuantize),
                                         RpcParam("CamPitchAndYaw", ERpcParamKind::Int32)};

constexpr FServerRpcRow LevelVisibilityCommandRows[] = {
    ServerRpcRow<ServerUpdateLevelVisibilityParams, &ServerUpdateLevelVisibility>(
        RpcTables::PlayerControllerRpcs, "ServerUpdateLevelVisibility", {.CheckConsumed = true}),
    ServerRpcRow<ServerUpdateMultipleLevelsVisibilityParams, &ServerUpdateMultipleLevelsVisibility>(
        RpcTables::PlayerControllerRpcs, "ServerUpdateMultipleLevelsVisibility", {.CheckConsumed = true}),
    ServerRpcRow<ServerUpdateCameraParams, &ServerUpdateCamera>(RpcTables::PlayerControllerRpcs, "ServerUpdateCamera"),
};
const FServerRpcRegistrar LevelVisibilityCommands{LevelVisibilityCommandRows};

} // namespace

} // namespace vorel
