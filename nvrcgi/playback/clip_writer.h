// The frame writer of a clip download ("remote_backup").
//
// The daemon streams a clip as chunks of frames on the messaging layer's
// receive thread; the writer assembles each frame there, in place in its
// queue, and a thread of its own writes complete frames into the AVI
// stream.  The queue holds at most 10 MiB (frames with their descriptors
// and queue entries, in one ring that a download takes whole): when it is
// full the receive thread waits for room, so that the socket holds the
// daemon back instead of frames being lost; frames are dropped only once
// the writer thread has ended.
#pragma once

#include <cstdint>
#include <span>

#include "kxavi.h"
#include "wire/playback.h"

// Starts the writer thread on avi.  0, or -1 when no thread could be made
// (the writer then counts as ended).
int clip_writer_start(kx_avi *avi);

// Whether the writer thread still runs.  It ends when the clip is broken
// off, when a write fails (the client went away) and after 60 s without a
// frame.
bool clip_writer_running();

// One chunk of a frame, from the receive thread: a chunk with continuation
// 0 starts a frame (dropping one still being assembled; a length outside 1
// to CLIP_FRAME_MAX starts none), a continuation fills the frame started,
// cut to its length.  A complete frame is queued.
void clip_writer_add(const clip_chunk_head &head, std::span<const uint8_t> chunk);

// The clip was broken off: the writer drops the queued frames and ends.
void clip_writer_abort();

// Once no chunk can arrive any more: the writer writes out the queue and
// ends; waits for it and drops a frame still being assembled.
void clip_writer_stop();
