#include "Net/ChannelSchedule.h"

#include "Net/Channels/Channel.h"

#include <algorithm>

namespace vorel
{

void FChannelSchedule::Add(UChannel& Channel)
{
    Channel.ScheduleSlot = static_cast<int32_t>(Entries.size());
    FChannelScheduleEntry& Entry = Entries.emplace_back();
    Entry.Channel = &Channel;
}

void FChannelSchedule::RemoveAt(size_t Index)
{
    Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(Index));
}

FChannelScheduleEntry* FChannelSchedule::Find(UChannel& Channel)
{
    if (Channel.ScheduleSlot < 0 || Entries.empty()) return nullptr;
    size_t Slot = std::min(static_cast<size_t>(Channel.ScheduleSlot), Entries.size() - 1);
    while (Entries[Slot].Channel != &Channel)
    {
        if (Slot == 0) return nullptr;
        --Slot;
    }
    Channel.ScheduleSlot = static_cast<int32_t>(Slot);
    return &Entries[Slot];
}

} // namespace vorel
