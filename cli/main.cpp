#include <cstdio>
int main() { std::puts("tolvaquist " TOLVAQUIST_VERSION); return 0; }
