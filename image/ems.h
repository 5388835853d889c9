// The expanded-memory wrapper: the manager's functions with the program's own error numbers.
#pragma once

#include <cstdint>

// Error number of the last wrapper operation: 0 no error, 1..15 as EmsErrorText tells.
extern int emsError;

bool EmsInstalled();
// Unallocated pages, or -1 on any failure.
int EmsFreePages();
// Takes `pages` pages; the page frame (four physical pages, frame[i] is page i) or null.
uint8_t* const* EmsAlloc(int pages);
int EmsFree();
// Maps logical page pi into physical page i, i = 0..3, skipping any pi of -1; stops at the
// first failure and returns its error number, 0 on success.
int EmsMap(int p0, int p1, int p2, int p3);
// The bytes of logical page `page` of the held pages, straight, without mapping it (readers on
// other threads); null when there is no such page.
const uint8_t* EmsPageBytes(int page);
// Shows no page in physical page i (the manager's unmapping, logical page FFFFh).
int EmsUnmap(int physical);
// The text of error number n; null for numbers outside 0..15.
const char* EmsErrorText(int n);
// The wrapper's number for a manager status: 80h..8Eh by table, any other non-zero 15.
int EmsStatusToError(uint8_t status);
// Forgets the held pages without calling the manager (tests reset the manager themselves).
void EmsForget();
