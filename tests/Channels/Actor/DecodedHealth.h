#pragma once

// What a scripted client decoded last of a player's health: the health set's
// current health in the blocks the player state's channel carried after its
// opening bunch.

#include "AbilitySystemBlockReader.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/ScriptedClient.h"

#include "Net/NetworkGuid.h"
#include "Replication/NativeRepLayouts.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace vorel::test
{

// None until the client decoded one. ChIndex is the player state's channel
// on the client's connection, SetGuid the health set's network GUID.
inline std::optional<float> DecodedHealthOn(const FScriptedClient& Client, uint32_t ChIndex, FNetworkGUID SetGuid)
{
    const FRepLayout* SetLayout = NativeRepLayouts::Find("HealthSet");
    if (SetLayout == nullptr) return std::nullopt;
    std::optional<float> Last;
    bool bOpening = true;
    for (const FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Client.ChannelBunches))
    {
        if (std::exchange(bOpening, false)) continue;
        const FAbilityBlockRead Read = ReadAbilityBlock(Bunch.Bytes, Bunch.NumBits, *SetLayout, SetGuid);
        if (Read.bIsActor || Read.Guid != SetGuid || !Read.bHasRepLayout) continue;
        if (const RepTest::FDecodedCommand* Health = FindDecodedCommand(Read, "Health.CurrentValue"))
            Last = Health->Value.Float;
    }
    return Last;
}

} // namespace vorel::test
