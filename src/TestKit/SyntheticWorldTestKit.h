#pragma once

// A listening world for synthetic players, with no packets captured from an
// earlier test when it starts and none left behind when it ends.

#include "TestKit/ListeningWorldTestKit.h"

#include "Benchmark/SyntheticConnection.h"

namespace vorel::test
{

class FSyntheticWorldTest : public FListeningWorldTest
{
protected:
    void SetUp() override
    {
        SyntheticConnection::Captured().Clear();
        Listen();
    }
    void TearDown() override
    {
        FListeningWorldTest::TearDown();
        SyntheticConnection::Captured().Clear();
    }
};

} // namespace vorel::test
