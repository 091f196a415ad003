#pragma once

#include <QMainWindow>
#include <QPointer>

class HelpWindow;
class ModelContext;
class RootView;
class SettingsWindow;

// The one main window: the projects and the selected project over the
// application's model context, with the menus that open the settings and
// help windows.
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

    RootView* m_root;
    QPointer<HelpWindow> m_help;
    QPointer<SettingsWindow> m_settings;
};
