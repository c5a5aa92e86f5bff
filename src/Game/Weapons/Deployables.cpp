#include "Game/Weapons/Deployables.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "World/Pawn.h"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <stdexcept>
#include <vector>

namespace vorel
{

namespace
{

struct FDeployableRow
{
    std::string_view Item;
    std::vector<FDeployed> Pieces;
};

const std::vector<FDeployableRow>& DeployableRows()
{
    static const std::vector<FDeployableRow> Rows{
        {ZorvDeployables::SnowmanDisguise,
         {{"/Game/Orvane/Items/Consumables/SneakySnowman/B_SneakySnowman_Prop.B_SneakySnowman_Prop_C", 0.0f, false,
           0.0f, false, false, 1.0f}}},
        {ZorvDeployables::TwoPieceItem,
         {{"/Game/Orvane/Items/Consumables/DeepDish/B_DeepDish_Core.B_DeepDish_Core_C", 0.0f, true, 30.0f, false,
           false, 0.4f},
          {"/Game/Orvane/Items/Consumables/DeepDish/B_DeepDish_Main.B_DeepDish_Main_C", 0.0f, true, 30.0f, true, true,
           1.0f}}},
        {ZorvDeployables::FireworksMortar,
         {{"/Game/Orvane/Items/Consumables/FireworksMortar/B_FireworksMortar_Holder.B_FireworksMortar_Holder_C", 5.0f,
           true, 0.0f, false, false, 1.0f}}},
        // Players' weapons can break the marker; the strike it calls spares
        // it (ZorvAirstrike), though its first rockets land on it.
        {ZorvDeployables::AirstrikeMarker,
         {{"/Game/Orvane/Items/Consumables/AppleSauce/B_AppleSauce_RocketSpawner.B_AppleSauce_RocketSpawner_C", 0.0f,
           true, 20.0f, false, false, 1.0f}}},
    };
    return Rows;
}

std::string OptionalText(const std::optional<float>& Value)
{
    return Value ? fmt::format("{}", *Value) : std::string("null");
}

} // namespace

std::string FDeployed::ToString() const
{
    return fmt::format("FDeployed {{ ClassPath = {}, ZOffset = {}, GameplayActor = {}, Lifespan = {}, "
                       "Indestructible = {}, GoesWithFirst = {}, Scale = {} }}",
                       ClassPath, ZOffset, GameplayActor, Lifespan, Indestructible, GoesWithFirst, Scale);
}

std::string FDeployRule::ToString() const
{
    return fmt::format("FDeployRule {{ MinFloorNormalZ = {}, FlightYawOffset = {} }}", OptionalText(MinFloorNormalZ),
                       OptionalText(FlightYawOffset));
}

std::span<const FDeployed> ZorvDeployables::For(std::optional<std::string_view> ItemName)
{
    if (!ItemName) return {};
    for (const FDeployableRow& Row : DeployableRows())
        if (FCaseFoldEqual{}(Row.Item, *ItemName)) return Row.Pieces;
    return {};
}

std::optional<FDeployRule> ZorvDeployables::RuleFor(std::optional<std::string_view> ItemName)
{
    if (!ItemName || !FCaseFoldEqual{}(*ItemName, SnowmanDisguise)) return std::nullopt;
    return FDeployRule{0.65f, -90.0f};
}

AActor* ZorvProjectileSystem::Deploy(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location)
{
    const std::span<const FDeployed> Pieces = ZorvDeployables::For(Projectile.ItemName);
    if (Pieces.empty() || !World.Options[ProjectileSettings::Deployables]) return nullptr;
    AActor* First = nullptr;
    for (const FDeployed& Piece : Pieces)
    {
        AActor* Actor = DeployOne(World, Projectile, Location, Piece);
        if (Actor == nullptr) continue;
        if (First == nullptr)
            First = Actor;
        else if (Piece.GoesWithFirst)
            if (auto* Core = Cast<AZorvDeployedActor>(First)) Core->AttachedPieces.emplace_back(Actor);
    }
    return First;
}

AActor* ZorvProjectileSystem::DeployOne(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location,
                                        const FDeployed& Piece)
{
    try
    {
        const FVector At{Location.X, Location.Y, Location.Z + Piece.ZOffset};
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        UClass* Class = nullptr;
        if (Piece.GameplayActor)
            Class = GUClassArray::StaticClassForPath<AZorvDeployedActor>(Piece.ClassPath);
        else if (ABuildingActor::BuildingTypeFromClassPath(Piece.ClassPath) == EZorvBuildingType::Wall)
            Class = GUClassArray::StaticClassForPath<ABuildingWall>(Piece.ClassPath);
        else
            Class = GUClassArray::StaticClassForPath<ABuildingActor>(Piece.ClassPath);
        AActor* Actor = World.SpawnActor(Class, Params);
        if (Actor == nullptr)
        {
            Log::Format("ZorvProjectileSystem: SpawnActor returned null for '{}'", Piece.ClassPath);
            return nullptr;
        }
        if (Piece.GameplayActor ? Cast<AZorvDeployedActor>(Actor) == nullptr : Cast<ABuildingActor>(Actor) == nullptr)
            throw std::logic_error("the spawned actor is not of the piece's class");
        Actor->SetActorLocation(At);
        if (Piece.Scale != 1.0f) Actor->Scale3D = FVector{Piece.Scale, Piece.Scale, Piece.Scale};
        if (auto* Deployed = Cast<AZorvDeployedActor>(Actor))
        {
            Deployed->ClassPath = Piece.ClassPath;
            Deployed->Indestructible = Piece.Indestructible;
        }
        const std::optional<FDeployRule> Rule = ZorvDeployables::RuleFor(Projectile.ItemName);
        if (Rule && Rule->FlightYawOffset)
            Actor->Rotation = FRotator{0.0f, Projectile.FlightYaw + *Rule->FlightYawOffset, 0.0f};
        else if (const APawn* Thrower = Projectile.Instigator.Get())
            Actor->Rotation = FRotator{0.0f, Thrower->Rotation.Yaw, 0.0f};
        Actor->Role = ENetRole::Authority;
        Actor->SetReplicates(true);
        if (Piece.Lifespan > 0.0f)
            StateOf(World).Deployed.push_back(FDeployedLifespan{Actor, World.TimeSeconds + Piece.Lifespan});
        Log::Format("ZorvProjectileSystem: {} deployed '{}' at {} ({}{}{}).", Projectile.ItemName.value_or(""),
                    Piece.ClassPath, At.ToString(),
                    Piece.GameplayActor ? "BuildingGameplayActor layout" : "building-piece layout",
                    Piece.Lifespan > 0.0f ? fmt::format(", {}s", FormatFixed(Piece.Lifespan, 0)) : std::string(),
                    Piece.Indestructible ? ", indestructible" : "");
        return Actor;
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvProjectileSystem: could not deploy '{}' - {}", Piece.ClassPath, Error.what());
        return nullptr;
    }
}

void ZorvProjectileSystem::ReapDeployed(FProjectileState& State, float Now)
{
    std::vector<FDeployedLifespan>& Deployed = State.Deployed;
    for (size_t Index = Deployed.size(); Index-- > 0;)
    {
        if (Deployed[Index].ExpiresAt > Now) continue;
        AActor* Actor = Deployed[Index].Actor.Get();
        Deployed.erase(Deployed.begin() + std::ptrdiff_t(Index));
        if (Actor == nullptr || Actor->bActorIsBeingDestroyed) continue;
        Log::Format("ZorvProjectileSystem: deployed '{}' reached the end of its lifespan - taking it off the wire.",
                    Actor->Name.ToString());
        Actor->Destroy();
    }
}

} // namespace vorel
