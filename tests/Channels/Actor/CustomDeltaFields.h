#pragma once

// A custom-delta payload read back as a client reads it: fields of the
// actor's chain (index, packed bit count, bits), each a fast-array delta.

#include "../../Replication/RepTestReader.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/BitReader.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Actor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::test
{

// One field of a custom-delta payload, its bits copied out.
struct FCustomDeltaFieldBits
{
    std::string Name;
    std::vector<uint8_t> Bytes;
    int64_t NumBits = 0;

    RepTest::FDecodedFastArrayDelta Decode(const RepTest::FFastArrayDeltaReader& Reader) const
    {
        std::vector<uint8_t> Copy = Bytes;
        FBitReader Bits(std::span<uint8_t>(Copy), NumBits);
        RepTest::FDecodedFastArrayDelta Delta = Reader.Read(Bits);
        EXPECT_EQ(Bits.GetBitsLeft(), 0) << Name << ": the delta fills its field exactly";
        EXPECT_FALSE(Bits.IsError) << Name;
        return Delta;
    }
};

inline const FClassNetCache& CustomDeltaChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

// Fields until the payload ends: index below the chain's count + 1, packed bit count, bits.
inline std::vector<FCustomDeltaFieldBits> CustomDeltaReadFields(FBitReader& Payload, const FClassNetCache& Cache)
{
    std::vector<FCustomDeltaFieldBits> Fields;
    while (Payload.GetBitsLeft() > 0 && !Payload.IsError)
    {
        uint32_t Index = 0;
        Payload.SerializeInt(Index, uint32_t(Cache.GetMaxIndex()) + 1);
        uint32_t Bits = 0;
        Payload.SerializeIntPacked(Bits);
        FCustomDeltaFieldBits& Field = Fields.emplace_back();
        const FFieldNetCache* Entry = Cache.GetFromIndex(int32_t(Index));
        Field.Name = Entry != nullptr ? Entry->Name : "?";
        Field.NumBits = Bits;
        Field.Bytes.resize((Bits + 7) / 8);
        Payload.SerializeBits(Field.Bytes.data(), Bits);
    }
    EXPECT_FALSE(Payload.IsError);
    return Fields;
}

inline std::vector<FCustomDeltaFieldBits> CustomDeltaFieldsOfBits(std::vector<uint8_t> Bytes, int64_t NumBits,
                                                                  const FClassNetCache& Cache)
{
    FBitReader Reader(std::span<uint8_t>(Bytes), NumBits);
    return CustomDeltaReadFields(Reader, Cache);
}

// A custom-delta update bunch: no property block, an actor block, the fields.
inline std::vector<FCustomDeltaFieldBits> CustomDeltaFieldsOfUpdate(const std::vector<uint8_t>& BunchBytes,
                                                                    int64_t NumBits, const FClassNetCache& Cache)
{
    std::vector<uint8_t> Bytes = BunchBytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), NumBits);
    EXPECT_FALSE(Reader.ReadBit()) << "a custom-delta bunch has no property block";
    EXPECT_TRUE(Reader.ReadBit()) << "and is the actor's own block";
    uint32_t PayloadBits = 0;
    Reader.SerializeIntPacked(PayloadBits);
    EXPECT_EQ(int64_t(PayloadBits), Reader.GetBitsLeft());
    FBitReader Payload;
    Payload.SetData(Reader, PayloadBits);
    return CustomDeltaReadFields(Payload, Cache);
}

inline const RepTest::FDecodedCommand* CustomDeltaCommand(const RepTest::FDecodedItem& Item, std::string_view Name)
{
    for (const RepTest::FDecodedCommand& Command : Item.Commands)
        if (Command.Name == Name) return &Command;
    return nullptr;
}

} // namespace vorel::test
