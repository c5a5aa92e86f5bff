#include "Benchmark/SyntheticPlayer.h"

#include "Core/Name.h"
#include "Net/IpNetDriver.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/UniqueNetIdRepl.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace vorel
{

namespace
{
constexpr int32_t SyntheticSequenceRange = 16384;
constexpr int32_t SyntheticMaxPacket = 1024;
constexpr int32_t SyntheticPacketOverhead = 28;
constexpr float SyntheticRadiusMin = 300.0f;
constexpr float SyntheticRadiusRange = 1200.0f;
constexpr float SyntheticSpeedMin = 450.0f;
constexpr float SyntheticSpeedRange = 150.0f;
constexpr float SyntheticTwoPi = 6.2831855f;
constexpr float SyntheticDegreesPerRadian = 57.295776f;
// A camera sits this far above the pawn it follows.
constexpr float SyntheticCameraHeight = 150.0f;
} // namespace

FIpEndpoint SyntheticPlayer::RemoteAddressFor(int32_t Index)
{
    const auto Bits = static_cast<uint32_t>(Index);
    return FIpEndpoint::V4(10, static_cast<uint8_t>(Bits >> 16 & 255), static_cast<uint8_t>(Bits >> 8 & 255),
                           static_cast<uint8_t>(Bits & 255), static_cast<uint16_t>(Index % 20000 + 40000));
}

std::string SyntheticPlayer::PlayerIdText(int32_t Index)
{
    return fmt::format("{:08x}000000000000000000000000", static_cast<uint32_t>(Index));
}

std::unique_ptr<SyntheticPlayer> SyntheticPlayer::Join(UWorld& World, int32_t Index, FBenchRandom& Random,
                                                       bool bSpread)
{
    if (!World.NetDriver) throw std::runtime_error("the world is not listening");
    UIpNetDriver& Driver = *World.NetDriver;

    auto Player = std::make_unique<SyntheticPlayer>();
    auto Connection = std::make_unique<SyntheticConnection>(Player->Counters);
    const int32_t IncomingSequence = Random.NextInt(SyntheticSequenceRange);
    const int32_t OutgoingSequence = Random.NextInt(SyntheticSequenceRange);
    Connection->InitSequence(IncomingSequence, OutgoingSequence);

    // The connection never touches a socket, so it gets none.
    Connection->InitBase(Driver, nullptr, World.URL, EConnectionState::Open, SyntheticMaxPacket,
                         SyntheticPacketOverhead);
    const FIpEndpoint Address = RemoteAddressFor(Index);
    Connection->RemoteAddr = Address;
    Connection->URL.Host = fmt::format("10.{}.{}.{}", Address.Address[1], Address.Address[2], Address.Address[3]);
    Connection->InitSendBuffer();
    // What the driver's own accept path does for a client that passed the handshake.
    Connection->ClientLoginState = LoginStateLoggingIn;
    Connection->ExpectedClientLoginMsgType = 0;
    if (Connection->Handler) Connection->Handler->BeginHandshaking();
    // As if Hello, Login and Join had arrived on the control channel.
    Connection->InReliable[0] = (Connection->InitInReliable + 3) % UNetConnection::MaxChSequence;

    SyntheticConnection* Added = static_cast<SyntheticConnection*>(Driver.AddClientConnection(std::move(Connection)));
    Player->Connection = Added;

    const FUniqueNetIdRepl Id(FName("QUAR"), PlayerIdText(Index));
    APlayerController* Controller = World.LoginSyntheticPlayer(*Added, Id, fmt::format("?Name=Bench{}", Index));
    if (Controller == nullptr) return nullptr;
    // A synthetic client never sends its possession acknowledgement: count
    // the pawn as taken at once, so channels open for every relevant actor.
    Controller->AcknowledgedPawn = Controller->Pawn;
    Controller->bClientPawnLoaded = true;
    Player->Controller = Controller;

    Player->Radius = Random.NextFloat() * SyntheticRadiusRange + SyntheticRadiusMin;
    Player->Speed = Random.NextFloat() * SyntheticSpeedRange + SyntheticSpeedMin;
    Player->Angle = Random.NextFloat() * SyntheticTwoPi;
    if (bSpread)
    {
        const float X = (2.0f * Random.NextFloat() - 1.0f) * SpreadHalfExtent;
        const float Y = (2.0f * Random.NextFloat() - 1.0f) * SpreadHalfExtent;
        Player->SpreadCentre = FPoint2{X, Y};
    }
    return Player;
}

void SyntheticPlayer::Move(UWorld& World, float Seconds)
{
    APlayerController* Owner = Controller.Get();
    if (Owner == nullptr) return;
    APawn* Pawn = Owner->Pawn.Get();
    if (Pawn == nullptr) return;

    if (!Centre)
        Centre = SpreadCentre ? FVector{SpreadCentre->X, SpreadCentre->Y, Pawn->Location.Z} : Pawn->Location;
    Angle += Speed / Radius * Seconds;
    const float S = std::sin(Angle);
    const float C = std::cos(Angle);
    const FVector NewLocation{Centre->X + C * Radius, Centre->Y + S * Radius, Centre->Z};
    Pawn->SetActorLocation(NewLocation);

    Pawn->Velocity = FVector{-S * Speed, C * Speed, 0.0f};
    Pawn->ReplicatedMovementMode = APawn::MoveWalking;
    // What a client's moves would report: walking (the fiend zone counts
    // only players on foot).
    Pawn->LastClientMovementMode = APawn::MoveWalking;
    Pawn->Rotation = FRotator{0.0f, Angle * SyntheticDegreesPerRadian + 90.0f, 0.0f};

    // A client's camera update: the replication's view point for this player.
    Owner->CameraLocation = FVector{NewLocation.X, NewLocation.Y, NewLocation.Z + SyntheticCameraHeight};
    Owner->CameraUpdateTime = World.TimeSeconds;
}

void SyntheticPlayer::AcknowledgeEverythingSent()
{
    if (Counters->bConnectionReleased || Connection == nullptr) return;
    Connection->AcknowledgeEverythingSent();
}

bool SyntheticPlayer::IsDropped() const
{
    return Counters->bConnectionReleased || Connection == nullptr || Connection->State == EConnectionState::Closed;
}

} // namespace vorel
