#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// The documents qpdf writes. qpdf is opened when one is first asked for, not
// when the application starts; none comes back when it cannot be opened.

// Joins PDF documents into one, their pages in order, each page as it was
// drawn: headers, footers and page numbers stay those of its own document.
// None when a document cannot be opened as a PDF or the joined one cannot be
// written.
std::optional<QByteArray> joinPDFs(const std::vector<QByteArray>& documents);

// A document without pages, which Qt cannot finish; its identifier is fixed,
// so that two are byte for byte the same.
std::optional<QByteArray> pdfWithoutPages();
