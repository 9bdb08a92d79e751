/*
 * Each call passes straight through to the wrapped QSessionManager.
 */
#include "SessionEnd.h"

#include <QSessionManager>

bool QtSessionEndRequest::allowsInteraction()
{
    return mManager.allowsInteraction();
}

void QtSessionEndRequest::cancel()
{
    mManager.cancel();
}
