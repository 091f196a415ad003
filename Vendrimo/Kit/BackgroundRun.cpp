/*
 * Holds the part of BackgroundRun that needs no template: wording a caught exception for the user.
 */
#include "Kit/BackgroundRun.h"

BackgroundRun::BackgroundRun(QObject* owner) : QObject(owner) {}

QString BackgroundRun::sentenceOf(std::exception_ptr error)
{
    try {
        // Rethrown so the catch clauses can sort it by type; `error` must not be null.
        std::rethrow_exception(error);
    } catch (const UserFacingError& refusal) {
        return refusal.sentence();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("The operation could not be completed.");
    }
}
