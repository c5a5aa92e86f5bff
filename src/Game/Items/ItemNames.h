#pragma once

#include "Core/Object.h"

#include <string>
#include <string_view>

namespace vorel
{

// An object's name as text (FName.ToString), without building a string for
// the common name that carries no number: the item tables key by it.
class FItemName
{
public:
    explicit FItemName(const UObject& Object)
    {
        if (Object.Name.Number() == 0)
            View = Object.Name.PlainText();
        else
        {
            Built = Object.Name.ToString();
            View = Built;
        }
    }
    FItemName(const FItemName&) = delete;
    FItemName& operator=(const FItemName&) = delete;

    std::string_view Text() const { return View; }

private:
    std::string Built;
    std::string_view View;
};

} // namespace vorel
