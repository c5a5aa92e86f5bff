#include "SyntheticPackets.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

namespace
{

// SplitMix64: small, fast and the same everywhere.
class FRandom
{
public:
    explicit FRandom(uint64_t Seed) : State(Seed) {}
    uint64_t Next()
    {
        uint64_t Z = (State += 0x9E3779B97F4A7C15ull);
        Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
        Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
        return Z ^ (Z >> 31);
    }
    uint32_t Below(uint32_t Bound) { return Bound ? static_cast<uint32_t>(Next() % Bound) : 0; }
    int32_t Between(int32_t Lo, int32_t Hi) { return Lo + static_cast<int32_t>(Below(static_cast<uint32_t>(Hi - Lo + 1))); }
    bool Chance(uint32_t PerThousand) { return Below(1000) < PerThousand; }

private:
    uint64_t State;
};

// Bits in the order the game's bit streams use: bit i of the packet is bit
// i % 8 of byte i / 8, values lowest bit first.
class FBitPacker
{
public:
    void WriteBit(bool Bit)
    {
        if (Bits % 8 == 0) Bytes.push_back(0);
        if (Bit) Bytes.back() |= static_cast<uint8_t>(1u << (Bits % 8));
        ++Bits;
    }
    void WriteBits(uint64_t Value, int Count)
    {
        for (int I = 0; I < Count; ++I) WriteBit((Value >> I) & 1);
    }
    // A value below Max in the fewest bits that can hold Max - 1.
    void SerializeInt(uint32_t Value, uint32_t Max)
    {
        for (uint32_t Mask = 1; Mask < Max && Mask != 0; Mask <<= 1) WriteBit(Value & Mask);
    }
    // Seven value bits per byte, the low bit of each byte saying whether more follow.
    void WriteIntPacked(uint32_t Value)
    {
        do
        {
            const uint32_t Next = Value >> 7;
            WriteBits(((Value & 0x7F) << 1) | (Next ? 1u : 0u), 8);
            Value = Next;
        } while (Value);
    }
    void WriteString(std::string_view Text)
    {
        WriteBits(static_cast<uint32_t>(Text.size() + 1), 32);
        for (char C : Text) WriteBits(static_cast<uint8_t>(C), 8);
        WriteBits(0, 8);
    }
    // A quantised vector: bits per component (5 bits), then each component
    // biased to be unsigned.
    void WritePackedVector(int32_t X, int32_t Y, int32_t Z)
    {
        auto BitsFor = [](int32_t V)
        {
            uint32_t A = static_cast<uint32_t>(V < 0 ? -V : V);
            int N = 1;
            while (A >>= 1) ++N;
            return N;
        };
        const int N = std::max({BitsFor(X), BitsFor(Y), BitsFor(Z), 2}) + 1;
        SerializeInt(static_cast<uint32_t>(N), 32);
        const int32_t Bias = 1 << (N - 1);
        WriteBits(static_cast<uint32_t>(X + Bias), N);
        WriteBits(static_cast<uint32_t>(Y + Bias), N);
        WriteBits(static_cast<uint32_t>(Z + Bias), N);
    }
    size_t BitCount() const { return Bits; }
    std::vector<uint8_t> Take() { return std::move(Bytes); }

private:
    std::vector<uint8_t> Bytes;
    size_t Bits = 0;
};

constexpr std::array<std::string_view, 24> PlayerNames = {
    "Raskel",     "mirelune", "TOBBY_44", "skyforge", "Quen",      "ash.v",    "DriftKing", "noodle",
    "Varn0",      "lumi",     "Hexa",     "ZEPHYR",   "orb_walker", "kaito77", "Pell",      "brisk",
    "GlimmerFox", "ttv_nox",  "Ember",    "Sol",      "pix",       "Brannoc",  "wyld",      "Oskar"};
constexpr std::array<std::string_view, 10> ChatLines = {
    "gg",        "need shields", "storm closing, rotate", "push now", "one shot east",
    "nice build", "anyone got meds?", "on my way", "landing tilted", "wp"};

// Actors of the match as the server replicates them.
struct FActor
{
    uint32_t Guid;
    uint32_t ClassName;    // name index of the class
    uint32_t ChannelIndex;
    int32_t X, Y, Z;       // centimetres / 10
    int32_t Vx, Vy, Vz;
    uint16_t Yaw, Pitch;
    uint8_t Health, Shield;
    uint8_t Kind;          // 0 pawn, 1 pickup, 2 building piece, 3 projectile, 4 vehicle
};

struct FConnection
{
    uint16_t OutSeq;
    uint16_t InSeq;
    uint32_t ReliableSeq;
    uint32_t PawnGuid;
    uint32_t ControllerChannel;
    int32_t X, Y, Z;
    uint16_t Yaw, Pitch;
    uint32_t TimeStamp; // client time in milliseconds
    int Player;
};

constexpr size_t MaxServerPacketBits = 7000;

class FGenerator
{
public:
    explicit FGenerator(const FSyntheticTrafficSettings& InSettings) : Settings(InSettings), Random(InSettings.Seed)
    {
        for (int I = 0; I < Settings.Actors; ++I)
        {
            FActor A{};
            A.Guid = 2 * (12 + static_cast<uint32_t>(I) * 3 + Random.Below(3)) + 1 * Random.Chance(80);
            A.Kind = static_cast<uint8_t>(I < Settings.Connections ? 0 : Random.Below(5));
            static constexpr uint32_t ClassNames[5] = {611, 702, 655, 731, 688};
            A.ClassName = ClassNames[A.Kind] + (A.Kind == 2 ? Random.Below(6) : 0);
            A.ChannelIndex = 3 + static_cast<uint32_t>(I);
            A.X = Random.Between(-120000, 120000);
            A.Y = Random.Between(-120000, 120000);
            A.Z = Random.Between(0, 9000);
            A.Health = 100;
            A.Shield = static_cast<uint8_t>(Random.Below(3) * 50);
            A.Yaw = static_cast<uint16_t>(Random.Next());
            Actors.push_back(A);
        }
        for (int I = 0; I < Settings.Connections; ++I)
        {
            FConnection C{};
            C.OutSeq = static_cast<uint16_t>(Random.Below(16384));
            C.InSeq = static_cast<uint16_t>(Random.Below(16384));
            C.PawnGuid = Actors[static_cast<size_t>(I)].Guid;
            C.ControllerChannel = 3 + static_cast<uint32_t>(Settings.Actors) + static_cast<uint32_t>(I);
            C.X = Actors[static_cast<size_t>(I)].X;
            C.Y = Actors[static_cast<size_t>(I)].Y;
            C.Z = Actors[static_cast<size_t>(I)].Z;
            C.TimeStamp = Random.Below(600000);
            C.Player = I;
            Connections.push_back(C);
        }
    }

