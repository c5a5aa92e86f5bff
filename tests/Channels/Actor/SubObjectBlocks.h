#pragma once

// What a scripted client read for one sub-object of an actor channel: every
// content block of that network GUID, and the latest property values it
// decoded from them.

#include "../../Replication/RepTestReader.h"
#include "TestKit/ContentBlockHeader.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/ScriptedClient.h"

#include "Core/BitReader.h"
#include "Replication/NativeRepLayouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>

namespace vorel::test
{

// Each content block the client read on the channel for the sub-object of
// that GUID, its payload handed to Visit; a bunch it cannot walk holds
// nothing of it.
template <typename FVisit>
void ForEachSubObjectBlock(const FScriptedClient& Client, uint32_t ChIndex, uint32_t Guid, FVisit&& Visit)
{
    for (FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Client.ChannelBunches))
    {
        FBitReader Reader(std::span<uint8_t>(Bunch.Bytes), Bunch.NumBits);
        try
        {
            while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
            {
                FContentBlockHeader Header;
                ReadContentBlockHeader(Reader, Header);
                FBitReader Payload;
                Payload.SetData(Reader, Header.PayloadBits);
                if (!Header.bIsActor && Header.Guid.Value == Guid) Visit(Header, Payload);
            }
        }
        catch (const std::exception&)
        {
        }
    }
}

// The latest value of each property the client decoded for the sub-object
// (an attribute set) of that layout.
inline std::map<std::string, float> DecodedSetValues(const FScriptedClient& Client, uint32_t ChIndex, uint32_t Guid,
                                                     std::string_view Layout)
{
    std::map<std::string, float> Values;
    const FRepLayout* SetLayout = NativeRepLayouts::Find(std::string(Layout));
    EXPECT_NE(SetLayout, nullptr) << Layout;
    if (SetLayout == nullptr || Guid == 0) return Values;
    ForEachSubObjectBlock(Client, ChIndex, Guid, [&](const FContentBlockHeader& Header, FBitReader& Payload) {
        if (!Header.bHasRepLayout) return;
        for (const RepTest::FDecodedCommand& Command : RepTest::FRepBlockReader(*SetLayout).ReadPropertyBlock(Payload))
            Values[Command.Name] = Command.Value.Float;
    });
    return Values;
}

} // namespace vorel::test
