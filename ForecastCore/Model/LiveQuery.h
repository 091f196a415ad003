#pragma once

#include "Model/ModelContext.h"

#include <QObject>

#include <functional>
#include <vector>

// A fetch that keeps itself current: after every change notification of its
// context that involves its class, it fetches again and, when the result or one
// of its objects changed, emits resultsChanged(). A view keeps one per list it
// shows (all projects by name, the people, ...) and redraws on the signal.
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    explicit LiveQueryBase(ModelContext& context, QObject* parent = nullptr);

signals:
    void resultsChanged();

protected:
    ModelContext& context() const { return m_context; }
    // Fetches again when the change concerns the query; true when views must redraw.
    virtual bool refresh(const ModelChange& change) = 0;

private:
    ModelContext& m_context;
};

template <class T>
class LiveQuery final : public LiveQueryBase {
public:
    using Predicate = std::function<bool(const T&)>;
    using Less = std::function<bool(const T&, const T&)>;

    explicit LiveQuery(ModelContext& context, Predicate predicate = {}, Less less = {}, QObject* parent = nullptr)
        : LiveQueryBase(context, parent),
          m_predicate(std::move(predicate)),
          m_less(std::move(less)),
          m_results(context.fetch<T>(m_predicate, m_less))
    {
    }

    const std::vector<T*>& results() const { return m_results; }

protected:
    bool refresh(const ModelChange& change) override
    {
        if (!change.involves<T>())
            return false;
        std::vector<T*> fresh = context().template fetch<T>(m_predicate, m_less);
        bool redraw = fresh != m_results;
        for (std::size_t i = 0; !redraw && i < fresh.size(); ++i)
            redraw = change.touches(fresh[i]);
        m_results = std::move(fresh);
        return redraw;
    }

private:
    Predicate m_predicate;
    Less m_less;
    std::vector<T*> m_results;
};