    FPacketCorpus Run()
    {
        FPacketCorpus Corpus;
        const int Rounds = std::max(Settings.ServerPackets, Settings.ClientPackets);
        for (int I = 0; I < Rounds; ++I)
        {
            Step();
            FConnection& C = Connections[static_cast<size_t>(I) % Connections.size()];
            if (I < Settings.ServerPackets) Corpus.ServerToClient.push_back(ServerPacket(C));
            if (I < Settings.ClientPackets) Corpus.ClientToServer.push_back(ClientPacket(C));
        }
        return Corpus;
    }

private:
    void Step()
    {
        // A few actors move each step; pawns steer, projectiles fly straight.
        for (int I = 0; I < 12; ++I)
        {
            FActor& A = Actors[Random.Below(static_cast<uint32_t>(Actors.size()))];
            if (A.Kind == 2) continue;
            if (Random.Chance(200))
            {
                A.Vx = Random.Between(-600, 600);
                A.Vy = Random.Between(-600, 600);
                A.Vz = A.Kind == 3 ? Random.Between(-200, 200) : 0;
            }
            A.X += A.Vx / 8;
            A.Y += A.Vy / 8;
            A.Z += A.Vz / 8;
            A.Yaw = static_cast<uint16_t>(A.Yaw + Random.Between(-900, 900));
            if (Random.Chance(30) && A.Health > 10) A.Health = static_cast<uint8_t>(A.Health - Random.Below(30));
        }
    }

