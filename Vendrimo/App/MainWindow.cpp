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
    root_ = new RootView(context, this);
    setCentralWidget(root_);
    new MaximiseOnLaunch(this);
    // Edits saved by the timer have no caller to refuse to; the user still
    // has to learn that they were undone.
    connect(&context, &ModelContext::autosaveFailed, root_,
        [this](const QString& sentence) { root_->errorAlert()->show(sentence); });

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
    delete help_;
    delete settings_;
}

HelpWindow* MainWindow::showHelp()
{
    if (!help_)
        help_ = new HelpWindow;
    help_->show();
    help_->raise();
    help_->activateWindow();
    return help_;
}

SettingsWindow* MainWindow::showSettings()
{
    if (!settings_)
        settings_ = new SettingsWindow;
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
    return settings_;
}
