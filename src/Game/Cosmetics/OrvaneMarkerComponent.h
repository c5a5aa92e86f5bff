#pragma once

// stand-in: subsystem 19 (cosmetics and emotes)

#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"

namespace vorel
{

class AActor;

// The controller's "MarkerComponent" sub-object, through which a client
// places map markers. The marker feature fills it in; the controller only
// makes it.
class UOrvaneMarkerComponent : public UObject
{
    VOREL_CLASS(UOrvaneMarkerComponent)

    TWeakObjectPtr<AActor> Owner;
};

} // namespace vorel
