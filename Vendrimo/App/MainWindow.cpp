#include "App/MainWindow.h"

#include "App/BlockedWindowClose.h"
#include "App/HelpView.h"
#include "App/MaximiseOnLaunch.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Board/TicketDetailView.h"
#include "Kit/ErrorAlert.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Reports/BrandingSettingsView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

MainWindow::MainWindow(ModelContext& context, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vendrimo"));
    setMinimumSize(900, 600);
    resize(1100, 720);
    m_root = new RootView(context, this);
    setCentralWidget(m_root);
    connect(m_root, &RootView::selectionShown, this, &MainWindow::showTitle);
    new MaximiseOnLaunch(this);
    m_blockedClose = std::make_unique<BlockedWindowClose>(*this);
    // Edits saved by the timer have no caller to refuse to; the user still
    // has to learn that they were undone.
    // Nor has a store found damaged while it was read in the background.
    const auto report = [this](const QString& sentence) {
        // An open ticket editor, whose edits these are, shows it above itself;
        // the main window's alert would stay hidden behind it.
        if (const auto* window = qobject_cast<ProjectWindow*>(m_root->projectView()); window && window->ticketEditor())
            return;
        m_root->errorAlert()->show(sentence);
    };
    connect(&context, &ModelContext::autosaveFailed, m_root, report);
    connect(&context, &ModelContext::readFailed, m_root, report);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New project\u2026"), m_root, &RootView::showNewProject);
    file->addAction(QStringLiteral("Load &demo project"), m_root, &RootView::loadDemo);
    file->addSeparator();
    file->addAction(QStringLiteral("&Back up everything\u2026"), m_root, &RootView::startBackup);
    file->addAction(QStringLiteral("&Restore from backup\u2026"), m_root, &RootView::showRestorePicker);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"), qApp, &QApplication::closeAllWindows);
    // The desktop's standard key, which not every platform theme binds.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* settings = edit->addAction(QStringLiteral("Settings\u2026"), this, &MainWindow::showSettings);
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    settings->setShortcutContext(Qt::ApplicationShortcut);

    m_projectMenu = menuBar()->addMenu(QStringLiteral("&Project"));
    m_projectMenu->setObjectName(QStringLiteral("projectMenu"));
    fillProjectMenu();
    connect(m_root, &RootView::selectionShown, this, &MainWindow::fillProjectMenu);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* openHelp = help->addAction(QStringLiteral("Vendrimo Help"), this, &MainWindow::showHelp);
    openHelp->setObjectName(QStringLiteral("helpAction"));
    openHelp->setShortcuts({QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence(Qt::Key_F1)});
    openHelp->setShortcutContext(Qt::ApplicationShortcut);

    // A sheet blocks its window, menu bar and shortcuts included: quitting,
    // the settings and the help come along into whichever of the
    // application's windows has the focus.
    m_everywhere = {quit, settings, openHelp};
    // A popup (a menu, a list that drops down) is a window too, but its
    // actions are the entries it shows: it gets none of these.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        QWidget* window = now ? now->window() : nullptr;
        if (window && window->windowType() != Qt::Popup && ownsWindow(*window))
            window->addActions(m_everywhere);
    });
}

bool MainWindow::ownsWindow(const QWidget& window) const
{
    if (&window == m_help || &window == m_settings)
        return true;
    for (const QWidget* step = window.parentWidget(); step; step = step->parentWidget())
        if (step == this)
            return true;
    return false;
}

MainWindow::~MainWindow()
{
    // Closing windows moves the focus, here and once QMainWindow hides this
    // one, when it is no longer a MainWindow: it hears of that no more.
    disconnect(qApp, nullptr, this, nullptr);
    // The help and settings windows are top-level windows of their own; they
    // go with the main window.
    delete m_help;
    delete m_settings;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Its sheets go first, each by its own rule (the ticket editor keeps
    // what was typed), the innermost first.
    while (QWidget* sheet = QApplication::activeModalWidget()) {
        if (!ownsWindow(*sheet) || !sheet->close())
            break;
    }
    // The help and settings windows lead nowhere without this one: closing
    // it closes them, and with them the application.
    if (m_help)
        m_help->close();
    if (m_settings)
        m_settings->close();
    QMainWindow::closeEvent(event);
}

void MainWindow::showTitle()
{
    const Project* project = m_root->selection();
    setWindowTitle(project ? Text::shownPart(project->name()) + QStringLiteral(" \u2014 Vendrimo")
                           : QStringLiteral("Vendrimo"));
}

void MainWindow::fillProjectMenu()
{
    m_projectMenu->clear();
    const auto* window = qobject_cast<ProjectWindow*>(m_root->projectView());
    if (window)
        window->addCommandsTo(*m_projectMenu);
    m_projectMenu->menuAction()->setEnabled(window != nullptr);
}

HelpWindow* MainWindow::showHelp()
{
    if (!m_help) {
        m_help = new HelpWindow;
        m_help->setAttribute(Qt::WA_QuitOnClose, false);
        placeOver(*m_help, *this);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
    return m_help;
}

SettingsWindow* MainWindow::showSettings()
{
    if (!m_settings) {
        m_settings = new SettingsWindow;
        m_settings->setAttribute(Qt::WA_QuitOnClose, false);
        m_settings->adjustSize();
        placeOver(*m_settings, *this);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
    return m_settings;
}
