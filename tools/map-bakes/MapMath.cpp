#include "MapMath.h"

#include <cmath>

namespace vorel::mapgen
{

namespace MapMath
{
double Sin(double Radians)
{
    // Reduce to [-pi, pi], then to [-pi/2, pi/2] by symmetry, then a Taylor
    // series well beyond double precision on that interval.
    double X = Radians - 2.0 * Pi * std::floor((Radians + Pi) / (2.0 * Pi));
    if (X > Pi / 2.0) X = Pi - X;
    if (X < -Pi / 2.0) X = -Pi - X;
    const double X2 = X * X;
    double Term = X;
    double Sum = X;
    for (int N = 1; N <= 12; ++N)
    {
        Term = -Term * X2 / double((2 * N) * (2 * N + 1));
        Sum += Term;
    }
    return Sum;
}

double Cos(double Radians) { return Sin(Radians + Pi / 2.0); }

double SmoothStep(double Edge0, double Edge1, double V)
{
    const double T = Clamp((V - Edge0) / (Edge1 - Edge0), 0.0, 1.0);
    return T * T * (3.0 - 2.0 * T);
}
} // namespace MapMath

double FMapVec::Length() const { return std::sqrt(Dot(*this)); }

FMapVec FMapVec::Normalized() const
{
    const double L = Length();
    return L > 0.0 ? *this * (1.0 / L) : FMapVec{0.0, 0.0, 1.0};
}

FMapQuat FMapQuat::Yaw(double Degrees)
{
    const double Half = Degrees * MapMath::Pi / 360.0;
    return {0.0, 0.0, MapMath::Sin(Half), MapMath::Cos(Half)};
}

FMapQuat FMapQuat::Quarter(int32_t Quarters)
{
    constexpr double Root = 0.70710678118654752440; // sin 45° = cos 45°
    switch (((Quarters % 4) + 4) % 4)
    {
    case 1: return {0.0, 0.0, Root, Root};
    case 2: return {0.0, 0.0, 1.0, 0.0};
    case 3: return {0.0, 0.0, Root, -Root};
    default: return {};
    }
}

FMapVec FMapQuat::Rotate(const FMapVec& V) const
{
    const FMapVec U{X, Y, Z};
    const FMapVec T = U.Cross(V) * 2.0;
    return V + T * W + U.Cross(T);
}

FMapHull FMapHull::Box(const FMapVec& Min, const FMapVec& Max)
{
    FMapHull Hull;
    Hull.Planes = {{{1, 0, 0}, Max.X},  {{-1, 0, 0}, -Min.X}, {{0, 1, 0}, Max.Y},
                   {{0, -1, 0}, -Min.Y}, {{0, 0, 1}, Max.Z},  {{0, 0, -1}, -Min.Z}};
    return Hull;
}

std::vector<FMapVec> FMapHull::Corners() const
{
    std::vector<FMapVec> Found;
    const size_t Count = Planes.size();
    for (size_t I = 0; I < Count; ++I)
        for (size_t J = I + 1; J < Count; ++J)
            for (size_t K = J + 1; K < Count; ++K)
            {
                const FMapVec& A = Planes[I].N;
                const FMapVec& B = Planes[J].N;
                const FMapVec& C = Planes[K].N;
                const double Det = A.Dot(B.Cross(C));
                if (std::fabs(Det) < 1e-9) continue;
                const FMapVec P = (B.Cross(C) * Planes[I].D + C.Cross(A) * Planes[J].D + A.Cross(B) * Planes[K].D) *
                                  (1.0 / Det);
                bool bInside = true;
                for (const FMapPlane& Plane : Planes)
                    if (Plane.N.Dot(P) - Plane.D > 1e-6)
                    {
                        bInside = false;
                        break;
                    }
                if (!bInside) continue;
                bool bKnown = false;
                for (const FMapVec& Q : Found)
                    if ((Q - P).Dot(Q - P) < 1e-6)
                    {
                        bKnown = true;
                        break;
                    }
                if (!bKnown) Found.push_back(P);
            }
    return Found;
}

} // namespace vorel::mapgen
