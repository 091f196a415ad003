#pragma once

#include <QGroupBox>

#include <functional>

class BoardService;
class QLabel;
class QHBoxLayout;
class QPixmap;
class QToolButton;
class QVBoxLayout;
class ModelContext;
class Ticket;
class TicketDetailView;
struct ModelChange;

// One headed section of the ticket editor. It reads the edited ticket afresh
// from the editor each time it is shown, and changes it through the editor's
// perform(), so that a refusal lands in the editor's one alert.
class TicketEditorSection : public QGroupBox {
    Q_OBJECT
public:
    TicketEditorSection(TicketDetailView& editor, const QString& heading);

    // Shows the ticket as the model holds it now. `change` is what changed since
    // the last call, null for everything. A field the user is typing in keeps
    // its text unless `rewriteFocused` (after a rollback).
    virtual void refresh(const ModelChange* change, bool rewriteFocused) = 0;

protected:
    TicketDetailView& editor() const { return m_editor; }
    ModelContext& context() const;
    // Null once the ticket is deleted.
    Ticket* ticket() const;
    bool perform(const std::function<void(BoardService&, Ticket&)>& action);

    // Rows of things the ticket refers to (links, files). freshRows puts an
    // empty holder for them at the top of `section` in place of `holder`; the
    // old one goes on the next turn, since one of its buttons may be the one
    // whose click is being handled. addReferenceRow adds the icon and the text
    // over its caption, and returns the line for the row's buttons.
    QVBoxLayout* freshRows(QWidget*& holder, QVBoxLayout* section);
    QHBoxLayout* addReferenceRow(QVBoxLayout* rows, const QPixmap& icon, QLabel* text, QLabel* caption);
    // Small secondary type under a row's text.
    static void showAsCaption(QLabel* label);
    // The borderless "xmark.circle" button of a row, with its help text; a
    // click runs `remove` as one action.
    QToolButton* makeRemoveButton(const QString& help, const QString& name, std::function<void(BoardService&)> remove);

private:
    TicketDetailView& m_editor;
};
