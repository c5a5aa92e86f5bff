#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ClientRpc.h"
#include "Core/BitReader.h"
#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Net/NetConnection.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

namespace
{
// The time stamp closes the input structure: its presence bit and 32 bits.
constexpr int64_t TimestampBits = 33;

constexpr FRpcParamDef AcknowledgeParams[] = {RpcParam("Timestamp", ERpcParamKind::Float)};
constexpr FClientRpcDef ClientAcknowledgeVehicleInputState{"ClientAcknowledgeVehicleInputState", AcknowledgeParams,
                                                           false};
} // namespace

bool UActorChannel::SendClientAcknowledgeVehicleInputState(float TimeStamp)
{
    return SendClientRpc(*this, ClientAcknowledgeVehicleInputState, TimeStamp);
}

void UActorChannel::AcknowledgeVehicleInput(FBitReader& Reader, int64_t FieldStart, int64_t FieldEnd)
{
    const int64_t Bits = FieldEnd - FieldStart;
    if (Bits < TimestampBits) return;
    const int64_t Saved = Reader.Pos;
    Reader.Pos = FieldEnd - TimestampBits;
    const bool bPresent = Reader.ReadBit();
    const float TimeStamp = ReadLittleEndian<float>(Reader);
    Reader.Pos = Saved;
    const bool bPlausible = bPresent && std::isfinite(TimeStamp) && !(TimeStamp < 0.0f);
    const bool bFirst = !bVehicleInputOutcomeLogged;
    bVehicleInputOutcomeLogged = true;
    if (bPlausible)
    {
        SendClientAcknowledgeVehicleInputState(TimeStamp);
        if (Connection != nullptr) ++Connection->RpcStats.VehicleInputsAcknowledged;
        if (bFirst)
            Log::FormatFromPeer("UActorChannel.AcknowledgeVehicleInput: first vehicle input acknowledged on ChIndex={} "
                                "({} bits, Timestamp={}) - VEHICLE_INPUT_ACK=0 turns this off",
                                ChIndex, Bits, FormatFixed(TimeStamp, 3));
        return;
    }
    if (bFirst)
        Log::FormatFromPeer("UActorChannel.AcknowledgeVehicleInput: {}-bit field ends in present={} timestamp={} - not a "
                            "plausible Timestamp, NOT acknowledging",
                            Bits, bPresent ? "True" : "False", TimeStamp);
}

} // namespace vorel
