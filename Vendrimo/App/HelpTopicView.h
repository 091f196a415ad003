#pragma once

#include "App/HelpContent.h"

#include <QString>
#include <QWidget>

// One help topic drawn block by block: its header, a divider, then each
// section's heading and blocks. Every text is selectable.
class HelpTopicView : public QWidget {
    Q_OBJECT
public:
    explicit HelpTopicView(const HelpTopic& topic, QWidget* parent = nullptr);

    const QString& topicID() const { return m_topicID; }

private:
    QWidget* render(const HelpBlock& block);

    QString m_topicID;
};

// The help texts' inline markup as rich text: **bold**, *italic* and `code`.
// Everything else, angle brackets and ampersands included, stays literal.
QString helpMarkupToHtml(const QString& markup);
