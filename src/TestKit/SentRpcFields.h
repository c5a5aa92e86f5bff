#pragma once

// The RPCs a scripted client received on one channel, read back from the
// content blocks of the bunches the server sent after the channel's opening
// one.

#include "TestKit/ContentBlockHeader.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/ScriptedClient.h"

#include "Abilities/PredictionKey.h"
#include "Core/BitReader.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"

#include <gtest/gtest.h>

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

// The prediction keys of every ClientActivateAbilitySucceed the client read
// on the channel for the ability component of that GUID, in order: each
// call's handle (present, 4 bytes), then its key (present; valid, base when
// valid, server-initiated, and the 16-bit current when valid). A key read
// with a base is counted as a failure: the server makes none.
inline std::vector<FPredictionKey> ActivationKeysOn(const FScriptedClient& Client, uint32_t ChIndex, uint32_t AscGuid)
{
    const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
    const uint32_t Succeed = uint32_t(Asc.GetFromName("ClientActivateAbilitySucceed")->FieldNetIndex);
    std::vector<FPredictionKey> Keys;
    for (FSentRpcField& Field : SentRpcFieldsOn(Client, ChIndex, Asc))
    {
        if (Field.SubObjectGuid != AscGuid || Field.Index != Succeed) continue;
        FBitReader Reader(std::span<uint8_t>(Field.Params), Field.ParamBits);
        EXPECT_TRUE(Reader.ReadBit());
        uint8_t Handle[4] = {};
        Reader.Serialize(Handle, 4);
        EXPECT_TRUE(Reader.ReadBit());
        FPredictionKey Key;
        Key.IsValid = Reader.ReadBit();
        const bool bBase = Key.IsValid && Reader.ReadBit();
        Key.ServerInitiated = Reader.ReadBit();
        if (Key.IsValid)
        {
            uint8_t Current[2] = {};
            Reader.Serialize(Current, 2);
            Key.Current = int16_t(uint16_t(Current[0] | (Current[1] << 8)));
        }
        EXPECT_FALSE(bBase);
        Keys.push_back(Key);
    }
    return Keys;
}

} // namespace vorel::test
