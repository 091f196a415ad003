#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class BlockedWindowClose;
class HelpWindow;
class ModelContext;
class QAction;
class QMenu;
class RootView;
class SettingsWindow;

// The one main window: the projects and the selected project over the
// application's model context, with the menus that open the settings and
// help windows and the selected project's commands.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ModelContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    RootView* rootView() const { return m_root; }

    // Brings up the one help window, opening it when it is not open.
    HelpWindow* showHelp();
    // Brings up the one settings window with the report branding form.
    SettingsWindow* showSettings();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The selected project's name, so the window can be told apart from others.
    void showTitle();
    // The selected project's toolbar entries and modes; disabled while no
    // project is selected.
    void fillProjectMenu();
    // The help and settings windows and every sheet or alert over this one.
    bool ownsWindow(const QWidget& window) const;

    RootView* m_root;
    QMenu* m_projectMenu;
    QList<QAction*> m_everywhere;
    std::unique_ptr<BlockedWindowClose> m_blockedClose;
    QPointer<HelpWindow> m_help;
    QPointer<SettingsWindow> m_settings;
};
