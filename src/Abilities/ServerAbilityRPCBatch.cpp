#include "Abilities/ServerAbilityRPCBatch.h"

#include "Core/BitReader.h"
#include "Core/LittleEndian.h"
#include "Core/Log.h"

#include <fmt/format.h>

#include <exception>

namespace vorel
{

FServerAbilityRPCBatch FServerAbilityRPCBatch::NetSerializeRead(FBitReader& Reader,
                                                                const UPackageMapClient* PackageMap)
{
    FServerAbilityRPCBatch Batch;
    Batch.Handle = ReadLittleEndian<int32_t>(Reader);
    if (Reader.IsError) return Batch;
    try
    {
        Batch.PredictionKey = FPredictionKey::NetSerializeRead(Reader);
        Batch.TargetData = FGameplayAbilityTargetDataHandle::NetSerializeRead(Reader, PackageMap);
        if (Reader.IsError || Batch.TargetData.bStoppedEarly()) return Batch;
        Batch.InputPressed = Reader.ReadBit();
        Batch.Ended = Reader.ReadBit();
    }
    catch (const std::exception& Error)
    {
        Log::FormatFromPeer("FServerAbilityRPCBatch: handle {} read, but the rest of the batch did not decode: {}",
                            Batch.Handle, Error.what());
    }
    return Batch;
}

std::string FServerAbilityRPCBatch::ToString() const
{
    return fmt::format("Handle={} PredictionKey=[{}] InputPressed={} Ended={} TargetData=[{}]", Handle,
                       PredictionKey.ToString(), InputPressed ? "True" : "False", Ended ? "True" : "False",
                       TargetData.ToString());
}

} // namespace vorel
