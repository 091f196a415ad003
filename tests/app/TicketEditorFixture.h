#pragma once

#include "App/ProjectWindow.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketDetailView.h"
#include "Kit/ErrorAlert.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QStringList>
#include <QTest>

#include "BoardFixture.h"

// The project window of a fixture's project, shown, from which tickets are
// opened in the editor the way a user opens them.
struct EditorWindow {
    explicit EditorWindow(ModelContext& context, Project& project) : window(context, project)
    {
        window.resize(1300, 850);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    explicit EditorWindow(BoardFixture& f) : EditorWindow(f.context, *f.project) {}

    // Clicks the ticket's card on the board; an archived ticket, which has no
    // card, is opened as the archive view opens it.
    TicketDetailView* open(Ticket* ticket)
    {
        ColumnView* column = ticket->column() && !ticket->isArchived() && window.board()
                                 ? window.board()->columnView(ticket->column())
                                 : nullptr;
        if (TicketCard* card = column ? column->showCard(ticket) : nullptr)
            QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
        else
            window.openTicket(ticket);
        QApplication::processEvents();
        TicketDetailView* editor = window.ticketEditor();
        if (editor)
            QApplication::setActiveWindow(editor);
        QApplication::processEvents();
        return editor;
    }

    ProjectWindow window;
};

// Chooses the entry titled `text` as a click in the picker's menu does.
inline bool choose(QComboBox* picker, const QString& text)
{
    const int index = picker->findText(text);
    if (index < 0)
        return false;
    picker->setCurrentIndex(index);
    emit picker->activated(index);
    QApplication::processEvents();
    return true;
}

// Clicks a checkbox on its box: a row's checkbox may be wider than what it draws.
inline void clickToggle(QCheckBox* toggle)
{
    QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, QPoint(6, toggle->height() / 2));
    QApplication::processEvents();
}

inline QStringList entries(const QComboBox* picker)
{
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    return texts;
}

// The sentence the editor's alert shows, after pressing its OK; empty when no
// alert is open.
inline QString takeAlert(TicketDetailView* editor)
{
    QMessageBox* alert = editor->errorAlert()->alert();
    if (!alert)
        return {};
    const QString sentence = alert->informativeText();
    alert->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    return sentence;
}
