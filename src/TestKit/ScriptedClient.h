#pragma once

// A game client for tests, over a real loopback UDP socket: the client half
// of the stateless handshake, the packet header with its acknowledgements,
// and the control messages a joining client sends (NMT_Hello, NMT_Login,
// NMT_Join). It writes the outer handler layers of the default chain by hand
// (handshake bit 0, AES flag 0, Zenth flag 0), so it checks the server's
// framing rather than reusing it; it reads the server's packets raw or
// Zenth-compressed.

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Name.h"
#include "Net/IpEndpoint.h"
#include "Net/NetPacketNotify.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel::test
{

class FScriptedClient
{
public:
    using FCookie = StatelessConnectHandlerComponent::FCookie;

    // What the server sent in its control messages.
    struct FWelcome
    {
        std::string Map;
        std::string GameName;
        std::string Extra;
    };

    // Binds to 127.0.0.1 on an ephemeral port.
    explicit FScriptedClient(const FIpEndpoint& InServer);
    // Binds to another IPv4 address (of the loopback range: 127.0.0.2 is a
    // client from elsewhere), on an ephemeral port when its port is 0.
    FScriptedClient(const FIpEndpoint& InServer, const FIpEndpoint& BindTo);
    ~FScriptedClient();
    FScriptedClient(const FScriptedClient&) = delete;
    FScriptedClient& operator=(const FScriptedClient&) = delete;

    const FIpEndpoint& GetLocalEndpoint() const { return Local; }

    // ---- Handshake ---------------------------------------------------------------
    void SendInitialConnect();
    // Echoes the last challenge; false when none has arrived.
    bool SendChallengeResponse();
    bool HasChallenge() const { return LastChallenge.has_value(); }
    bool IsAcknowledged() const { return bAcknowledged; }
    // Forgets the session (handshake, sequences, control channel) but keeps
    // the socket: the next handshake comes from the same address.
    void Restart();

    // ---- Game packets --------------------------------------------------------------
    // The control channel is opened by the first of these.
    void SendHello(std::string_view EncryptionToken = {});
    // With no unique id, the login carries the empty id; with one, its text
    // form (type name as text, contents as FString), as real clients send it.
    struct FLoginId
    {
        std::string Type;
        std::string Contents;
    };
    void SendLogin(std::string_view RequestUrl, std::string_view PlayerName,
                   const std::optional<FLoginId>& UniqueId = std::nullopt);
    void SendJoin();
    // Leaves as a real client does: closes its control channel (reason Destroyed).
    void SendLeave();
    // A packet with header and packet info only: carries acknowledgements and
    // keeps the connection from timing out.
    void SendKeepAlive();
    // Any bytes, as they are.
    void SendRaw(std::span<const uint8_t> Bytes);
    // One bunch on an actor channel the server opened, alone in a packet:
    // Bits bits of Data (content blocks with RPC fields). A reliable one
    // carries the channel's next sequence and the channel's name.
    void SendActorBunch(uint32_t ChIndex, const uint8_t* Data, int64_t Bits, bool bReliable);

    // Reads and handles every datagram waiting on the socket.
    void Poll();
    // While false the client reads what arrives but records none of it as
    // received, so every header it sends acknowledges only what it had
    // before; once true again, the next packet it reads reports every
    // packet in between as not received.
    bool bAcknowledges = true;

    // ---- What arrived ----------------------------------------------------------------
    // A bunch on any channel but the control channel, in arrival order; a
    // reliable one only the first time it arrives.
    struct FChannelBunch
    {
        uint32_t ChIndex = 0;
        bool bOpen = false;
        bool bClose = false;
        // EChannelCloseReason of a closing bunch.
        uint32_t CloseReason = 0;
        bool bReliable = false;
        bool bPartial = false;
        bool bPartialInitial = false;
        bool bPartialFinal = false;
        bool bHasExports = false;
        bool bHasMustBeMappedGuids = false;
        // A reliable bunch's sequence (unwrapped where a session reads it).
        int32_t ChSequence = 0;
        FName ChName;
        std::vector<uint8_t> Bytes;
        int64_t NumBits = 0;
    };
    std::vector<FChannelBunch> ChannelBunches;

    // One game packet as a server connection hands it to its handler chain
    // (header, packet info, bunches, end marker), read without a session:
    // every bunch is kept, the control channel's and repeated reliable ones
    // too, with its sequence as sent. None when it does not read to its end.
    struct FGamePacket
    {
        FNotificationHeader Header;
        std::vector<FChannelBunch> Bunches;
    };
    static std::optional<FGamePacket> ReadGamePacket(std::span<const uint8_t> Packet);
    std::vector<std::string> Challenges;
    std::vector<FWelcome> Welcomes;
    int HandshakeChallenges = 0;
    int HandshakeAcks = 0;
    int RestartRequests = 0;
    int DataPackets = 0;
    // Datagrams handed to the socket (every send goes to the server).
    int64_t DatagramsSent = 0;
    // Datagrams every scripted client of the process handed its socket for
    // Server since ForgetSentTo(Server): a lockstep compares it with the
    // server's whole-life receive counts, which no datagram still on its way
    // can put out of step, however many clients came and went.
    static int64_t SentTo(const FIpEndpoint& Server);
    // For a server that has just opened its socket: nothing sent to an
    // earlier one on the same port counts for it.
    static void ForgetSentTo(const FIpEndpoint& Server);
    // Datagrams the client could not read; a correct server sends none.
    int Unreadable = 0;
    // The server's sequence numbers as the acknowledged cookie gives them.
    int ServerSequence = 0;
    int ClientSequence = 0;

private:
    void HandleDatagram(std::vector<uint8_t>& Bytes, int64_t Bits);
    void HandleCompressedPacket(FBitReader& Reader);
    void HandleGamePacket(std::vector<uint8_t>& Bytes, int64_t FirstBit, int64_t EndBit);
    // One reliable bunch on the control channel holding Message (type byte
    // and payload), alone in a packet.
    void SendControlBunch(const FBitWriter& Message, bool bClose = false);
    void SendGamePacket(const FBitWriter* Bunch);

    FIpEndpoint Server;
    FIpEndpoint Local;
    int Descriptor = -1;

    struct FChallenge
    {
        bool bSecretId = false;
        float Timestamp = 0.0f;
        FCookie Cookie{};
    };
    std::optional<FChallenge> LastChallenge;
    bool bAcknowledged = false;

    FNetPacketNotify Notify;
    bool bControlOpen = false;
    int32_t OutReliable = 0;
    int32_t InReliable = 0;
    std::unordered_map<uint32_t, int32_t> InReliableByChannel;
    std::unordered_map<uint32_t, int32_t> OutReliableByChannel;
};

} // namespace vorel::test
