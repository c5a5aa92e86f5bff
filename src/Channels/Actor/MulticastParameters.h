#pragma once

#include "Replication/RepWriter.h"

#include <cstdint>

namespace vorel
{

class FBitWriter;
class FClassNetCache;
class UObject;
class UPackageMapClient;
struct FFieldNetCache;

// A multicast's parameters, written once for every connection that takes it.
// A multicast is its sender called on the object's channel of every
// connection that has one, with the same values each time (a shot's cue, an
// explosion's, a damage cue): each call wrote the same parameters again, and
// a shot-heavy match sends thousands a tick. While one of these is open on a
// thread, the first RPC sent for an object and field keeps its payload (the
// empty property block and the field with its parameters); the next send of
// the same RPC for the same object through another connection of the same
// driver takes that payload as it stands, once that connection's package map
// has noted the references it names (the exports and must-be-mapped marks
// each client keeps; UPackageMapClient::NoteReferenceWrittenAlike). What each
// connection receives is what it would have written itself; a payload one
// map writes otherwise (a reference written as an export) is not kept.
//
// Open one only around a loop that sends every connection the same values.
// Per thread; what a scope kept goes when it or one inside it closes. The
// kept payloads' buffers stay with the thread, so a multicast allocates
// nothing once they have grown.
class FMulticastParameters
{
public:
    FMulticastParameters();
    ~FMulticastParameters();
    FMulticastParameters(const FMulticastParameters&) = delete;
    FMulticastParameters& operator=(const FMulticastParameters&) = delete;

    // Whether one is open on this thread.
    static bool IsOpen();

    // The RPC sender's side, while one is open. TakeKept: the payload kept
    // for the RPC (Field of Cache) on Object for a map of the same GUID cache
    // as PackageMap; when found, PackageMap has noted its references and
    // Payload (empty) holds it. Keep: keeps the payload PackageMap's
    // connection wrote, whose references Record holds, unless another map
    // would write it otherwise.
    static bool TakeKept(const UObject* Object, const FFieldNetCache& Field, const FClassNetCache& Cache,
                         UPackageMapClient& PackageMap, FBitWriter& Payload);
    static void Keep(const UObject* Object, const FFieldNetCache& Field, const FClassNetCache& Cache,
                     const UPackageMapClient& PackageMap, const FBitWriter& Payload,
                     const FRepReferenceRecord& Record);

    // How many sends on this thread took a kept payload (tests read it).
    static int64_t NumTaken();
};

} // namespace vorel
