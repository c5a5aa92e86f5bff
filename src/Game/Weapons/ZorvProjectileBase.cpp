#include "Game/Weapons/ZorvProjectileBase.h"

#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Name.h"
#include "Core/ObjectGlobals.h"
#include "Core/ObjectPathName.h"
#include "Core/RepMovement.h"

namespace vorel
{

AZorvProjectileBase::AZorvProjectileBase()
{
    bAlwaysRelevant = true;
}

std::string_view AZorvProjectileBase::ClassName() const
{
    if (Class == nullptr || !Class->ClassPath) return StaticClassName;
    return ObjectNameOfPath(*Class->ClassPath);
}

bool AZorvProjectileBase::IsExplodingArrow() const
{
    return ClassName() == ExplodingArrowClassName;
}

bool AZorvProjectileBase::IsTnt() const
{
    return ClassName() == TntClassName;
}

UZorvProjectileCollisionComponent* AZorvProjectileBase::GetOrCreateAnchorComponent(std::optional<std::string_view> Name)
{
    if (AnchorComponent != nullptr) return AnchorComponent;
    const FName ComponentName = Name && !Name->empty() ? FName(*Name) : FName();
    AnchorComponent = UObjectGlobals::NewObject<UZorvProjectileCollisionComponent>(
        this, GUClassArray::StaticClass<UZorvProjectileCollisionComponent>(), ComponentName,
        EObjectFlags(0x40040));
    return AnchorComponent;
}

void AZorvProjectileBase::BeginServerFlight()
{
    if (!ReplicatesMovement())
    {
        SetReplicateMovement(true);
        MarkReplicatedPropertySetChanged();
    }
    bExternalVelocity = true;
    ReplicatedMovement.LocationScale = FRepMovement::WholeUnitPrecision.Scale;
    ReplicatedMovement.LocationBits = FRepMovement::WholeUnitPrecision.Bits;
}

} // namespace vorel
