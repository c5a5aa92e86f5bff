#pragma once

#include "Core/ObjectArray.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vorel
{

class UChannel;

// What a replication pass knows of one open channel without reading the
// channel. A match holds tens of thousands of channels, far more than the
// caches, and in most passes most of them are not due: deciding that from the
// channel itself cost the pass a wait for three of the channel's cache lines
// each, where an entry here is under two thirds of one line, read in order.
struct FChannelScheduleEntry
{
    UChannel* Channel = nullptr;
    // The channel's actor; unset for an entry the pass has nothing for.
    FObjectHandle Actor;
    // The actor's net-update counter as the channel last saw it.
    int32_t SeenUpdateCounter = 0;
    // Before this time, and while the actor's update counter is still
    // SeenUpdateCounter, an update pass of the channel stops at its gate.
    float WakeTime = Always;

    // Due but unchanged, decided here too. Most due updates of a match find
    // nothing to send (an actor that every viewer sees at the default rate
    // and that rarely changes); reading the channel to find that out cost
    // each of them a dozen of the channel's lines. QuietFrame is -1, or the
    // shared compare frame in which the channel's last update found its
    // actor's shadow in step with the actor and had nothing else to do, and
    // whose class does nothing else in an update; nothing has changed the
    // shadow since. A due update then sends nothing as long as the actor has
    // not changed since that frame (the word its evaluations keep in the
    // driver's network-object list says so), its per-connection properties
    // and its replicated-property set are the ones the channel compared
    // (Role, RemoteRole, PropertySetVersion); its schedule step needs the
    // class's frequency cap and the channel's phase (FrequencyCap, Phase).
    int32_t QuietFrame = -1;
    float FrequencyCap = 0.0f;
    float Phase = 0.0f;
    int32_t PropertySetVersion = 0;
    uint8_t Role = 0;
    uint8_t RemoteRole = 0;

    // An entry that every pass looks at, until its channel says otherwise.
    static constexpr float Always = -std::numeric_limits<float>::infinity();
    // An entry no pass needs to look at again (no actor): a channel that
    // replicates no actor, or one that is closing, which it stays.
    static constexpr float Never = std::numeric_limits<float>::infinity();
};

// A connection's schedule: an entry per open channel, in the order of the
// connection's open-channel list (the order a pass considers channels in,
// and so the order their bunches are written in). The connection keeps it in
// step with that list; the replication pass keeps the entries true.
class FChannelSchedule
{
public:
    // A newly opened channel, looked at by the next pass.
    void Add(UChannel& Channel);
    // The entry at Index of the open-channel list, taken out with its channel.
    void RemoveAt(size_t Index);
    void Clear() { Entries.clear(); }

    // The channel's entry, or null when it has none. Found from the place the
    // channel had when it was added: entries only ever move towards the front
    // (as channels before them close), so the search walks back from there
    // over the channels closed since.
    FChannelScheduleEntry* Find(UChannel& Channel);

    size_t Num() const { return Entries.size(); }
    FChannelScheduleEntry& operator[](size_t Index) { return Entries[Index]; }
    const FChannelScheduleEntry& operator[](size_t Index) const { return Entries[Index]; }

private:
    std::vector<FChannelScheduleEntry> Entries;
};

} // namespace vorel
