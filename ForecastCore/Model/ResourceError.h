#pragma once

#include "Model/UserFacingError.h"

// The floor beneath every bound on the work a file or a command may ask for:
// the system gave no more memory (or SQLite found none, or could not map the
// store). Views report a std::bad_alloc with one of these sentences, like any
// refusal; the operation that met it has rolled back by then, so nothing was
// stored.
class ResourceError : public UserFacingError {
public:
    enum class Kind {
        outOfMemory,            // a command
        outOfMemoryReadingFile, // a command that reads a file the user chose
        outOfMemorySavingEdits, // the automatic save of direct edits, which it undid
    };

    static ResourceError outOfMemory()
    {
        return {Kind::outOfMemory, QStringLiteral("There was not enough memory to finish. Nothing was changed; close "
                                                  "other programs and try again.")};
    }

    static ResourceError outOfMemoryReadingFile()
    {
        return {Kind::outOfMemoryReadingFile,
                QStringLiteral("There was not enough memory to finish. Nothing was changed; close other programs "
                               "or choose a smaller file and try again.")};
    }

    static ResourceError outOfMemorySavingEdits()
    {
        return {Kind::outOfMemorySavingEdits,
                QStringLiteral("There was not enough memory to save the latest changes, so they were undone; close "
                               "other programs and make them again.")};
    }

    Kind kind() const { return m_kind; }

    friend bool operator==(const ResourceError& a, const ResourceError& b) { return a.m_kind == b.m_kind; }

private:
    ResourceError(Kind kind, QString sentence) : UserFacingError(std::move(sentence)), m_kind(kind) {}

    Kind m_kind;
};
