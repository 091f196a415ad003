#include "App/ForecastApp.h"
#include "App/HeapSettings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    keepLargeBlocksInTheHeap();
    QApplication app(argc, argv);
    return ForecastApp::run(app);
}
