#pragma once

#include "App/ProjectViewMode.h"

#include <QWidget>

#include <array>

class ElidedLabel;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QMenu;
class QToolBar;
class QToolButton;

// The top row of the project window: the project's name where a window's
// title would stand, the mode control (one segment per mode, Ctrl+1 to Ctrl+9,
// the last segments folding into "More" on a narrow window) and the toolbar of
// the project's commands, whose entries fold behind its overflow button. It
// only says what the user chose; the window does it.
class ProjectToolbar : public QWidget {
    Q_OBJECT
public:
    // Without a project the commands that need one are disabled.
    explicit ProjectToolbar(bool hasProject, QWidget* parent = nullptr);

    void setName(const QString& name);
    // Raises the mode's segment, or "More" when it is folded there.
    void showMode(ProjectViewMode mode);
    // Shares the row out within the window's width: the mode control whole,
    // then the project's name, then the toolbar's entries, which fold away first.
    void fit(int windowWidth);

    // The toolbar's entries, then the nine modes with their shortcuts.
    void addCommandsTo(QMenu& menu) const;

    QWidget* modeControl() const { return m_modeControl; }
    QAbstractButton* modeButton(ProjectViewMode mode) const;
    QAction* modeShortcut(ProjectViewMode mode) const;
    QToolButton* moreModesButton() const { return m_moreModes; }
    QToolBar* toolbar() const { return m_toolbar; }
    // The toolbar entry titled `text`, or null.
    QAction* toolbarAction(const QString& text) const;
    QAction* csvExportAction() const { return m_csvExport; }
    QAction* excelExportAction() const { return m_excelExport; }

signals:
    void modeChosen(ProjectViewMode mode);
    void peopleChosen();
    void importChosen();
    void excelExportChosen();
    void csvExportChosen();
    void projectSetupChosen();
    void devPacksChosen();
    void reportsChosen();

private:
    // Shows the first `shown` segments; the rest are entries of "More".
    void showModeSegments(int shown);
    // "More" is raised while the mode shown is one of its entries.
    void showModeInMore();

    ProjectViewMode m_mode = ProjectViewMode::board;
    ElidedLabel* m_name = nullptr;
    QWidget* m_modeControl = nullptr;
    QButtonGroup* m_modeButtons = nullptr;
    std::array<QAction*, 9> m_modeShortcuts{};
    QToolBar* m_toolbar = nullptr;
    int m_toolbarTextWidth = 0;
    bool m_compactModes = false;
    QToolButton* m_moreModes = nullptr;
    QAction* m_csvExport = nullptr;
    QAction* m_excelExport = nullptr;
    QAction* m_projectSetupEntry = nullptr;
};
