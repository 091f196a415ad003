/*
 * Runs GoogleTest under a QCoreApplication, with the scratch home built first and destroyed last.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    ScratchHome home;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Vendrimo");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
