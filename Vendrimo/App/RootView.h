#pragma once

#include "App/BackupController.h"
#include "App/NewProjectSheet.h"
#include "Kit/Clock.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class ContentUnavailableView;
class ErrorAlert;
class ModelContext;
class Project;
class QDateTime;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
struct ModelChange;

// The main window's content: every project, sorted by name, with its count of
// open tickets on the left; the selected project on the right, or an empty
// state that offers a blank project, the demo and a restore. Creating, the
// demo and deleting go through the board service, backing up and restoring
// through the backup controller. Whenever nothing is selected and the list of projects changes
// (and when the window first shows), the first project by name is selected.
class RootView : public QWidget {
    Q_OBJECT
public:
    // The clock names the backup file and stamps new projects; tests pin it.
    explicit RootView(ModelContext& context, QWidget* parent = nullptr, Clock clock = Clock());
    ~RootView() override;

    // The caption under a project's name in the sidebar: "12 open".
    static QString openCaption(qint64 openTickets);

    // The projects in the order the sidebar lists them.
    const std::vector<Project*>& projects() const { return m_projects; }
    Project* selection() const;
    // As a click in the list does; none clears the selection.
    void select(Project* project);

    // The commands of the toolbar menu and the empty state.
    void showNewProject();
    void loadDemo();
    void startBackup();
    void showRestorePicker();
    // Asks before deleting the project and everything in it.
    void confirmDelete(Project& project);

    // Adds the backup file at `path` to the store and shows what was added.
    void restoreFrom(const QString& path);
    // Writes the backup waiting for the save panel to `path`.
    void writeBackup(const QString& path);

    // For whoever drives the window: the parts a user sees and touches.
    QListWidget* projectList() const { return m_list; }
    QToolButton* newProjectMenuButton() const { return m_menuButton; }
    ContentUnavailableView* emptyState() const { return m_emptyState; }
    // The view of the selected project; null while the empty state shows.
    QWidget* projectView() const { return m_projectView; }
    NewProjectSheet* newProjectSheet() const { return m_newProjectSheet; }
    QMessageBox* deleteConfirmation() const { return m_deleteConfirmation; }
    QFileDialog* backupPanel() const { return m_backupPanel; }
    QFileDialog* restorePanel() const { return m_restorePanel; }
    QMessageBox* restoreAlert() const { return m_restoreAlert; }
    ErrorAlert* errorAlert() const { return m_errorAlert; }
    BackupController& backupController() { return m_backup; }

signals:
    // The selection, or the selected project's name, changed.
    void selectionShown();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void modelChanged(const ModelChange& change);
    void reloadProjects();
    void fillList();
    void selectFirstIfNone();
    void listSelectionChanged();
    void showSelection();
    // The keyboard to the shown project's board, or with none to the empty
    // state's first step.
    void focusShownProject();
    void deleteProject(const QUuid& id);
    std::optional<QString> createProject(const QString& name, const QString& prefix);
    void showRestoreSummary(const QString& summary);
    void showProjectMenu(const QPoint& position);

    ModelContext& m_context;
    Clock m_clock;
    std::vector<Project*> m_projects;
    std::vector<QUuid> m_projectIDs; // compared after a change, when deleted projects may not be read
    QUuid m_selectionId;             // null while nothing is selected
    bool m_shown = false;
    bool m_filling = false;
    BackupController m_backup;

    QListWidget* m_list;
    QToolButton* m_menuButton;
    QStackedWidget* m_detail;
    ContentUnavailableView* m_emptyState;
    QPushButton* m_startBlank; // the empty state's main button
    QWidget* m_projectView = nullptr;
    ErrorAlert* m_errorAlert;
    QPointer<NewProjectSheet> m_newProjectSheet;
    QPointer<QMessageBox> m_deleteConfirmation;
    QPointer<QFileDialog> m_backupPanel;
    QPointer<QFileDialog> m_restorePanel;
    QPointer<QMessageBox> m_restoreAlert;
};
