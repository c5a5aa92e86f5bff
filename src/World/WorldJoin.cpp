// The world's side of a player's join: the control messages of the
// handshake, the welcome, and the making of the player.

#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/ObjectArray.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/WarmupStarts.h"
#include "GameModes/ZorvClientAnnouncementManager.h"
#include "GameModes/ZorvPoiManager.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "GameModes/ZorvTeamPrivateInfo.h"
#include "GameModes/ZorvTimeOfDayManager.h"
#include "GameModes/ZorvVolumeManager.h"
#include "Net/Channels/Bunch.h"
#include "Net/Channels/Control/ControlMessages.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/UniqueNetIdRepl.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/WorldSettings.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace vorel
{

namespace
{

constexpr int32_t JoinMinNetSpeed = 1800;

// Only the options and the portal of a client's request URL count: from the
// first "?" or "#" on.
std::string_view JoinOptionsAndPortal(std::string_view RequestUrl)
{
    const size_t At = RequestUrl.find_first_of("?#");
    return At == std::string_view::npos ? std::string_view() : RequestUrl.substr(At);
}

// The actor a weak pointer names: the join opens the player's inventory and
// weapon as the actors they are, whatever the game made them of.
template <typename T>
AActor* JoinActorOf(const TWeakObjectPtr<T>& Pointer)
{
    return dynamic_cast<AActor*>(const_cast<UObjectBase*>(FUObjectArray::Resolve(Pointer.ObjectHandle())));
}

} // namespace

void UWorld::NotifyControlMessage(UNetConnection& Connection, uint8_t MessageType, FInBunch& Bunch)
{
    if (NetDriver == nullptr) throw std::logic_error("UWorld.NotifyControlMessage: the world has no net driver");
    if (!Connection.IsClientMsgTypeValid(MessageType))
    {
        Bunch.IsError = true;
        return;
    }
    switch (static_cast<NMT>(MessageType))
    {
    case NMT::Hello:
    {
        uint8_t LittleEndian = 0;
        int32_t Version = 0;
        std::string Token;
        if (!NMT_Hello::Receive(Bunch, LittleEndian, Version, Token)) return;
        // The token is a secret of the client's: its length only.
        if (!Token.empty())
            Log::OncePerKey("UWorld.EncryptionToken", fmt::format("UWorld: client offered an encryption token ({} "
                                                                  "characters); answering without encryption",
                                                                  Token.size()));
        Connection.SendChallengeControlMessage();
        return;
    }
    case NMT::Netspeed:
    {
        int32_t Rate = 0;
        if (NMT_Netspeed::Receive(Bunch, Rate))
            Connection.CurrentNetSpeed = std::clamp(Rate, JoinMinNetSpeed, std::max(JoinMinNetSpeed, NetDriver->MaxClientRate));
        return;
    }
    case NMT::Login:
    {
        std::string Response;
        std::string RequestUrl;
        std::string Platform;
        FUniqueNetIdRepl Id;
        if (!NMT_Login::Receive(Bunch, Response, RequestUrl, Id, Platform))
        {
            Connection.ClientResponse.clear();
            return;
        }
        Connection.ClientResponse = Response;
        FUrl Url = FUrl::FromString(URL.Map + std::string(JoinOptionsAndPortal(RequestUrl)));
        const size_t SplitscreenCount = std::min<size_t>(Connection.Children.size() + 1, 255);
        Url.RemoveOption("SplitscreenCount");
        Url.Options.push_back("SplitscreenCount=" + std::to_string(SplitscreenCount));
        Connection.RequestURL = Url.ToString(false);
        Connection.PlayerId = Id;
        // Looked up, never added: a client's text must not grow the name pool.
        Connection.PlayerOnlinePlatformName = Platform.empty() ? FName() : FName(Platform, EFindName::Find);
        WelcomePlayer(Connection);
        return;
    }
    case NMT::Join:
    {
        if (Connection.PlayerController.IsValid()) return;
        const FUrl Url = FUrl::FromString(Connection.RequestURL);
        Log::Line("UWorld: join request " + Connection.RequestURL);
        std::string Error;
        SpawnPlayActor(Connection, static_cast<int32_t>(ENetRole::AutonomousProxy), Url, Connection.PlayerId, Error, 0);
        return;
    }
    case NMT::Skip:
    case NMT::Abort: return;
    default: Log::OncePerKey(fmt::format("UWorld.Unhandled.{}", MessageType),
                             fmt::format("Unhandled control message {}", MessageType));
    }
}

void UWorld::WelcomePlayer(UNetConnection& Connection)
{
    std::string GameModePath;
    if (GameMode != nullptr && GameMode->Class != nullptr && GameMode->Class->ClassPath)
        GameModePath = *GameMode->Class->ClassPath;
    NMT_Welcome::Send(Connection, URL.Map, GameModePath, "");
    Connection.FlushNet(false);
    if (Connection.ClientLoginState != LoginStateWelcomed) Connection.ClientLoginState = LoginStateWelcomed;
}

APlayerController* UWorld::SpawnPlayActor(UNetConnection& Connection, int32_t RemoteRole, const FUrl& Url,
                                          const FUniqueNetIdRepl& PlayerId, std::string& Error, uint8_t NetPlayerIndex)
{
    Error.clear();
    if (GameMode == nullptr) return nullptr;
    APlayerController* Controller = GameMode->Login(Url.OptionsToString(), PlayerId, Error);
    if (Controller == nullptr) return nullptr;
    Controller->NetPlayerIndex = NetPlayerIndex;
    Controller->Role = ENetRole::Authority;
    Controller->SetReplicates(RemoteRole != 0);
    if (RemoteRole == static_cast<int32_t>(ENetRole::AutonomousProxy) && Controller->bReplicates)
        Controller->RemoteRole = ENetRole::AutonomousProxy;
    Controller->NetConnection = &Connection;
    Connection.PlayerController = Controller;
    GameMode->PostLogin(*Controller);
    OpenJoiningPlayerChannels(Connection, *Controller);
    return Controller;
}

UActorChannel* UWorld::OpenActorChannelFor(UNetConnection& Connection, AActor& Actor)
{
    UChannel* Channel = Connection.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1);
    auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel);
    if (ActorChannel == nullptr)
        throw std::logic_error("UWorld.OpenActorChannelFor: the Actor channel name made something other than an "
                               "actor channel");
    ActorChannel->SetChannelActor(Actor);
    ActorChannel->ReplicateActor();
    return ActorChannel;
}

