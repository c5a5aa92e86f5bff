#pragma once

// What a scripted client heard about chosen actors on their channels: every
// property value with the world time of the tick after which it arrived, and
// the RPC frames sent to the actor, read as the client reads them.

#include "TestKit/ChannelLookup.h"
#include "TestKit/ContentBlockHeader.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/ScriptedClient.h"
#include "ActorChannelTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/BitReader.h"
#include "Net/ClassNetCache.h"
#include "Net/ConnectionDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Actor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel::test
{

// One RPC as the client reads it after the content block header: the field
// index of the actor's chain and the parameters' bits.
struct FRpcFrame
{
    uint32_t FieldIndex = 0;
    uint32_t ParameterBits = 0;
    std::vector<uint8_t> Parameters;

    FBitReader ParameterReader() { return FBitReader(std::span<uint8_t>(Parameters), ParameterBits); }
};

// A content block's payload that carries an RPC: an empty property block
// (bit 0, packed 0) and then the field frame. Null for a payload that starts
// with properties or ends after the empty block; Payload is left as it was.
inline std::optional<FRpcFrame> ReadRpcFrame(const FBitReader& Payload, const FClassNetCache& Cache)
{
    FBitReader Reader = Payload;
    if (Reader.ReadBit()) return std::nullopt;
    uint32_t FirstHandle = 1;
    Reader.SerializeIntPacked(FirstHandle);
    if (FirstHandle != 0 || Reader.GetBitsLeft() <= 0 || Reader.IsError) return std::nullopt;
    FRpcFrame Frame;
    Reader.SerializeInt(Frame.FieldIndex, uint32_t(Cache.GetMaxIndex()) + 1);
    Reader.SerializeIntPacked(Frame.ParameterBits);
    Frame.Parameters.resize((Frame.ParameterBits + 7) / 8);
    Reader.SerializeBits(Frame.Parameters.data(), Frame.ParameterBits);
    EXPECT_EQ(Reader.GetBitsLeft(), 0) << "bits after the RPC's parameters";
    if (Reader.IsError) return std::nullopt;
    return Frame;
}

// A 32-bit float and a vector of three, as RPC parameters carry them.
inline float ReadRpcFloat(FBitReader& Reader)
{
    uint8_t Raw[4] = {};
    Reader.Serialize(Raw, 4);
    float Value = 0.0f;
    std::memcpy(&Value, Raw, 4);
    return Value;
}

inline FVector ReadRpcVector(FBitReader& Reader)
{
    const float X = ReadRpcFloat(Reader);
    const float Y = ReadRpcFloat(Reader);
    const float Z = ReadRpcFloat(Reader);
    return FVector{X, Y, Z};
}

// The field index of the RPC named Rpc in the actor's chain; -1 when the
// chain has none of that name.
inline int32_t RpcFieldIndex(const AActor& Actor, std::string_view Rpc)
{
    const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
    const FFieldNetCache* Field = Chain.GetFromName(Rpc);
    return Field != nullptr ? Field->FieldNetIndex : -1;
}

// The RPC frames the client got on channel ChIndex, whose actor's chain is
// Cache, after the channel's opening bunch.
inline std::vector<FRpcFrame> RpcFramesOn(const FScriptedClient& Client, uint32_t ChIndex, const FClassNetCache& Cache)
{
    std::vector<FRpcFrame> Frames;
    bool bOpening = true;
    for (FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Client.ChannelBunches))
    {
        if (std::exchange(bOpening, false)) continue;
        FBitReader Reader(std::span<uint8_t>(Bunch.Bytes), Bunch.NumBits);
        while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
        {
            FContentBlockHeader Header;
            ReadContentBlockHeader(Reader, Header);
            FBitReader Payload;
            Payload.SetData(Reader, Header.PayloadBits);
            if (!Header.bIsActor || !Header.bHasRepLayout) continue;
            if (std::optional<FRpcFrame> Frame = ReadRpcFrame(Payload, Cache)) Frames.push_back(std::move(*Frame));
        }
    }
    return Frames;
}

// The same on the channel the connection has open for the actor, which the
// caller knows is open.
inline std::vector<FRpcFrame> RpcFramesOn(const FScriptedClient& Client, const UNetConnection& Connection,
                                          const AActor& Actor)
{
    const std::optional<uint32_t> ChIndex = ChannelOf(Connection, &Actor);
    EXPECT_TRUE(ChIndex.has_value()) << "no channel open for the actor";
    if (!ChIndex) return {};
    return RpcFramesOn(Client, *ChIndex, NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor)));
}

inline size_t CountRpcs(const std::vector<FRpcFrame>& Frames, int32_t FieldIndex)
{
    size_t Count = 0;
    for (const FRpcFrame& Frame : Frames) Count += int32_t(Frame.FieldIndex) == FieldIndex;
    return Count;
}

class FWatchedActors
{
public:
    struct FSeen
    {
        float Time = 0.0f;
        RepTest::FDecodedValue Value;
    };

    // Movement is the precision the actor's class writes its movement in
    // (the client knows it by the class; it is not on the wire). The actor's
    // layout and chain are kept from the last read while it lived, so that
    // what arrives after it has gone on the server still reads.
    void Watch(const AActor& Actor, RepTest::FMovementFormat Movement = {})
    {
        FWatched& State = Watched[&Actor];
        State.Movement = Movement;
        State.Alive = const_cast<AActor*>(&Actor);
        State.Layout = &NativeRepLayouts::Get(&Actor);
        State.Chain = &NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
    }