    void WriteHeader(FBitPacker& W, FConnection& C, bool bServer)
    {
        const uint16_t Seq = bServer ? C.OutSeq : C.InSeq;
        const uint16_t Acked = bServer ? static_cast<uint16_t>((C.InSeq + 16383) & 0x3FFF)
                                       : static_cast<uint16_t>((C.OutSeq + 16383) & 0x3FFF);
        const uint32_t HistoryWords = Random.Chance(60) ? 2 : 1;
        W.WriteBits(uint32_t{Seq} << 18 | uint32_t{Acked} << 4 | (HistoryWords - 1), 32);
        for (uint32_t I = 0; I < HistoryWords; ++I)
        {
            uint32_t Word = Random.Chance(700) ? 0xFFFFFFFFu : ~(1u << Random.Below(32));
            if (Random.Chance(300)) Word &= (1u << Random.Between(1, 31)) - 1;
            W.WriteBits(Word, 32);
        }
        // Packet info: frame-time request or answer, then the rate byte.
        const bool bFrameTime = Random.Chance(bServer ? 150 : 100);
        W.WriteBit(bFrameTime);
        if (bFrameTime && bServer) W.WriteBits(Random.Between(8, 40), 8);
        W.WriteBits(bServer ? 60 : 120, 8);
        if (bServer)
            C.OutSeq = static_cast<uint16_t>((C.OutSeq + 1) & 0x3FFF);
        else
            C.InSeq = static_cast<uint16_t>((C.InSeq + 1) & 0x3FFF);
    }

    // The bunch header fields; returns where BunchDataBits go so the payload
    // length can be filled in afterwards (written as a separate packer here).
    void WriteBunch(FBitPacker& W, uint32_t Channel, bool bReliable, bool bOpen, const FBitPacker& Payload,
                    FConnection& C)
    {
        W.WriteBit(false);        // bControl
        W.WriteBit(false);        // bIsReplicationPaused
        W.WriteBit(bReliable);
        W.WriteIntPacked(Channel);
        W.WriteBit(false);        // bHasPackageMapExports
        W.WriteBit(Random.Chance(40)); // bHasMustBeMappedGUIDs
        W.WriteBit(false);        // bPartial
        if (bReliable) W.SerializeInt(C.ReliableSeq++ & 1023, 1024);
        if (bOpen || bReliable)
        {
            W.WriteBit(bOpen);
            W.WriteBit(false); // bClose
        }
        if (bOpen) W.WriteIntPacked(102); // the "Actor" channel name
        W.SerializeInt(static_cast<uint32_t>(Payload.BitCount()), 8192);
        // Copy the payload bits.
        FBitPacker Copy = Payload;
        const std::vector<uint8_t> Bytes = Copy.Take();
        for (size_t I = 0; I < Payload.BitCount(); ++I) W.WriteBit((Bytes[I / 8] >> (I % 8)) & 1);
    }

