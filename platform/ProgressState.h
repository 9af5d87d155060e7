#pragma once
// The program-wide progress values that long operations, their workers and the progress
// dialog share: a counter, a worker count (the divisor) and a cancel flag. One long
// operation runs at a time. Workers of one run add their shares; an operation that reports
// percentages itself sets the worker count to 1 and sets the counter.

#include <atomic>
#include <mutex>

class CProgressState {
  public:
    // Counter and cancel flag back to 0 (a dialog opening, a load starting).
    void Reset();
    void ClearCancel() { m_iCancel.store(0, std::memory_order_relaxed); }

    void SetWorkerCount(int iCount) { m_iWorkerCount.store(iCount, std::memory_order_relaxed); }
    int GetWorkerCount() const { return m_iWorkerCount.load(std::memory_order_relaxed); }

    // A worker's share, added under the progress lock.
    void AddShare(int iShare);
    // A single writer's own percentage (0..100).
    void SetPercentage(int iPercent) { m_iCounter.store(iPercent, std::memory_order_relaxed); }
    int GetCounter() const { return m_iCounter.load(std::memory_order_relaxed); }
    // Counter / worker count in percent; -1 while the worker count is 0 (nothing to show).
    int GetPercent() const;

    void RequestCancel() { m_iCancel.store(1, std::memory_order_relaxed); }
    bool IsCancelRequested() const { return m_iCancel.load(std::memory_order_relaxed) != 0; }

  private:
    std::atomic<int> m_iCounter{0};
    std::atomic<int> m_iWorkerCount{0};
    std::atomic<int> m_iCancel{0};
    std::mutex m_lock;
};

// The one set of progress values of the program.
CProgressState& Progress();
