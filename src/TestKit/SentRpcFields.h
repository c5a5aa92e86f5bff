#pragma once

// The RPCs a scripted client received on one channel, read back from the
// content blocks of the bunches the server sent after the channel's opening
// one.

#include "TestKit/ContentBlockHeader.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/ScriptedClient.h"

#include "Core/BitReader.h"
#include "Net/ClassNetCache.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <utility>
#include <vector>

namespace vorel::test
{

// One RPC field the server sent on a channel: its block's sub-object (guid 0
// for the actor itself), its index in the class's field chain, and its
// parameter bits.
struct FSentRpcField
{
    uint32_t SubObjectGuid = 0;
    uint32_t Index = 0;
    std::vector<uint8_t> Params;
    int64_t ParamBits = 0;
};

// Every RPC field in the bunches the client received on the channel, after
// its opening bunch, in order. A block that carries properties is no RPC and
// is skipped; a bunch cut short ends where it can no longer be read.
inline std::vector<FSentRpcField> SentRpcFieldsOn(const FScriptedClient& Client, uint32_t ChIndex,
                                                  const FClassNetCache& Chain)
{
    std::vector<FSentRpcField> Out;
    bool bOpening = true;
    for (FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Client.ChannelBunches))
    {
        if (std::exchange(bOpening, false)) continue;
        FBitReader Reader(std::span<uint8_t>(Bunch.Bytes), Bunch.NumBits);
        try
        {
            while (!Reader.AtEnd())
            {
                FContentBlockHeader Header;
                ReadContentBlockHeader(Reader, Header);
                const int64_t End = Reader.Pos + Header.PayloadBits;
                // An RPC's payload opens with an empty property list.
                uint32_t Properties = 0;
                const bool bProperties = Reader.ReadBit();
                if (!bProperties) Reader.SerializeIntPacked(Properties);
                if (bProperties || Properties != 0)
                {
                    Reader.Pos = End;
                    continue;
                }
                while (Reader.Pos < End && !Reader.IsError)
                {
                    FSentRpcField Field;
                    Field.SubObjectGuid = Header.bIsActor ? 0 : Header.Guid.Value;
                    Field.Index = Reader.ReadInt(uint32_t(Chain.GetMaxIndex()) + 1);
                    uint32_t Bits = 0;
                    Reader.SerializeIntPacked(Bits);
                    Field.ParamBits = Bits;
                    Field.Params.resize((Bits + 7) / 8);
                    Reader.SerializeBits(Field.Params.data(), Bits);
                    Out.push_back(std::move(Field));
                }
                Reader.Pos = End;
            }
        }
        catch (const std::exception&)
        {
        }
    }
    return Out;
}

// How many times the client was sent the RPC field Index on the sub-object
// SubObjectGuid (0: the actor itself) of the channel.
inline size_t CountSentRpcFields(const FScriptedClient& Client, uint32_t ChIndex, const FClassNetCache& Chain,
                                 uint32_t Index, uint32_t SubObjectGuid = 0)
{
    const std::vector<FSentRpcField> Fields = SentRpcFieldsOn(Client, ChIndex, Chain);
    return size_t(std::count_if(Fields.begin(), Fields.end(), [&](const FSentRpcField& Field) {
        return Field.Index == Index && Field.SubObjectGuid == SubObjectGuid;
    }));
}

} // namespace vorel::test
