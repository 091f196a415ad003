#pragma once

#include "Model/UserFacingError.h"

// The floor beneath every bound on the work a file or a command may ask for:
// the system gave no more memory. Views report a std::bad_alloc with this
// sentence, like any refusal; the operation that met it has rolled back by
// then, so nothing was stored.
class ResourceError : public UserFacingError {
public:
    enum class Kind { outOfMemory };

    static ResourceError outOfMemory()
    {
        return {Kind::outOfMemory,
                QStringLiteral("There was not enough memory to finish. Nothing was changed; close other programs "
                               "or choose a smaller file and try again.")};
    }

    Kind kind() const { return m_kind; }

    friend bool operator==(const ResourceError& a, const ResourceError& b) { return a.m_kind == b.m_kind; }

private:
    ResourceError(Kind kind, QString sentence) : UserFacingError(std::move(sentence)), m_kind(kind) {}

    Kind m_kind;
};
