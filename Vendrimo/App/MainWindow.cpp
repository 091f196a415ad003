#include "App/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "App/BrandingSettingsView.h"
#include "Kit/ErrorAlert.h"
#include "App/HelpView.h"
#include "App/MaximiseOnLaunch.h"
#include "Model/ModelContext.h"
#include "App/RootView.h"

MainWindow::MainWindow(ModelContext& context, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vendrimo"));
    setMinimumSize(900, 600);
    resize(1100, 720);
    m_root = new RootView(context, this);
    setCentralWidget(m_root);
    new MaximiseOnLaunch(this);
    // Edits saved by the timer have no caller to refuse to; the user still
    // has to learn that they were undone.
    connect(&context, &ModelContext::autosaveFailed, m_root,
        [this](const QString& sentence) { m_root->errorAlert()->show(sentence); });

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* quit = file->addAction(QStringLiteral("&Quit"), qApp, &QApplication::closeAllWindows);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* settings = edit->addAction(QStringLiteral("Settings\u2026"), this, &MainWindow::showSettings);
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    settings->setShortcutContext(Qt::ApplicationShortcut);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* openHelp = help->addAction(QStringLiteral("Vendrimo Help"), this, &MainWindow::showHelp);
    openHelp->setObjectName(QStringLiteral("helpAction"));
    openHelp->setShortcuts({ QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence(Qt::Key_F1) });
    openHelp->setShortcutContext(Qt::ApplicationShortcut);
}

MainWindow::~MainWindow()
{
    // The help and settings windows are top-level windows of their own; they
    // go with the main window.
    delete m_help;
    delete m_settings;
}

HelpWindow* MainWindow::showHelp()
{
    if (!m_help)
        m_help = new HelpWindow;
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
    return m_help;
}

SettingsWindow* MainWindow::showSettings()
{
    if (!m_settings)
        m_settings = new SettingsWindow;
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
    return m_settings;
}
