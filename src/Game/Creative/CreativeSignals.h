#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class ABuildingActor;
class APlayerController;
class UWorld;

// The creative signal devices: which of the four kinds a class path names.
class ZorvCreativeSignals
{
public:
    // 1 when the path ends with ".bp_creative_trigger_c", 2 ".bp_creative_button_c",
    // 3 ".bp_hudmessage_c", 4 ".bp_creative_scoremanager_c" (ignoring case,
    // in that order), 0 otherwise and for no path.
    static int32_t KindOf(std::optional<std::string_view> ClassPath);

    // Damage reaching a signal device. Only a trigger would react, firing
    // when its options let damage trigger it; triggers fire nothing until
    // the signal model is part of the server. The device's health is never
    // lowered on this path.
    static void OnDamaged(UWorld&, ABuildingActor&) {}

    static void Tick(UWorld&, float) {}
    // A signal device hearing a message; whether it handled it. Nothing is
    // modelled until the signal devices land.
    static bool OnMessage(UWorld&, ABuildingActor&, std::string_view, APlayerController*) { return false; }
    // A device's signal state and a button pressed; the signal model comes
    // with the creative devices, until then a press fires nothing.
    struct FSignalState
    {
    };
    static FSignalState* Of(UWorld&, ABuildingActor&) { return nullptr; }
    static void Attempt(UWorld&, ABuildingActor&, FSignalState*, APlayerController&, std::string_view) {}
};

} // namespace vorel
