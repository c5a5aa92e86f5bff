#include "Game/Creative/Creative.h"

namespace vorel
{

std::optional<std::string> ZorvCreative::Setting(UWorld&, const FVector&, std::string_view) { return std::nullopt; }

} // namespace vorel
