#pragma once

#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"
#include "Replication/FastArraySerializer.h"
#include "Replication/NetFastTArrayBaseState.h"
#include "Replication/RepWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace vorel
{

class RErederIzuravi;
class UObject;

// Writes fast-array deltas against a client's base state. The delta, all
// counts and ids plain 32-bit fields:
//
//   delta-struct flag    1 bit, 1 when every item below is in delta-struct form
//   ArrayReplicationKey  32    the array's key now
//   BaseReplicationKey   32    the base state's key (-1: never sent)
//   NumDeletes           32
//   NumChanged           32
//   deleted ids          32 each
//   changed items        32 bits id, then the item: its plain form, or 1 bit 1,
//                        its members as property commands and packed 0
//
// Items and deletions are found against the committed base state, so a
// delta written into a bunch that was never sent is written again in full.
class FFastArraySerializerWriter
{
public:
    // FASTARRAY_DELTA_STRUCT: true unless exactly "0"; the process settings
    // are read at each call.
    static bool UseDeltaStruct();
    static bool UseDeltaStruct(const RErederIzuravi& Settings);

    // Writes the delta and records it as pending in Base; false, with the
    // writer untouched, when the client already holds the array's key.
    // Plain (FRepWriter&, const TItem&) writes an item's plain form; Delta,
    // the same signature or nullptr, writes its members as commands; Filter
    // (const TItem&) -> bool or nullptr keeps the items this client is sent
    // (the others count as deleted for it).
    template <typename TItem, typename FPlain, typename FDelta = std::nullptr_t, typename FFilter = std::nullptr_t>
    static bool WriteDelta(FRepWriter& Writer, const FFastArraySerializer<TItem>& Array, FNetFastTArrayBaseState& Base,
                           FPlain&& Plain, FDelta&& Delta = nullptr, FFilter&& Filter = nullptr)
    {
        if (Base.WasSent() && Base.ArrayReplicationKey == Array.ArrayReplicationKey) return false;

        std::vector<uint32_t>& Changed = ScratchChanged();
        std::vector<int32_t>& NewIds = ScratchIds();
        Changed.clear();
        NewIds.clear();
        Base.PendingIdToKey.clear();
        for (size_t Index = 0; Index < Array.Items.size(); ++Index)
        {
            const TItem& Item = Array.Items[Index];
            if constexpr (!std::is_null_pointer_v<std::decay_t<FFilter>>)
                if (!Filter(Item)) continue;
            // Only the tick thread hands out ids (MarkItemDirty, MarkArrayDirty);
            // an item that has none was never announced and waits for that.
            if (Item.ReplicationId == -1) continue;
            Base.PendingIdToKey.emplace_back(Item.ReplicationId, Item.ReplicationKey);
            NewIds.push_back(Item.ReplicationId);
            const std::optional<int32_t> Held = Base.KeyOf(Item.ReplicationId);
            if (!Held || *Held != Item.ReplicationKey) Changed.push_back(uint32_t(Index));
        }
        std::sort(NewIds.begin(), NewIds.end());
        uint32_t NumDeletes = 0;
        for (const auto& [Id, Key] : Base.IdToKey)
            if (!std::binary_search(NewIds.begin(), NewIds.end(), Id)) ++NumDeletes;

        bool bDeltaStruct = false;
        if constexpr (!std::is_null_pointer_v<std::decay_t<FDelta>>) bDeltaStruct = UseDeltaStruct();

        FBitWriter& Bits = Writer.Bits;
        Bits.WriteBit(bDeltaStruct);
        WriteLittleEndian(Bits, Array.ArrayReplicationKey);
        WriteLittleEndian(Bits, Base.ArrayReplicationKey);
        WriteLittleEndian(Bits, NumDeletes);
        WriteLittleEndian(Bits, uint32_t(Changed.size()));
        for (const auto& [Id, Key] : Base.IdToKey)
            if (!std::binary_search(NewIds.begin(), NewIds.end(), Id)) WriteLittleEndian(Bits, Id);
        for (const uint32_t Index : Changed)
        {
            const TItem& Item = Array.Items[Index];
            WriteLittleEndian(Bits, Item.ReplicationId);
            if constexpr (!std::is_null_pointer_v<std::decay_t<FDelta>>)
            {
                if (bDeltaStruct)
                {
                    Bits.WriteBit(true);
                    Delta(Writer, Item);
                    Bits.WriteIntPacked(0);
                    continue;
                }
            }
            Plain(Writer, Item);
        }

        Base.PendingArrayReplicationKey = Array.ArrayReplicationKey;
        Base.HasPending = true;
        return true;
    }

    // 16 bits count, then one reference per element.
    static void WriteObjectArray(FRepWriter& Writer, std::span<UObject* const> Objects);

    // A GUID in its 16-byte layout (first group of 4 bytes little-endian, the
    // next two groups of 2 bytes little-endian, the last 8 in text order) as
    // four little-endian words from bytes 0-3, 4-7, 8-11 and 12-15.
    static std::array<uint32_t, 4> GuidToAbcd(std::span<const uint8_t, 16> Guid);

    // The fixed custom delta of the game state's playlist property array:
    // bit 0, bit 1, the playlist reference, then 0 below 2147483647. It keeps
    // no base state.
    static void WritePlaylistPropertyArrayDelta(FRepWriter& Writer, UObject* Playlist);

private:
    static std::vector<uint32_t>& ScratchChanged();
    static std::vector<int32_t>& ScratchIds();
};

} // namespace vorel
