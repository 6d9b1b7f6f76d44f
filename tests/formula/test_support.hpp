#pragma once

// What several formula test files share: tables of formulas with the value
// each must give, and running a body on a small stack.

#include <pthread.h>

#include <functional>
#include <initializer_list>

#include <gtest/gtest.h>

#include "sheet_fixture.hpp"

namespace zellix::testing {

// A formula (with its "=") and the description of its value, as eval_in gives it.
struct FormulaCase {
    const char* formula;
    const char* expected;
};

// Evaluates every case's formula with `sheet` and checks its value.
inline void expect_cases(CellTexts sheet, std::initializer_list<FormulaCase> cases)
{
    for (const FormulaCase& c : cases) {
        EXPECT_EQ(eval_in(sheet, c.formula), c.expected) << c.formula;
    }
}

// Runs `body` on a thread whose stack is 1 MiB, as a pass may be given.
inline void on_small_stack(const std::function<void()>& body)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 1024 * 1024), 0);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

} // namespace zellix::testing
