#include <QApplication>

#include "Appearance.h"
#include "MainWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vendrimo");
    applyAppearance(app);
    MainWindow window;
    window.show();
    return app.exec();
}
