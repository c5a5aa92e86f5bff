#pragma once

#include "Core/RepMovement.h"
#include "Core/Setting.h"

namespace vorel::ItemSettings
{

// ---- Inventory ------------------------------------------------------------------------

// Read from the inventory's world at every quickbar test; 0 or less gives 5.
inline const FIntSetting InventorySlots{"INVENTORY_SLOTS", 5, FSettingAtLeast{1},
                                        "quickbar slots of an inventory (pickaxes take none)"};
// Read once per process, before the stack table's first lookup.
inline const FIntSetting TrapStackSize{"TRAP_STACK_SIZE", 999, FSettingAtLeast{1},
                                       "stack size of the stack-table rows whose size is 0 (the traps)"};

// ---- Pickups --------------------------------------------------------------------------

namespace Detail
{
// A number above 0, capped at 2; anything else the default.
inline float ParseFlyTime(const TSetting<float>& Setting, const std::string* Text)
{
    const std::optional<float> Value = Text != nullptr ? ParseSettingFloat(*Text) : std::nullopt;
    if (!Value || !(*Value > 0.0f)) return Setting.DefaultValue();
    return *Value < 2.0f ? *Value : 2.0f;
}

// A number above 0; anything else the default.
inline float ParsePositive(const TSetting<float>& Setting, const std::string* Text)
{
    const std::optional<float> Value = Text != nullptr ? ParseSettingFloat(*Text) : std::nullopt;
    return Value && *Value > 0.0f ? *Value : Setting.DefaultValue();
}

// A number of 0 or more; anything else the default.
inline float ParseNonNegative(const TSetting<float>& Setting, const std::string* Text)
{
    const std::optional<float> Value = Text != nullptr ? ParseSettingFloat(*Text) : std::nullopt;
    return Value && *Value >= 0.0f ? *Value : Setting.DefaultValue();
}

// Exactly "1" whole units, exactly "100" centimetres, anything else tenths.
inline FQuantizationPreset ParseRepScale(const TSetting<FQuantizationPreset>&, const std::string* Text)
{
    if (Text != nullptr && *Text == "1") return FRepMovement::WholeUnitPrecision;
    if (Text != nullptr && *Text == "100") return FRepMovement::FinePrecision;
    return FRepMovement::CoarsePrecision;
}
} // namespace Detail

// Read once per world, when the world's flight state is made.
inline const TSetting<float> PickupFlyTime{"PICKUP_FLY_TIME", "float",   0.4f, "0.4", &Detail::ParseFlyTime,
                                           "seconds a collected pickup flies to its collector; above 0, at most 2"};
// Read by the actor's relevancy once per pickup, through the pickup's knob.
inline const FOptionalFloatSetting PickupCullDistance{"PICKUP_CULL_DISTANCE", "the actor default of 15000",
                                                      ESettingNumber::Plain,
                                                      "net cull distance of pickups when above 0 (read by AActor)"};

// The toss, read at every use.
inline const TSetting<float> PickupGravity{"PICKUP_GRAVITY", "float", 2800.0f, "2800", &Detail::ParsePositive,
                                           "gravity of a tossed pickup, units/s^2, above 0"};
inline const TSetting<float> PickupMaxSpeed{"PICKUP_MAX_SPEED", "float", 500.0f, "500", &Detail::ParsePositive,
                                            "top speed of a tossed pickup, units/s, above 0"};
inline const TSetting<float> PickupBounciness{"PICKUP_BOUNCINESS", "float", 0.534f, "0.534",
                                              &Detail::ParseNonNegative,
                                              "share of the normal speed a tossed pickup keeps at a bounce"};
inline const TSetting<float> PickupFriction{"PICKUP_FRICTION", "float", 0.5f, "0.5", &Detail::ParseNonNegative,
                                            "share of the tangential speed a bounce takes away"};
inline const TSetting<float> PickupRestClearance{"PICKUP_REST_CLEARANCE", "float", 10.0f, "10",
                                                 &Detail::ParseNonNegative,
                                                 "height of a pickup's location above the point that touches ground"};
inline const FSwitchSetting PickupTossStream{"PICKUP_TOSS_STREAM", ESettingSwitch::OnUnlessZero,
                                             "stream dropped items' arcs to clients and re-simulate them while watched"};
inline const TSetting<FQuantizationPreset> PickupRepScale{
    "PICKUP_REP_SCALE", "\"1\", \"10\" or \"100\"", FRepMovement::CoarsePrecision, "10 (27 bits)",
    &Detail::ParseRepScale, "location precision of a tossed pickup's replicated movement"};

} // namespace vorel::ItemSettings
