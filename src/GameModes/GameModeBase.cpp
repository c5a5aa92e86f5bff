#include "GameModes/GameModeBase.h"

namespace vorel
{

void AGameModeBase::InitGame(const std::string&, const std::string&, std::string&) {}

void AGameModeBase::Logout(UObject&) {}

} // namespace vorel
