#pragma once
// The GL driver and SDL keep allocations for the life of the process, from libraries that are
// unloaded at exit (their stacks cannot be named in a suppression list): under AddressSanitizer
// the leak check ignores what is allocated while a window is open. Address errors are still caught.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define GW_LEAKS_OFF() __lsan_disable()
#define GW_LEAKS_ON() __lsan_enable()
#else
#define GW_LEAKS_OFF() (void)0
#define GW_LEAKS_ON() (void)0
#endif
