#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "App/HelpContent.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QStackedWidget;
class HelpTopicView;

// The help window's content: a searchable list of topics on the left and the
// selected topic on the right. Search and selection start afresh with every
// new HelpView.
class HelpView : public QWidget {
    Q_OBJECT
public:
    explicit HelpView(QWidget* parent = nullptr);

    // The topics the sidebar lists for the current query.
    QList<const HelpTopic*> topics() const;
    const std::optional<QString>& selection() const { return selection_; }
    QString query() const;

    QLineEdit* searchField() const { return search_; }
    QListWidget* topicList() const { return list_; }
    // The topic drawn on the right; null while the placeholder shows.
    HelpTopicView* shownTopic() const { return shown_; }
    // The "no results" overlay of the sidebar; hidden while topics are listed.
    QWidget* noResults() const { return noResults_; }

private:
    void queryChanged();
    void fillList();
    void showSelection();
    void positionNoResults();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::optional<QString> selection_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QWidget* noResults_ = nullptr;
    QLabel* noResultsTitle_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    HelpTopicView* shown_ = nullptr;
    bool filling_ = false;
};

// The single help window: "Vendrimo Help", 980 by 680 when it opens.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    HelpView* view() const { return view_; }

private:
    HelpView* view_;
};
