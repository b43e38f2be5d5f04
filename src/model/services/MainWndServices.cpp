/*
 * Holds the process-wide pointer to the application delegate.
 */
#include "model/services/MainWndServices.h"

#include <atomic>

namespace {
// Atomic for the pointer only; the object must outlive its use.
std::atomic<AppDelegateServices*> g_appDelegate{nullptr};
}

AppDelegateServices* appDelegateServices()
{
    return g_appDelegate.load();
}
void setAppDelegateServices(AppDelegateServices* delegate)
{
    g_appDelegate.store(delegate);
}
