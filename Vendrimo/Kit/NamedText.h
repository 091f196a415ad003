#pragma once

#include <QString>

#include <vector>

// A sentence of our own words around names from the user, kept apart so that
// a view short of room cuts the names and never the words around them.
struct NamedText {
    struct Part {
        QString text;
        bool isName = false;
        friend bool operator==(const Part&, const Part&) = default;
    };
    std::vector<Part> parts;

    NamedText& words(const QString& text)
    {
        parts.push_back({text, false});
        return *this;
    }
    NamedText& name(const QString& text)
    {
        parts.push_back({text, true});
        return *this;
    }
    bool isEmpty() const { return parts.empty(); }
    // The whole sentence, every name as it was given.
    QString text() const
    {
        QString joined;
        for (const Part& part : parts)
            joined += part.text;
        return joined;
    }
};
