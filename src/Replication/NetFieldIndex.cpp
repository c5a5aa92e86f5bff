#include "Replication/NetFieldIndex.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Net/ClassNetCache.h"

#include <fmt/format.h>

#include <stdexcept>

namespace vorel
{

uint32_t NetFieldIndex::WireMax(const FClassNetCache& Chain)
{
    return static_cast<uint32_t>(Chain.GetMaxIndex()) + 1;
}

void NetFieldIndex::Write(FBitWriter& Writer, const FClassNetCache& Chain, const FFieldNetCache& Field)
{
    // A field of another chain would be written at a width the client reads
    // differently, and land on some other RPC: a bug of the caller.
    if (Chain.GetFromIndex(Field.FieldNetIndex) != &Field)
        throw std::logic_error(fmt::format("NetFieldIndex: {} ({}) is not a field of this chain", Field.Name,
                                           Field.FieldNetIndex));
    uint32_t Index = static_cast<uint32_t>(Field.FieldNetIndex);
    Writer.SerializeInt(Index, WireMax(Chain));
}

const FFieldNetCache* NetFieldIndex::Read(FBitReader& Reader, const FClassNetCache& Chain)
{
    const uint32_t Index = Reader.ReadInt(WireMax(Chain));
    return Chain.GetFromIndex(static_cast<int32_t>(Index));
}

} // namespace vorel
