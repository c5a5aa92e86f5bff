#pragma once

#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"

namespace vorel
{

class AActor;

// The controller's "InteractionComp" sub-object, which clients name in their
// interaction RPCs. The interaction feature fills it in; the controller only
// makes it.
class UZorvControllerComponent_Interaction : public UObject
{
    VOREL_CLASS(UZorvControllerComponent_Interaction)

    TWeakObjectPtr<AActor> Owner;
};

} // namespace vorel
