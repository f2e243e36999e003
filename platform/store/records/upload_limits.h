// The largest firmware image a client may upload, in MiB: parameters of the
// configuration store, so that a model with more memory may allow more.
// Larger uploads are refused before a byte of them is read.
#pragma once

inline constexpr char RECORDER_IMAGE_LIMIT_KEY[] = "upfw_max_mib";
inline constexpr char RECORDER_IMAGE_LIMIT_DEFAULT[] = "128";
inline constexpr char CAMERA_IMAGE_LIMIT_KEY[] = "ipc_upfw_max_mib";
inline constexpr char CAMERA_IMAGE_LIMIT_DEFAULT[] = "64";
