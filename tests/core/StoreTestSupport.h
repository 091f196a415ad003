#pragma once

// Helpers shared by the tests that change a store: refusals that must leave
// the model as it was, and saves that must fail.

#include "Model/ModelContext.h"

#include <QString>

#include <functional>
#include <gtest/gtest.h>

#include "StoreLock.h"

// Runs `operation`, which must throw exactly `expected`, sentence and all.
template <class Error>
void expectRefusal(const Error& expected, const std::function<void()>& operation)
{
    try {
        operation();
        ADD_FAILURE() << "no refusal; expected: " << expected.sentence().toStdString();
    } catch (const Error& error) {
        EXPECT_EQ(error, expected) << "got: " << error.sentence().toStdString()
                                   << "\nexpected: " << expected.sentence().toStdString();
        EXPECT_EQ(error.sentence(), expected.sentence());
    }
}

// The same, and the refusal must leave nothing unsaved behind.
template <class Error>
void expectRefusal(ModelContext& context, const Error& expected, const std::function<void()>& operation)
{
    expectRefusal(expected, operation);
    EXPECT_FALSE(context.hasChanges()) << "a refusal changed the model";
}
