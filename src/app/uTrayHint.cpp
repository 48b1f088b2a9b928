/*
 * Keeps the last hint in a function-local static that starts as cAppTitle, and passes each new
 * hint to the attached show function when one is set.
 */
#include "app/uTrayHint.h"

#include "common/uConst.h"

namespace {

std::function<void(const QString &)> &shower()
{
    static std::function<void(const QString &)> show;
    return show;
}

QString &current()
{
    static QString hint = cAppTitle;
    return hint;
}

} // namespace

void AttachTrayHint(std::function<void(const QString &)> show)
{
    shower() = std::move(show);
}

void SetTrayHint(const QString &text)
{
    current() = text;
    if (shower())
        shower()(text);
}

QString TrayHint()
{
    return current();
}
