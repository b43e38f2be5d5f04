#pragma once
// Hops to the main (GUI) thread and detached worker threads.
#include <functional>

bool isMainThread();

// Runs fn on the main thread. With waitUntilDone the caller blocks until it has run;
// called from the main thread with waitUntilDone it runs inline, without it runs on the
// next event-loop turn.
void performOnMainThread(std::function<void()> fn, bool waitUntilDone);

// Starts fn on a new thread of its own.
void detachNewThread(std::function<void()> fn);
// Detached threads still running.
int runningDetachedThreads();
// Waits up to timeoutMs for every detached thread to finish; true when none is left.
bool waitForDetachedThreads(int timeoutMs);
