#include "App/ForecastApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return ForecastApp::run(app);
}
