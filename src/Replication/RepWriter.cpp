#include "Replication/RepWriter.h"

#include "Core/BitWriter.h"
#include "Core/Name.h"
#include "Net/PackageMap.h"
#include "Net/PackageMapClient.h"

namespace vorel
{

void FRepWriter::WriteObject(UObject* Object)
{
    if (!PackageMap)
    {
        Bits.WriteIntPacked(0);
        return;
    }
    PackageMap->SerializeObject(Bits, Object);
}

void FRepWriter::WriteName(const FName& Name)
{
    FName Copy = Name;
    UPackageMap::StaticSerializeName(Bits, Copy);
}

} // namespace vorel
