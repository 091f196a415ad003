#pragma once

#include <QString>

#include <memory>

class QApplication;
class MainWindow;
class ModelContainer;

// The application object: it opens the store, owns it for the life of the
// process and shows the main window over it. The settings and help windows
// belong to the main window and use no stored models.
class ForecastApp {
public:
    explicit ForecastApp(std::unique_ptr<ModelContainer> container);
    ~ForecastApp();
    ForecastApp(const ForecastApp&) = delete;
    ForecastApp& operator=(const ForecastApp&) = delete;

    // Opens (or creates) the store at `path`, making its folder first.
    // Throws StoreError.
    static std::unique_ptr<ModelContainer> openDatabase(const QString& path);

    // What the user reads when the store cannot be opened.
    static QString openingFailure(const QString& errorText);

    // Everything from opening the default store to the end of the event loop;
    // returns the process's exit status. A store that cannot be opened ends
    // the process with a failure status before any window shows. When another
    // process already has the data folder, it is asked to bring its window
    // forward and this one ends at once with success, the store untouched.
    static int run(QApplication& app);

    // Shows the main window and, on the next turn of the event loop, brings
    // the application to the front.
    void show();
    // Brings the main window in front of the user, restoring it if minimised.
    void bringForward();

    ModelContainer& container() const { return *m_container; }
    MainWindow& mainWindow() const { return *m_window; }

private:
    // Declared first so that it outlives every window that reads from it.
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<MainWindow> m_window;
};
