#pragma once

#include "Core/Vector.h"
#include "Physics/PhysicsScene.h"
#include "Physics/SweepHit.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;

// The bodies that move during a match (the mech, vehicles, supply llamas,
// rifts, fiends and players), each an upright capsule that its class's
// gameplay record gives the scene, swept by the same kind of sphere as the
// combined sweep; callers that want moving bodies too sweep both and compare
// the two times.
class FDynamicBodies
{
public:
    // An upright capsule met within the sweep: the time and the body's normal there.
    struct FCapsuleHit
    {
        bool bHit = false;
        float Time = 0.0f;
        FVector Normal;

        bool operator==(const FCapsuleHit&) const = default;
        std::string ToString() const;
    };

    // The sizes of the bodies whose classes do not take theirs from a setting
    // or a profile.
    static constexpr float MechRadius = 145.0f;
    static constexpr float MechHalfHeight = 250.0f;
    static constexpr float LlamaRadius = 55.0f;
    static constexpr float LlamaHalfHeight = 87.0f;
    static constexpr float RiftRadius = 210.0f;
    static constexpr float RiftHalfHeight = 450.0f;
    // A rift's body stands this far above its location.
    static constexpr float RiftLift = 400.0f;
    static constexpr float PlayerRadius = 36.0f;

    // Every moving body of the scene, in its order: among bodies met at the
    // same time the earlier one wins. A and B are left out; PlayerHalfHeight
    // is a player's capsule. The result never overlaps at its start.
    static FSweepHit Sweep(IPhysicsScene& Scene, const AActor* IgnoreA, const AActor* IgnoreB, float StartX,
                           float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius,
                           float PlayerHalfHeight);

    // The bodies one Sweep would find, in the driver's order: gathered once
    // for the many sweeps of a tick during which no body moves or goes.
    struct FBodySet
    {
        using FBody = FBodyCapsule;
        std::vector<FBody> Bodies;
    };
    static void Gather(IPhysicsScene& Scene, float PlayerHalfHeight, FBodySet& Out);
    // Sweep over a gathered set, whose actors still live.
    static FSweepHit Sweep(const FBodySet& Set, const AActor* IgnoreA, const AActor* IgnoreB, float StartX,
                           float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius);
    // The capsule of radius Radius whose axis runs HalfHeight below and above
    // Centre, met within the sweep (0 ≤ time ≤ 1); a start inside it is not
    // reported, and a half height below 0 counts as 0.
    static FCapsuleHit SweepCapsule(const FVector& Start, const FVector& Delta, const FVector& Centre, float Radius,
                                    float HalfHeight);
    // The vertical extent of a rift's body (bottom, top): z − 50 to z + 850.
    static std::pair<float, float> RiftSpan(const FVector& RiftLocation);
};

} // namespace vorel