void UWorld::OpenJoiningPlayerChannels(UNetConnection& Connection, APlayerController& Controller)
{
    // A client sees its world actors before its controller and its pawn, and
    // the start RPCs arrive after the controller channel's opening bunch.
    const auto Open = [&](AActor* Actor) -> UActorChannel* {
        return Actor != nullptr ? OpenActorChannelFor(Connection, *Actor) : nullptr;
    };
    AGameState* GameState = GameMode != nullptr ? GameMode->GameState : nullptr;
    if (GameState != nullptr)
    {
        Open(GameState->ZorvTimeOfDayManager.Get());
        Open(GameState->PoiManager.Get());
        Open(GameState->AnnouncementManager.Get());
        Open(GameState->SpecialActorData.Get());
        Open(GameState->ReplOverrideData.Get());
        Open(GameState->VolumeManager.Get());
    }
    if (GameMode != nullptr)
    {
        const size_t Count = GameMode->AlwaysOpenActors.size();
        for (size_t Index = 0; Index < Count; ++Index)
        {
            Open(GameMode->AlwaysOpenActors[Index].Get());
            if (GameMode->AlwaysOpenActors.size() != Count)
                throw std::logic_error("UWorld.SpawnPlayActor: the always-open actor list changed while the join "
                                       "opened its channels");
        }
    }
    Open(GameState);
    APlayerState* PlayerState = Controller.PlayerState.Get();
    if (PlayerState != nullptr) Open(PlayerState->PlayerTeamPrivate.Get());
    Open(PlayerState);
    Open(JoinActorOf(Controller.WorldInventory));
    if (UActorChannel* Broadcast = Open(Controller.BroadcastRemoteClientInfo.Get()))
        Broadcast->ForgetSent("Owner");
    UActorChannel* ControllerChannel = Open(&Controller);

    ControllerChannel->SendParameterlessRpc("ClientRegisterWithParty");
    ControllerChannel->SendObjectRpc("ClientSetHUD", UAssetRegistry::GetOrCreate(HudClassPath()));
    ControllerChannel->SendBoolRpc("ClientEnableNetworkVoice", false);
    ControllerChannel->SendParameterlessRpc("ClientFlushLevelStreaming");
    for (const std::string& Name : GetClientInitRpcs()) ControllerChannel->SendParameterlessRpc(Name);
    ControllerChannel->SendIntRpc("ClientCapBandwidth",
                                  Controller.NetConnection != nullptr ? Controller.NetConnection->CurrentNetSpeed : 10000);
    APawn* Pawn = Controller.Pawn.Get();
    if (Options[WorldSettings::ClientSpectatorCamera])
    {
        if (Pawn != nullptr)
            ControllerChannel->SendClientSetSpectatorCamera(Pawn->Location, Pawn->Rotation);
        else
            ControllerChannel->SendClientSetSpectatorCamera(ZorvWarmupStarts::Anchor(), FRotator());
    }
    if (Pawn == nullptr) return;

    Open(JoinActorOf(Pawn->CurrentWeapon));
    Open(Pawn);
    ControllerChannel->ForgetSent("Pawn");

    ControllerChannel->SendClientRestart(Pawn);
    if (Options[WorldSettings::ClientForceInventoryUpdate])
        ControllerChannel->SendParameterlessRpc("ClientForceWorldInventoryUpdate");
    ControllerChannel->SendClientSetRotation(Pawn->Rotation, true);
    if (Options[WorldSettings::ClientActivateSlot]) ControllerChannel->SendClientActivateSlot();
}

