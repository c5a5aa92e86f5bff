// Each parameter kind's wire form is one template over the stream: what the
// server's senders write, a reader of the same form reads back, bit for bit
// to the end; and a sender's row that does not fit its values fails before
// anything is sent.

#include "Channels/Actor/ActorChannelTestKit.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Name.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMap.h"
#include "Net/PackageMapClient.h"
#include "Replication/RpcParamForms.h"
#include "Replication/RpcParamWriter.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

// A reading stream as a reader of client RPCs has one: references by their
// network id and path, names by the name form.
class FTestRpcReadStream
{
public:
    static constexpr bool bLoading = true;

    explicit FTestRpcReadStream(FBitReader& InReader) : Reader(InReader) {}

    FBitReader& Bits() { return Reader; }
    void Object(FRpcObjectRef& Ref)
    {
        FNetworkGUID Guid;
        UPackageMapClient::ReadObjectReference(Reader, nullptr, Guid, Ref.Path, 0);
        Ref.Guid = Guid.Value;
    }
    void Name(FName& Value) { UPackageMap::StaticSerializeName(Reader, Value); }

private:
    FBitReader& Reader;
};

// Reads one parameter of kind Kind: its presence bit (unless it has none),
// then its form. Absent reads as no value.
template <ERpcParamKind Kind>
std::optional<typename TRpcParamForm<Kind>::FValue> ReadParam(FTestRpcReadStream& Stream, const FRpcParamDef& Def)
{
    if (Def.Kind != ERpcParamKind::Bool && !Def.bBare && !Stream.Bits().ReadBit()) return std::nullopt;
    typename TRpcParamForm<Kind>::FValue Value{};
    TRpcParamForm<Kind>::Serialize(Stream, Value, Def);
    return Value;
}

} // namespace

class RpcParamForms : public ::testing::Test
{
protected:
    void SetUp() override { Log::SetSilenced(true); }
    void TearDown() override { Log::SetSilenced(false); }

    UPackageMapClient* PackageMap() { return Rig.Pair.Server.PackageMap.get(); }

    // Writes the values against the row, then hands a reader over the bits.
    template <typename... TArgs>
    FBitReader Write(std::span<const FRpcParamDef> Params, const TArgs&... Args)
    {
        FBitWriter Bits(256, true);
        FRepWriter Writer(Bits, PackageMap());
        WriteRpcParams(Writer, Params, Args...);
        EXPECT_FALSE(Bits.IsError);
        Written.assign(Bits.GetData(), Bits.GetData() + Bits.GetNumBytes());
        return FBitReader(std::span<uint8_t>(Written), Bits.GetNumBits());
    }

    // One value of kind Kind written and read back through the same form.
    template <ERpcParamKind Kind, typename TWritten>
    typename TRpcParamForm<Kind>::FValue RoundTrip(const TWritten& Value, int32_t EnumBits = 0)
    {
        FRpcParamDef Def = RpcParam("Value", Kind);
        Def.EnumBits = EnumBits;
        const FRpcParamDef Params[] = {Def};
        FBitReader Reader = Write(Params, Value);
        FTestRpcReadStream Stream(Reader);
        std::optional<typename TRpcParamForm<Kind>::FValue> Read = ReadParam<Kind>(Stream, Def);
        EXPECT_TRUE(Read.has_value()) << RpcParamKindName(Kind);
        EXPECT_EQ(Reader.GetBitsLeft(), 0) << RpcParamKindName(Kind);
        EXPECT_FALSE(Reader.IsError) << RpcParamKindName(Kind);
        return Read.value_or(typename TRpcParamForm<Kind>::FValue{});
    }

    FActorChannelRig Rig;
    std::vector<uint8_t> Written;
};

TEST_F(RpcParamForms, EveryReadableKindReadsBackWhatWasWritten)
{
    using K = ERpcParamKind;
    EXPECT_TRUE(RoundTrip<K::Bool>(true));
    EXPECT_FALSE(RoundTrip<K::Bool>(false));
    EXPECT_EQ(RoundTrip<K::Byte>(uint8_t(0xA5)), 0xA5);
    EXPECT_EQ(RoundTrip<K::UInt32>(uint32_t(0xDEADBEEF)), 0xDEADBEEFu);
    EXPECT_EQ(RoundTrip<K::Int32>(int32_t(-7)), -7);
    const FRpcGuidWords Guid = RoundTrip<K::Guid>(FRpcGuidWords{{1, -2, 3, 0x7FFFFFFF}});
    EXPECT_EQ(std::vector<int32_t>(std::begin(Guid.Words), std::end(Guid.Words)),
              (std::vector<int32_t>{1, -2, 3, 0x7FFFFFFF}));
    EXPECT_EQ(RoundTrip<K::Name>(EName::Actor), FName(EName::Actor));
    EXPECT_EQ(RoundTrip<K::Float>(1.5f), 1.5f);
    EXPECT_EQ(RoundTrip<K::Vector>(FVector{1.0f, -2.5f, 3e6f}), (FVector{1.0f, -2.5f, 3e6f}));
    EXPECT_EQ(RoundTrip<K::VectorQuantize>(FVector{10.0f, -20.0f, 30.0f}), (FVector{10.0f, -20.0f, 30.0f}));
    EXPECT_EQ(RoundTrip<K::VectorQuantize10>(FVector{1.5f, -2.5f, 0.0f}), (FVector{1.5f, -2.5f, 0.0f}));
    EXPECT_EQ(RoundTrip<K::VectorQuantize100>(FVector{0.25f, 0.5f, -1.75f}), (FVector{0.25f, 0.5f, -1.75f}));
    EXPECT_EQ(RoundTrip<K::Rotator>(FRotator{0.0f, 90.0f, 180.0f}), (FRotator{0.0f, 90.0f, 180.0f}));
    EXPECT_EQ(RoundTrip<K::String>(std::string_view("hello, world")), "hello, world");
    EXPECT_EQ(RoundTrip<K::String>(std::string_view("")), "");
    EXPECT_EQ(RoundTrip<K::Enum>(uint8_t(5), 3), 5);
    EXPECT_EQ(RoundTrip<K::Enum>(uint8_t(63), 6), 63);
    EXPECT_EQ(RoundTrip<K::GameplayEventTag>(int32_t(4242)), 4242);
    const FVector Direction = RoundTrip<K::FixedVector>(FVector{0.0f, 0.6f, -0.8f});
    EXPECT_NEAR(Direction.Y, 0.6f, 1e-4f);
    EXPECT_NEAR(Direction.Z, -0.8f, 1e-4f);
    const FRpcViewTargetTransition Transition = RoundTrip<K::ViewTargetTransition>(FRpcViewTargetTransition{0.5f, 3, 4.0f, true});
    EXPECT_EQ(Transition.BlendTime, 0.5f);
    EXPECT_EQ(Transition.BlendFunction, 3u);
    EXPECT_EQ(Transition.BlendExponent, 4.0f);
    EXPECT_TRUE(Transition.bLockOutgoing);
}

