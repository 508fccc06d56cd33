#pragma once
// One QApplication for a whole test program that creates widgets: register it once with
// `::testing::AddGlobalTestEnvironment(new QtEnvironment)`.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace ondrel::testing {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "ondrel_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

} // namespace ondrel::testing
