#include "Physics/ComplexCollision.h"

namespace vorel
{

bool FComplexCollision::Covers(int32_t) { return false; }

} // namespace vorel
