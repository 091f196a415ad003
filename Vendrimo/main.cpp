/*
 * Hands a fresh QApplication to ForecastApp::run and returns its result.
 */
#include <QApplication>

#include "ForecastApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return ForecastApp::run(app);
}
