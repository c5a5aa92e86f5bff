#include "Replication/RepWriter.h"

#include "Core/BitWriter.h"
#include "Core/Name.h"
#include "Net/PackageMap.h"
#include "Net/PackageMapClient.h"

namespace vorel
{

namespace
{
thread_local FRepReferenceRecord* GRepReferenceRecord = nullptr;
} // namespace

FRepReferenceRecord::FRepReferenceRecord() : Outer(GRepReferenceRecord) { GRepReferenceRecord = this; }
FRepReferenceRecord::~FRepReferenceRecord() { GRepReferenceRecord = Outer; }
FRepReferenceRecord* FRepReferenceRecord::Current() { return GRepReferenceRecord; }

void FRepWriter::WriteObject(UObject* Object)
{
    FRepReferenceRecord* const Record = GRepReferenceRecord;
    if (!PackageMap)
    {
        // Another connection's map would write the object itself.
        if (Record != nullptr) Record->bAlike = false;
        Bits.WriteIntPacked(0);
        return;
    }
    const FNetworkGUID Guid = PackageMap->SerializeObject(Bits, Object);
    if (Record == nullptr) return;
    Record->Entries.push_back({Object, Guid});
    Record->bAlike = Record->bAlike && UPackageMapClient::WritesAlike(Guid);
}

void FRepWriter::WriteName(const FName& Name)
{
    FName Copy = Name;
    UPackageMap::StaticSerializeName(Bits, Copy);
}

} // namespace vorel