APlayerController* UWorld::LoginSyntheticPlayer(UNetConnection& Connection, const FUniqueNetIdRepl& PlayerId,
                                                std::string_view Options)
{
    FUrl Url = FUrl::FromString(URL.Map + std::string(Options));
    Url.RemoveOption("SplitscreenCount");
    Url.Options.push_back("SplitscreenCount=1");
    Connection.RequestURL = Url.ToString(false);
    Connection.PlayerId = PlayerId;
    WelcomePlayer(Connection);
    std::string Error;
    APlayerController* Controller =
        SpawnPlayActor(Connection, static_cast<int32_t>(ENetRole::AutonomousProxy), FUrl::FromString(Connection.RequestURL),
                       PlayerId, Error, 0);
    Connection.PlayerController = Controller;
    return Controller;
}

const std::vector<std::string>& UWorld::GetClientInitRpcs()
{
    if (!ClientInitRpcs)
    {
        std::vector<std::string> Names;
        const std::string& Value = Options[WorldSettings::ClientInitRpcs];
        size_t Start = 0;
        while (Start <= Value.size())
        {
            size_t Comma = Value.find(',', Start);
            if (Comma == std::string::npos) Comma = Value.size();
            std::string_view Piece = std::string_view(Value).substr(Start, Comma - Start);
            while (!Piece.empty() && (Piece.front() == ' ' || Piece.front() == '\t')) Piece.remove_prefix(1);
            while (!Piece.empty() && (Piece.back() == ' ' || Piece.back() == '\t')) Piece.remove_suffix(1);
            if (!Piece.empty()) Names.emplace_back(Piece);
            Start = Comma + 1;
        }
        ClientInitRpcs = std::move(Names);
    }
    return *ClientInitRpcs;
}

std::string UWorld::HudClassPath() const
{
    return Options[WorldSettings::HudClass];
}

} // namespace vorel
