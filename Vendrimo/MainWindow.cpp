/*
 * Builds the File, Edit and Help menus and opens the help and settings windows on request. Each of
 * those is made at its first request, kept in a QPointer, and brought forward again by later
 * requests.
 */
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "BrandingSettingsView.h"
#include "HelpView.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle("Vendrimo");
    setMinimumSize(900, 600);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // Closing the windows, rather than quitting outright, gives each its close event and so the
    // chance to refuse.
    QAction* quit = file->addAction(QStringLiteral("&Quit"), qApp, &QApplication::closeAllWindows);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* settings = edit->addAction(QStringLiteral("Settings\u2026"), this, &MainWindow::showSettings);
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    // The settings and help windows have no parent, so a shortcut bound to this window alone would
    // not work while one of them is active.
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
    // The pointer is null before the first call and again after the window is destroyed, so both
    // cases build a new one.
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
