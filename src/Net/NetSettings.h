#pragma once

#include "Core/Setting.h"

#include <limits>

namespace vorel::NetSettings
{

// Connections and packets.
inline const FFloatSetting ConnectionTimeout{"NET_CONNECTION_TIMEOUT", 30.0f,
                                             "seconds without a packet before a logged-in client is closed; 0 "
                                             "or less: never"};
inline const FFloatSetting InitialConnectTimeout{"NET_INITIAL_CONNECT_TIMEOUT", 120.0f,
                                                 "seconds without a packet before a client that has not logged "
                                                 "in is closed; 0 or less: never"};
// A peer that sends but never acknowledges would keep every packet's
// acknowledgement and channel records (and the reliable bunches in them)
// until the sequence numbers wrap. A client whose link loses packets still
// reports each one, delivered or lost, within a round trip of a packet that
// gets through; at 120 packets a second the default is 34 s of sending with
// not one report, longer than the connection timeout lets a silent client
// stay. Above 8,191 it bounds nothing: a header reports no further back.
inline const FIntSetting MaxUnacknowledgedPackets{"NET_MAX_UNACKED_PACKETS", 4096, FSettingAtLeast{1},
                                                  "packets sent to a client and neither acknowledged nor reported "
                                                  "lost, beyond which it is closed"};
inline const FSwitchSetting StrictClose{"NET_STRICT_CLOSE", ESettingSwitch::OnOnlyIfOne,
                                        "a close request without a reason closes the connection"};
inline const FOptionalTextSetting HandlerComponents{"NET_HANDLER_COMPONENTS",
                                            "the packet handler chain, \",\"-separated; unset or empty: zenth, "
                                            "aes, stateless"};
inline const FSwitchSetting ZenthOutgoing{"ZENTH_OUTGOING", ESettingSwitch::OnUnlessZero,
                                          "Zenth compression of the packets the server sends"};
inline const FSwitchSetting ZenthManaged{"ZENTH_MANAGED", ESettingSwitch::OnOnlyIfOne,
                                         "use the program's own Zenth coders even where the native library "
                                         "loads"};
inline const FOptionalIntSetting MaxPartialBunchBytes{"NET_MAX_PARTIAL_BUNCH_BYTES", "65536, the largest bunch",
                                                      "most bytes a channel joins from one bunch's parts, 1 to "
                                                      "65536"};
inline const FOptionalIntSetting MaxPartialBunches{"NET_MAX_PARTIAL_BUNCHES", "256",
                                                   "most parts of one bunch a channel joins; at least 1"};
// A flood faster than the tick drains would otherwise grow the queue
// without end. Each queued datagram holds a slot of about 1 KiB, so the
// default holds at most about 17 MiB: a second and more of a full match's
// traffic (100 players at 120 packets a second) behind a stalled tick.
inline const FIntSetting ReceiveQueueMax{"NET_RECEIVE_QUEUE_MAX", 16384, FSettingAtLeast{1},
                                         "most received datagrams waiting for the tick; more are dropped and "
                                         "counted"};
inline const FSwitchSetting AsyncLoad{"NET_ASYNC_LOAD", ESettingSwitch::OnUnlessZero,
                                      "collect the GUIDs a client must map before a bunch that refers to them"};

// The replication pass (the driver reads these once).
inline const FSwitchSetting RepTick{"REP_TICK", ESettingSwitch::OnUnlessZero, "run the replication pass"};
inline const FFloatSetting RelevancyScanInterval{"REL_SCAN_INTERVAL", 0.1f,
                                                 "seconds between relevancy scans of a connection"};
inline const FSwitchSetting ParallelReplication{"REP_PARALLEL", ESettingSwitch::OnUnlessZero,
                                                "update connections on the replication workers"};
inline const FFloatSetting ParallelReplicationMin{"REP_PARALLEL_MIN", 4.0f,
                                                  "fewest connections of a parallel pass, truncated to an "
                                                  "integer"};
inline const FFloatSetting ParallelReplicationThreads{"REP_PARALLEL_THREADS", 8.0f,
                                                      "most participants of a parallel pass (the tick thread "
                                                      "included), truncated to an integer"};
inline const FSwitchSetting ParallelReplicationDebug{"REP_PARALLEL_DEBUG", ESettingSwitch::OnOnlyIfOne,
                                                     "time each connection of a parallel pass"};
inline const FSwitchSetting Dormancy{"NET_DORMANCY", ESettingSwitch::OnUnlessZero,
                                     "close the channels of dormant actors"};
inline const FSwitchSetting FlushTimingDebug{"FLUSH_TIMING_DEBUG", ESettingSwitch::OnOnlyIfOne,
                                             "time each TickFlush"};
inline const FFloatSetting CameraViewpointTimeout{
    "CAMERA_VIEWPOINT_TIMEOUT", std::numeric_limits<float>::infinity(), ESettingNumber::GroupedDigits,
    "seconds a client's reported camera stays its view point; negative: never"};
inline const FIntSetting NewlyRelevantPerTick{"NEWLY_RELEVANT_PER_TICK", 4,
                                              "channels a connection may open per pass; 0 or less: none"};

} // namespace vorel::NetSettings
