#include "Physics/ConvexBody.h"

#include "Physics/VectorMath.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{
// How far a corner may lie outside a plane and still count as on or inside
// it: the bakes' planes are rounded to float32, so the corners of a box come
// out a few hundredths off.
constexpr float BodyPlaneTolerance = 0.05f;
// 0.05², as float32: two corners closer than this are one.
constexpr float BodyMergeDistanceSquared = 0.0025000002f;
// Below this the three planes meet in no single point.
constexpr float BodyMinDeterminant = 1e-6f;
// Two faces whose normals agree this closely are parallel: they meet in no edge.
constexpr float BodyParallelCosine = 0.9999f;
} // namespace

FConvexBody FConvexBody::FromPlanes(std::span<const float> PlaneValues)
{
    using namespace VectorMath;
    FConvexBody Body;
    const size_t Count = PlaneValues.size() / 4;
    Body.Planes.reserve(Count);
    for (size_t Index = 0; Index < Count; ++Index)
        Body.Planes.push_back(FPlane{PlaneValues[Index * 4], PlaneValues[Index * 4 + 1], PlaneValues[Index * 4 + 2],
                                     PlaneValues[Index * 4 + 3]});

    // Corners: every triple of planes that meets in one point inside all of them.
    for (size_t I = 0; I < Count; ++I)
    {
        const FVector NI = Body.Planes[I].Normal();
        for (size_t J = I + 1; J < Count; ++J)
        {
            const FVector NJ = Body.Planes[J].Normal();
            for (size_t K = J + 1; K < Count; ++K)
            {
                const FVector NK = Body.Planes[K].Normal();
                const FVector JK = Cross(NJ, NK);
                const float Denominator = Dot(NI, JK);
                if (std::fabs(Denominator) < BodyMinDeterminant) continue;
                const FVector Sum = Add(Add(Mul(JK, Body.Planes[I].D), Mul(Cross(NK, NI), Body.Planes[J].D)),
                                        Mul(Cross(NI, NJ), Body.Planes[K].D));
                const FVector Corner = Div(Sum, Denominator);
                bool bInside = true;
                for (const FPlane& Plane : Body.Planes)
                    if (Plane.Separation(Corner) > BodyPlaneTolerance)
                    {
                        bInside = false;
                        break;
                    }
                if (!bInside) continue;
                bool bKnown = false;
                for (const FVector& Kept : Body.Vertices)
                    if (LengthSquared(Sub(Kept, Corner)) < BodyMergeDistanceSquared)
                    {
                        bKnown = true;
                        break;
                    }
                if (!bKnown) Body.Vertices.push_back(Corner);
            }
        }
    }

    // Which planes each corner lies on, in plane order.
    const size_t VertexCount = Body.Vertices.size();
    std::vector<std::vector<int32_t>> Membership(VertexCount);
    for (size_t V = 0; V < VertexCount; ++V)
        for (size_t P = 0; P < Count; ++P)
            if (std::fabs(Body.Planes[P].Separation(Body.Vertices[V])) <= BodyPlaneTolerance)
                Membership[V].push_back(static_cast<int32_t>(P));

    Body.PlaneVertex.assign(Count, -1);
    std::vector<int32_t> OnPlane(Count, 0);
    for (size_t V = 0; V < VertexCount; ++V)
        for (const int32_t P : Membership[V])
        {
            if (Body.PlaneVertex[size_t(P)] < 0) Body.PlaneVertex[size_t(P)] = static_cast<int32_t>(V);
            ++OnPlane[size_t(P)];
        }
    Body.IsFace.resize(Count);
    for (size_t P = 0; P < Count; ++P) Body.IsFace[P] = OnPlane[P] >= 3 ? 1 : 0;

    // Edges: two corners that share two faces which are not parallel.
    const auto LiesOn = [&](size_t V, int32_t P) {
        for (const int32_t Q : Membership[V])
            if (Q == P) return true;
        return false;
    };
    for (size_t I = 0; I < VertexCount; ++I)
        for (size_t J = I + 1; J < VertexCount; ++J)
        {
            int32_t First = -1;
            for (const int32_t P : Membership[I])
            {
                if (!Body.IsFace[size_t(P)] || !LiesOn(J, P)) continue;
                if (First < 0)
                {
                    First = P;
                    continue;
                }
                if (std::fabs(Dot(Body.Planes[size_t(First)].Normal(), Body.Planes[size_t(P)].Normal())) <
                    BodyParallelCosine)
                {
                    Body.Edges.push_back(static_cast<int32_t>(I));
                    Body.Edges.push_back(static_cast<int32_t>(J));
                    break;
                }
            }
        }
    return Body;
}

std::string FConvexBody::ToString() const
{
    return fmt::format("FConvexBody {{ Planes = {}, Faces = {}, Vertices = {}, Edges = {} }}", Planes.size(),
                       std::count(IsFace.begin(), IsFace.end(), uint8_t(1)), Vertices.size(), Edges.size() / 2);
}

} // namespace vorel
