#pragma once

namespace vorel
{

class AActor;

// The building-actor classes that nothing breaks as map scenery: what a
// player opens or buys from (the searchable container, the supply crate,
// the supply llama, the vending machine) and a supply crate's balloon. A
// blast's map-prop pass and a vehicle's smashing both leave them alone.
struct ZorvSparedActors
{
    // Exactly one of those classes (subclasses are other actors).
    static bool IsSpared(const AActor& Actor);
};

} // namespace vorel
