#pragma once

#include "Kit/Sheet.h"
#include "Model/LiveQuery.h"
#include "Model/Models.h"

#include <QString>

#include <memory>
#include <vector>

class PersonRow;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The sheet in which the user keeps the people every project assigns tickets
// to: adds a person by name, edits names, e-mail addresses and telephones in
// place, deletes people. There is no Save: a row stores its edits when the
// focus leaves it or on Return. Done, Escape and closing store every row
// first, and the sheet stays open with the alert while one is refused, so no
// edit is lost unseen.
class PeopleSheet : public Sheet {
    Q_OBJECT
public:
    explicit PeopleSheet(ModelContext& context, QWidget* parent = nullptr);
    ~PeopleSheet() override;

    // Creates a person from the add field as typed; a refusal keeps the text.
    void add();
    // Stores every row that has edits, then closes when all were stored.
    void done(int result) override;

    // The rows in the list's order.
    const std::vector<PersonRow*>& rows() const { return m_rows; }
    PersonRow* row(const QUuid& personID) const;
    QLineEdit* addField() const { return m_addField; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* doneButton() const { return m_done; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Matches the rows to the people, reusing each row, so a rename only re-sorts.
    void syncRows();
    void focusChanged(QWidget* old, QWidget* now);
    PersonRow* rowContaining(QWidget* widget) const;
    // True when every dirty row was stored.
    bool commitAll();

    ModelContext& m_context;
    std::unique_ptr<LiveQuery<Person>> m_people;
    std::vector<PersonRow*> m_rows;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QLineEdit* m_addField;
    QPushButton* m_add;
    QPushButton* m_done;
};