    // Reads the bunches of the watched channels that arrived since the last
    // call (from the first one the client got), a partial run once it is
    // complete. A channel is known on the server before its first bunch can
    // arrive, so none is missed; the index may have served other actors
    // before, so the channel starts at the opening bunch that names this
    // actor's GUID.
    void Collect(const UNetConnection& Connection, const FScriptedClient& Client, float Now)
    {
        for (auto& [Actor, State] : Watched)
            if (AActor* Live = State.Alive.Get(); !State.ChIndex && Live != nullptr)
                if (const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(Live));
                    Found != Connection.ActorChannels.end())
                {
                    State.ChIndex = uint32_t(Found->second->ChIndex);
                    if (Connection.Driver != nullptr) State.Guid = Connection.Driver->GuidCache.GetNetGUID(Live);
                }
        for (; Consumed < Client.ChannelBunches.size(); ++Consumed)
        {
            const FScriptedClient::FChannelBunch& Piece = Client.ChannelBunches[Consumed];
            for (auto& [Actor, State] : Watched)
            {
                if (!State.ChIndex || *State.ChIndex != Piece.ChIndex || State.bClosed) continue;
                // What arrives on the index before the actor's opening bunch
                // belongs to the channel that held the index before.
                if (!State.bOpened && State.Pending.empty() && !Piece.bOpen) continue;
                State.Pending.push_back(Piece);
                if (Piece.bPartial && !Piece.bPartialFinal) continue;
                for (const FJoinedChannelBunch& Bunch : JoinChannelBunches(State.Pending))
                {
                    if (!State.bOpened && !OpensFor(State, Bunch)) continue;
                    Read(State, Bunch, Now);
                }
                State.Pending.clear();
                // A closed channel's index may serve another actor next:
                // nothing more on it is this actor's.
                if (Piece.bClose && State.bOpened) State.bClosed = true;
            }
        }
    }

    const std::vector<FSeen>& Seen(const AActor* Actor, const std::string& Name) { return Watched[Actor].Values[Name]; }
    const std::vector<FRpcFrame>& Rpcs(const AActor* Actor) { return Watched[Actor].Rpcs; }
    size_t Bunches(const AActor* Actor) { return Watched[Actor].Bunches; }

    // Where the next Collect starts in the client's list of bunches.
    size_t Consumed = 0;

private:
    struct FWatched
    {
        std::optional<uint32_t> ChIndex;
        // The actor's GUID on the connection; an invalid one takes the first
        // opening on the index.
        FNetworkGUID Guid;
        std::vector<FScriptedClient::FChannelBunch> Pending;
        size_t Bunches = 0;
        bool bOpened = false;
        bool bClosed = false;
        std::map<std::string, std::vector<FSeen>> Values;
        std::vector<FRpcFrame> Rpcs;
        RepTest::FMovementFormat Movement;
        TWeakObjectPtr<AActor> Alive;
        const FRepLayout* Layout = nullptr;
        const FClassNetCache* Chain = nullptr;
    };

    // Whether the joined bunch opens the channel of the watched actor.
    static bool OpensFor(const FWatched& State, const FJoinedChannelBunch& Bunch)
    {
        if (!State.Guid.IsValid()) return true;
        std::vector<uint8_t> Bytes = Bunch.Bytes;
        FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
        FNetworkGUID ActorGuid, ArchetypeGuid;
        ReadNewActorHeader(Reader, ActorGuid, ArchetypeGuid);
        return ActorGuid == State.Guid;
    }

    static void Read(FWatched& State, const FJoinedChannelBunch& Bunch, float Now)
    {
        if (const AActor* Live = State.Alive.Get())
        {
            State.Layout = &NativeRepLayouts::Get(Live);
            State.Chain = &NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Live));
        }
        const FRepLayout& Layout = *State.Layout;
        std::vector<RepTest::FDecodedCommand> Commands;
        ++State.Bunches;
        if (!State.bOpened)
        {
            State.bOpened = true;
            const FOpeningRead Opening = ReadOpeningBunch(Bunch.Bytes, Bunch.NumBits, false, Layout, State.Movement);
            EXPECT_FALSE(Opening.bReadError);
            Commands = Opening.Properties;
        }
        else
        {
            const FClassNetCache& Cache = *State.Chain;
            std::vector<uint8_t> Bytes = Bunch.Bytes;
            FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
            while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
            {
                FContentBlockHeader Header;
                ReadContentBlockHeader(Reader, Header);
                FBitReader Payload;
                Payload.SetData(Reader, Header.PayloadBits);
                if (!Header.bIsActor || !Header.bHasRepLayout) continue;
                if (std::optional<FRpcFrame> Frame = ReadRpcFrame(Payload, Cache))
                {
                    State.Rpcs.push_back(std::move(*Frame));
                    continue;
                }
                for (auto& Command : RepTest::FRepBlockReader(Layout, State.Movement).ReadPropertyBlock(Payload))
                    Commands.push_back(std::move(Command));
            }
        }
        for (RepTest::FDecodedCommand& Command : Commands)
            State.Values[Command.Name].push_back(FSeen{Now, std::move(Command.Value)});
    }

    std::map<const AActor*, FWatched> Watched;
};

} // namespace vorel::test
