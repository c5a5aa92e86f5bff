#pragma once

#include "Core/Vector.h"

#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace vorel
{

class AActor;

// What a sweep hit, in words. The static geometry sets name their hits with
// constants, which the name only views (a fresh record and every improvement
// cost no allocation); a moving body is named after its actor, a text the
// name owns and shares with the record's copies.
class FSweepHitName
{
public:
    constexpr FSweepHitName() = default;
    // Texts with static storage only.
    constexpr FSweepHitName(const char* Static) : Text(Static) {}
    constexpr FSweepHitName(std::string_view Static) : Text(Static) {}
    static FSweepHitName Owning(std::string Name);

    std::string_view View() const { return Text; }
    bool IsEmpty() const { return Text.empty(); }

    friend bool operator==(const FSweepHitName& A, const FSweepHitName& B) { return A.Text == B.Text; }
    friend std::ostream& operator<<(std::ostream& Out, const FSweepHitName& Name);

private:
    std::string_view Text;
    // Set for an owned text, which Text views.
    std::shared_ptr<const std::string> Owned;
};

// The result of a sphere sweep and the accumulator that every geometry set
// it consults improves in place: the first thing the sphere touches, or the
// deepest thing it already overlaps where it starts.
//
struct FSweepHit
{
    // While nothing is hit; any contact time is smaller.
    static constexpr float NoHitTime = std::numeric_limits<float>::max();

    FSweepHitName Name;
    // The actor hit; null for every static geometry set.
    AActor* Actor = nullptr;
    // The fraction of the delta at first contact; may exceed 1, so a caller
    // that wants the segment only compares it with 1 itself.
    float Time = NoHitTime;
    // How deep the sphere overlaps at its start; 0 unless bStartPenetrating.
    float PenetrationDepth = 0.0f;
    bool bStartPenetrating = false;
    // Unit normal of the touched surface, towards the sphere.
    FVector Normal;
    // The touched point (on a sphere or capsule shape, its centre or axis).
    FVector Location;

    // The two ways a primitive may change the record; each returns whether it
    // did. A contact needs a strictly earlier time and no start overlap; an
    // overlap needs a deeper one than any held, and blocks later contacts.
    bool RecordContact(float InTime, const FVector& InNormal, const FVector& Point)
    {
        if (bStartPenetrating || !(InTime < Time)) return false;
        Time = InTime;
        Normal = InNormal;
        Location = Point;
        return true;
    }
    bool RecordOverlap(float Depth, const FVector& InNormal, const FVector& Point)
    {
        if (bStartPenetrating && Depth <= PenetrationDepth) return false;
        bStartPenetrating = true;
        PenetrationDepth = Depth;
        Normal = InNormal;
        Location = Point;
        Time = 0.0f;
        return true;
    }

    bool operator==(const FSweepHit&) const = default;
    std::string ToString() const;

    // How ToString names the hit actor, which the physics knows only by
    // pointer: the world's layer hands it the function once, before the
    // program starts; without one an actor is "an actor".
    using FActorNamer = std::string (*)(const AActor& Actor);
    static void NameActorsWith(FActorNamer Namer);
};

} // namespace vorel
