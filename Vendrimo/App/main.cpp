#include <QApplication>

#include "App/ForecastApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return ForecastApp::run(app);
}
