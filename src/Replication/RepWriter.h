#pragma once

#include "Net/NetworkGuid.h"

#include <boost/container/small_vector.hpp>

#include <cstdint>

namespace vorel
{

class FBitWriter;
class FName;
class UObject;
class UPackageMapClient;

// The bit writer of a payload together with the package map of the
// connection it is written for: object references and names go through the
// map. Without a map every reference is written as none.
class FRepWriter
{
public:
    FRepWriter(FBitWriter& InBits, UPackageMapClient* InPackageMap) : Bits(InBits), PackageMap(InPackageMap) {}

    FBitWriter& Bits;
    UPackageMapClient* PackageMap;

    void WriteObject(UObject* Object);
    void WriteName(const FName& Name);
};

// The object references that FRepWriter writes on this thread while a record
// is open (the innermost one), in order, and whether every one of them was
// written alike for every connection of the driver
// (UPackageMapClient::WritesAlike). Bits written under such a record may be
// sent to another connection of the driver as they are, once that
// connection's map has noted the same references
// (UPackageMapClient::NoteReferenceWrittenAlike).
class FRepReferenceRecord
{
public:
    FRepReferenceRecord();
    ~FRepReferenceRecord();
    FRepReferenceRecord(const FRepReferenceRecord&) = delete;
    FRepReferenceRecord& operator=(const FRepReferenceRecord&) = delete;

    struct FEntry
    {
        UObject* Object;
        FNetworkGUID Guid;
    };
    boost::container::small_vector<FEntry, 4> Entries;
    bool bAlike = true;

    // The innermost open record of this thread, or null.
    static FRepReferenceRecord* Current();

private:
    FRepReferenceRecord* Outer;
};

} // namespace vorel
