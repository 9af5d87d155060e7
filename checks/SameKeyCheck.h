#pragma once
// Controls of one window that share a name (item 8). 0 passed, -1 failed.

class CCheckContext;

int CheckSameKey(CCheckContext& context);
