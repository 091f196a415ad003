#include "App/ForecastApp.h"
#include "App/HeapSettings.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
    keepLargeBlocksInTheHeap();
    // A file that outgrows the user's file-size limit would otherwise end the
    // application mid-save; ignored, the write fails and the save says why.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    return ForecastApp::run(app);
}
