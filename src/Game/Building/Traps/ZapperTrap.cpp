#include "Game/Building/Traps/ZapperTrap.h"

#include "Core/Rotator.h"
#include "Game/Building/Traps/TrapSettings.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <cmath>

namespace vorel
{

namespace
{
// The building grid: cells 512 wide and 384 high; a floor pivot lies on the
// cell's edge, 256 from its centre.
constexpr float CellWidth = 512.0f;
constexpr float CellHeight = 384.0f;
constexpr float HalfCell = 256.0f;
} // namespace

float ZorvZapperTrap::CardinalYaw(const AActor& Actor)
{
    const float Quarter = std::nearbyint(Actor.Rotation.Yaw / 90.0f);
    float R = std::fmod(Quarter, 4.0f);
    R = std::fmod(R + 4.0f, 4.0f);
    return R * 90.0f;
}

FVector ZorvZapperTrap::FloorPivot(float X, float Y, float Z, float Yaw)
{
    const float R = Yaw * 3.1415927f / 180.0f;
    return {X + std::nearbyint(std::sin(R) * HalfCell), Y - std::nearbyint(std::cos(R) * HalfCell), Z};
}

void ZorvZapperTrap::Place(UWorld& World, const FVector& P, const FVector& N, APawn* Instigator)
{
    if (Instigator == nullptr || !World.Options[TrapSettings::Zapper]) return;
    const float CX = std::floor((P.X + HalfCell) * (1.0f / CellWidth)) * CellWidth;
    const float CY = std::floor((P.Y + HalfCell) * (1.0f / CellWidth)) * CellWidth;
    FVector Pivot;
    float Yaw = 0.0f;
    EBuildingAttachmentType Attachment;
    if (N.Z < -0.7f)
    {
        const float Z = std::ceil(P.Z / CellHeight) * CellHeight;
        Yaw = CardinalYaw(*Instigator);
        Pivot = FloorPivot(CX, CY, Z, Yaw);
        Attachment = EBuildingAttachmentType::ATTACH_Ceiling;
    }
    else if (N.Z >= 0.5f)
    {
        const float Z = std::floor((P.Z + CellHeight / 2.0f) / CellHeight) * CellHeight;
        Yaw = CardinalYaw(*Instigator);
        Pivot = FloorPivot(CX, CY, Z, Yaw);
        Attachment = EBuildingAttachmentType::ATTACH_Floor;
    }
    else
    {
        const float Z = std::floor((P.Z + 1.0f) / CellHeight) * CellHeight;
        Attachment = EBuildingAttachmentType::ATTACH_Wall;
        if (std::fabs(N.X) < std::fabs(N.Y))
        {
            Pivot = {CX, std::floor(P.Y / CellWidth) * CellWidth + HalfCell, Z};
            Yaw = 0.0f;
        }
        else
        {
            Pivot = {std::floor(P.X / CellWidth) * CellWidth + HalfCell, CY, Z};
            Yaw = 90.0f;
        }
    }
    ZorvTrapSystem::PlaceThrown(World, *Instigator, ZorvTraps::ZapperContextItemPath(), Attachment, Pivot, Pivot,
                                FRotator{0.0f, Yaw, 0.0f}, Yaw);
}

} // namespace vorel
