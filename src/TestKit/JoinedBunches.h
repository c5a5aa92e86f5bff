#pragma once

// What a scripted client received on its channels, put back together as the
// bunches the server sent: partial pieces joined, package-map export bunches
// left out, and the list of GUIDs the client must have mapped first taken off
// a bunch's front.

#include "TestKit/ScriptedClient.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace vorel::test
{

struct FJoinedChannelBunch
{
    uint32_t ChIndex = 0;
    std::vector<uint8_t> Bytes;
    int64_t NumBits = 0;
    // The bunch opened its channel: what came before on the index belonged
    // to an earlier channel (one closed, for dormancy say).
    bool bOpen = false;
};

inline FJoinedChannelBunch JoinedWithoutMustBeMapped(uint32_t ChIndex, std::vector<uint8_t> Bytes, int64_t NumBits,
                                                     bool bMustBeMapped)
{
    if (!bMustBeMapped) return {ChIndex, std::move(Bytes), NumBits};
    FBitReader Reader(std::span<uint8_t>(Bytes), NumBits);
    uint8_t Count[2] = {};
    Reader.Serialize(Count, 2);
    for (int Guid = 0; Guid < (Count[0] | Count[1] << 8); ++Guid)
    {
        uint32_t Ignored = 0;
        Reader.SerializeIntPacked(Ignored);
    }
    const int64_t Left = Reader.GetBitsLeft();
    std::vector<uint8_t> Tail(size_t(Left + 7) / 8);
    Reader.SerializeBits(Tail.data(), Left);
    return {ChIndex, std::move(Tail), Left};
}

// Package-map exports travel as the leading pieces of the partial run that
// carries a bunch; the bunch's own bits are the other pieces.
inline std::vector<FJoinedChannelBunch> JoinChannelBunches(const std::vector<FScriptedClient::FChannelBunch>& Pieces)
{
    std::vector<FJoinedChannelBunch> Out;
    std::map<uint32_t, FBitWriter> Partial;
    std::map<uint32_t, bool> MustBeMapped;
    std::map<uint32_t, bool> Opens;
    for (const FScriptedClient::FChannelBunch& Piece : Pieces)
    {
        if (!Piece.bPartial)
        {
            if (!Piece.bHasExports)
            {
                Out.push_back(
                    JoinedWithoutMustBeMapped(Piece.ChIndex, Piece.Bytes, Piece.NumBits, Piece.bHasMustBeMappedGuids));
                Out.back().bOpen = Piece.bOpen;
            }
            continue;
        }
        if (Piece.bPartialInitial)
        {
            Partial.insert_or_assign(Piece.ChIndex, FBitWriter(0, true));
            MustBeMapped[Piece.ChIndex] = false;
            Opens[Piece.ChIndex] = false;
        }
        if (!Piece.bHasExports) MustBeMapped[Piece.ChIndex] |= Piece.bHasMustBeMappedGuids;
        Opens[Piece.ChIndex] |= Piece.bOpen;
        auto It = Partial.find(Piece.ChIndex);
        if (It == Partial.end()) continue;
        if (!Piece.bHasExports && Piece.NumBits > 0) It->second.SerializeBits(Piece.Bytes.data(), Piece.NumBits);
        if (Piece.bPartialFinal)
        {
            const FBitWriter& Joined = It->second;
            Out.push_back(JoinedWithoutMustBeMapped(
                Piece.ChIndex, std::vector<uint8_t>(Joined.GetData(), Joined.GetData() + Joined.GetNumBytes()),
                Joined.GetNumBits(), MustBeMapped[Piece.ChIndex]));
            Out.back().bOpen = Opens[Piece.ChIndex];
            Partial.erase(It);
        }
    }
    return Out;
}

// The joined bunches of the channel open on an index now, in the order they
// arrived, from the one that opened it.
inline std::vector<FJoinedChannelBunch> JoinedBunchesOn(uint32_t ChIndex,
                                                        const std::vector<FScriptedClient::FChannelBunch>& Pieces)
{
    std::vector<FJoinedChannelBunch> Mine;
    for (FJoinedChannelBunch& Bunch : JoinChannelBunches(Pieces))
    {
        if (Bunch.ChIndex != ChIndex) continue;
        if (Bunch.bOpen) Mine.clear();
        Mine.push_back(std::move(Bunch));
    }
    return Mine;
}

} // namespace vorel::test
