#pragma once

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

} // namespace vorel
