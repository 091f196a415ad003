#pragma once

#include <QMainWindow>
#include <QPointer>

class HelpWindow;
class SettingsWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Brings up the one help window, opening it when it is not open.
    HelpWindow* showHelp();
    // Brings up the one settings window with the report branding form.
    SettingsWindow* showSettings();

private:
    QPointer<HelpWindow> help_;
    QPointer<SettingsWindow> settings_;
};
