// The world's side of a player's join: the control messages of the
// handshake, the welcome, and the making of the player.

#include "Core/ClassArray.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "Net/Channels/Bunch.h"
#include "Net/Channels/Control/ControlMessages.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/UniqueNetIdRepl.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace vorel
{

namespace
{

constexpr std::string_view JoinDefaultHudClass = "/Script/KelvoranGame.ZorvUIPvP";
constexpr int32_t JoinMinNetSpeed = 1800;

// Only the options and the portal of a client's request URL count: from the
// first "?" or "#" on.
std::string_view JoinOptionsAndPortal(std::string_view RequestUrl)
{
    const size_t At = RequestUrl.find_first_of("?#");
    return At == std::string_view::npos ? std::string_view() : RequestUrl.substr(At);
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
    // The player's actor channels and the start RPCs go out through the
    // replication engine's actor channels; until they exist the replication
    // pass opens the player's channels as it finds them relevant.
    return Controller;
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
        const std::string Value = Options.Get("CLIENT_INIT_RPCS").value_or("ClientOnGenericPlayerInitialization");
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
    return Options.Get("HUD_CLASS").value_or(std::string(JoinDefaultHudClass));
}

} // namespace vorel
