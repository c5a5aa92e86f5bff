#pragma once

// An actor channel on a server connection whose client is an in-memory peer
// (the connection pair), with a world to spawn the actors in. What the peer
// receives on a channel is kept bunch by bunch, so tests read the bits a
// client would get.

#include "TestKit/ConnectionTestHarness.h"
#include "TestKit/WorldTestKit.h"

#include "../../Replication/RepTestReader.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/BitReader.h"
#include "Net/PackageMapClient.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Net/Channels/Bunch.h"
#include "Net/NetConnection.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace vorel::test
{

// The server's actor channel, keeping every bunch it hands to the connection
// (the channel's own bits, before package-map exports are put in front).
class FCapturingActorChannel : public UActorChannel
{
public:
    struct FSentBunch
    {
        std::string Hex;
        int64_t NumBits = 0;
        bool bReliable = false;
        bool bClose = false;
        FPacketIdRange PacketIds;
        std::vector<uint8_t> Bytes;
    };

    FPacketIdRange SendBunch(FOutBunch& Bunch, bool bMerge) override
    {
        if (!bCaptureBunches) return UActorChannel::SendBunch(Bunch, bMerge);
        FSentBunch Sent;
        Sent.Hex = vorel::HexOf(Bunch.GetData(), Bunch.GetNumBytes());
        Sent.NumBits = Bunch.GetNumBits();
        Sent.bReliable = Bunch.bReliable;
        Sent.bClose = Bunch.bClose;
        Sent.Bytes.assign(Bunch.GetData(), Bunch.GetData() + Bunch.GetNumBytes());
        Sent.PacketIds = UActorChannel::SendBunch(Bunch, bMerge);
        SentBunches.push_back(Sent);
        return Sent.PacketIds;
    }

    std::vector<FSentBunch> SentBunches;
    // Off where a test counts allocations: keeping a copy allocates.
    bool bCaptureBunches = true;
};

// What a client reads from an actor channel's opening bunch.
struct FOpeningRead
{
    FNetworkGUID ActorGuid;
    FNetworkGUID ArchetypeGuid;
    bool bHasRepLayout = false;
    bool bIsActor = false;
    uint32_t PayloadBits = 0;
    std::vector<RepTest::FDecodedCommand> Properties;
    // What follows the property block in the payload: the custom-delta fields.
    std::vector<uint8_t> FieldBytes;
    int64_t FieldBits = 0;
    bool bReadError = false;
};

// The new-actor header of an opening bunch: the actor's reference, and for
// a dynamic actor its archetype's and the transform's flags and values.
inline void ReadNewActorHeader(FBitReader& Reader, FNetworkGUID& ActorGuid, FNetworkGUID& ArchetypeGuid)
{
    std::string Path;
    UPackageMapClient::ReadObjectReference(Reader, nullptr, ActorGuid, Path, 0);
    if (ActorGuid.IsValid() && !ActorGuid.IsStatic())
    {
        UPackageMapClient::ReadObjectReference(Reader, nullptr, ArchetypeGuid, Path, 0);
        uint32_t NoObject = 0;
        Reader.SerializeIntPacked(NoObject);
        if (Reader.ReadBit()) FVector::NetSerializeReadQuantized(Reader, 10, 24);
        if (Reader.ReadBit()) FRotator::NetSerializeRead(Reader);
        if (Reader.ReadBit()) FVector::NetSerializeReadQuantized(Reader, 10, 24);
        if (Reader.ReadBit()) FVector::NetSerializeReadQuantized(Reader, 10, 24);
    }
}

// The new-actor header, the extra spawn byte for a controller, then the
// actor's content block, whose property block is decoded with the client's
// copy of Layout (and the movement precision the actor's class writes).
inline FOpeningRead ReadOpeningBunch(std::vector<uint8_t> Bytes, int64_t NumBits, bool bExtraByte,
                                     const FRepLayout& Layout, RepTest::FMovementFormat Movement = {})
{
    FOpeningRead Out;
    FBitReader Reader(std::span<uint8_t>(Bytes), NumBits);
    ReadNewActorHeader(Reader, Out.ActorGuid, Out.ArchetypeGuid);
    if (bExtraByte)
    {
        uint8_t Index = 0;
        Reader.Serialize(&Index, 1);
    }
    Out.bHasRepLayout = Reader.ReadBit();
    Out.bIsActor = Reader.ReadBit();
    Reader.SerializeIntPacked(Out.PayloadBits);
    FBitReader Payload;
    Payload.SetData(Reader, Out.PayloadBits);
    Out.Properties = RepTest::FRepBlockReader(Layout, Movement).ReadPropertyBlock(Payload);
    Out.FieldBits = Payload.GetBitsLeft();
    Out.FieldBytes.resize(size_t(Out.FieldBits + 7) / 8);
    Payload.SerializeBits(Out.FieldBytes.data(), Out.FieldBits);
    Out.bReadError = Reader.IsError || Payload.IsError;
    return Out;
}

inline const RepTest::FDecodedCommand* FindDecoded(const std::vector<RepTest::FDecodedCommand>& Commands,
                                                   std::string_view Name)
{
    for (const RepTest::FDecodedCommand& Command : Commands)
        if (Command.Name == Name) return &Command;
    return nullptr;
}

class FActorChannelRig
{
public:
    explicit FActorChannelRig(std::initializer_list<FSettingPair> Settings = {})
    {
        Pair.ServerDriver.MakeActorChannel = [] { return std::make_unique<FCapturingActorChannel>(); };
        Pair.OpenControl();
        World = MakeWorldForTest(Settings);
    }
    ~FActorChannelRig()
    {
        // Channels go before the actors they point at.
        Pair.Server.CleanUp();
        Pair.Client.CleanUp();
    }

    template <typename T>
    T* Spawn()
    {
        return World->SpawnActor<T>(GUClassArray::StaticClass<T>());
    }

    // A channel bound to the actor, not yet opened.
    FCapturingActorChannel* Bind(AActor& Actor)
    {
        auto* Channel = dynamic_cast<FCapturingActorChannel*>(
            Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
        Channel->SetChannelActor(Actor);
        return Channel;
    }

    // Bound and opened; with bAcked the client is taken to have acknowledged
    // the open (the in-memory peer cannot read the package map's exports, so
    // nothing is delivered to it).
    FCapturingActorChannel* Open(AActor& Actor, bool bAcked = true)
    {
        FCapturingActorChannel* Channel = Bind(Actor);
        Channel->ReplicateActor();
        Channel->OpenAcked = bAcked;
        return Channel;
    }

    // The bunches the channel sent since the last call.
    static std::vector<FCapturingActorChannel::FSentBunch> Take(FCapturingActorChannel& Channel)
    {
        std::vector<FCapturingActorChannel::FSentBunch> Out = std::move(Channel.SentBunches);
        Channel.SentBunches.clear();
        return Out;
    }
    static std::vector<std::string> TakeHex(FCapturingActorChannel& Channel)
    {
        std::vector<std::string> Out;
        for (const auto& Sent : Take(Channel)) Out.push_back(Sent.Hex);
        return Out;
    }

    FConnectionPair Pair;
    std::unique_ptr<UWorld> World;
};

} // namespace vorel::test