    void WriteActorUpdate(FBitPacker& P, const FActor& A, bool bOpen)
    {
        P.WriteBit(true);  // bHasRepLayout
        P.WriteBit(true);  // bIsActor
        P.WriteIntPacked(A.Guid);
        if (bOpen)
        {
            P.WriteIntPacked(A.ClassName); // archetype / class path handle
            P.WritePackedVector(A.X, A.Y, A.Z);
            P.WriteBits(A.Yaw, 16);
        }
        // Replicated movement.
        P.WriteIntPacked(4); // handle of ReplicatedMovement
        P.WritePackedVector(A.X, A.Y, A.Z);
        P.WritePackedVector(A.Vx, A.Vy, A.Vz);
        P.WriteBits(A.Yaw >> 8, 8);
        P.WriteBits(A.Pitch >> 8, 8);
        if (A.Kind == 0)
        {
            P.WriteIntPacked(17); // Health
            P.WriteBits(static_cast<uint32_t>(A.Health) * 0x10000u, 32);
            P.WriteIntPacked(18); // Shield
            P.WriteBits(static_cast<uint32_t>(A.Shield) * 0x10000u, 32);
            if (Random.Chance(250))
            {
                P.WriteIntPacked(23); // CurrentWeapon
                P.WriteIntPacked(Actors[Random.Below(static_cast<uint32_t>(Actors.size()))].Guid);
            }
        }
        else if (A.Kind == 2 && Random.Chance(500))
        {
            P.WriteIntPacked(9); // building health
            P.WriteBits(static_cast<uint32_t>(Random.Below(1000)), 16);
        }
        else if (A.Kind == 1)
        {
            P.WriteIntPacked(12); // item definition name and count
            P.WriteIntPacked(A.ClassName + 40);
            P.WriteIntPacked(Random.Between(1, 30));
        }
        P.WriteIntPacked(0); // end of properties
    }

    std::vector<uint8_t> ServerPacket(FConnection& C)
    {
        FBitPacker W;
        WriteHeader(W, C, true);
        const int Shape = static_cast<int>(Random.Below(100));
        const int Bunches = Shape < 8    ? 0
                            : Shape < 50 ? Random.Between(1, 3)
                            : Shape < 85 ? Random.Between(3, 9)
                                         : Random.Between(10, 40);
        // Packets stay within the 1,024 bytes the connection layer allows.
        for (int B = 0; B < Bunches && W.BitCount() < MaxServerPacketBits; ++B)
        {
            const FActor& A = Actors[Random.Below(static_cast<uint32_t>(Actors.size()))];
            const bool bOpen = Random.Chance(60);
            FBitPacker Payload;
            const int Roll = static_cast<int>(Random.Below(100));
            if (Roll < 80)
            {
                WriteActorUpdate(Payload, A, bOpen);
                WriteBunch(W, A.ChannelIndex, bOpen, bOpen, Payload, C);
            }
            else if (Roll < 92)
            {
                // A client RPC on the player's controller: damage numbers, hit markers.
                Payload.WriteIntPacked(static_cast<uint32_t>(Random.Between(40, 70))); // RPC field index
                Payload.WriteIntPacked(A.Guid);
                Payload.WritePackedVector(A.X, A.Y, A.Z);
                Payload.WriteBits(Random.Below(200), 16);
                Payload.WriteBit(Random.Chance(200));
                WriteBunch(W, C.ControllerChannel, true, false, Payload, C);
            }
            else if (Roll < 97)
            {
                // Player state or kill feed with names.
                Payload.WriteIntPacked(7);
                Payload.WriteString(PlayerNames[Random.Below(PlayerNames.size())]);
                Payload.WriteIntPacked(8);
                Payload.WriteString(PlayerNames[Random.Below(PlayerNames.size())]);
                Payload.WriteIntPacked(Random.Below(8)); // elimination kind
                WriteBunch(W, 2, true, false, Payload, C);
            }
            else
            {
                Payload.WriteIntPacked(31); // chat
                Payload.WriteString(PlayerNames[Random.Below(PlayerNames.size())]);
                Payload.WriteString(ChatLines[Random.Below(ChatLines.size())]);
                WriteBunch(W, C.ControllerChannel, true, false, Payload, C);
            }
        }
        W.WriteBit(true); // termination
        return W.Take();
    }

