#pragma once
// Keeps the start button disabled while a command runs: disabled on construction, enabled again
// on every way out of the scope. The commands wait for their workers before returning, so the
// scope outlives the work.

#include "app/FrontEnd.h"

class CStartButtonGuard {
  public:
    explicit CStartButtonGuard(CFrontEnd& frontEnd) : m_pFrontEnd(&frontEnd) {
        m_pFrontEnd->SetStartEnabled(false);
    }
    ~CStartButtonGuard() { m_pFrontEnd->SetStartEnabled(true); }
    CStartButtonGuard(const CStartButtonGuard&) = delete;
    CStartButtonGuard& operator=(const CStartButtonGuard&) = delete;

  private:
    CFrontEnd* m_pFrontEnd;
};
