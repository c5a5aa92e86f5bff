#include "Replication/HandleProbe.h"

#include "Core/BitWriter.h"

namespace vorel
{

void HandleProbe::WriteTruncatedNameProbe(FBitWriter& Writer, uint8_t RemoteRole, uint32_t ProbeHandle)
{
    Writer.WriteBit(false);
    Writer.WriteIntPacked(RemoteRoleHandle);
    Writer.SerializeBits(&RemoteRole, 2);
    Writer.WriteIntPacked(ProbeHandle);
}

} // namespace vorel
