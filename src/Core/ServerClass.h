#pragma once

#include <concepts>
#include <memory>
#include <string_view>
#include <type_traits>

namespace vorel
{

class UObject;

// Declares a C++ class as a server class: the class the object model makes
// instances of. Put it first in the body of every class derived from UObject.
// The name is the C++ type name; ThisClass lets the compiler catch a derived
// class that forgot the declaration and would otherwise pass for its base.
#define VOREL_CLASS(Type)                                      \
public:                                                        \
    using ThisClass = Type;                                    \
    static constexpr std::string_view StaticClassName = #Type; \
                                                               \
public:

template <typename T>
concept CServerClass = std::derived_from<T, UObject> && std::same_as<typename T::ThisClass, T>;

// What the object model knows of a server class: its name and how to make an
// instance. One per C++ type, for the life of the process.
struct FServerClass
{
    std::string_view Name;
    // Null for a class that cannot be instantiated (abstract, or no default
    // constructor); making an instance of it fails.
    std::unique_ptr<UObject> (*Construct)() = nullptr;
};

template <CServerClass T>
const FServerClass& ServerClassOf()
{
    static const FServerClass Descriptor{
        T::StaticClassName,
        []() -> std::unique_ptr<UObject> {
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
                return std::make_unique<T>();
            else
                return nullptr;
        },
    };
    return Descriptor;
}

} // namespace vorel
