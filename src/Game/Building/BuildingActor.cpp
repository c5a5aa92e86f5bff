// stand-in: subsystem 9 (building, map structures and traps)

#include "Game/Building/BuildingActor.h"

#include "Core/Class.h"
#include "Game/Creative/CreativeSignals.h"

namespace vorel
{

int32_t ABuildingActor::SignalKind() const
{
    int8_t Kind = CachedSignalKind.load(std::memory_order_relaxed);
    if (Kind < 0)
    {
        std::optional<std::string_view> Path;
        if (Class != nullptr && Class->ClassPath) Path = *Class->ClassPath;
        Kind = int8_t(ZorvCreativeSignals::KindOf(Path));
        CachedSignalKind.store(Kind, std::memory_order_relaxed);
    }
    return Kind;
}

} // namespace vorel
