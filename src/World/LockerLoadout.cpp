#include "World/LockerLoadout.h"

#include "Core/ValueRecord.h"

#include <fmt/format.h>

namespace vorel
{

size_t FLockerVariant::GetHashCode() const
{
    return FRecordHash().Text(ChannelTag).Text(ActiveTag).Text(ItemPath).Get();
}

std::string FLockerVariant::ToString() const
{
    return fmt::format("FLockerVariant {{ ChannelTag = {}, ActiveTag = {}, ItemPath = {} }}", ChannelTag.value_or(""),
                       ActiveTag.value_or(""), ItemPath.value_or(""));
}

} // namespace vorel
