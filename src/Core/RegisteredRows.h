#pragma once

#include <algorithm>
#include <atomic>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorel
{

// Rows of one kind that areas register from static objects beside their code
// (a row has a Name and an Order): kept until the first read, which closes
// registration and hands out every row in Order, registration order within
// one Order. Registering after that is a programming error and throws.
template <typename TRow>
class TRegisteredRows
{
public:
    static void Register(const TRow& Row)
    {
        if (Frozen().load())
            throw std::logic_error("a row registered after its kind was first read: " + std::string(Row.Name));
        Pending().push_back(&Row);
    }

    static std::span<const TRow* const> InOrder()
    {
        static const std::vector<const TRow*> Sorted = [] {
            Frozen().store(true);
            std::vector<const TRow*> Rows = Pending();
            std::stable_sort(Rows.begin(), Rows.end(),
                             [](const TRow* A, const TRow* B) { return A->Order < B->Order; });
            return Rows;
        }();
        return Sorted;
    }

private:
    static std::vector<const TRow*>& Pending()
    {
        static std::vector<const TRow*> Rows;
        return Rows;
    }
    static std::atomic<bool>& Frozen()
    {
        static std::atomic<bool> bFrozen{false};
        return bFrozen;
    }
};

} // namespace vorel
