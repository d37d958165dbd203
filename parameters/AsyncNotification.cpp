#include "parameters/AsyncNotification.h"

AsyncNotification::~AsyncNotification()
{
    // drop a delivery that is still queued before the callback goes away
    cancelPendingUpdate();
    callback = nullptr;
}

void AsyncNotification::notify()
{
    pending.exchange (1);
    triggerAsyncUpdate();
}

void AsyncNotification::handleAsyncUpdate()
{
    if (pending.exchange (0) == 1 && callback)
        callback();
}
