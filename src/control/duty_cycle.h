// The duty cycle of /D:run,sleep and the priorities of /D:run,sleep,class,thread.
#pragma once

// Starts the delay thread when the duty cycle is on, then sets the priority class and the main
// thread's priority when they are given. Called on the main thread before the listing; every
// failure prints its message and takes the fatal exit.
void set_up_delay_and_priorities();
