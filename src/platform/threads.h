// Threads, their priorities, sleeping, and the hold of the main thread that a duty cycle uses.
#pragma once
#include <cstdint>

// Windows priority classes (SetPriorityClass).
constexpr uint32_t IDLE_PRIORITY_CLASS = 0x40;
constexpr uint32_t NORMAL_PRIORITY_CLASS = 0x20;
constexpr uint32_t HIGH_PRIORITY_CLASS = 0x80;
constexpr uint32_t REALTIME_PRIORITY_CLASS = 0x100;
// Windows thread priorities (SetThreadPriority).
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Waits `milliseconds` (Sleep); a signal does not cut the wait short.
void sleep_milliseconds(uint32_t milliseconds);

// Starts a thread that runs `body(argument)` and is never joined (CreateThread). It receives no
// signals. False with the last error set when no thread could be started.
bool start_thread(void (*body)(void* argument), void* argument);

// Sets the priority class of the process (SetPriorityClass): the threads that do the listing
// (the calling thread and the helpers held with it, below) get its scheduling; IDLE is the idle
// scheduling policy, the others nice values. False with the last error set: ERROR_ACCESS_DENIED
// for a raise that this user may not make, ERROR_INVALID_PARAMETER for an unknown class.
bool set_priority_class(uint32_t priority_class);
// Sets the priority of the calling thread relative to the process's class (SetThreadPriority);
// the errors of set_priority_class.
bool set_current_thread_priority(int priority);
// Gives the calling thread the highest priority this user may give (time-critical for a
// thread that must keep its timing); never fails.
void raise_current_thread_to_highest();

// The hold of the main thread (SuspendThread and ResumeThread of its real handle). Called on the
// main thread before the holding starts: the main thread can be held from now on. False with the
// last error set when that cannot be arranged.
bool prepare_main_thread_hold();
// Called by a helper thread that works for the main thread when it starts: it is held and
// resumed together with the main thread.
void join_main_thread_hold();
// Holds the main thread and its helpers wherever they are, until resume_main_thread. Nothing
// happens once the holds have ended.
void hold_main_thread();
void resume_main_thread();
// Resumes the main thread for good: no hold takes effect afterwards. The end of the process
// (Ctrl-C, an exit) calls it, so that a duty cycle never keeps a run from ending.
void end_main_thread_holds();
