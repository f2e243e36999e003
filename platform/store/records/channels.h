// Channel counts shared by every per-channel record kind.
#pragma once

// The store keeps a record for every channel the recorder can have (channel
// masks are 64 bits wide); the "max_cameras" parameter says how many of them
// the device offers.
inline constexpr int MAX_CHANNELS = 64;
