#include "World/CosmeticVariantChannel.h"

#include "Core/Object.h"

#include <fmt/format.h>

namespace vorel
{

std::string FCosmeticVariantChannel::ToString() const
{
    return fmt::format("FCosmeticVariantChannel {{ ChannelTag = {}, ActiveTag = {}, UsedFor = {} }}",
                       ChannelTag.ToString(), ActiveTag.ToString(),
                       UsedFor != nullptr ? UsedFor->Name.ToString() : "null");
}

} // namespace vorel
