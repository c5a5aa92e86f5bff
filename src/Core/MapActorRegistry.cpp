#include "Core/MapActorRegistry.h"

#include "Core/Package.h"
#include "Core/PackageRegistry.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vorel
{

namespace
{

std::string Normalized(std::string_view Path)
{
    std::string Out(Path);
    std::replace(Out.begin(), Out.end(), ':', '.');
    return Out;
}

} // namespace

UObject* UMapActorRegistry::Find(std::string_view Path) const
{
    const std::string Key = Normalized(Path);
    std::lock_guard Guard(Lock);
    auto It = Actors.find(Key);
    return It == Actors.end() ? nullptr : It->second;
}

size_t UMapActorRegistry::Num() const
{
    std::lock_guard Guard(Lock);
    return Actors.size();
}

UObject* UMapActorRegistry::GetOrCreateObject(std::string_view Path, const FServerClass& ServerClass, UClass* Class)
{
    std::string Key = Normalized(Path);
    {
        std::lock_guard Guard(Lock);
        if (auto It = Actors.find(Key); It != Actors.end()) return It->second;
    }

    const size_t Slash = Path.rfind('/');
    const size_t Dot = Path.find('.', Slash == std::string_view::npos ? 0 : Slash + 1);
    if (Dot == std::string_view::npos)
        throw std::invalid_argument("UMapActorRegistry: '" + std::string(Path) + "' has no package/object separator");
    if (ServerClass.Construct == nullptr) throw std::runtime_error("Failed to create object.");

    // The package comes from the process-wide registry, outside this lock.
    UPackage* Package = UPackageRegistry::GetOrCreate(Path.substr(0, Dot));

    // Every object is made before any is kept, so that a failure leaves
    // nothing behind.
    std::vector<std::unique_ptr<UObject>> Chain;
    bool bPassesPersistentLevel = false;
    const std::string_view Rest = Path.substr(Dot + 1);
    UObject* Previous = Package;
    for (size_t Start = 0;;)
    {
        const size_t End = Rest.find_first_of(".:", Start);
        const std::string_view Piece = Rest.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start);
        const bool bLast = End == std::string_view::npos;

        std::unique_ptr<UObject> Object = bLast ? ServerClass.Construct() : std::make_unique<UObject>();
        if (!Object) throw std::runtime_error("Failed to create object.");
        if (bLast) Object->Class = Class;
        Object->Outer = Previous;
        Object->Name = FNameHelper::MakeDetectNumber(Piece, EFindName::Add);
        Object->Flags |= EObjectFlags::LoadedFromPath;
        if (Piece == "PersistentLevel") bPassesPersistentLevel = true;
        Previous = Object.get();
        Chain.push_back(std::move(Object));
        if (bLast) break;
        Start = End + 1;
    }

    std::lock_guard Guard(Lock);
    if (auto It = Actors.find(Key); It != Actors.end()) return It->second; // made meanwhile on another thread
    if (bPassesPersistentLevel) Package->ContainsMap.store(true, std::memory_order_relaxed);
    UObject* Actor = Chain.back().get();
    for (auto& Object : Chain) Arena.Adopt(std::move(Object));
    Actors.emplace(std::move(Key), Actor);
    return Actor;
}

} // namespace vorel
