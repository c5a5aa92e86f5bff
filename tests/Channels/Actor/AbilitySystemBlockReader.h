#pragma once

// The client's view of an ability-system component block: the content block
// header, the property block of the component's layout, then the custom-delta
// fields of its fast arrays, each opened down to its delta header.

#include "../../Replication/RepTestReader.h"
#include "TestKit/ContentBlockHeader.h"

#include "Core/BitReader.h"
#include "Net/ClassNetCache.h"
#include "Net/NetworkGuid.h"
#include "Replication/NativeClassNetCache.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorel::test
{

// One custom-delta field of the block and the header of its delta.
struct FAbilityArrayRead
{
    std::string Name;
    bool bDeltaStruct = false;
    int32_t ArrayKey = 0;
    int32_t BaseKey = 0;
    std::vector<int32_t> Deleted;
    uint32_t NumChanged = 0;
    // The id of the first changed item, -1 when none changed.
    int32_t FirstChangedId = -1;
    // The field's delta bits after the first item's id.
    std::vector<uint8_t> FirstItemBytes;
    int64_t FirstItemBits = 0;
};

struct FAbilityBlockRead : FContentBlockHeader
{
    std::vector<RepTest::FDecodedCommand> Properties;
    std::vector<FAbilityArrayRead> Arrays;
    bool bReadError = false;

    std::vector<std::string> PropertyNames() const
    {
        std::vector<std::string> Out;
        for (const auto& Command : Properties) Out.push_back(Command.Name);
        return Out;
    }
    std::vector<std::string> ArrayNames() const
    {
        std::vector<std::string> Out;
        for (const auto& Array : Arrays) Out.push_back(Array.Name);
        return Out;
    }
    const FAbilityArrayRead* Array(std::string_view Name) const
    {
        for (const auto& Read : Arrays)
            if (Read.Name == Name) return &Read;
        return nullptr;
    }
};

inline const RepTest::FDecodedCommand* FindDecodedCommand(const FAbilityBlockRead& Block, std::string_view Name)
{
    for (const RepTest::FDecodedCommand& Command : Block.Properties)
        if (Command.Name == Name) return &Command;
    return nullptr;
}

inline int32_t ReadAbilityArrayInt32(FBitReader& Reader)
{
    uint8_t Bytes[4] = {};
    Reader.Serialize(Bytes, 4);
    return int32_t(uint32_t(Bytes[0]) | uint32_t(Bytes[1]) << 8 | uint32_t(Bytes[2]) << 16 | uint32_t(Bytes[3]) << 24);
}

// Reads one component block (the bits of a whole bunch, must-be-mapped GUIDs
// already taken off). Layout decodes the property block. With Only set, a
// block of any other object is read no further than its header.
inline FAbilityBlockRead ReadAbilityBlock(std::vector<uint8_t> Bytes, int64_t NumBits, const FRepLayout& Layout,
                                          FNetworkGUID Only = {})
{
    FAbilityBlockRead Out;
    FBitReader Reader(std::span<uint8_t>(Bytes), NumBits);
    ReadContentBlockHeader(Reader, Out);
    if (Only.IsValid() && (Out.bIsActor || Out.Guid != Only)) return Out;
    FBitReader Payload;
    Payload.SetData(Reader, Out.PayloadBits);
    if (Out.bHasRepLayout) Out.Properties = RepTest::FRepBlockReader(Layout).ReadPropertyBlock(Payload);

    const FClassNetCache& Cache = NativeClassNetCache::ZorvAbilitySystemLevel();
    while (!Payload.IsError && Payload.GetBitsLeft() > 0)
    {
        uint32_t FieldIndex = 0;
        Payload.SerializeInt(FieldIndex, uint32_t(Cache.GetMaxIndex()) + 1);
        uint32_t FieldBits = 0;
        Payload.SerializeIntPacked(FieldBits);
        FBitReader Field;
        Field.SetData(Payload, FieldBits);
        const FFieldNetCache* Entry = Cache.GetFromIndex(int32_t(FieldIndex));
        FAbilityArrayRead Array;
        Array.Name = Entry != nullptr ? Entry->Name : "?";
        Array.bDeltaStruct = Field.ReadBit();
        Array.ArrayKey = ReadAbilityArrayInt32(Field);
        Array.BaseKey = ReadAbilityArrayInt32(Field);
        const int32_t NumDeletes = ReadAbilityArrayInt32(Field);
        Array.NumChanged = uint32_t(ReadAbilityArrayInt32(Field));
        for (int32_t Delete = 0; Delete < NumDeletes && !Field.IsError; ++Delete)
            Array.Deleted.push_back(ReadAbilityArrayInt32(Field));
        if (Array.NumChanged > 0)
        {
            Array.FirstChangedId = ReadAbilityArrayInt32(Field);
            Array.FirstItemBits = Field.GetBitsLeft();
            Array.FirstItemBytes.resize(size_t(Array.FirstItemBits + 7) / 8);
            Field.SerializeBits(Array.FirstItemBytes.data(), Array.FirstItemBits);
        }
        Out.bReadError = Out.bReadError || Field.IsError || Entry == nullptr;
        Out.Arrays.push_back(std::move(Array));
    }
    Out.bReadError = Out.bReadError || Payload.IsError || Reader.IsError || Reader.GetBitsLeft() != 0;
    return Out;
}

} // namespace vorel::test
