#include "Benchmark/Probes/BenchAccounts.h"

#include "Benchmark/RecordText.h"

#include <fmt/format.h>

namespace vorel
{

std::string BenchAccounts::Account::ToString() const
{
    return fmt::format("Account {{ Name = {}, AccountId = {}, Token = ***, OrvaneRevision = {} }}", Name, AccountId,
                       OrvaneRevision);
}

std::string BenchAccounts::Result::ToString() const
{
    std::vector<std::string> Accounts;
    for (const Account& Each : Ready) Accounts.push_back(Each.ToString());
    return fmt::format("Result {{ Ready = {}, Password = ***, Problems = {} }}", RecordText::List(Accounts),
                       RecordText::List(Problems));
}

} // namespace vorel
