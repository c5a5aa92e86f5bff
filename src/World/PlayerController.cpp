#include "World/PlayerController.h"

#include "Core/BitWriter.h"
#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/ObjectArena.h"
#include "Core/ObjectGlobals.h"
#include "World/OrvaneMarkerComponent.h"
#include "World/WorldSettings.h"
#include "World/ZorvControllerComponent_Interaction.h"

namespace vorel
{

namespace
{

void ReleaseControllerSubObject(UObject* Object)
{
    if (Object != nullptr && Object->OwningArena() != nullptr) Object->OwningArena()->MarkForRelease(Object);
}
} // namespace

APlayerController::APlayerController() { bOnlyRelevantToOwner = true; }

UObject* APlayerController::ResolveNamedSubObject(std::string_view SubObjectName) const
{
    if (SubObjectName == "InteractionComp") return InteractionComponent;
    if (SubObjectName == "MarkerComponent") return MarkerComponent;
    return nullptr;
}

void APlayerController::CreateInteractionComponent()
{
    if (InteractionComponent == nullptr)
    {
        InteractionComponent = UObjectGlobals::NewObject<UZorvControllerComponent_Interaction>(
            this, GUClassArray::StaticClass<UZorvControllerComponent_Interaction>(), FName("InteractionComp"));
        InteractionComponent->Owner = this;
    }
    if (MarkerComponent == nullptr)
    {
        // A default sub-object's flag: the component's own name is stable
        // for networking.
        MarkerComponent = UObjectGlobals::NewObject<UOrvaneMarkerComponent>(
            this, GUClassArray::StaticClass<UOrvaneMarkerComponent>(), FName("MarkerComponent"),
            EObjectFlags::DefaultSubObject);
        MarkerComponent->OwningController = this;
    }
}

int32_t APlayerController::OverriddenBackpackSize()
{
    return BackpackSize.Get([&] { return WorldOptions()[WorldSettings::BackpackSize]; });
}

void APlayerController::OnSerializeNewActor(FBitWriter& Writer) { Writer.Serialize(&NetPlayerIndex, 1); }

void APlayerController::Destroyed()
{
    ReleaseControllerSubObject(InteractionComponent);
    ReleaseControllerSubObject(MarkerComponent);
    InteractionComponent = nullptr;
    MarkerComponent = nullptr;
}

} // namespace vorel
