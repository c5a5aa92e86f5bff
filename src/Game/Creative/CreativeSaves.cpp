// stand-in: subsystem 15 (creative islands)

#include "Game/Creative/CreativeSaves.h"

#include "Game/Creative/Creative.h"

namespace vorel
{

void ZorvCreativeSaves::OnClaimed(UWorld& World, int32_t Plot, std::string_view, std::string_view, const FVector&,
                                  APlayerState*)
{
    ZorvCreative::LoadSettings(World, Plot, std::nullopt);
}

} // namespace vorel
