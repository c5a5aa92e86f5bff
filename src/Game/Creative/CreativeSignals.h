#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class ABuildingActor;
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
};

} // namespace vorel
