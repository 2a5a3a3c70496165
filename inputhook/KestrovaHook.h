/* Key and click counter for the whole display. Loaded by name at run time
 * ("KestrovaHook"); every function has C linkage.
 *
 * StartHook opens a connection of its own to the display named by $DISPLAY
 * and starts one thread that blocks on it, counting raw key presses and left
 * and right button presses of every device. Whenever a count changes, the
 * thread calls `notify(context)`; the callback must not block and must not
 * call back into this library's Start/Stop functions. */
#ifndef KESTROVA_HOOK_H
#define KESTROVA_HOOK_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*KestrovaHookNotify)(void *context);

/* 1 when counting runs (also when it ran already), 0 when the display or its
 * input extension is not available. */
int StartHook(KestrovaHookNotify notify, void *context);
/* Stops counting and waits for the thread; no callback runs after it. */
void StopHook(void);

/* Counts since the library was loaded (or last reset). They wrap around past
 * the largest signed 32-bit value. */
int GetKeyBoardCount(void);
int GetLButtonCount(void);
int GetRButtonCount(void);
void ResetMouseCount(void);
void ResetKeyBoardCount(void);

#ifdef __cplusplus
}
#endif

#endif
