#pragma once

#include "Replication/FastArraySerializer.h"
#include "Replication/FastArraySerializerWriter.h"
#include "Replication/NetFastTArrayBaseState.h"
#include "Replication/PayloadWriterRef.h"

#include <cstdint>
#include <new>
#include <string_view>

namespace vorel
{

class AActor;

// What a class's custom-delta writer asks of the channel it writes for: the
// client's base of a field, and the field's frame in the payload.
class FCustomDeltaSink
{
public:
    // The client's base state of a field, made on first use.
    virtual FNetFastTArrayBaseState& BaseStateFor(std::string_view FieldName) = 0;
    // One field frame (index in the class's net field chain, bit count,
    // bits). False, and nothing written, when the chain lacks the name or the
    // writer wrote nothing.
    virtual bool WriteField(std::string_view FieldName, FCustomDeltaFieldWriter FieldWriter) = 0;

protected:
    ~FCustomDeltaSink() = default;
};

// The custom-delta fields of one class (FReplicatedClassDecl::CustomDelta):
// the writer of its fields into the opening bunch and the update bunches,
// with per-channel state of its own when it needs one (made with the
// channel's block state, ComponentBlock.h).
struct FCustomDeltaFields
{
    uint16_t StateSize = 0;
    uint16_t StateAlign = 1;
    void (*Construct)(void* State) = nullptr;
    void (*Destroy)(void* State) = nullptr;
    // Writes the fields this client lacks; true when any was written.
    bool (*Write)(FCustomDeltaSink& Sink, const AActor& Actor, void* State) = nullptr;
    // The bunch the fields rode in was handed on (true) or dropped.
    void (*Committed)(void* State, bool bSent) = nullptr;
};

// The fields of a class whose writer keeps nothing between bunches.
template <bool (*WriteFields)(FCustomDeltaSink&, const AActor&)>
inline constexpr FCustomDeltaFields StatelessCustomDeltaFields{
    0, 1, nullptr, nullptr,
    [](FCustomDeltaSink& Sink, const AActor& Actor, void*) { return WriteFields(Sink, Actor); }, nullptr};

// The fields of a class whose writer keeps a TState per channel.
template <typename TState, bool (*WriteFields)(FCustomDeltaSink&, const AActor&, TState&),
          void (*CommitFields)(TState&, bool)>
inline constexpr FCustomDeltaFields StatefulCustomDeltaFields{
    uint16_t(sizeof(TState)),
    uint16_t(alignof(TState)),
    [](void* State) { new (State) TState(); },
    [](void* State) { static_cast<TState*>(State)->~TState(); },
    [](FCustomDeltaSink& Sink, const AActor& Actor, void* State) {
        return WriteFields(Sink, Actor, *static_cast<TState*>(State));
    },
    [](void* State, bool bSent) { CommitFields(*static_cast<TState*>(State), bSent); }};

// One fast array as one field, against what this client holds of it. The
// client holding the array's key means an empty delta: the usual case of an
// always-tried field, decided before the field's frame is begun.
template <typename TItem, typename FPlain, typename FDelta>
bool WriteFastArrayField(FCustomDeltaSink& Sink, std::string_view FieldName, const FFastArraySerializer<TItem>& Array,
                         FPlain Plain, FDelta Delta)
{
    FNetFastTArrayBaseState& Base = Sink.BaseStateFor(FieldName);
    if (Base.WasSent() && Base.ArrayReplicationKey == Array.ArrayReplicationKey) return false;
    return Sink.WriteField(FieldName, [&](FRepWriter& Field) {
        return FFastArraySerializerWriter::WriteDelta(Field, Array, Base, Plain, Delta);
    });
}

} // namespace vorel
