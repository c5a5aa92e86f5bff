#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

// One piece a deployable item puts down where it lands.
struct FDeployed
{
    std::string ClassPath;
    float ZOffset = 0.0f;
    // An AZorvDeployedActor; otherwise a plain building actor.
    bool GameplayActor = false;
    // Seconds until it is removed; 0 keeps it.
    float Lifespan = 0.0f;
    bool Indestructible = false;
    // Attached to the item's first piece and destroyed with it.
    bool GoesWithFirst = false;
    float Scale = 1.0f;

    bool operator==(const FDeployed&) const = default;
    std::string ToString() const;
};

// The landing rules of a deployable item.
struct FDeployRule
{
    // It rests only on a surface whose normal's Z exceeds this.
    std::optional<float> MinFloorNormalZ;
    // Its pieces face its last horizontal direction plus this.
    std::optional<float> FlightYawOffset;

    bool operator==(const FDeployRule&) const = default;
    std::string ToString() const;
};

// The fixed table of what deployable items put down; names ignore case.
class ZorvDeployables
{
public:
    static constexpr std::string_view SnowmanDisguise = "Orvane_SneakySnowman";
    static constexpr std::string_view TwoPieceItem = "Orvane_DeepDish";
    static constexpr std::string_view FireworksMortar = "Orvane_FireworksMortar";
    static constexpr std::string_view AirstrikeMarker = "Orvane_AppleSauce";

    // Empty for no name or an item without pieces.
    static std::span<const FDeployed> For(std::optional<std::string_view> ItemName);
    static std::optional<FDeployRule> RuleFor(std::optional<std::string_view> ItemName);
};

} // namespace vorel
