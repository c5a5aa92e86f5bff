#include "Core/Class.h"

#include "Core/ClassArray.h"
#include "Core/Package.h"
#include "Core/PackageRegistry.h"

#include <stdexcept>
#include <string>

namespace vorel
{

bool UStruct::IsChildOf(const UStruct* Other) const
{
    if (Other == nullptr) return false;
    for (const UStruct* Current = this; Current != nullptr; Current = Current->SuperStruct)
        if (Current == Other) return true;
    return false;
}

UObject* UClass::CreateDefaultObject()
{
    if (ServerClass == nullptr || ServerClass->Construct == nullptr) throw std::runtime_error("Failed to create object.");
    std::unique_ptr<UObject> Instance = ServerClass->Construct();
    if (!Instance) throw std::runtime_error("Failed to create object.");

    std::string DefaultName = "Default__";
    if (ClassPath)
    {
        const size_t Dot = ClassPath->rfind('.');
        if (Dot == std::string::npos)
            throw std::invalid_argument("UClass.CreateDefaultObject: '" + *ClassPath + "' is not a package.class path");
        Instance->Outer = UPackageRegistry::GetOrCreate(std::string_view(*ClassPath).substr(0, Dot));
        DefaultName += std::string_view(*ClassPath).substr(Dot + 1);
    }
    else
    {
        Instance->Outer = nullptr;
        DefaultName += ServerClass->Name;
    }
    Instance->Name = FName(DefaultName);
    Instance->Class = this;
    Instance->Flags |= EObjectFlags::DefaultObject;
    return GUClassArray::AdoptDefaultObject(std::move(Instance));
}

UObject* UClass::GetDefaultObject()
{
    std::call_once(DefaultObjectOnce, [this] { DefaultObject.store(CreateDefaultObject(), std::memory_order_release); });
    return DefaultObject.load(std::memory_order_acquire);
}

} // namespace vorel
