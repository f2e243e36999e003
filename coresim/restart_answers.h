// Recorder mode: what a restart (1703) shows of the boot banks.  The
// simulated recorder "boots" again: it loads the boot environment from the
// root's flash models and says on standard error which kernel and file
// system bank the boot loader would start, so that an upgrade's switch of
// banks can be seen.
#pragma once

// One line on standard error ("coresim: restart: the boot loader starts
// ker2 with fs2"), or that no boot environment loads.
void print_boot_banks();
