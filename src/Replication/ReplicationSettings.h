#pragma once

#include "Core/Setting.h"

namespace vorel::ReplicationSettings
{

// Read from the process-wide settings, never through a world.

// Read at every replication pass (FRepLayout::NewSharedFrame).
inline const FSwitchSetting SharedCompare{"REP_SHARED_COMPARE", ESettingSwitch::OnUnlessZero,
                                          "shared compare frames: connections of one pass share each getter's "
                                          "value"};
// Read once, when the engine first compares inside a shared pass.
inline const FSwitchSetting SkipUnchanged{"REP_SKIP_UNCHANGED", ESettingSwitch::OnUnlessZero,
                                          "a quiet connection skips the properties no one changed since its last "
                                          "compare"};
// Read at every fast-array write.
inline const FSwitchSetting FastArrayDeltaStruct{"FASTARRAY_DELTA_STRUCT", ESettingSwitch::OnUnlessZero,
                                                 "fast arrays are sent as deltas; off: in plain form where they "
                                                 "have one"};
// Read when the declarations are built.
inline const FIntSetting HealthBarDifficulty{"HEALTH_BAR_DIFFICULTY", 1,
                                             "the difficulty rating the health-bar component sends"};
inline const FSwitchSetting VerifyNetFields{"VERIFY_NET_FIELDS", ESettingSwitch::OnUnlessZero,
                                            "check the class net field chains at start-up"};
inline const FSwitchSetting VehicleRpcDecode{"VEHICLE_RPC_DECODE", ESettingSwitch::OnOnlyIfOne,
                                             "decode the vehicles' client RPCs"};

} // namespace vorel::ReplicationSettings
