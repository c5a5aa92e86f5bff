#pragma once

#include "World/Info.h"

namespace vorel
{

// The match's session actor: the login refuses to run without one. It has no
// behaviour of its own.
class AGameSession : public AInfo
{
    VOREL_CLASS(AGameSession)
};

} // namespace vorel
