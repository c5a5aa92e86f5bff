#include "Core/GravikNames.h"

#include <array>
#include <stdexcept>
#include <string>

namespace vorel
{

namespace
{

constexpr FGravikNameRow GravikRows[] = {
    {EName::None, "None"},
    {EName::ByteProperty, "ByteProperty"},
    {EName::IntProperty, "IntProperty"},
    {EName::BoolProperty, "BoolProperty"},
    {EName::FloatProperty, "FloatProperty"},
    {EName::ObjectProperty, "ObjectProperty"},
    {EName::NameProperty, "NameProperty"},
    {EName::DelegateProperty, "DelegateProperty"},
    {EName::DoubleProperty, "DoubleProperty"},
    {EName::ArrayProperty, "ArrayProperty"},
    {EName::StructProperty, "StructProperty"},
    {EName::VectorProperty, "VectorProperty"},
    {EName::RotatorProperty, "RotatorProperty"},
    {EName::StrProperty, "StrProperty"},
    {EName::TextProperty, "TextProperty"},
    {EName::InterfaceProperty, "InterfaceProperty"},
    {EName::MulticastDelegateProperty, "MulticastDelegateProperty"},
    {EName::LazyObjectProperty, "LazyObjectProperty"},
    {EName::SoftObjectProperty, "SoftObjectProperty"},
    {EName::UInt64Property, "UInt64Property"},
    {EName::UInt32Property, "UInt32Property"},
    {EName::UInt16Property, "UInt16Property"},
    {EName::Int64Property, "Int64Property"},
    {EName::Int16Property, "Int16Property"},
    {EName::Int8Property, "Int8Property"},
    {EName::MapProperty, "MapProperty"},
    {EName::SetProperty, "SetProperty"},
    {EName::Core, "Core"},
    {EName::Engine, "Engine"},
    {EName::Editor, "Editor"},
    {EName::CoreUObject, "CoreUObject"},
    {EName::EnumProperty, "EnumProperty"},
    {EName::Cylinder, "Cylinder"},
    {EName::BoxSphereBounds, "BoxSphereBounds"},
    {EName::Sphere, "Sphere"},
    {EName::Box, "Box"},
    {EName::Vector2D, "Vector2D"},
    {EName::IntRect, "IntRect"},
    {EName::IntPoint, "IntPoint"},
    {EName::Vector4, "Vector4"},
    {EName::Name, "Name"},
    {EName::Vector, "Vector"},
    {EName::Rotator, "Rotator"},
    {EName::SHVector, "SHVector"},
    {EName::Color, "Color"},
    {EName::Plane, "Plane"},
    {EName::Matrix, "Matrix"},
    {EName::LinearColor, "LinearColor"},
    {EName::AdvanceFrame, "AdvanceFrame"},
    {EName::Pointer, "Pointer"},
    {EName::Double, "Double"},
    {EName::Quat, "Quat"},
    {EName::Self, "Self"},
    {EName::Transform, "Transform"},
    {EName::Object, "Object"},
    {EName::Camera, "Camera"},
    {EName::Actor, "Actor"},
    {EName::ObjectRedirector, "ObjectRedirector"},
    {EName::ObjectArchetype, "ObjectArchetype"},
    {EName::Class, "Class"},
    {EName::ScriptStruct, "ScriptStruct"},
    {EName::Function, "Function"},
    {EName::Pawn, "Pawn"},
    {EName::State, "State"},
    {EName::TRUE, "TRUE"},
    {EName::FALSE, "FALSE"},
    {EName::Enum, "Enum"},
    {EName::Default, "Default"},
    {EName::Skip, "Skip"},
    {EName::Input, "Input"},
    {EName::Package, "Package"},
    {EName::Groups, "Groups"},
    {EName::Interface, "Interface"},
    {EName::Components, "Components"},
    {EName::Global, "Global"},
    {EName::Super, "Super"},
    {EName::Outer, "Outer"},
    {EName::Map, "Map"},
    {EName::Role, "Role"},
    {EName::RemoteRole, "RemoteRole"},
    {EName::PersistentLevel, "PersistentLevel"},
    {EName::TheWorld, "TheWorld"},
    {EName::PackageMetaData, "PackageMetaData"},
    {EName::InitialState, "InitialState"},
    {EName::Game, "Game"},
    {EName::SelectionColor, "SelectionColor"},
    {EName::UI, "UI"},
    {EName::ExecuteUbergraph, "ExecuteUbergraph"},
    {EName::DeviceID, "DeviceID"},
    {EName::RootStat, "RootStat"},
    {EName::MoveActor, "MoveActor"},
    {EName::All, "All"},
    {EName::MeshEmitterVertexColor, "MeshEmitterVertexColor"},
    {EName::TextureOffsetParameter, "TextureOffsetParameter"},
    {EName::TextureScaleParameter, "TextureScaleParameter"},
    {EName::ImpactVel, "ImpactVel"},
    {EName::SlideVel, "SlideVel"},
    {EName::TextureOffset1Parameter, "TextureOffset1Parameter"},
    {EName::MeshEmitterDynamicParameter, "MeshEmitterDynamicParameter"},
    {EName::ExpressionInput, "ExpressionInput"},
    {EName::Untitled, "Untitled"},
    {EName::Timer, "Timer"},
    {EName::Team, "Team"},
    {EName::Low, "Low"},
    {EName::High, "High"},
    {EName::NetworkGUID, "NetworkGUID"},
    {EName::GameThread, "GameThread"},
    {EName::RenderThread, "RenderThread"},
    {EName::OtherChildren, "OtherChildren"},
    {EName::Location, "Location"},
    {EName::Rotation, "Rotation"},
    {EName::BSP, "BSP"},
    {EName::EditorSettings, "EditorSettings"},
    {EName::AudioThread, "AudioThread"},
    {EName::ID, "ID"},
    {EName::UserDefinedEnum, "UserDefinedEnum"},
    {EName::Control, "Control"},
    {EName::Voice, "Voice"},
    {EName::Zlib, " Zlib"},
    {EName::Gzip, " Gzip"},
    {EName::LZ4, " LZ4"},
    {EName::Mobile, " Mobile"},
    {EName::DGram, "DGram"},
    {EName::Stream, "Stream"},
    {EName::GameNetDriver, "GameNetDriver"},
    {EName::PendingNetDriver, "PendingNetDriver"},
    {EName::BeaconNetDriver, "BeaconNetDriver"},
    {EName::FlushNetDormancy, "FlushNetDormancy"},
    {EName::DemoNetDriver, "DemoNetDriver"},
    {EName::GameSession, "GameSession"},
    {EName::PartySession, "PartySession"},
    {EName::GamePort, "GamePort"},
    {EName::BeaconPort, "BeaconPort"},
    {EName::MeshPort, "MeshPort"},
    {EName::MeshNetDriver, "MeshNetDriver"},
    {EName::LiveStreamVoice, "LiveStreamVoice"},
    {EName::LiveStreamAnimation, "LiveStreamAnimation"},
    {EName::Linear, "Linear"},
    {EName::Point, "Point"},
    {EName::Aniso, "Aniso"},
    {EName::LightMapResolution, "LightMapResolution"},
    {EName::UnGrouped, "UnGrouped"},
    {EName::VoiceChat, "VoiceChat"},
    {EName::Playing, "Playing"},
    {EName::Spectating, "Spectating"},
    {EName::Inactive, "Inactive"},
    {EName::PerfWarning, "PerfWarning"},
    {EName::Info, "Info"},
    {EName::Init, "Init"},
    {EName::Exit, "Exit"},
    {EName::Cmd, "Cmd"},
    {EName::Warning, "Warning"},
    {EName::Error, "Error"},
    {EName::FontCharacter, "FontCharacter"},
    {EName::InitChild2StartBone, "InitChild2StartBone"},
    {EName::SoundCueLocalized, "SoundCueLocalized"},
    {EName::SoundCue, "SoundCue"},
    {EName::RawDistributionFloat, "RawDistributionFloat"},
    {EName::RawDistributionVector, "RawDistributionVector"},
    {EName::InterpCurveFloat, "InterpCurveFloat"},
    {EName::InterpCurveVector2D, "InterpCurveVector2D"},
    {EName::InterpCurveVector, "InterpCurveVector"},
    {EName::InterpCurveTwoVectors, "InterpCurveTwoVectors"},
    {EName::InterpCurveQuat, "InterpCurveQuat"},
    {EName::AI, "AI"},
    {EName::NavMesh, "NavMesh"},
    {EName::PerformanceCapture, "PerformanceCapture"},
    {EName::EditorLayout, "EditorLayout"},
    {EName::EditorKeyBindings, "EditorKeyBindings"},
    {EName::GameUserSettings, "GameUserSettings"},
    {EName::Filename, "Filename"},
    {EName::Lerp, "Lerp"},
    {EName::Root, "Root"},
};

constexpr size_t GravikRowCount = std::size(GravikRows);
static_assert(GravikRowCount == 173, "the hard-coded name table has 173 rows");
static_assert(static_cast<int32_t>(GravikRows[GravikRowCount - 1].Number) + 1 == GravikNames::MaxHardcodedNameIndex,
              "the bound of hard-coded numbers is one more than the last row's number");

constexpr bool RowsAscend()
{
    for (size_t i = 1; i < GravikRowCount; ++i)
        if (static_cast<int32_t>(GravikRows[i - 1].Number) >= static_cast<int32_t>(GravikRows[i].Number)) return false;
    return true;
}
static_assert(RowsAscend(), "hard-coded numbers ascend in table order and are unique");

// Number -> row index, -1 for the numbers the table leaves out.
constexpr std::array<int16_t, GravikNames::MaxHardcodedNameIndex> BuildRowOfNumber()
{
    std::array<int16_t, GravikNames::MaxHardcodedNameIndex> RowOfNumber{};
    for (auto& Row : RowOfNumber) Row = -1;
    for (size_t i = 0; i < GravikRowCount; ++i)
        RowOfNumber[static_cast<size_t>(GravikRows[i].Number)] = static_cast<int16_t>(i);
    return RowOfNumber;
}
constexpr std::array<int16_t, GravikNames::MaxHardcodedNameIndex> RowOfNumber = BuildRowOfNumber();

} // namespace

std::span<const FGravikNameRow> GravikNames::Rows()
{
    return GravikRows;
}

std::optional<int32_t> GravikNames::RowOf(int32_t Number)
{
    if (Number < 0 || Number >= MaxHardcodedNameIndex) return std::nullopt;
    const int16_t Row = RowOfNumber[static_cast<size_t>(Number)];
    if (Row < 0) return std::nullopt;
    return Row;
}

std::string_view GravikNames::TextOf(EName Name)
{
    const std::optional<int32_t> Row = RowOf(static_cast<int32_t>(Name));
    if (!Row) throw std::out_of_range("GravikNames: " + std::to_string(static_cast<int32_t>(Name)) + " is not a hard-coded name");
    return GravikRows[static_cast<size_t>(*Row)].Text;
}

} // namespace vorel
