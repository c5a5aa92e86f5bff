#include "World/WorldSubsystem.h"

namespace vorel
{

FWorldSubsystem::~FWorldSubsystem() = default;

void FWorldSubsystem::Initialize() {}

} // namespace vorel
