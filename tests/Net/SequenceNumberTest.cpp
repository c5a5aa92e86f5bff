#include "Net/SequenceNumber.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

struct FCompareCase
{
    uint16_t A;
    uint16_t B;
    bool bGreater;
    bool bGreaterEq;
    int32_t Diff;
};

TEST(SequenceNumber, ComparesWithinHalfRange)
{
    const FCompareCase Cases[] = {
        {5, 3, true, true, 2},
        {3, 5, false, false, -2},
        {7, 7, false, true, 0},
        {0, 16383, true, true, 1},      // wraps: 0 follows 16383
        {16383, 0, false, false, -1},
        {8191, 0, true, true, 8191},    // the furthest a newer number can be
        {8192, 0, false, false, -8192}, // half the space away: neither is newer
        {0, 8192, false, false, -8192},
        {100, 8292, false, false, -8192},
        {8291, 100, true, true, 8191},
        {100, 8291, false, false, -8191},
    };
    for (const FCompareCase& Case : Cases)
    {
        const SequenceNumber A(Case.A), B(Case.B);
        EXPECT_EQ(A.Greater(B), Case.bGreater) << Case.A << " vs " << Case.B;
        EXPECT_EQ(A.GreaterEq(B), Case.bGreaterEq) << Case.A << " vs " << Case.B;
        EXPECT_EQ(SequenceNumber::Diff(A, B), Case.Diff) << Case.A << " vs " << Case.B;
    }
}

TEST(SequenceNumber, ArithmeticWrapsAt14Bits)
{
    EXPECT_EQ((SequenceNumber(16383) + 1).Get(), 0);
    EXPECT_EQ((SequenceNumber(0) - 1).Get(), 16383);
    EXPECT_EQ((SequenceNumber(0) - 256).Get(), 16128);
    EXPECT_EQ(SequenceNumber(16384 + 9).Get(), 9);
    SequenceNumber S(16383);
    ++S;
    EXPECT_EQ(S.Get(), 0);
    EXPECT_EQ(std::hash<SequenceNumber>{}(SequenceNumber(77)), 77u);
}

} // namespace
} // namespace vorel
