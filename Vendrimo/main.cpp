#include <QApplication>

#include "MainWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vendrimo");
    MainWindow window;
    window.show();
    return app.exec();
}
