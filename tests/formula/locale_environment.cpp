// Takes the locale from the environment before any test runs, so that a run
// under a comma-decimal locale (LC_ALL=de_DE.UTF-8) really exercises it: no
// number may go through the C library's locale-dependent conversions.
#include <clocale>

#include <gtest/gtest.h>

namespace {

class ProcessLocale : public ::testing::Environment {
public:
    void SetUp() override { std::setlocale(LC_ALL, ""); }
};

const auto* const process_locale = ::testing::AddGlobalTestEnvironment(new ProcessLocale);

} // namespace
