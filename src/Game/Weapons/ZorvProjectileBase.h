#pragma once

#include "Core/Object.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Physics/HitResult.h"
#include "World/Actor.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class UWorld;

// A named point of a projectile that another actor can refer to over the
// network: the vehicle tow hook anchors its cable to one.
class UZorvProjectileCollisionComponent : public UObject
{
    VOREL_CLASS(UZorvProjectileCollisionComponent)

    bool IsSupportedForNetworking() const override { return true; }
};

// Every projectile the server flies: thrown items, weapon grenades, bullets,
// arrows, hooks and vehicle shots. The replicated fields carry the names the
// clients know; the rest is the server's own flight state. Projectiles are
// relevant to every connection.
class AZorvProjectileBase : public AActor
{
    VOREL_CLASS(AZorvProjectileBase)

    // Run once at the first contact of a flight (then cleared), with the
    // contact normal; the contact point is FlightPosition.
    using FFirstContactHandler = std::function<void(UWorld&, AZorvProjectileBase&, const FVector&)>;

    static constexpr std::string_view ExplodingArrowClassName = "B_Prj_Arrow_ExplodeOnImpact_Orvane_C";
    static constexpr std::string_view TntClassName = "B_Prj_Orvane_TNT_C";

    AZorvProjectileBase();

    // The class's own name (the class path after its last "."), compared
    // exactly: a derived class under another name is neither.
    bool IsExplodingArrow() const;
    bool IsTnt() const;
    std::string_view ClassName() const;

    // The anchor component, made on the first call under the name the text
    // parses to (none: the object system picks one); later calls return the
    // first one whatever name they give.
    UZorvProjectileCollisionComponent* GetOrCreateAnchorComponent(std::optional<std::string_view> Name);

    // Readies a projectile whose flight the server steps itself: its movement
    // replicated at whole units, and its velocity the one the flight sets
    // (the movement gathering derives none from the steps).
    void BeginServerFlight();

    // ---- Fields, in the order the class declares them ------------------------------------

    // Replicated: the world time of a TNT stick's fuse.
    float DetonationTime = 0.0f;
    // What was thrown or fired: effects and explosion stats go by it.
    std::optional<std::string> ItemName;
    // Replicated: the vehicle whose shot this is.
    TWeakObjectPtr<AActor> OwningVehicle;
    // Replicated (zero while absent): where an exploding arrow went off.
    std::optional<FVector> HitLocation;
    // Replicated: the orientation of a stuck arrow.
    FRotator HitRotation;
    FFirstContactHandler OnFirstContact;
    // The pawn holding a TNT stick; the flight pauses while it is set.
    TWeakObjectPtr<APawn> HeldBy;
    // Replicated (an empty record while absent): the hit that ended a flown shot.
    std::optional<FHitResult> SimulationStoppingHit;
    UZorvProjectileCollisionComponent* AnchorComponent = nullptr;
    FVector FlightPosition;
    // Where a trap's visual dart left its trap.
    FVector LaunchLocation;
    FVector BounceNormal{0.0f, 0.0f, 1.0f};
    // Replicated: raised when a held TNT stick is thrown again.
    int32_t ResumeSimulationCount = 0;
    // Replicated; 0 on this server, so left out of the first bunch.
    float ReplicatedMaxSpeed = 0.0f;
    float GravityScale = 0.0f;
    // At or above 0: the first bounce pulls the fuse in to now plus this.
    float FuseAfterFirstBounce = -1.0f;
    // Above 0: every new bounce raises the gravity scale by this.
    float GravityScalePerBounce = 0.0f;
    int32_t BouncesCounted = 0;
    float ExplodeAt = 0.0f;
    float DestroyAt = 0.0f;
    int32_t BounceCount = 0;
    float LastImpactFraction = 1.0f;
    int32_t ContactLogCount = 0;
    float FlightYaw = 0.0f;
    float ThrowerFloorZ = -std::numeric_limits<float>::infinity();
    // Replicated: an exploding arrow stuck in a pawn.
    bool HitPlayer = false;
    bool AlwaysPublishMovement = false;
    // Replicated, set together when the projectile goes off.
    bool bHasExploded = false;
    bool bIsBeingKilled = false;
    // After five bounces the item's deploy rule decides whether it goes off.
    bool CheckDeployableLanding = true;
    bool Sliding = false;
    bool ArmedOnHit = false;
    std::optional<float> GravityScaleOverride;
    std::optional<float> BouncinessOverride;
    std::optional<float> BounceFrictionOverride;
    std::optional<float> ExplosionRadiusOverride;
    std::optional<float> PlayerDamageOverride;
    std::optional<float> EnvironmentDamageOverride;
    FVector LastImpactNormal{0.0f, 0.0f, 1.0f};
};

} // namespace vorel
