#include "Game/Cosmetics/ExtraCosmeticLoadout.h"

#include "Game/Cosmetics/CosmeticLoadout.h"

#include <algorithm>

namespace vorel
{

void ExtraCosmeticLoadout::OrderListedFiles(std::vector<std::string>& Paths)
{
    std::stable_sort(Paths.begin(), Paths.end(), [](const std::string& A, const std::string& B) {
        return ZorvCosmeticLoadout::NameBefore(A, B);
    });
}

} // namespace vorel
