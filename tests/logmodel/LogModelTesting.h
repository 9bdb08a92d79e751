#pragma once
// Helpers shared by the log-model tests.

#include "AppError.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>

// The call raises the given error number.
inline void expectError(const std::function<void()> &call, qint64 number, const QString &what)
{
    try {
        call();
        ADD_FAILURE() << qPrintable(what) << ": no error, expected " << number;
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), number) << qPrintable(what);
    }
}
