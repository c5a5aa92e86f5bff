#pragma once

// stand-in: subsystem 17 (special items and powers)

// The per-tick entry points of the special items and powers, empty until
// their code lands, in the places the world tick and the phase tick keep for
// them.

namespace vorel
{

class APawn;
class AZorvC4;
class AZorvDidodezoMine;
class UObject;
class UWorld;

struct ZorvC4System
{
    static void Tick(UWorld&) {}
    // A stuck charge hit by damage goes off.
    static void OnDamaged(AZorvC4& Charge);
};
struct ZorvPortAZorv { static void Tick(UWorld&) {} };
struct ZorvRiftSystem { static void Tick(UWorld&) {} };
struct ZorvChill { static void Tick(UWorld&) {} };
struct ZorvChugSplash { static void Tick(UWorld&) {} };
struct ZorvJunkRift { static void Tick(UWorld&) {} };
struct ZorvDidodezo
{
    static void Tick(UWorld&) {}
    // A mine hit by damage is set to go off at its next tick.
    static void OnDamaged(AZorvDidodezoMine& Mine);
};
// No disguise is worn yet, so none is knocked off.
struct ZorvSnowmanDisguise
{
    static void Tick(UWorld&, float) {}
    static bool RemoveBush(UWorld&, APawn&) { return false; }
};
struct ZorvShadowForms
{
    static void Tick(UWorld&) {}
    // Shadow-form items vanish when dropped instead of becoming a pickup
    // (ShadowForms.cpp).
    static bool DestroysOnDrop(const UObject* ItemDefinition);
};

} // namespace vorel
