#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// How a workbook's texts carry what XML would not give back as it was: a
// UTF-16 unit XML cannot hold (a control character, a non-character, half of
// a pair alone) or would change (a carriage return, which a reader turns into
// a line feed) is written "_xHHHH_", its four hexadecimal digits between "_x"
// and "_", as spreadsheet programs write it. An underscore that would
// otherwise begin such a form is written "_x005F_", so that a text reads back
// as it was whatever it holds. The writer and the reader both go by these.
namespace XLSXEscapes {

// The length of an escape: "_x000D_".
constexpr qsizetype escapeLength = 7;

// Whether the unit at `at` is written as an escape. The units of a pair are
// written as they are; an underscore is escaped when the text from it would
// otherwise read as an escape.
bool isEscapedAt(QStringView text, qsizetype at);
// Appends the escape of `unit`, in ASCII.
void appendEscape(QByteArray& out, char16_t unit);

// Reads an escaped text as it arrives in pieces, holding it decoded: a text
// of a million carriage returns costs a million units here, not seven.
class Decoder {
public:
    // Appends a piece of the text. An escape may be split between pieces.
    void append(QStringView piece);
    // Ends the text of one element: a beginning of an escape left at its end
    // is text, and the next piece starts afresh.
    void finish();
    // The units the text holds at least once finished.
    qsizetype size() const { return m_text.size() - m_pending + (m_pending > 0 ? 1 : 0); }
    // The text, finished, at its length; the decoder starts afresh.
    QString take();
    void clear();

private:
    QString m_text;
    qsizetype m_pending = 0; // trailing units of m_text that may begin an escape
};

// The text an escaped one stands for, whole.
QString decoded(QStringView text);

} // namespace XLSXEscapes
