#include "Core/AssetRegistry.h"

#include "Core/ObjectArena.h"
#include "Core/Object.h"
#include "Core/Package.h"
#include "Core/PackageRegistry.h"
#include "Core/TransparentStringHash.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace vorel
{

namespace
{

struct FAssetRegistryState
{
    std::mutex Lock;
    // Node-based, so a key's text stays put for PathOf.
    std::unordered_map<std::string, UObject*, FTransparentStringHash, std::equal_to<>> Assets;
    std::unordered_map<const UObject*, std::string_view> Paths;
    FObjectArena Arena;
};

FAssetRegistryState& AssetRegistryState()
{
    static FAssetRegistryState Instance;
    return Instance;
}

} // namespace

UObject* UAssetRegistry::GetOrCreate(std::string_view Path)
{
    FAssetRegistryState& Registry = AssetRegistryState();
    {
        std::lock_guard Guard(Registry.Lock);
        if (auto It = Registry.Assets.find(Path); It != Registry.Assets.end()) return It->second;
    }

    const size_t Dot = Path.rfind('.');
    if (Dot == std::string_view::npos)
        throw std::invalid_argument("UAssetRegistry: '" + std::string(Path) + "' is not a package.object path");

    // The package first, outside this registry's lock.
    UPackage* Package = UPackageRegistry::GetOrCreate(Path.substr(0, Dot));
    auto Asset = std::make_unique<UObject>();
    Asset->Outer = Package;
    Asset->Name = FNameHelper::MakeDetectNumber(Path.substr(Dot + 1), EFindName::Add);
    Asset->Flags |= EObjectFlags::LoadedFromPath;

    std::lock_guard Guard(Registry.Lock);
    if (auto It = Registry.Assets.find(Path); It != Registry.Assets.end()) return It->second; // another thread won
    UObject* Made = Registry.Arena.Adopt(std::move(Asset));
    auto Inserted = Registry.Assets.emplace(std::string(Path), Made).first;
    Registry.Paths.emplace(Made, Inserted->first);
    return Made;
}

std::optional<std::string_view> UAssetRegistry::PathOf(const UObject* Object)
{
    FAssetRegistryState& Registry = AssetRegistryState();
    std::lock_guard Guard(Registry.Lock);
    if (auto It = Registry.Paths.find(Object); It != Registry.Paths.end()) return It->second;
    return std::nullopt;
}

size_t UAssetRegistry::Num()
{
    FAssetRegistryState& Registry = AssetRegistryState();
    std::lock_guard Guard(Registry.Lock);
    return Registry.Assets.size();
}

} // namespace vorel
