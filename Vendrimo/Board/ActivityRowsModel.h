#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

// The rows of the editor's history and comments: a text and its caption (the
// date-time). Plain values, so that the lists are redrawn from the model only
// when a row really changed.
class ActivityRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The caption of a row, beside Qt::DisplayRole's text.
    static constexpr int captionRole = Qt::UserRole + 1;

    struct Row {
        QString text;
        QString caption;
        friend bool operator==(const Row&, const Row&) = default;
    };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the rows when they differ; true then.
    bool setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Row> m_rows;
};
