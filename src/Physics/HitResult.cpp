#include "Physics/HitResult.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/BoolText.h"
#include "Core/LittleEndian.h"
#include "Core/NumberText.h"
#include "Core/Object.h"
#include "Net/NetworkGuid.h"
#include "Net/PackageMap.h"
#include "Net/PackageMapClient.h"
#include "Replication/RepWriter.h"

#include <cmath>

namespace vorel
{

namespace
{
// Locations travel in whole units, normals as 16-bit fixed point in [-1, 1].
constexpr int32_t HitLocationScale = 1;
constexpr int32_t HitLocationMaxBits = 20;
constexpr int32_t HitNormalMax = 1;
constexpr int32_t HitNormalBits = 16;
// An impact point or normal this close to the location or normal is sent once.
constexpr float HitSameTolerance = 0.001f;

bool HitNearlySame(const FVector& A, const FVector& B)
{
    // A NaN difference fails every comparison, so it counts as different.
    return std::fabs(A.X - B.X) <= HitSameTolerance && std::fabs(A.Y - B.Y) <= HitSameTolerance &&
           std::fabs(A.Z - B.Z) <= HitSameTolerance;
}

void HitWriteLocation(FBitWriter& Bits, const FVector& V)
{
    V.NetSerializeWriteQuantized(Bits, HitLocationScale, HitLocationMaxBits);
}

void HitWriteNormal(FBitWriter& Bits, const FVector& V)
{
    FVector::WriteFixedCompressedFloat(Bits, HitNormalMax, HitNormalBits, V.X);
    FVector::WriteFixedCompressedFloat(Bits, HitNormalMax, HitNormalBits, V.Y);
    FVector::WriteFixedCompressedFloat(Bits, HitNormalMax, HitNormalBits, V.Z);
}

FVector HitReadLocation(FBitReader& Reader)
{
    return FVector::NetSerializeReadQuantized(Reader, HitLocationScale, HitLocationMaxBits);
}

FVector HitReadNormal(FBitReader& Reader) { return FVector::NetSerializeReadFixed(Reader, HitNormalMax, HitNormalBits); }
} // namespace

void FHitResult::NetSerializeWrite(FRepWriter& Writer) const
{
    FBitWriter& Bits = Writer.Bits;
    const bool bImpactPointIsLocation = HitNearlySame(ImpactPoint, Location);
    const bool bImpactNormalIsNormal = HitNearlySame(ImpactNormal, Normal);
    const bool bNoItem = Item == -1;
    const bool bNoFaceIndex = FaceIndex == -1;
    // -0.0 equals 0; a NaN depth does not, so it is sent.
    const bool bNoPenetrationDepth = PenetrationDepth == 0.0f;

    Bits.WriteBit(bBlockingHit);
    Bits.WriteBit(bStartPenetrating);
    Bits.WriteBit(bImpactPointIsLocation);
    Bits.WriteBit(bImpactNormalIsNormal);
    Bits.WriteBit(bNoItem);
    Bits.WriteBit(bNoFaceIndex);
    Bits.WriteBit(bNoPenetrationDepth);

    WriteLittleEndian(Bits, Time);
    HitWriteLocation(Bits, Location);
    HitWriteNormal(Bits, Normal);
    if (!bImpactPointIsLocation) HitWriteLocation(Bits, ImpactPoint);
    if (!bImpactNormalIsNormal) HitWriteNormal(Bits, ImpactNormal);
    HitWriteLocation(Bits, TraceStart);
    HitWriteLocation(Bits, TraceEnd);
    if (!bNoPenetrationDepth) WriteLittleEndian(Bits, PenetrationDepth);
    if (!bNoItem) WriteLittleEndian(Bits, Item);

    Writer.WriteObject(PhysMaterial);
    Writer.WriteObject(Actor);
    Writer.WriteObject(Component);
    Writer.WriteName(BoneName.value_or(FName()));
    if (!bNoFaceIndex) WriteLittleEndian(Bits, FaceIndex);
}

FHitResult FHitResult::NetSerializeRead(FBitReader& Reader, const UPackageMapClient* PackageMap,
                                        const FNameResolver& Resolver)
{
    FHitResult Hit;
    Hit.bBlockingHit = Reader.ReadBit();
    Hit.bStartPenetrating = Reader.ReadBit();
    const bool bImpactPointIsLocation = Reader.ReadBit();
    const bool bImpactNormalIsNormal = Reader.ReadBit();
    const bool bNoItem = Reader.ReadBit();
    const bool bNoFaceIndex = Reader.ReadBit();
    const bool bNoPenetrationDepth = Reader.ReadBit();

    Hit.Time = ReadLittleEndian<float>(Reader);
    Hit.Location = HitReadLocation(Reader);
    Hit.Normal = HitReadNormal(Reader);
    Hit.ImpactPoint = bImpactPointIsLocation ? Hit.Location : HitReadLocation(Reader);
    Hit.ImpactNormal = bImpactNormalIsNormal ? Hit.Normal : HitReadNormal(Reader);
    Hit.TraceStart = HitReadLocation(Reader);
    Hit.TraceEnd = HitReadLocation(Reader);
    if (!bNoPenetrationDepth) Hit.PenetrationDepth = ReadLittleEndian<float>(Reader);
    if (!bNoItem) Hit.Item = ReadLittleEndian<int32_t>(Reader);

    Hit.PhysMaterial = ReadRef(Reader, PackageMap, Resolver, Hit.PhysMaterialName);
    Hit.Actor = ReadRef(Reader, PackageMap, Resolver, Hit.ActorName);
    Hit.Component = ReadRef(Reader, PackageMap, Resolver, Hit.ComponentName);
    FName Bone;
    UPackageMap::StaticSerializeName(Reader, Bone);
    Hit.BoneName = Bone;
    if (!bNoFaceIndex) Hit.FaceIndex = ReadLittleEndian<int32_t>(Reader);
    return Hit;
}

UObject* FHitResult::ReadRef(FBitReader& Reader, const UPackageMapClient* PackageMap, const FNameResolver& Resolver,
                             std::string& NameText)
{
    FNetworkGUID Guid;
    UObject* Object = UPackageMapClient::ReadObjectRef(Reader, PackageMap, Guid, NameText);
    if (!NameText.empty()) return Object;
    if (Object != nullptr)
        NameText = Object->Name.ToString();
    else if (Resolver)
        NameText = Resolver(Guid.Value);
    return Object;
}

std::string FHitResult::HitName() const
{
    if (Actor != nullptr) return Actor->Name.ToString();
    if (!ActorName.empty()) return ActorName;
    return "(nothing)";
}

std::string FHitResult::ToString() const
{
    std::string Text = HitName() + " at " + ImpactPoint.ToString();
    if (BoneName && BoneName->ToString() != "None") Text += " Bone=" + BoneName->ToString();
    Text += std::string(" Blocking=") + BoolText(bBlockingHit) + " Time=" + FormatFixed(Time, 3);
    return Text;
}

} // namespace vorel
