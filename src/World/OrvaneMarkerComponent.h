#pragma once

#include "Core/Object.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vorel
{

class APlayerController;

// The player controller's "MarkerComponent" sub-object, through which a
// client places map markers: the markers that player has placed, one per
// marker type. Only the marker handlers read and change them, on the tick
// thread of the controller's world; they are never sent to anyone.
class UOrvaneMarkerComponent : public UObject
{
    VOREL_CLASS(UOrvaneMarkerComponent)

    // Always true: the component gets a network id whatever its
    // controller's name.
    bool IsSupportedForNetworking() const override { return true; }

    // The controller that made the component; set right after creation.
    TWeakObjectPtr<APlayerController> OwningController;

    // One pin the player placed on the map.
    struct FMarker
    {
        // The client's id of the marker, also its key in Markers.
        int32_t InstanceId = 0;
        // 0 None, 1 Location, 2 Enemy, 3 Item, 4 SpecialLocal; other values
        // are kept as they came.
        uint8_t MarkerType = 0;
        // The request's vectors, kept as values: they compare by value.
        FVector WorldPosition;
        FVector WorldPositionOffset;
        FVector WorldNormal;
        // The actor the pin marks: one the server knows, or the path the
        // client named it by, or neither.
        TWeakObjectPtr<UObject> MarkedActor;
        std::optional<std::string> MarkedActorPath;
        // World time of placement.
        float PlacedAt = 0.0f;

        // The actor by identity, PlacedAt as a number with NaN equal to NaN.
        bool operator==(const FMarker& Other) const;
        size_t GetHashCode() const;
        // "FMarker { InstanceId = 7, MarkerType = 2, WorldPosition = (1.00,
        // 2.00, 3.00), ..., MarkedActor = ..., PlacedAt = 12.5 }": the marked
        // actor by its class's name, or the path the client named; nothing
        // for neither.
        std::string ToString() const;
    };
    // The player's pins by instance id.
    std::map<int32_t, FMarker> Markers;
};

} // namespace vorel
