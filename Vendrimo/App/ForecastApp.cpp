#include "App/ForecastApp.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "Kit/Appearance.h"
#include "App/MainWindow.h"
#include "Model/Persistence.h"
#include "Kit/ViewHelpers.h"

namespace {

// Platforms that draw into memory: nobody would see a message box there, and
// it would wait for a click that never comes.
bool hasVisibleDesktop()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void reportOpeningFailure(const QString& sentence)
{
    std::fputs(qUtf8Printable(sentence + u'\n'), stderr);
    std::fflush(stderr);
    // Started from a desktop menu there is no terminal to read stderr in.
    if (hasVisibleDesktop()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Vendrimo"), sentence, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

} // namespace

ForecastApp::ForecastApp(std::unique_ptr<ModelContainer> container)
    : m_container(std::move(container))
    , m_window(std::make_unique<MainWindow>(m_container->mainContext()))
{
}

ForecastApp::~ForecastApp() = default;

std::unique_ptr<ModelContainer> ForecastApp::openDatabase(const QString& path)
{
    return Persistence::openContainer(path);
}

QString ForecastApp::openingFailure(const QString& errorText)
{
    return QStringLiteral("The database could not be opened: ") + errorText;
}

int ForecastApp::run(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Vendrimo"));
    QApplication::setDesktopFileName(QStringLiteral("vendrimo"));
    QApplication::setWindowIcon(applicationIcon());
    applyAppearance(app);

    std::unique_ptr<ModelContainer> container;
    try {
        container = openDatabase(Persistence::defaultStorePath());
    } catch (const StoreError& error) {
        reportOpeningFailure(openingFailure(error.sentence()));
        return EXIT_FAILURE;
    }
    ForecastApp application(std::move(container));
    application.show();
    return app.exec();
}

void ForecastApp::show()
{
    m_window->show();
    MainWindow* window = m_window.get();
    QTimer::singleShot(0, window, [window] {
        window->raise();
        window->activateWindow();
    });
}
