/*
 * Connects a query to its context's change signal; the connection ends with the query.
 */
#include "Model/LiveQuery.h"

LiveQueryBase::LiveQueryBase(ModelContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    connect(&context, &ModelContext::changed, this, [this](const ModelChange& change) {
        if (refresh(change))
            emit resultsChanged();
    });
}
