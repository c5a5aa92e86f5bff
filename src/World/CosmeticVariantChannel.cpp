#include "World/CosmeticVariantChannel.h"

#include "Core/Object.h"

#include <fmt/format.h>

namespace vorel
{

std::string FCosmeticVariantChannel::ToString() const
{
    return fmt::format("FCosmeticVariantChannel {{ ChannelTag = {}, ActiveTag = {}, ItemDefinition = {} }}",
                       ChannelTag.ToString(), ActiveTag.ToString(),
                       ItemDefinition != nullptr ? ItemDefinition->Name.ToString() : "null");
}

} // namespace vorel