    std::vector<uint8_t> ClientPacket(FConnection& C)
    {
        FBitPacker W;
        WriteHeader(W, C, false);
        if (!Random.Chance(50))
        {
            // ServerMove: time stamp, acceleration, location, flags, view.
            const int Moves = Random.Chance(300) ? 2 : 1;
            for (int M = 0; M < Moves; ++M)
            {
                FBitPacker Payload;
                C.TimeStamp += 16 + Random.Below(3);
                C.X += Random.Between(-40, 40);
                C.Y += Random.Between(-40, 40);
                C.Yaw = static_cast<uint16_t>(C.Yaw + Random.Between(-600, 600));
                C.Pitch = static_cast<uint16_t>(C.Pitch + Random.Between(-100, 100));
                Payload.WriteIntPacked(M == 0 ? 91 : 92); // ServerMove / ServerMoveDual
                Payload.WriteBits(C.TimeStamp, 32);
                // One draw per statement, so that every compiler writes the same
                // corpus: Y before X, the order the shipped models were trained on.
                const int32_t AccelerationY = Random.Between(-2000, 2000);
                const int32_t AccelerationX = Random.Between(-2000, 2000);
                Payload.WritePackedVector(AccelerationX, AccelerationY, 0);
                Payload.WritePackedVector(C.X, C.Y, C.Z);
                Payload.WriteBits(Random.Chance(100) ? 1 : 0, 8); // compressed move flags
                Payload.WriteBits(C.Yaw, 16);
                Payload.WriteBits(C.Pitch, 16);
                Payload.WriteBit(Random.Chance(80)); // has movement base
                WriteBunch(W, C.ControllerChannel, false, false, Payload, C);
            }
            if (Random.Chance(120))
            {
                FBitPacker Payload;
                Payload.WriteIntPacked(static_cast<uint32_t>(Random.Between(100, 130))); // build, fire, interact
                Payload.WriteIntPacked(Actors[Random.Below(static_cast<uint32_t>(Actors.size()))].Guid);
                const int32_t AimY = C.Y + Random.Between(-500, 500);
                const int32_t AimX = C.X + Random.Between(-500, 500);
                Payload.WritePackedVector(AimX, AimY, C.Z);
                Payload.WriteBits(Random.Below(6), 8);
                WriteBunch(W, C.ControllerChannel, true, false, Payload, C);
            }
            if (Random.Chance(8))
            {
                FBitPacker Payload;
                Payload.WriteIntPacked(140); // ServerSay
                Payload.WriteString(ChatLines[Random.Below(ChatLines.size())]);
                WriteBunch(W, C.ControllerChannel, true, false, Payload, C);
            }
        }
        W.WriteBit(true);
        return W.Take();
    }

    FSyntheticTrafficSettings Settings;
    FRandom Random;
    std::vector<FActor> Actors;
    std::vector<FConnection> Connections;
};

} // namespace

FPacketCorpus SyntheticPackets::Generate(const FSyntheticTrafficSettings& Settings)
{
    FPacketCorpus Corpus;
    const int Matches = std::max(1, Settings.Matches);
    for (int M = 0; M < Matches; ++M)
    {
        FSyntheticTrafficSettings Match = Settings;
        Match.Seed = Settings.Seed + static_cast<uint64_t>(M);
        Match.ServerPackets = Settings.ServerPackets / Matches + (M < Settings.ServerPackets % Matches ? 1 : 0);
        Match.ClientPackets = Settings.ClientPackets / Matches + (M < Settings.ClientPackets % Matches ? 1 : 0);
        FPacketCorpus Part = FGenerator(Match).Run();
        for (auto& P : Part.ServerToClient) Corpus.ServerToClient.push_back(std::move(P));
        for (auto& P : Part.ClientToServer) Corpus.ClientToServer.push_back(std::move(P));
    }
    return Corpus;
}

} // namespace vorel
