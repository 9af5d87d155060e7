#pragma once
// How the program's memory is set up. Reading a large workbook fills tens of megabytes of fresh
// memory; with the C library's default 4 KB pages every page costs a fault, which on virtual
// machines is most of the reading time. Asking the C library for transparent huge pages cuts
// those faults by a factor of hundreds. The C library reads that setting only when a process
// starts, so the program restarts itself once with it.

// Called first thing in main: replaces the process by the same program with the setting, unless
// the environment already has C library settings (the user's own choice wins) or the restart
// fails (then the program simply goes on as it is).
void RestartWithLargeMemoryPages(char** argv);
