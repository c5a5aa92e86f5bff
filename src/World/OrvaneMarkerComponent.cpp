#include "World/OrvaneMarkerComponent.h"

#include "Core/MathUtil.h"
#include "Core/NumberText.h"
#include "Core/ValueRecord.h"

#include <fmt/format.h>

namespace vorel
{

bool UOrvaneMarkerComponent::FMarker::operator==(const FMarker& Other) const
{
    if (this == &Other) return true;
    return InstanceId == Other.InstanceId && MarkerType == Other.MarkerType && WorldPosition == Other.WorldPosition &&
           WorldPositionOffset == Other.WorldPositionOffset && WorldNormal == Other.WorldNormal &&
           MarkedActor == Other.MarkedActor && MarkedActorPath == Other.MarkedActorPath &&
           SameFloat(PlacedAt, Other.PlacedAt);
}

size_t UOrvaneMarkerComponent::FMarker::GetHashCode() const
{
    const auto Vector = [](FRecordHash& Hash, const FVector& Value) { Hash.Float(Value.X).Float(Value.Y).Float(Value.Z); };
    FRecordHash Hash("FMarker");
    Hash.Int(InstanceId).Int(MarkerType);
    Vector(Hash, WorldPosition);
    Vector(Hash, WorldPositionOffset);
    Vector(Hash, WorldNormal);
    return Hash.Value(std::hash<TWeakObjectPtr<UObject>>{}(MarkedActor)).Text(MarkedActorPath).Float(PlacedAt).Get();
}

std::string UOrvaneMarkerComponent::FMarker::ToString() const
{
    const UObject* Marked = MarkedActor.Get();
    return fmt::format("FMarker {{ InstanceId = {}, MarkerType = {}, WorldPosition = {}, WorldPositionOffset = {}, "
                       "WorldNormal = {}, MarkedActor = {}, PlacedAt = {} }}",
                       InstanceId, MarkerType, WorldPosition.ToString(), WorldPositionOffset.ToString(),
                       WorldNormal.ToString(),
                       Marked != nullptr ? RecordObjectText(Marked) : MarkedActorPath.value_or(""),
                       FormatShortest(PlacedAt));
}

} // namespace vorel
