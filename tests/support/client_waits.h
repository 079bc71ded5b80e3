#pragma once

// How long a test waits for something the client does.
//
// What the tests wait for is the client's own work: requests to the local service over loopback,
// its timers and animations, a process started through Wine. On a machine that is busy compiling,
// or under Wine, that work can take longer than QtTest's default of 5 s for QTRY_COMPARE and
// QTRY_VERIFY, while the client itself allows far more (a JSON request ends after 30 s overall;
// service_fixture.cpp checks the figure against the client's). So every QTRY_ wait that names no
// time of its own waits up to twice that bound: one request and the work around it. A wait ends as
// soon as its condition holds, so a passing test takes no longer; only a failure is reported later.
//
// Include this after <QTest> or instead of it.

#include <QTest>

namespace tarnwick::test {
inline constexpr int kClientWaitMs = 60000;
}  // namespace tarnwick::test

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::tarnwick::test::kClientWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, ::tarnwick::test::kClientWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) \
    QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::tarnwick::test::kClientWaitMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) \
    QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, ::tarnwick::test::kClientWaitMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) \
    QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, ::tarnwick::test::kClientWaitMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) \
    QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, ::tarnwick::test::kClientWaitMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) \
    QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, ::tarnwick::test::kClientWaitMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) \
    QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, ::tarnwick::test::kClientWaitMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) \
    QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, ::tarnwick::test::kClientWaitMs)
