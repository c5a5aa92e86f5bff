#include "Core/PackageRegistry.h"

#include "Core/ClassArray.h"
#include "Core/ObjectArena.h"
#include "Core/Package.h"
#include "Core/TransparentStringHash.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace vorel
{

namespace
{

struct FPackageRegistryState
{
    std::mutex Lock;
    std::unordered_map<std::string, UPackage*, FTransparentStringHash, std::equal_to<>> Packages;
    FObjectArena Arena;
};

FPackageRegistryState& PackageRegistryState()
{
    static FPackageRegistryState Instance;
    return Instance;
}

} // namespace

UPackage* UPackageRegistry::GetOrCreate(std::string_view Name)
{
    // Resolved before the lock: the class registry's lock is never taken while
    // this one is held.
    UClass* const PackageClass = GUClassArray::StaticClass<UPackage>();
    FPackageRegistryState& Registry = PackageRegistryState();
    std::lock_guard Guard(Registry.Lock);
    if (auto It = Registry.Packages.find(Name); It != Registry.Packages.end()) return It->second;

    auto Package = std::make_unique<UPackage>();
    Package->Class = PackageClass;
    Package->Name = FNameHelper::MakeDetectNumber(Name, EFindName::Add);
    UPackage* Made = Registry.Arena.Adopt(std::move(Package));
    Registry.Packages.emplace(std::string(Name), Made);
    return Made;
}

size_t UPackageRegistry::Num()
{
    FPackageRegistryState& Registry = PackageRegistryState();
    std::lock_guard Guard(Registry.Lock);
    return Registry.Packages.size();
}

} // namespace vorel
