/*
 * Adds up worker shares and divides the sum by the worker count, so four workers at 50 give 200 /
 * 4 = 50; Reset keeps that count.
 */
#include "platform/ProgressState.h"

void CProgressState::Reset() {
    m_iCounter.store(0, std::memory_order_relaxed);
    m_iCancel.store(0, std::memory_order_relaxed);
}

void CProgressState::AddShare(int iShare) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_iCounter.fetch_add(iShare, std::memory_order_relaxed);
}

int CProgressState::GetPercent() const {
    int iWorkers = GetWorkerCount();
    if (iWorkers <= 0) return -1;
    return GetCounter() / iWorkers;
}

CProgressState& Progress() {
    static CProgressState s_state;
    return s_state;
}
