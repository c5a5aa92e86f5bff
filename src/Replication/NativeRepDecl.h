#pragma once

#include "Replication/NativeRepLayouts.h"
#include "Replication/RepPropertyDef.h"
#include "Replication/ReplicatedClass.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorel
{

// What a row of a declaration table is.
enum class ERepDeclRow : uint8_t
{
    // Has a value source.
    Modelled,
    // Keeps its handle; the server never sends it.
    Placeholder,
    // A client property the server models but does not read.
    NoSource,
    // A StructRecurse head: the rows after it, named Head.Member, are its members.
    Struct,
};

// One row of a declaration table as the client's layout states it: the
// handle it must land on (0 for a struct head or an element list's
// position, which the builder checks by order instead), name, kind, the
// enum maximum of a ByteEnum, what the row is.
struct FRepDeclRow
{
    int32_t Handle;
    const char* Name;
    ERepPropertyKind Kind;
    int32_t EnumMax;
    ERepDeclRow Type;
};

// The value source of one modelled row: sets the getter of the row's family.
struct FRepDeclSource
{
    const char* Name;
    void (*Apply)(FRepPropertyDef& Def);
};

// The element list of a struct-array row.
struct FRepDeclElements
{
    const char* Name;
    const std::vector<FRepPropertyDef>* Elements;
};

// Builds a list's own entries from its rows. FirstHandle is the handle the
// first row lands on (1 for an element list, whose rows carry positions).
// Throws std::logic_error, naming the list, when a row lands on another
// handle than it states, a modelled row has no source or a source of the
// wrong family, a source names no modelled row, or a struct array lacks its
// element list: a table out of step with its class.
std::vector<FRepPropertyDef> BuildRepDeclList(std::string_view ListName, int32_t FirstHandle,
                                              std::span<const FRepDeclRow> Rows,
                                              std::span<const FRepDeclSource> Sources,
                                              std::span<const FRepDeclElements> Elements = {});

// Appends Tail to Head.
std::vector<FRepPropertyDef> JoinRepDeclLists(std::vector<FRepPropertyDef> Head, const std::vector<FRepPropertyDef>& Tail);

// What an area's declarations write into the tables: its lists, layouts and
// class records, in declaration order.
class FRepDeclBuilder
{
public:
    explicit FRepDeclBuilder(NativeRepLayouts::FTables& InTables) : Tables(InTables) {}

    using FList = std::vector<FRepPropertyDef>;

    // A list of the area's own entries, counted and kept under Name.
    const FList& Own(std::string_view Name, FList List);
    // A list made of Head and the area's own Tail (only Tail is counted).
    const FList& Join(std::string_view Name, std::span<const FRepPropertyDef> Head, FList Tail);
    // A list kept as it is, uncounted (the attribute sets' built lists).
    const FList& Keep(std::string_view Name, FList List);
    // A list another area kept; throws std::logic_error when there is none.
    const FList& List(std::string_view Name) const { return Tables.List(Name); }

    // The layout of a list, checked against the handle count its table
    // states and entered into the index under Name.
    const FRepLayout& Layout(std::string_view Name, std::span<const FRepPropertyDef> List, int32_t ExpectedHandles);

    // A class record (ReplicatedClassDecl fills in its identity).
    void Class(const FReplicatedClassDecl& Decl) { Tables.Classes.push_back(Decl); }

    // The building actor's difficulty rating, read once per build.
    void SetHealthBarDifficultyRating(int32_t Rating) { Tables.HealthBarDifficultyRating = Rating; }

private:
    NativeRepLayouts::FTables& Tables;
};

// The areas of the declaration tables, declared in this order (each list,
// layout and class of an area lives in its NativeRep*Decls.cpp).
namespace RepDecl
{
void DeclareActors(FRepDeclBuilder& Builder);
void DeclarePawns(FRepDeclBuilder& Builder);
void DeclareStates(FRepDeclBuilder& Builder);
void DeclareMatch(FRepDeclBuilder& Builder);
void DeclarePickups(FRepDeclBuilder& Builder);
void DeclareWeapons(FRepDeclBuilder& Builder);
void DeclareProjectiles(FRepDeclBuilder& Builder);
void DeclareBuildings(FRepDeclBuilder& Builder);
void DeclareCreative(FRepDeclBuilder& Builder);
void DeclareVehicles(FRepDeclBuilder& Builder);
void DeclareAttributeSets(FRepDeclBuilder& Builder);
} // namespace RepDecl

// Getter helpers for the source tables: one line per property.
#define VOREL_REP_SOURCE(PropName, Member, Type, Expr)                                      \
    FRepDeclSource                                                                           \
    {                                                                                        \
        PropName, +[](FRepPropertyDef& Def) {                                                \
            Def.Member = RepGetter<Type, []([[maybe_unused]] const Type& Self) { return Expr; }>(); \
        }                                                                                    \
    }
#define VOREL_REP_BYTE(PropName, Type, Expr) VOREL_REP_SOURCE(PropName, GetByteValue, Type, uint8_t(Expr))
#define VOREL_REP_INT(PropName, Type, Expr) VOREL_REP_SOURCE(PropName, GetIntValue, Type, int32_t(Expr))
#define VOREL_REP_LONG(PropName, Type, Expr) VOREL_REP_SOURCE(PropName, GetLongValue, Type, int64_t(Expr))
#define VOREL_REP_FLOAT(PropName, Type, Expr) VOREL_REP_SOURCE(PropName, GetFloatValue, Type, float(Expr))
#define VOREL_REP_OBJECT(PropName, Type, Expr) \
    VOREL_REP_SOURCE(PropName, GetObjectValue, Type, static_cast<UObject*>(Expr))
#define VOREL_REP_NAME(PropName, Type, Expr) VOREL_REP_SOURCE(PropName, GetNameValue, Type, FName(Expr))
#define VOREL_REP_STRING(PropName, Type, Expr) \
    VOREL_REP_SOURCE(PropName, GetStringValue, Type, std::optional<std::string_view>(Expr))
#define VOREL_REP_VECTOR(PropName, Type, Expr) \
    VOREL_REP_SOURCE(PropName, GetVectorValue, Type, std::optional<FVector>(Expr))
#define VOREL_REP_ROTATOR(PropName, Type, Expr) \
    VOREL_REP_SOURCE(PropName, GetRotatorValue, Type, std::optional<FRotator>(Expr))
#define VOREL_REP_TAG(PropName, Type, Expr) \
    VOREL_REP_SOURCE(PropName, GetTagValue, Type, std::optional<std::string_view>(Expr))
#define VOREL_REP_OBJECTS(PropName, Type, Expr) \
    VOREL_REP_SOURCE(PropName, GetObjectArrayValue, Type, std::span<UObject* const>(Expr))
#define VOREL_REP_ELEMENTS(PropName, Type, ElementType, Expr) \
    VOREL_REP_SOURCE(PropName, GetStructArrayValue, Type, FRepStructArrayView::Of<ElementType>(Expr))

} // namespace vorel
