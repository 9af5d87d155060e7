#pragma once
// Control types against the position lines their class must or must not have (item 4).
// 0 passed, -1 failed.

class CCheckContext;

int CheckControlType(CCheckContext& context);
