#include "App/ForecastApp.h"

#include "App/MainWindow.h"
#include "App/SingleInstance.h"
#include "App/TimingProbe.h"
#include "Kit/Appearance.h"
#include "Kit/KeyboardRules.h"
#include "Kit/ScreenFit.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WheelRule.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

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
        // Plain, like the button of every other alert.
        box.button(QMessageBox::Ok)->setIcon(QIcon());
        box.exec();
    }
}

} // namespace

ForecastApp::ForecastApp(std::unique_ptr<ModelContainer> container)
    : m_container(std::move(container)), m_window(std::make_unique<MainWindow>(m_container->mainContext()))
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
    new ScreenFit(&app);
    installWheelRule(app);
    installKeyboardRules(app);

    const QString storePath = Persistence::defaultStorePath();
    const QString folder = QFileInfo(storePath).absolutePath();
    std::unique_ptr<ModelContainer> container;
    // One process per data folder: two would each write back their own stale
    // picture of the store.
    SingleInstance instance(folder);
    try {
        Persistence::preparePrivateFolder(folder);
        // Before the lock beside the store, which a read-only folder refuses
        // with a sentence that would not say why.
        Persistence::requireWritableStore(storePath);
        switch (instance.claim()) {
        case SingleInstance::Role::secondary:
            instance.askPrimaryToRaise(5000);
            return EXIT_SUCCESS;
        case SingleInstance::Role::failed:
            reportOpeningFailure(openingFailure(instance.failure()));
            return EXIT_FAILURE;
        case SingleInstance::Role::primary:
            break;
        }
        container = openDatabase(storePath);
    } catch (const StoreError& error) {
        reportOpeningFailure(openingFailure(error.sentence()));
        return EXIT_FAILURE;
    }
    ForecastApp application(std::move(container));
    QObject::connect(&instance, &SingleInstance::raiseRequested, application.m_window.get(),
                     [&application] { application.bringForward(); });
    TimingProbe::installIfAsked(*application.m_window);
    application.show();
    return app.exec();
}

void ForecastApp::show()
{
    m_window->show();
    QTimer::singleShot(0, m_window.get(), [this] { bringForward(); });
}

void ForecastApp::bringForward()
{
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
