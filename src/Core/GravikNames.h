#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorel
{

// The hard-coded names. Each carries a fixed number that travels on the wire
// in place of the text, so the numbers are part of the protocol and must never
// be renumbered. The gaps are numbers the client reserves for names the server
// never sends.
enum class EName : int32_t
{
    None = 0,
    ByteProperty = 1,
    IntProperty = 2,
    BoolProperty = 3,
    FloatProperty = 4,
    ObjectProperty = 5,
    NameProperty = 6,
    DelegateProperty = 7,
    DoubleProperty = 8,
    ArrayProperty = 9,
    StructProperty = 10,
    VectorProperty = 11,
    RotatorProperty = 12,
    StrProperty = 13,
    TextProperty = 14,
    InterfaceProperty = 15,
    MulticastDelegateProperty = 16,
    LazyObjectProperty = 18,
    SoftObjectProperty = 19,
    UInt64Property = 20,
    UInt32Property = 21,
    UInt16Property = 22,
    Int64Property = 23,
    Int16Property = 25,
    Int8Property = 26,
    MapProperty = 28,
    SetProperty = 29,
    Core = 30,
    Engine = 31,
    Editor = 32,
    CoreUObject = 33,
    EnumProperty = 34,
    Cylinder = 50,
    BoxSphereBounds = 51,
    Sphere = 52,
    Box = 53,
    Vector2D = 54,
    IntRect = 55,
    IntPoint = 56,
    Vector4 = 57,
    Name = 58,
    Vector = 59,
    Rotator = 60,
    SHVector = 61,
    Color = 62,
    Plane = 63,
    Matrix = 64,
    LinearColor = 65,
    AdvanceFrame = 66,
    Pointer = 67,
    Double = 68,
    Quat = 69,
    Self = 70,
    Transform = 71,
    Object = 100,
    Camera = 101,
    Actor = 102,
    ObjectRedirector = 103,
    ObjectArchetype = 104,
    Class = 105,
    ScriptStruct = 106,
    Function = 107,
    Pawn = 108,
    State = 200,
    TRUE = 201,
    FALSE = 202,
    Enum = 203,
    Default = 204,
    Skip = 205,
    Input = 206,
    Package = 207,
    Groups = 208,
    Interface = 209,
    Components = 210,
    Global = 211,
    Super = 212,
    Outer = 213,
    Map = 214,
    Role = 215,
    RemoteRole = 216,
    PersistentLevel = 217,
    TheWorld = 218,
    PackageMetaData = 219,
    InitialState = 220,
    Game = 221,
    SelectionColor = 222,
    UI = 223,
    ExecuteUbergraph = 224,
    DeviceID = 225,
    RootStat = 226,
    MoveActor = 227,
    All = 230,
    MeshEmitterVertexColor = 231,
    TextureOffsetParameter = 232,
    TextureScaleParameter = 233,
    ImpactVel = 234,
    SlideVel = 235,
    TextureOffset1Parameter = 236,
    MeshEmitterDynamicParameter = 237,
    ExpressionInput = 238,
    Untitled = 239,
    Timer = 240,
    Team = 241,
    Low = 242,
    High = 243,
    NetworkGUID = 244,
    GameThread = 245,
    RenderThread = 246,
    OtherChildren = 247,
    Location = 248,
    Rotation = 249,
    BSP = 250,
    EditorSettings = 251,
    AudioThread = 252,
    ID = 253,
    UserDefinedEnum = 254,
    Control = 255,
    Voice = 256,
    Zlib = 257,
    Gzip = 258,
    LZ4 = 259,
    Mobile = 260,
    DGram = 280,
    Stream = 281,
    GameNetDriver = 282,
    PendingNetDriver = 283,
    BeaconNetDriver = 284,
    FlushNetDormancy = 285,
    DemoNetDriver = 286,
    GameSession = 287,
    PartySession = 288,
    GamePort = 289,
    BeaconPort = 290,
    MeshPort = 291,
    MeshNetDriver = 292,
    LiveStreamVoice = 293,
    LiveStreamAnimation = 294,
    Linear = 300,
    Point = 301,
    Aniso = 302,
    LightMapResolution = 303,
    UnGrouped = 311,
    VoiceChat = 312,
    Playing = 320,
    Spectating = 322,
    Inactive = 325,
    PerfWarning = 350,
    Info = 351,
    Init = 352,
    Exit = 353,
    Cmd = 354,
    Warning = 355,
    Error = 356,
    FontCharacter = 400,
    InitChild2StartBone = 401,
    SoundCueLocalized = 402,
    SoundCue = 403,
    RawDistributionFloat = 404,
    RawDistributionVector = 405,
    InterpCurveFloat = 406,
    InterpCurveVector2D = 407,
    InterpCurveVector = 408,
    InterpCurveTwoVectors = 409,
    InterpCurveQuat = 410,
    AI = 450,
    NavMesh = 451,
    PerformanceCapture = 500,
    EditorLayout = 600,
    EditorKeyBindings = 601,
    GameUserSettings = 602,
    Filename = 700,
    Lerp = 701,
    Root = 702,
};

// One row of the hard-coded name table: the wire number and the text.
struct FGravikNameRow
{
    EName Number;
    std::string_view Text;
};

// The table of hard-coded names. Its rows occupy the first entries of the
// name pool in table order, so the pool entry of a hard-coded name is its row
// index. Built at compile time and only read afterwards.
class GravikNames
{
public:
    // One more than the largest hard-coded number. A number received from a
    // client must be below this bound before it is looked up.
    static constexpr int32_t MaxHardcodedNameIndex = 703;

    // The rows in table order.
    static std::span<const FGravikNameRow> Rows();

    // The row index (and so the pool entry) of a hard-coded number, if the
    // number is in the table.
    static std::optional<int32_t> RowOf(int32_t Number);

    // The text of a hard-coded name.
    static std::string_view TextOf(EName Name);
};

} // namespace vorel
