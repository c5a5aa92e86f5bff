#pragma once

// The header of a content block as a client reads it: whether the payload
// starts with a property block, whether the block is the actor's own, and
// for a sub-object its reference (then its class's, when the object is not
// stable by name), then the payload's bit count.

#include "Core/BitReader.h"
#include "Net/NetworkGuid.h"
#include "Net/PackageMapClient.h"

#include <cstdint>
#include <string>

namespace vorel::test
{

struct FContentBlockHeader
{
    bool bHasRepLayout = false;
    bool bIsActor = true;
    FNetworkGUID Guid;
    uint32_t PayloadBits = 0;
};

// Reads from where Reader stands up to the payload, which follows.
inline void ReadContentBlockHeader(FBitReader& Reader, FContentBlockHeader& Out)
{
    std::string Path;
    Out.bHasRepLayout = Reader.ReadBit();
    Out.bIsActor = Reader.ReadBit();
    if (!Out.bIsActor)
    {
        UPackageMapClient::ReadObjectReference(Reader, nullptr, Out.Guid, Path, 0);
        if (!Reader.ReadBit())
        {
            FNetworkGUID ClassGuid;
            UPackageMapClient::ReadObjectReference(Reader, nullptr, ClassGuid, Path, 0);
        }
    }
    Reader.SerializeIntPacked(Out.PayloadBits);
}

} // namespace vorel::test
