#pragma once

#include "Kit/WrappingLabel.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

// An empty state: a large symbol, a title, a sentence that says what to do
// and, below, the buttons that do it, centred in whatever space it is given.
// Every text is shown as plain text.
class ContentUnavailableView : public QWidget {
    Q_OBJECT
public:
    ContentUnavailableView(const QString& symbol, const QString& title, const QString& description,
                           QWidget* parent = nullptr);

    // Adds a button under the description; the first one added is the
    // prominent one.
    QPushButton* addButton(const QString& text);

    QLabel* titleLabel() const { return m_title; }
    WrappingLabel* descriptionLabel() const { return m_description; }

private:
    QLabel* m_title;
    WrappingLabel* m_description;
    QVBoxLayout* m_buttons;
};
