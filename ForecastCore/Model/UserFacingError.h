#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The base of every refusal that the user is meant to read: each area's error
// enumeration (board, planning, forecast, import, backup, ...) derives from it
// and hands its sentence over at construction. Views catch this one type and
// show sentence() as it stands; anything else that escapes is a fault of ours
// or of the system, not a refusal.
class UserFacingError : public std::exception {
public:
    // The complete English sentence shown to the user; never empty.
    const QString& sentence() const noexcept { return m_sentence; }
    const char* what() const noexcept override { return m_utf8.constData(); }

protected:
    explicit UserFacingError(QString sentence) : m_sentence(std::move(sentence)), m_utf8(m_sentence.toUtf8()) {}

private:
    QString m_sentence;
    QByteArray m_utf8;
};
