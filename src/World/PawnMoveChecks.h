#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class APawn;

// What the movement handler asks before it believes a client's move: that a
// time stamp is one a client can send, and that a location is one the pawn
// could have reached from where the server has it. A refused location is
// answered with a correction back to the server's place; every refusal is
// counted on the client's connection and logged within its budget.
class ZorvMoveChecks
{
public:
    // The least world time between two corrections that refused moves ask
    // for: the moves a client sent before the first one reached it are
    // refused too, and need no correction of their own.
    static constexpr float CorrectionInterval = 0.1f;
    // How far past the connection's own clock a time stamp may lie: a client
    // counts its moves from its own start, after the connection's.
    static constexpr double TimeStampLead = 1.0;

    // Whether a time stamp may be acknowledged: finite, and not beyond the
    // connection's clock by more than TimeStampLead (unknown without one).
    static bool AdmitTimeStamp(APawn& Pawn, float TimeStamp, std::string_view Variant);

    // Whether the pawn may be put at ClientLoc (an unbased move); Mode is the
    // move's movement mode, if it carried one. An admitted place is kept in
    // the pawn's place history.
    static bool AdmitLocation(APawn& Pawn, const FVector& ClientLoc, std::optional<uint8_t> Mode,
                              std::string_view Variant);

    // A report the client made of where it put what it moves (its pawn, or
    // the vehicle it drives) was refused: counted on its connection, and
    // answered, at most once a CorrectionInterval, by a correction of the
    // pawn to Place in Mode (packed). A correction already pending (a
    // teleport, a launch) answers it instead.
    static void CorrectRefused(APawn& Pawn, const FVector& Place, uint8_t Mode);
};

} // namespace vorel
