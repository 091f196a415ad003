#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// Joins PDF documents into one, their pages in order, each page as it was
// drawn: headers, footers and page numbers stay those of its own document.
// None when a document cannot be opened as a PDF or the joined one cannot be
// written; qpdf's exceptions never leave this function.
std::optional<QByteArray> joinPDFs(const std::vector<QByteArray>& documents);
