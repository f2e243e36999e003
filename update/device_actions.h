// What the update tool asks of the running system: freeing the page cache
// around flash writes, syncing, restarting.  A device build does each; a
// host build never touches the host: it skips the cache and sync steps and
// only notes a restart in PATH_REBOOT_NOTE under the device root, where
// tests and the demo look for it.
#pragma once

// Host builds only: one line per restart asked for.
inline constexpr const char PATH_REBOOT_NOTE[] = "/var/run/reboot-requested";

// "echo 3 > /proc/sys/vm/drop_caches", then sync.  0, or -1 when either failed.
int free_page_cache();

// Flushes file system buffers (the boot environment and partition writes
// are already synchronous; this covers the rest).
void sync_file_systems();

// Restarts the device after a pause of three seconds.  0, or -1 when the
// restart could not be started.
int restart_device();

#ifdef NVR_DEVICE_BUILD
// Runs a fixed program (argv[0] is its full path) with its argument
// vector, no shell, and waits.  0 when it exited with status 0.
int run_program(const char *const argv[]);
#endif
