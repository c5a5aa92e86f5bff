// Untrusted surface: the ability RPC parameters a client sends - the
// target-data handle (lead byte, count byte, per entry a struct reference
// with an exported path or a GUID and the hit payload of the two accepted
// shapes) and the batched ability RPC around it (grant handle, prediction key,
// target data, two bits). Both readers must stop by their rules, never read
// past the datagram and never let an error escape past the batch's handle.
//
// Input: one byte choosing the reader (even: the handle, odd: the batch),
// then the parameter's bytes, all of whose bits are read.

#include "Abilities/GameplayAbilityTargetData.h"
#include "Abilities/ServerAbilityRPCBatch.h"
#include "Core/BitReader.h"
#include "Core/Log.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

namespace vorel::fuzz
{
namespace
{
// The texts, kept so that building them is not optimised away.
volatile size_t GAbilityReadersSink = 0;
} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorel::Log::SetSilenced(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    if (Size == 0) return 0;
    const bool bBatch = (Data[0] & 1) != 0;
    std::vector<uint8_t> Bytes(Data + 1, Data + Size);
    FBitReader Reader(std::span<uint8_t>(Bytes), int64_t(Bytes.size()) * 8);
    if (!bBatch)
    {
        const FGameplayAbilityTargetDataHandle Handle = FGameplayAbilityTargetDataHandle::NetSerializeRead(Reader, nullptr);
        fuzz::GAbilityReadersSink = fuzz::GAbilityReadersSink + Handle.ToString().size();
        return 0;
    }
    // Only the read of the grant handle may throw: the subsystem that
    // dispatches the RPC drops such a datagram.
    const int64_t Before = Reader.GetBitsLeft();
    try
    {
        const FServerAbilityRPCBatch Batch = FServerAbilityRPCBatch::NetSerializeRead(Reader, nullptr);
        fuzz::GAbilityReadersSink = fuzz::GAbilityReadersSink + Batch.ToString().size();
    }
    catch (const std::exception&)
    {
        if (Before >= 32) __builtin_trap();
    }
    return 0;
}
