#pragma once

#include "Core/Object.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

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

    // One pin the player placed on the map.
    struct FMarker
    {
        int32_t InstanceId = 0;
        uint8_t MarkerType = 0;
        FVector WorldPosition;
        FVector WorldPositionOffset;
        FVector WorldNormal;
        // The actor the pin marks: one the server knows, or the path the
        // client named it by, or neither.
        TWeakObjectPtr<UObject> MarkedActor;
        std::optional<std::string> MarkedActorPath;
        // World time of placement.
        float PlacedAt = 0.0f;

        bool operator==(const FMarker&) const = default;
        std::string ToString() const
        {
            const UObject* Marked = MarkedActor.Get();
            return fmt::format("FMarker {{ InstanceId = {}, MarkerType = {}, WorldPosition = {}, WorldPositionOffset = "
                               "{}, WorldNormal = {}, MarkedActor = {}, PlacedAt = {} }}",
                               InstanceId, MarkerType, WorldPosition.ToString(), WorldPositionOffset.ToString(),
                               WorldNormal.ToString(),
                               Marked != nullptr ? Marked->Name.ToString() : MarkedActorPath.value_or("null"), PlacedAt);
        }
    };
    // The player's pins by instance id; kept only by the marker handlers.
    std::map<int32_t, FMarker> Markers;
};

} // namespace vorel
