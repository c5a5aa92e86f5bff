#include "Physics/SphereCast.h"

#include "Physics/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorel
{

using namespace VectorMath;

namespace
{
// A start closer than this inside a shape's surface counts as touching, not
// overlapping: a sphere resting on a surface must be able to slide along it.
constexpr float CastSkin = 0.01f;
// A face or edge test lets a point this far outside a neighbouring plane pass.
constexpr float CastFaceTolerance = 0.01f;
constexpr float CastLowestSeparation = -3.4028235e38f;
constexpr float CastFarthest = 3.4028235e38f;

// Per thread, reused by every convex cast: the body's corners and planes
// mapped into the world.
struct FCastScratch
{
    std::vector<FVector> Points;
    std::vector<FPlane> Planes;
};

FCastScratch& CastThreadScratch()
{
    thread_local FCastScratch Scratch;
    return Scratch;
}

// Grows a scratch array to max(64, Needed) entries when it is too small; it
// never shrinks, so a thread stops allocating once it has met its largest body.
template <typename T>
void CastEnsureScratch(std::vector<T>& Array, size_t Needed)
{
    if (Array.size() < Needed) Array.resize(std::max(FSphereCast::MinScratch, Needed));
}

// The unit direction from Point to Centre, or (0, 0, 1) when they coincide.
FVector CastAwayFrom(const FVector& Centre, const FVector& Point, float Distance, float Threshold)
{
    return Distance > Threshold ? Div(Sub(Centre, Point), Distance) : FVector{0.0f, 0.0f, 1.0f};
}
} // namespace

bool FSphereCast::CastVertex(FSweepHit& Hit, const FVector& V, const FVector& S, const FVector& D, float R)
{
    if (R <= 0.0f) return false;
    const float A = Dot(D, D);
    if (A < 1e-12f) return false;
    const FVector M = Sub(S, V);
    const float B = Dot(M, D);
    const float C = Dot(M, M) - R * R;
    // Outside and moving away.
    if (B > 0.0f && C > 0.0f) return false;
    const float Disc = B * B - A * C;
    if (Disc < 0.0f) return false;
    const float T = (-B - std::sqrt(Disc)) / A;
    // A start inside the point's sphere yields no contact here.
    if (T < 0.0f || T >= Hit.Time) return false;
    const FVector N = Div(Sub(AddScaled(S, D, T), V), R);
    return Hit.RecordContact(T, N, V);
}

bool FSphereCast::CastEdge(FSweepHit& Hit, const FVector& A, const FVector& B, const FVector& S, const FVector& D,
                           float R)
{
    if (R <= 0.0f) return false;
    const FVector E = Sub(B, A);
    const float EE = Dot(E, E);
    if (EE < 1e-8f) return false;
    const FVector M = Sub(S, A);
    const float MD = Dot(M, E);
    const float ND = Dot(D, E);
    const float QA = Dot(D, D) * EE - ND * ND;
    // Moving parallel to the segment.
    if (std::fabs(QA) < 1e-9f) return false;
    const float QB = Dot(M, D) * EE - MD * ND;
    const float QC = (Dot(M, M) - R * R) * EE - MD * MD;
    const float Disc = QB * QB - QA * QC;
    if (Disc < 0.0f) return false;
    const float T = (-QB - std::sqrt(Disc)) / QA;
    if (T < 0.0f || T >= Hit.Time) return false;
    const float Along = (T * ND + MD) / EE;
    if (Along < 0.0f || Along > 1.0f) return false;
    const FVector P = AddScaled(A, E, Along);
    const FVector N = Sub(AddScaled(S, D, T), P);
    const float Length = VectorMath::Length(N);
    if (Length <= 1e-6f) return false;
    return Hit.RecordContact(T, Div(N, Length), P);
}

bool FSphereCast::CastSphere(FSweepHit& Hit, const FVector& C, float SphereRadius, const FVector& S, const FVector& D,
                             float R)
{
    const float Combined = SphereRadius + R;
    const float Dist = Length(Sub(S, C));
    if (Dist >= Combined - CastSkin) return CastVertex(Hit, C, S, D, Combined);
    const FVector N = CastAwayFrom(S, C, Dist, 1e-5f);
    return Hit.RecordOverlap(Combined - Dist, N, AddScaled(C, N, SphereRadius));
}

bool FSphereCast::CastCapsule(FSweepHit& Hit, const FVector& A, const FVector& B, float CapsuleRadius,
                              const FVector& S, const FVector& D, float R)
{
    const float Combined = CapsuleRadius + R;
    const FVector E = Sub(B, A);
    const float EE = Dot(E, E);
    FVector P = A;
    if (EE >= 1e-12f) P = AddScaled(A, E, std::clamp(Dot(Sub(S, A), E) / EE, 0.0f, 1.0f));
    const float Dist = Length(Sub(S, P));
    if (Dist < Combined - CastSkin)
    {
        const FVector N = CastAwayFrom(S, P, Dist, 1e-5f);
        return Hit.RecordOverlap(Combined - Dist, N, AddScaled(P, N, CapsuleRadius));
    }
    bool bChanged = CastEdge(Hit, A, B, S, D, Combined);
    bChanged |= CastVertex(Hit, A, S, D, Combined);
    bChanged |= CastVertex(Hit, B, S, D, Combined);
    return bChanged;
}

FVector FSphereCast::ClosestOnTriangle(const FVector& P, const FVector& A, const FVector& B, const FVector& C)
{
    const FVector AB = Sub(B, A);
    const FVector AC = Sub(C, A);
    const FVector AP = Sub(P, A);
    const float D1 = Dot(AB, AP);
    const float D2 = Dot(AC, AP);
    if (D1 <= 0.0f && D2 <= 0.0f) return A;
    const FVector BP = Sub(P, B);
    const float D3 = Dot(AB, BP);
    const float D4 = Dot(AC, BP);
    if (D3 >= 0.0f && D4 <= D3) return B;
    const float VC = D1 * D4 - D3 * D2;
    if (VC <= 0.0f && D1 >= 0.0f && D3 <= 0.0f) return AddScaled(A, AB, D1 / (D1 - D3));
    const FVector CP = Sub(P, C);
    const float D5 = Dot(AB, CP);
    const float D6 = Dot(AC, CP);
    if (D6 >= 0.0f && D5 <= D6) return C;
    const float VB = D5 * D2 - D1 * D6;
    if (VB <= 0.0f && D2 >= 0.0f && D6 <= 0.0f) return AddScaled(A, AC, D2 / (D2 - D6));
    const float VA = D3 * D6 - D5 * D4;
    if (VA <= 0.0f && (D4 - D3) >= 0.0f && (D5 - D6) >= 0.0f)
        return AddScaled(B, Sub(C, B), (D4 - D3) / ((D4 - D3) + (D5 - D6)));
    const float K = 1.0f / (VA + VB + VC);
    return Add(Add(A, Mul(AB, VB * K)), Mul(AC, VC * K));
}

bool FSphereCast::CastTriangle(FSweepHit& Hit, const FVector& A, const FVector& B, const FVector& C,
                               const FVector& S, const FVector& D, float R)
{
    FVector N = Cross(Sub(B, A), Sub(C, A));
    const float NormalLength = Length(N);
    // Collinear corners: never hit, not even at the edges.
    if (NormalLength < 1e-6f) return false;
    N = Div(N, NormalLength);

    const bool bBehind = Dot(N, Sub(S, A)) < 0.0f;
    const FVector StartSide = bBehind ? Neg(N) : N;
    const FVector Q = ClosestOnTriangle(S, A, B, C);
    const float Dist = Length(Sub(S, Q));
    if (Dist < R - CastSkin)
    {
        const FVector Away = Dist > 1e-4f ? Div(Sub(S, Q), Dist) : StartSide;
        return Hit.RecordOverlap(R - Dist, Away, Q);
    }

    bool bChanged = false;
    const float ND = Dot(StartSide, D);
    if (ND < -1e-9f)
    {
        const float T = (R - Dot(StartSide, Sub(S, A))) / ND;
        if (T >= 0.0f && T < Hit.Time)
        {
            // Where the sphere touches the triangle's plane, tested against a
            // slightly enlarged triangle with the unflipped normal.
            const FVector P = Sub(AddScaled(S, D, T), Mul(StartSide, R));
            const bool bInside = Dot(Cross(Sub(B, A), Sub(P, A)), N) >= -CastFaceTolerance &&
                                 Dot(Cross(Sub(C, B), Sub(P, B)), N) >= -CastFaceTolerance &&
                                 Dot(Cross(Sub(A, C), Sub(P, C)), N) >= -CastFaceTolerance;
            if (bInside) bChanged = Hit.RecordContact(T, StartSide, P);
        }
    }
    // The face wins a tie against its edges and corners, since every record
    // needs a strictly earlier time.
    bChanged |= CastEdge(Hit, A, B, S, D, R);
    bChanged |= CastEdge(Hit, B, C, S, D, R);
    bChanged |= CastEdge(Hit, C, A, S, D, R);
    bChanged |= CastVertex(Hit, A, S, D, R);
    bChanged |= CastVertex(Hit, B, S, D, R);
    bChanged |= CastVertex(Hit, C, S, D, R);
    return bChanged;
}

FSphereCast::FDistance FSphereCast::Distance(std::span<const FPlane> Planes, std::span<const uint8_t> IsFace,
                                             std::span<const FVector> Vertices, std::span<const int32_t> Edges,
                                             int32_t Index, const FVector& S, float Separation)
{
    const FPlane& Least = Planes[size_t(Index)];
    // The centre inside every plane: depth is the full radius, out through
    // the least-separated plane.
    if (Separation <= 0.0f) return {0.0f, Least.Normal(), Sub(S, Mul(Least.Normal(), Separation))};

    float Best = CastFarthest;
    FVector BestPoint;
    for (size_t I = 0; I < Planes.size(); ++I)
    {
        if (!IsFace[I]) continue;
        const float Along = Planes[I].Separation(S);
        if (Along < 0.0f) continue;
        const FVector Q = Sub(S, Mul(Planes[I].Normal(), Along));
        bool bInside = true;
        for (size_t K = 0; K < Planes.size(); ++K)
            if (K != I && Planes[K].Separation(Q) > CastFaceTolerance)
            {
                bInside = false;
                break;
            }
        if (bInside && Along < Best)
        {
            Best = Along;
            BestPoint = Q;
        }
    }
    for (size_t E = 0; E + 1 < Edges.size(); E += 2)
    {
        const FVector& V0 = Vertices[size_t(Edges[E])];
        const FVector& V1 = Vertices[size_t(Edges[E + 1])];
        const FVector Edge = Sub(V1, V0);
        const float EE = Dot(Edge, Edge);
        const FVector Q = EE >= 1e-12f ? AddScaled(V0, Edge, std::clamp(Dot(Sub(S, V0), Edge) / EE, 0.0f, 1.0f)) : V0;
        const float Dist = Length(Sub(S, Q));
        if (Dist < Best)
        {
            Best = Dist;
            BestPoint = Q;
        }
    }
    for (const FVector& V : Vertices)
    {
        const float Dist = Length(Sub(S, V));
        if (Dist < Best)
        {
            Best = Dist;
            BestPoint = V;
        }
    }
    if (Best == CastFarthest) return {Separation, Least.Normal(), Sub(S, Mul(Least.Normal(), Separation))};
    const FVector Normal = Best > 1e-5f ? Div(Sub(S, BestPoint), Best) : Least.Normal();
    return {Best, Normal, BestPoint};
}

bool FSphereCast::Cast(std::span<const FPlane> Planes, std::span<const uint8_t> IsFace,
                       std::span<const FVector> Vertices, std::span<const int32_t> Edges, FSweepHit& Hit,
                       const FVector& S, const FVector& D, float R)
{
    float Greatest = CastLowestSeparation;
    int32_t GreatestIndex = 0;
    for (size_t I = 0; I < Planes.size(); ++I)
    {
        const float Separation = Planes[I].Separation(S);
        if (Separation > Greatest)
        {
            Greatest = Separation;
            GreatestIndex = static_cast<int32_t>(I);
        }
    }
    // The cheap test first: a start clearly outside some plane cannot overlap.
    if (Greatest < R)
    {
        const FDistance Near = Distance(Planes, IsFace, Vertices, Edges, GreatestIndex, S, Greatest);
        if (Near.Distance < R - CastSkin) return Hit.RecordOverlap(R - Near.Distance, Near.Normal, Near.Point);
    }

    bool bChanged = false;
    for (size_t J = 0; J < Planes.size(); ++J)
    {
        if (!IsFace[J]) continue;
        const FPlane& Face = Planes[J];
        const FVector N = Face.Normal();
        const float ND = Dot(N, D);
        if (!(ND < -1e-9f)) continue;
        const float T = (Face.D + R - Dot(N, S)) / ND;
        if (T < 0.0f || T >= Hit.Time) continue;
        const FVector P = Sub(AddScaled(S, D, T), Mul(N, R));
        bool bInside = true;
        for (size_t K = 0; K < Planes.size(); ++K)
            if (K != J && Planes[K].Separation(P) > CastFaceTolerance)
            {
                bInside = false;
                break;
            }
        if (bInside) bChanged |= Hit.RecordContact(T, N, P);
    }
    if (R > 0.0f)
    {
        for (size_t E = 0; E + 1 < Edges.size(); E += 2)
            bChanged |= CastEdge(Hit, Vertices[size_t(Edges[E])], Vertices[size_t(Edges[E + 1])], S, D, R);
        for (const FVector& V : Vertices) bChanged |= CastVertex(Hit, V, S, D, R);
    }
    return bChanged;
}

bool FSphereCast::CastConvex(const FConvexBody& Body, const FBodyTransform& Transform, FSweepHit& Hit,
                             const FVector& S, const FVector& D, float R)
{
    const size_t VertexCount = Body.Vertices.size();
    const size_t PlaneCount = Body.Planes.size();
    if (VertexCount < 4 || PlaneCount < 4) return false;

    FCastScratch& Scratch = CastThreadScratch();
    CastEnsureScratch(Scratch.Points, VertexCount);
    CastEnsureScratch(Scratch.Planes, PlaneCount);
    for (size_t V = 0; V < VertexCount; ++V) Scratch.Points[V] = Transform.Point(Body.Vertices[V]);

    const FVector& Scale = Transform.Scale;
    for (size_t P = 0; P < PlaneCount; ++P)
    {
        const FPlane& Local = Body.Planes[P];
        // Normals transform by the inverse scale; a flattened axis leaves its
        // component as it is.
        const FVector Scaled{std::fabs(Scale.X) < 1e-6f ? Local.NX : Local.NX / Scale.X,
                             std::fabs(Scale.Y) < 1e-6f ? Local.NY : Local.NY / Scale.Y,
                             std::fabs(Scale.Z) < 1e-6f ? Local.NZ : Local.NZ / Scale.Z};
        const FVector Rotated = Transform.Rotation.Rotate(Scaled);
        const float Length = VectorMath::Length(Rotated);
        const FVector N = Length < 1e-9f ? FVector{0.0f, 0.0f, 1.0f} : Div(Rotated, Length);
        const int32_t OnPlane = Body.PlaneVertex[P];
        const FVector Point =
            OnPlane >= 0 ? Scratch.Points[size_t(OnPlane)] : Transform.Point(Mul(Local.Normal(), Local.D));
        Scratch.Planes[P] = FPlane{N.X, N.Y, N.Z, Dot(N, Point)};
    }
    return Cast(std::span<const FPlane>(Scratch.Planes.data(), PlaneCount), Body.IsFace,
                std::span<const FVector>(Scratch.Points.data(), VertexCount), Body.Edges, Hit, S, D, R);
}

} // namespace vorel