// The four reference kinds are the package map's reference: the reader gets
// the network id the connection gave the object; none reads as id 0.
TEST_F(RpcParamForms, ReferencesReadBackAsTheConnectionsNetworkId)
{
    using K = ERpcParamKind;
    APawn* Pawn = Rig.Spawn<APawn>();
    const FRpcObjectRef Ref = RoundTrip<K::Object>(Pawn);
    const FNetworkGUID Expected = PackageMap()->GetGuidCache()->GetNetGUID(Pawn);
    ASSERT_TRUE(Expected.IsValid());
    EXPECT_EQ(Ref.Guid, Expected.Value);
    EXPECT_EQ(RoundTrip<K::ObjectOrPath>(Pawn).Guid, Expected.Value);
    EXPECT_EQ(RoundTrip<K::Object>(nullptr).Guid, 0u);
}

// Presence bits: an absent value (RpcAbsent, an empty optional, or a value
// not given after the last one) is one 0 bit; a Bool has no presence bit and
// a bare parameter none either.
TEST_F(RpcParamForms, AbsentParametersAreOneZeroBitAndBoolsAndBareOnesHaveNone)
{
    using K = ERpcParamKind;
    const FRpcParamDef Params[] = {RpcParam("A", K::Int32), RpcParam("B", K::Object), RpcParam("C", K::Bool),
                                   RpcBareParam("D", K::Float), RpcParam("E", K::Vector),
                                   RpcParam("F", K::Rotator)};
    FBitReader Reader = Write(Params, RpcAbsent, std::optional<UObject*>(), true, 2.0f);
    EXPECT_EQ(Reader.GetBitsLeft(), 1 + 1 + 1 + 32 + 1 + 1);
    FTestRpcReadStream Stream(Reader);
    EXPECT_FALSE(ReadParam<K::Int32>(Stream, Params[0]).has_value());
    EXPECT_FALSE(ReadParam<K::Object>(Stream, Params[1]).has_value());
    EXPECT_EQ(ReadParam<K::Bool>(Stream, Params[2]), std::optional<bool>(true));
    EXPECT_EQ(ReadParam<K::Float>(Stream, Params[3]), std::optional<float>(2.0f));
    EXPECT_FALSE(ReadParam<K::Vector>(Stream, Params[4]).has_value());
    EXPECT_FALSE(ReadParam<K::Rotator>(Stream, Params[5]).has_value());
    EXPECT_EQ(Reader.GetBitsLeft(), 0);
}

// A row that does not fit the values its sender passes is the sender's fault:
// it throws instead of putting wrong bits on the wire.
TEST_F(RpcParamForms, ARowThatDoesNotFitItsValuesThrows)
{
    using K = ERpcParamKind;
    const FRpcParamDef IntParam[] = {RpcParam("Value", K::Int32)};
    const FRpcParamDef BoolParam[] = {RpcParam("bValue", K::Bool)};
    const FRpcParamDef BareParam[] = {RpcBareParam("Value", K::FixedVector)};
    const FRpcParamDef FormlessParam[] = {RpcParam("Handle", K::TargetDataHandle)};
    APawn* Pawn = Rig.Spawn<APawn>();
    EXPECT_THROW(Write(IntParam, 1.0f), std::logic_error);
    EXPECT_THROW(Write(IntParam, uint8_t(1)), std::logic_error);
    EXPECT_THROW(Write(BoolParam, Pawn), std::logic_error);
    EXPECT_THROW(Write(BoolParam, 1), std::logic_error);
    EXPECT_THROW(Write(BoolParam, RpcAbsent), std::logic_error);
    EXPECT_THROW(Write(BoolParam), std::logic_error);
    EXPECT_THROW(Write(BareParam, std::optional<FVector>()), std::logic_error);
    EXPECT_THROW(Write(IntParam, 1, 2), std::logic_error);
    EXPECT_THROW(Write(FormlessParam, 1), std::logic_error);
    EXPECT_NO_THROW(Write(IntParam, 1));
}
