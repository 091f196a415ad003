#include "Reports/BrandingStore.h"

#include "Model/FileWrite.h"
#include "Model/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

#include <algorithm>
#include <variant>

namespace BrandingStore {

namespace {

// The file is written here rather than through Qt's settings: those take a
// short write as written and report no error, so a full disk or a file-size
// limit left a cut file and said nothing. It is read here too, since Qt's
// settings keep what they read and would not see a newer file of the same
// size and time. The format stays theirs, so files of earlier versions read
// as they were written.

QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

bool isSectionHeader(const QByteArray& line) { return line.trimmed().startsWith('['); }
bool isGeneralSection(const QByteArray& line) { return line.trimmed() == "[General]"; }

struct Setting {
    qsizetype line = 0;
    QByteArray written; // the value as it stands after "="
};

// The record's line: in the [General] section, or before any section.
std::optional<Setting> findSetting(const QList<QByteArray>& lines)
{
    const QByteArray key = settingsKey.toLatin1();
    bool general = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (isSectionHeader(line)) {
            general = isGeneralSection(line);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (general && equals > 0 && line.left(equals).trimmed() == key)
            return Setting{i, line.mid(equals + 1)};
    }
    return std::nullopt;
}

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Reads a run of digits of `base` from `text` at `at`, as the settings'
// escapes \x and \0 have them.
char32_t digitsAt(const QString& text, qsizetype& at, int base)
{
    char32_t value = 0;
    while (at < text.size()) {
        const char16_t c = text[at].unicode();
        const int digit = (c >= u'0' && c <= u'9')   ? c - u'0'
                          : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                          : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                     : base;
        if (digit >= base)
            break;
        value = (value * char32_t(base) + char32_t(digit)) & 0xffff;
        ++at;
    }
    return value;
}

// The JSON bytes of a value written as Qt's settings write a text (quoted or
// not, with their escapes, "@@" for a leading "@") or bytes ("@ByteArray(…)");
// nothing for a list or any other kind of value.
std::optional<QByteArray> storedJson(const QByteArray& written)
{
    const QString text = QString::fromUtf8(written);
    QString value;
    qsizetype significant = 0; // white space outside quotes does not count at the end
    bool quoted = false;
    for (qsizetype at = 0; at < text.size();) {
        const QChar ch = text[at++];
        if (ch == u'"') {
            quoted = !quoted;
            significant = value.size();
            continue;
        }
        if (!quoted && (ch == u' ' || ch == u'\t')) {
            if (!value.isEmpty())
                value += ch;
            continue;
        }
        if (!quoted && ch == u';')
            break;
        if (!quoted && ch == u',')
            return std::nullopt;
        if (ch == u'\\' && at < text.size()) {
            const char16_t escaped = text[at++].unicode();
            switch (escaped) {
            case u'a':
                value += u'\a';
                break;
            case u'b':
                value += u'\b';
                break;
            case u'f':
                value += u'\f';
                break;
            case u'n':
                value += u'\n';
                break;
            case u'r':
                value += u'\r';
                break;
            case u't':
                value += u'\t';
                break;
            case u'v':
                value += u'\v';
                break;
            case u'x':
                value += QChar(char16_t(digitsAt(text, at, 16)));
                break;
            default:
                if (escaped >= u'0' && escaped <= u'7') {
                    --at;
                    value += QChar(char16_t(digitsAt(text, at, 8)));
                } else {
                    value += QChar(escaped);
                }
            }
            significant = value.size();
            continue;
        }
        value += ch;
        significant = value.size();
    }
    value.truncate(significant);
    const QLatin1StringView bytesPrefix("@ByteArray(");
    if (value.startsWith(bytesPrefix) && value.endsWith(u')'))
        return value.sliced(bytesPrefix.size(), value.size() - bytesPrefix.size() - 1).toLatin1();
    if (value.startsWith(QLatin1StringView("@@")))
        return value.sliced(1).toUtf8();
    if (value.startsWith(u'@'))
        return std::nullopt;
    return value.toUtf8();
}

// A text as Qt's settings write it, always quoted. JSON begins with "{", so
// the "@@" of a text that begins with "@" is never needed.
QByteArray writtenText(const QString& text)
{
    QString out = QStringLiteral("\"");
    bool escapeHexDigit = false; // a digit after \x… would be read as part of it
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (escapeHexDigit && isHexDigit(c)) {
            out += QStringLiteral("\\x") + QString::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += ch;
        } else if (c < 0x20) {
            out += QStringLiteral("\\x") + QString::number(c, 16);
            escapeHexDigit = true;
        } else {
            out += ch;
        }
    }
    out += u'"';
    return out.toUtf8();
}

struct SettingsFile {
    QList<QByteArray> lines;           // none when there is no file
    std::optional<QString> setAside;   // why it was left unread: past the bound, or not a file
    std::optional<QString> unreadable; // the system's reason it could not be read
};

// Said of a settings file that is never read, nor replaced unread, which
// would lose whatever else it holds: one past the bound, or a folder, device
// or pipe in its place, whose read could wait for good.
QString unread(const QString& path, const RegularFile::Failure& failure)
{
    if (failure.refusal == RegularFile::Refusal::tooLarge)
        return RegularFile::named(path)
               + QStringLiteral(" is larger than branding settings can be, so it was left as it is, unread.");
    return RegularFile::unreadable(path, RegularFile::reason(failure));
}

// The file's lines, read no further than the bound, even when it grows while
// it is read.
SettingsFile readSettings(const QString& path)
{
    auto read = RegularFile::read(path, maxFileBytes);
    if (const auto* failure = std::get_if<RegularFile::Failure>(&read)) {
        switch (failure->refusal) {
        case RegularFile::Refusal::missing:
            return {};
        case RegularFile::Refusal::unreadable:
            return {{}, std::nullopt, systemReason(failure->error)};
        case RegularFile::Refusal::notAFile:
        case RegularFile::Refusal::tooLarge:
            break;
        }
        return {{}, unread(path, *failure), std::nullopt};
    }
    return {linesOf(std::get<QByteArray>(read)), std::nullopt, std::nullopt};
}

} // namespace

QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Vendrimo/Vendrimo.conf");
}

std::optional<QString> setAside()
{
    // Opened and looked at, not read: the form asks before it reads.
    const QString path = settingsPath();
    auto opened = RegularFile::open(path);
    std::optional<QString> why;
    if (const auto* failure = std::get_if<RegularFile::Failure>(&opened)) {
        if (failure->refusal == RegularFile::Refusal::notAFile)
            why = unread(path, *failure);
    } else if (std::get<RegularFile>(opened).size() > maxFileBytes) {
        why = unread(path, {RegularFile::Refusal::tooLarge, 0});
    }
    if (!why)
        return std::nullopt;
    return *why + QStringLiteral(" Reports carry no branding until it is moved out of that folder.");
}

ReportBranding load()
{
    const SettingsFile file = readSettings(settingsPath());
    const auto setting = findSetting(file.lines);
    if (!setting)
        return {};
    const auto json = storedJson(setting->written);
    if (!json)
        return {};
    return ReportBranding::fromJson(*json).value_or(ReportBranding{});
}

std::optional<QString> save(const ReportBranding& branding)
{
    const QString path = settingsPath();
    const QString notSaved = QStringLiteral("The branding was not saved. ");
    // A file that was not read is kept, so what else it holds is not lost.
    SettingsFile old = readSettings(path);
    if (old.setAside)
        return notSaved + *old.setAside + QStringLiteral(" Move it out of that folder to save the branding.");
    if (old.unreadable)
        return notSaved + saveFailure(path, *old.unreadable);
    QList<QByteArray>& lines = old.lines;

    const QByteArray line = settingsKey.toLatin1() + '=' + writtenText(QString::fromUtf8(branding.toJson()));
    if (const auto setting = findSetting(lines)) {
        lines[setting->line] = line;
    } else {
        const auto general = std::find_if(lines.begin(), lines.end(), isGeneralSection);
        if (general != lines.end())
            lines.insert(general + 1, line);
        else
            lines = QList<QByteArray>{"[General]", line} + (lines.isEmpty() ? lines : QList<QByteArray>{{}} + lines);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (const auto reason = writeWholeFile(path, lines.join('\n') + '\n'))
        return notSaved + saveFailure(path, *reason);
    return std::nullopt;
}

Update update(const std::function<void(ReportBranding&)>& edit)
{
    Update result{load(), std::nullopt};
    edit(result.branding);
    result.failure = save(result.branding);
    return result;
}

} // namespace BrandingStore
