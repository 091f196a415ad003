#pragma once

#include "App/HelpContent.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QListWidget;
class QScrollArea;
class QStackedWidget;
class HelpTopicView;
class WrappingLabel;

// The help window's content: a searchable list of topics on the left and the
// selected topic on the right. Search and selection start afresh with every
// new HelpView.
class HelpView : public QWidget {
    Q_OBJECT
public:
    explicit HelpView(QWidget* parent = nullptr);

    // The topics the sidebar lists for the current query.
    QList<const HelpTopic*> topics() const;
    const std::optional<QString>& selection() const { return m_selection; }
    QString query() const;

    QLineEdit* searchField() const { return m_search; }
    QListWidget* topicList() const { return m_list; }
    // The topic drawn on the right; null while the placeholder shows.
    HelpTopicView* shownTopic() const { return m_shown; }
    // The "no results" overlay of the sidebar; hidden while topics are listed.
    QWidget* noResults() const { return m_noResults; }

private:
    void queryChanged();
    void fillList();
    void showSelection();
    void positionNoResults();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::optional<QString> m_selection;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_noResults = nullptr;
    WrappingLabel* m_noResultsTitle = nullptr;
    QStackedWidget* m_detail = nullptr;
    QScrollArea* m_scroll = nullptr;
    HelpTopicView* m_shown = nullptr;
    bool m_filling = false;
};

// The single help window: "Vendrimo Help", 980 by 680 when it opens.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    HelpView* view() const { return m_view; }

private:
    HelpView* m_view;
};
