#include "Net/Packets/PacketHandler.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Net/GravikNetException.h"
#include "Net/NetSettings.h"
#include "Net/Packets/AesHandlerComponent.h"
#include "Core/Exceptions.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"
#include "Net/Packets/ZenthHandlerComponent.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace vorel
{

void HandlerComponent::Initialized()
{
    bReady = true;
    Handler.HandlerComponentInitialized(*this);
}

void HandlerComponent::ResetPacketWriter(FBitWriter& Writer)
{
    Writer.Reset();
    Writer.IsError = false;
}

PacketHandler::PacketHandler()
    : OutWriter(std::make_unique<FBitWriter>(0, true, false)),
      InReader(std::make_unique<FBitReader>()),
      WorkReader(std::make_unique<FBitReader>())
{
    OutWriter->AllowAppend(1);
}

PacketHandler::~PacketHandler() = default;

int PacketHandler::InitializeComponents()
{
    if (State == EHandlerState::Created)
    {
        if (Components.empty())
            HandlerInitialized();
        else
            State = EHandlerState::Initializing;
    }
    for (const auto& Component : Components)
    {
        if (!Component->IsReady()) Component->Initialize();
    }
    return GetTotalReservedPacketBits();
}

void PacketHandler::UpdateInitialState()
{
    if (State != EHandlerState::Created) return;
    if (Components.empty())
        HandlerInitialized();
    else
        InitializeComponents();
}

void PacketHandler::BeginHandshaking(std::function<void()> OnComplete)
{
    bHandshakeBegun = true;
    OnHandshakeComplete = std::move(OnComplete);
    for (const auto& Component : Components)
    {
        if (Component->NeedsHandshake() && !Component->IsReady()) Component->NotifyHandshakeBegin();
    }
}

void PacketHandler::Tick(float DeltaSeconds)
{
    for (const auto& Component : Components) Component->Tick(DeltaSeconds);
}

int PacketHandler::GetTotalReservedPacketBits()
{
    int Limit = PacketBitLimit;
    int Total = 0;
    for (auto It = Components.rbegin(); It != Components.rend(); ++It)
    {
        const int Reserved = (*It)->GetReservedPacketBits();
        if (Reserved == -1) throw GravikNetException("Handler returned invalid 'GetReservedPacketBits' value");
        (*It)->OutgoingBitLimit = Limit;
        Limit -= Reserved;
        Total += Reserved;
    }
    // The termination bit.
    if (!Components.empty()) Total += 1;
    return Total;
}

void PacketHandler::HandlerComponentInitialized(HandlerComponent& Component)
{
    if (State == EHandlerState::Ready) return;

    bool bAllReady = true;
    bool bReachedComponent = false;
    bool bNotified = false;
    for (auto It = Components.rbegin(); It != Components.rend(); ++It)
    {
        HandlerComponent& Current = **It;
        if (!Current.IsReady()) bAllReady = false;
        // Only the components in front of the one that became ready wait for
        // it; the nearest of them that needs a handshake may now begin.
        if (bReachedComponent && !bNotified && bHandshakeBegun && Component.NeedsHandshake() && !Current.IsReady() &&
            Current.NeedsHandshake())
        {
            Current.NotifyHandshakeBegin();
            bNotified = true;
        }
        if (&Current == &Component) bReachedComponent = true;
    }
    if (bAllReady) HandlerInitialized();
}

void PacketHandler::HandlerInitialized()
{
    State = EHandlerState::Ready;
    if (bHandshakeBegun && OnHandshakeComplete) OnHandshakeComplete();
}

bool PacketHandler::Incoming_Internal(FReceivedPacketView& View)
{
    int Bits = View.CountBits;
    if (!Components.empty())
    {
        if (View.CountBytes <= 0 || static_cast<size_t>(View.CountBytes) > View.Data.size())
            throw GravikOutOfRangeException("index", "Incoming_Internal: the datagram is empty");
        const uint8_t LastByte = View.Data[View.CountBytes - 1];
        if (LastByte == 0) return false;
        // The highest set bit of the last byte is the termination bit: it and
        // every (zero) bit above it are not part of the packet.
        Bits = View.CountBits - 1 - std::countl_zero(LastByte);
    }

    // A view handed back by this handler may point into InBytes already.
    const size_t CountBytes = static_cast<size_t>(std::max(View.CountBytes, 0));
    if (View.Data.data() != InBytes.data())
    {
        InBytes.resize(CountBytes);
        if (CountBytes > 0) std::memmove(InBytes.data(), View.Data.data(), CountBytes);
    }
    // The reader is reused, but each datagram gets a fresh one: an error flag a
    // layer set on the previous packet must not refuse this one (one bad
    // handshake packet would otherwise shut the handshake for everybody).
    FBitReader& Reader = *WorkReader;
    Reader.SetData(std::span<uint8_t>(InBytes.data(), CountBytes), Bits);
    Reader.IsError = false;
    FIncomingPacketRef PacketRef{Reader, View.Address, View.Traits};

    if (State == EHandlerState::Created) UpdateInitialState();

    for (auto It = Components.rbegin(); It != Components.rend(); ++It)
    {
        HandlerComponent& Component = **It;
        // The layers behind the handshake framing read from bit 0 of their
        // own packet. Nothing else is checked before a layer is called: a
        // layer that finds nothing left reads past the packet, which gives
        // zeros inside the buffer and fails beyond it.
        if (Reader.Pos != 0 && !Component.IsHandshakeFraming())
            RealignPacket(Reader);
        if (View.Traits.bConnectionless)
            Component.IncomingConnectionless(PacketRef);
        else
            Component.Incoming(Reader);
    }

    if (Reader.IsError) return false;

    ReplaceIncomingPacket(Reader);
    View.Data = InReader->GetData();
    View.CountBits = static_cast<int>(std::max<int64_t>(0, InReader->Num - InReader->Pos));
    View.CountBytes = (View.CountBits + 7) / 8;
    return true;
}

bool PacketHandler::IncomingConnectionless(FReceivedPacketView& View)
{
    View.Traits.bConnectionless = true;
    return Incoming_Internal(View);
}

void PacketHandler::RealignPacket(FBitReader& Reader)
{
    if (Reader.Pos == 0 || Reader.GetBitsLeft() == 0) return;
    const int64_t Bits = Reader.GetBitsLeft();
    std::vector<uint8_t>& Target =
        Reader.GetData().data() == RealignBytes[0].data() ? RealignBytes[1] : RealignBytes[0];
    Target.assign(static_cast<size_t>(Reader.GetBytesLeft()), 0);
    Reader.SerializeBits(Target.data(), Bits);
    Reader.SetData(std::span<uint8_t>(Target), Bits);
}

void PacketHandler::ReplaceIncomingPacket(FBitReader& Reader)
{
    const int64_t Left = Reader.GetBitsLeft();
    if (Reader.Pos != 0 && Left > 0 && Left < Reader.Num) RealignPacket(Reader);
    // The processed reader becomes InReader; the previous one is kept for
    // the next packet so that neither object is made per packet.
    if (&Reader == WorkReader.get()) std::swap(InReader, WorkReader);
}

ProcessedPacket PacketHandler::Outgoing_Internal(std::span<const uint8_t> Data, int CountBits, FOutPacketTraits& Traits,
                                                 bool bConnectionless, const FIpEndpoint& /*Address*/)
{
    const std::span<const uint8_t> CallerPacket =
        Data.first(std::min(Data.size(), static_cast<size_t>((std::max(CountBits, 0) + 7) / 8)));
    if (bPassThrough) return ProcessedPacket{CallerPacket, CountBits, false};

    HandlerComponent::ResetPacketWriter(*OutWriter);
    if (State == EHandlerState::Created) UpdateInitialState();

    if (State == EHandlerState::Ready)
    {
        OutWriter->SerializeBits(Data.data(), CountBits);
        for (const auto& Component : Components)
        {
            if (!Component->IsActive()) continue;
            if (OutWriter->GetNumBits() > Component->OutgoingBitLimit)
            {
                OutWriter->IsError = true;
                break;
            }
            if (!bConnectionless) Component->Outgoing(OutWriter, Traits);
        }
        if (!Components.empty() && OutWriter->GetNumBits() > 0) OutWriter->WriteBit(true);
    }
    else if (State == EHandlerState::Initializing && CountBits > 0)
    {
        // Components that are not ready yet never occur on the server, where
        // every layer is ready once InitializeComponents has run.
        throw GravikNotImplementedException("PacketHandler::Outgoing_Internal: buffering packets while initialising is not implemented");
    }

    if (OutWriter->IsError) return ProcessedPacket{CallerPacket, CountBits, true};
    return ProcessedPacket{std::span<const uint8_t>(OutWriter->GetData(), static_cast<size_t>(OutWriter->GetNumBytes())),
                           static_cast<int>(OutWriter->GetNumBits()), false};
}

std::vector<std::string> ParseHandlerComponentList(const std::optional<std::string>& Value)
{
    if (!Value || Value->empty()) return {"zenth", "aes", "stateless"};
    std::vector<std::string> Entries;
    std::string_view Rest = *Value;
    while (true)
    {
        const size_t Comma = Rest.find(',');
        std::string_view Entry = Rest.substr(0, Comma);
        const size_t First = Entry.find_first_not_of(" \t\r\n");
        if (First != std::string_view::npos)
        {
            const size_t Last = Entry.find_last_not_of(" \t\r\n");
            Entries.emplace_back(Entry.substr(First, Last - First + 1));
        }
        if (Comma == std::string_view::npos) break;
        Rest.remove_prefix(Comma + 1);
    }
    return Entries;
}

FConnectionHandlerChain InitConnectionHandler(const RErederIzuravi& Settings, IHandshakeDriver* Driver,
                                              const StatelessConnectHandlerComponent* ConnectionlessComponent)
{
    FConnectionHandlerChain Chain;
    Chain.Handler = std::make_unique<PacketHandler>();
    PacketHandler& Handler = *Chain.Handler;
    Handler.PacketBitLimit = PacketHandler::ConnectionPacketBitLimit;
    Handler.bServerSide = true;

    const std::vector<std::string> Entries = ParseHandlerComponentList(Settings[NetSettings::HandlerComponents]);
    std::string Joined;
    for (const std::string& Entry : Entries)
    {
        if (!Joined.empty()) Joined += ',';
        Joined += Entry;
    }
    Log::OncePerCallSite("InitHandler: packet handler chain = " + Joined);

    for (const std::string& Entry : Entries)
    {
        std::string Lower = Entry;
        std::ranges::transform(Lower, Lower.begin(),
                               [](char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; });
        if (Lower == "zenth")
            Handler.AddHandler<ZenthHandlerComponent>();
        else if (Lower == "aes")
            Handler.AddHandler<AESHandlerComponent>();
        else if (Lower != "stateless")
            Log::Line("InitHandler: unknown packet handler component '" + Entry + "', ignoring");
    }

    StatelessConnectHandlerComponent& Stateless = Handler.AddHandler<StatelessConnectHandlerComponent>();
    Stateless.SetDriver(Driver);
    if (Handler.bServerSide && ConnectionlessComponent != nullptr)
        Stateless.SetAcceptedChallenge(ConnectionlessComponent->GetAcceptedAddress(),
                                       ConnectionlessComponent->GetAcceptedCookie());
    Chain.StatelessConnectComponent = &Stateless;
    Chain.ReservedPacketBits = Handler.InitializeComponents();
    return Chain;
}

FConnectionlessHandlerChain InitConnectionlessHandler(IHandshakeDriver* Driver)
{
    FConnectionlessHandlerChain Chain;
    Chain.Handler = std::make_unique<PacketHandler>();
    Chain.Handler->PacketBitLimit = PacketHandler::ConnectionlessPacketBitLimit;
    Chain.Handler->bServerSide = true;
    StatelessConnectHandlerComponent& Stateless = Chain.Handler->AddHandler<StatelessConnectHandlerComponent>();
    Stateless.SetDriver(Driver);
    if (Chain.Handler->bServerSide) Stateless.UpdateSecret();
    Chain.Handler->InitializeComponents();
    Chain.StatelessConnectComponent = &Stateless;
    return Chain;
}

} // namespace vorel
