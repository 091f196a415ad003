#pragma once

#include "Kit/Clock.h"
#include "Kit/ElidedLabel.h"
#include "Kit/Sheet.h"
#include "Kit/WrappingLabel.h"

#include <QUuid>

#include <optional>
#include <vector>

class Iteration;
class ModelContext;
class Project;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
struct ModelChange;

// The sheet that closes the active iteration: what was committed, done and is
// still open, and where the open tickets go (back to the backlog, or into
// another open iteration of the project). Nothing changes before "Close
// iteration", which makes one call of the board service; a refusal shows its
// sentence and keeps the sheet open. The choices follow the model: a
// destination that is closed or deleted meanwhile leaves the list, and the
// tickets then go to the backlog.
class IterationCloseSheet : public Sheet {
    Q_OBJECT
public:
    IterationCloseSheet(ModelContext& context, Project& project, Iteration& iteration, QWidget* parent = nullptr,
                        Clock clock = Clock());

    // The project's open iterations but this one, by first day, then name.
    std::vector<Iteration*> others() const;
    // The chosen destination; none is the backlog.
    std::optional<QUuid> destination() const;
    void setDestination(const std::optional<QUuid>& iteration);
    // Closes the iteration, as "Close iteration" does; not QWidget::close.
    void closeIteration();

    // What is shown: "Committed at the start", "Done", "Still open".
    QString figure(const QString& label) const;
    ElidedLabel* titleLabel() const { return m_title; }
    // Null while the iteration has no open ticket.
    QComboBox* destinationPicker() const;
    WrappingLabel* destinationHeader() const { return m_destinationHeader; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    Iteration* iteration() const;
    void modelChanged(const ModelChange& change);
    void refresh();

    ModelContext& m_context;
    Clock m_clock;
    QUuid m_projectID;
    QUuid m_iterationID;
    ElidedLabel* m_title = nullptr;
    QLabel* m_committed = nullptr;
    QLabel* m_done = nullptr;
    QLabel* m_open = nullptr;
    QWidget* m_destinationSection = nullptr;
    WrappingLabel* m_destinationHeader = nullptr;
    QComboBox* m_destination = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_cancel = nullptr;
};
