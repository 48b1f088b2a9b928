/*
 * Decides this copy's role: the first copy to take the per-executable lock runs. A later copy
 * forwards the request built from its arguments and reports whether the first copy received it.
 */
#include "app/uOneHinst.h"

#include "app/uStartup.h"
#include "platform/uPlatform.h"
#include "platform/uSingleInstance.h"

TInstanceRole OneHinstCheck(const QStringList &arguments)
{
    using Platform::TSingleInstance;
    const QString executable = Platform::ExecutablePath();
    if (TSingleInstance::Acquire(executable) == TSingleInstance::TRole::First)
        return TInstanceRole::First;
    return TSingleInstance::SendToFirst(executable, InstanceRequestText(arguments)) ? TInstanceRole::Second
                                                                                    : TInstanceRole::SecondUnheard;
}
