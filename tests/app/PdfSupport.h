#pragma once

// Independent readers of the PDFs the application writes: poppler's pdfinfo
// and pdftotext and qpdf, run on a temporary copy of the bytes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <vector>

// A PDF's bytes in a file that lives as long as this value. With
// VENDRIMO_SCREENSHOTS naming a folder, a named document is also kept there
// for a person to look at (pdftoppm -r 72 -png).
class PdfFile {
public:
    explicit PdfFile(const QByteArray& bytes, const QString& name = QString())
    {
        const QString folder = qEnvironmentVariable("VENDRIMO_SCREENSHOTS");
        if (!folder.isEmpty() && !name.isEmpty()) {
            QFile kept(QDir(folder).filePath(name + QStringLiteral(".pdf")));
            if (kept.open(QIODevice::WriteOnly))
                kept.write(bytes);
        }
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/report-XXXXXX.pdf"));
        EXPECT_TRUE(m_file.open());
        m_file.write(bytes);
        m_file.flush();
    }
    QString path() const { return m_file.fileName(); }

    // What a tool prints on its standard output; its exit code in `status`.
    static QString run(const QString& program, const QStringList& arguments, int* status = nullptr)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        if (status)
            *status = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    int pageCount() const
    {
        const QString info = run(QStringLiteral("pdfinfo"), {path()});
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // qpdf's count, which also reads a document without pages (poppler refuses those).
    int qpdfPageCount() const
    {
        int status = -1;
        const QString count = run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path()}, &status);
        return status == 0 ? count.trimmed().toInt() : -1;
    }

    // "595 x 842" for each page, as pdfinfo measures it.
    QStringList pageSizes() const
    {
        const int count = pageCount();
        const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QString::number(count), path()});
        QStringList sizes;
        const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+ x [\\d.]+) pts"));
        for (auto it = size.globalMatch(info); it.hasNext();)
            sizes << it.next().captured(1);
        return sizes;
    }

    // The text of one page (from 1), laid out as on the page.
    QString pageText(int page) const
    {
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), path(), QStringLiteral("-")});
    }
    QString text() const
    {
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path(), QStringLiteral("-")});
    }

    // qpdf --check passes (exit 0, no warnings).
    bool checks() const
    {
        int status = -1;
        run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path()}, &status);
        return status == 0;
    }

    struct Word {
        QString text;
        QRectF box; // points from the page's top left
    };
    // Every word of every page with its box, as pdftotext -bbox finds it.
    std::vector<std::vector<Word>> words() const
    {
        const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path(), QStringLiteral("-")});
        std::vector<std::vector<Word>> pages;
        const QRegularExpression tag(QStringLiteral(
            "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const auto match = it.next();
            if (match.captured(0).startsWith(QStringLiteral("<page"))) {
                pages.emplace_back();
                continue;
            }
            if (pages.empty())
                continue;
            const double x0 = match.captured(1).toDouble(), y0 = match.captured(2).toDouble();
            const double x1 = match.captured(3).toDouble(), y1 = match.captured(4).toDouble();
            pages.back().push_back({match.captured(5), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        }
        return pages;
    }

private:
    QTemporaryFile m_file;
};
