#pragma once

#include "Core/Setting.h"

namespace vorel::CoreSettings
{

// The mode whose preset the settings merge applies (matched ignoring case and
// surrounding white space); the game mode reads its late-game rules from it.
inline const FOptionalTextSetting Mode{"MODE",
                                       "the match mode: its preset, and \"lategame\" selects the late-game rules"};

// Process settings, read once.
inline const FSwitchSetting TickWatchdog{"TICK_WATCHDOG", ESettingSwitch::OnUnlessZero,
                                         "report world ticks slower than TICK_WATCHDOG_MS"};
inline const FFloatSetting TickWatchdogMs{"TICK_WATCHDOG_MS", 1000.0f, ESettingNumber::GroupedDigits,
                                          "milliseconds a tick may take before it is reported; only above 0"};
inline const FSwitchSetting NetVerbose{"NET_VERBOSE", ESettingSwitch::OnOnlyIfOne, "the verbose network log"};
inline const FOptionalFlagSetting RepLog{"REP_LOG", "on (off in the match benchmark)",
                                         "the replication lines of the verbose network log"};
inline const FOptionalTextSetting RepMovementScale{
    "REP_MOVEMENT_SCALE", "the default location precision: exactly \"1\" or \"10\" choose the coarser ones"};
inline const FOptionalTextSetting TimeOfDayManagerClass{
    "TODM_CLASS", "asset class path of the time-of-day manager, used when not empty"};

} // namespace vorel::CoreSettings
