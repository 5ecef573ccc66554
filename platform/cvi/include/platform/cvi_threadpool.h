// The run-time's thread pools: a pool runs the functions scheduled on it, one at a time on
// its own thread, in the order they were scheduled. Discarding a pool waits until every
// function started on it has returned. Thread priority is not ours to set on Linux: the
// priority attribute is taken and does nothing.
#pragma once
#include <functional>

namespace cvi {

// Attribute numbers of CmtSetThreadPoolAttribute.
inline constexpr int kPoolAttrThreadPriority = 4;

// Creates a pool of numThreads threads (only 1 is offered) into *poolHandle (never 0).
// 0 on success, a negative value otherwise (*poolHandle then 0).
int CmtNewThreadPool(int numThreads, int* poolHandle);
// Runs fn on the pool's thread after what was scheduled before it. 0, or negative for an
// unknown pool.
int CmtScheduleThreadPoolFunction(int poolHandle, std::function<int()> fn);
// Sets an attribute of the pool: the priority is accepted and has no effect. 0, or
// negative for an unknown pool or attribute.
int CmtSetThreadPoolAttribute(int poolHandle, int attribute, int value);
// True while the pool has a function running or waiting; false for an unknown pool.
bool CmtThreadPoolBusy(int poolHandle);
// Waits until every function scheduled on the pool has returned, then frees it. Called
// from the pool's own thread it refuses (a pool cannot wait for itself). 0, or negative.
int CmtDiscardThreadPool(int poolHandle);

} // namespace cvi
